/*
 * Moves the points of a closed contour towards low image energy while keeping them evenly spaced.
 * Both entry points load their images into EnergyImage, choose weights and call Refine, which
 * reads the points and normals into arrays, runs Pass on them several times and builds a new
 * closed line at height z. Pass works in place, so a point sees the new position of the point
 * before it and the old one of the point after it. Positions are physical and become pixel indices
 * just for the image lookups.
 */
#include "toothseg/ActiveContour.h"

#include <vtkDataArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "toothseg/Image2D.h"
#include "toothseg/ToothContours.h"
#include "toothseg/ToothSegmentation.h"
#include "toothseg/vtkContour.h"

namespace toothseg {
namespace {

// An image rescaled onto [0, 1] with its geometry.
struct EnergyImage {
  // These defaults make physical positions equal to pixel indices for an image without geometry.
  int32_t width = 0, height = 0;
  double origin[2] = {0, 0}, spacing[2] = {1, 1};
  std::vector<double> values;

  bool Load(const Image2D& image) {
    if (!image.IsValid() || image.components != 1 || image.GetStorageBits() != 16) return false;
    width = image.width;
    height = image.height;
    if (image.HasGeometry()) {
      for (int i = 0; i < 2; ++i) {
        origin[i] = image.Origin()[i];
        // Pass divides by the spacing, and AllocateGeometry leaves it at 0 until it is filled, so
        // values that are not positive become 1.
        spacing[i] = image.Spacing()[i] > 0 ? image.Spacing()[i] : 1.0;
      }
    }
    values.resize(static_cast<size_t>(width) * height);
    // The limits start at the opposite ends of the 16-bit range, so the first pixel already
    // replaces them.
    double low = 65535, high = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const double v = Row16(image, y)[x];
        values[static_cast<size_t>(y) * width + x] = v;
        low = std::min(low, v);
        high = std::max(high, v);
      }
    // Values from 100 to 300 give a scale of 1/200, so 200 becomes 0.5. A flat image gets scale 0
    // and thus zero energy throughout instead of a division by zero.
    const double scale = high > low ? 1.0 / (high - low) : 0.0;
    for (double& v : values) v = (v - low) * scale;
    return true;
  }
  // Out-of-image indices read the nearest border pixel.
  double At(int32_t x, int32_t y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return values[static_cast<size_t>(y) * width + x];
  }
};

// A weight left at 0 drops its term from the sum, as the seed contour does with the distance.
struct Weights {
  float edge = 0, distance = 0, continuity = 0, normal = 0;
};

// One pass over the points; `normals` are the contour's in-plane normals.
void Pass(std::vector<float>& px, std::vector<float>& py, const std::vector<float>& nx,
          const std::vector<float>& ny, const EnergyImage& edge, const EnergyImage* distance,
          const Weights& w, int radius) {
  const size_t n = px.size();
  if (n == 0) return;
  // The window, current pixel first, then row by row.
  std::vector<std::pair<int, int>> offsets;
  // The comparison below is strict, so the earliest candidate wins a tie: with equal energies the
  // point stays on its own pixel rather than drifting to a corner of the window.
  offsets.emplace_back(0, 0);
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (dx != 0 || dy != 0) offsets.emplace_back(dx, dy);
  // Closes the contour at the start: the first point's previous neighbour is the last point, not
  // yet moved in this pass.
  float prevX = px[n - 1], prevY = py[n - 1];
  // The last point's next neighbour is where the first point was before this pass moved it.
  const float firstX = px[0], firstY = py[0];
  const float push = 0.1f;
  for (size_t i = 0; i < n; ++i) {
    const float nextX = i + 1 < n ? px[i + 1] : firstX;
    const float nextY = i + 1 < n ? py[i + 1] : firstY;
    const float mx = (prevX + nextX) / 2, my = (prevY + nextY) / 2;
    // With origin 10 and spacing 0.5, position 11.25 is 2.5 pixels in and rounds to index 3, whose
    // centre is 11.5. A point thus lands on a pixel centre even with radius 0.
    const int32_t cx = static_cast<int32_t>(std::lround((px[i] - edge.origin[0]) / edge.spacing[0]));
    const int32_t cy = static_cast<int32_t>(std::lround((py[i] - edge.origin[1]) / edge.spacing[1]));
    // The target lies 0.1 physical units along the normal; with a zero normal it is the point
    // itself.
    const float targetX = px[i] + push * nx[i], targetY = py[i] + push * ny[i];
    float best = 0, bestX = px[i], bestY = py[i];
    bool first = true;
    for (const auto& [dx, dy] : offsets) {
      const int32_t x = cx + dx, y = cy + dy;
      // At clamps the lookup but not this position, so a point near the border can move outside
      // the image.
      const float cxPos = static_cast<float>(edge.origin[0] + x * edge.spacing[0]);
      const float cyPos = static_cast<float>(edge.origin[1] + y * edge.spacing[1]);
      const float continuity = (mx - cxPos) * (mx - cxPos) + (my - cyPos) * (my - cyPos);
      const float d2 = (cxPos - targetX) * (cxPos - targetX) + (cyPos - targetY) * (cyPos - targetY);
      // Grows from 0 at the target towards 1 far away (0.63 at distance 1), so this term stays
      // bounded while the continuity term grows with the squared distance.
      const float normal = 1.0f - std::exp(-d2);
      float image = w.edge * static_cast<float>(edge.At(x, y));
      if (distance != nullptr) {
        // The distance image lies over the same crop; read it at the same physical place.
        const int32_t qx = static_cast<int32_t>(
            std::lround((cxPos - distance->origin[0]) / distance->spacing[0]));
        const int32_t qy = static_cast<int32_t>(
            std::lround((cyPos - distance->origin[1]) / distance->spacing[1]));
        image += w.distance * static_cast<float>(distance->At(qx, qy));
      }
      const float e = image + w.continuity * continuity + w.normal * normal;
      // `first` admits the first candidate whatever its energy, since 0 in `best` is no real
      // bound.
      if (first || e < best) {
        best = e;
        bestX = cxPos;
        bestY = cyPos;
        first = false;
      }
    }
    px[i] = bestX;
    py[i] = bestY;
    // The next point measures its continuity against the position just chosen.
    prevX = bestX;
    prevY = bestY;
  }
}

// Points and in-plane normals of a contour.
void ReadContour(vtkPolyData* polyData, std::vector<float>& px, std::vector<float>& py,
                 std::vector<float>& nx, std::vector<float>& ny) {
  const vtkIdType n = polyData->GetNumberOfPoints();
  px.resize(n), py.resize(n), nx.assign(n, 0.0f), ny.assign(n, 0.0f);
  vtkDataArray* normals = polyData->GetPointData()->GetNormals();
  for (vtkIdType i = 0; i < n; ++i) {
    double p[3];
    polyData->GetPoint(i, p);
    px[i] = static_cast<float>(p[0]);
    py[i] = static_cast<float>(p[1]);
    // Points without a normal keep the zeros set above, which removes their push. The z of points
    // and normals is not used.
    if (normals != nullptr && i < normals->GetNumberOfTuples()) {
      double q[3];
      normals->GetTuple(i, q);
      nx[i] = static_cast<float>(q[0]);
      ny[i] = static_cast<float>(q[1]);
    }
  }
}

void WriteContour(vtkPolyData* source, const std::vector<float>& px,
                  const std::vector<float>& py, double z, vtkPolyData* output) {
  vtkNew<vtkPoints> points;
  points->SetDataTypeToFloat();
  for (size_t i = 0; i < px.size(); ++i) points->InsertNextPoint(px[i], py[i], z);
  vtkDataArray* normals = source->GetPointData()->GetNormals();
  // Holds a reference to the source's normals while the output is rebuilt; the same array is then
  // attached, not recomputed for the moved points.
  vtkSmartPointer<vtkDataArray> keep = normals;
  SetClosedPolyline(output, points);
  if (keep != nullptr) output->GetPointData()->SetNormals(keep);
}

bool Refine(vtkPolyData* input, vtkPolyData* output, const EnergyImage& edge,
            const EnergyImage* distance, const Weights& weights, int radius, int passes,
            double z) {
  std::vector<float> px, py, nx, ny;
  ReadContour(input, px, py, nx, ny);
  // Each pass starts from the positions of the one before, but the normals stay those of the input
  // contour.
  for (int pass = 0; pass < passes; ++pass) Pass(px, py, nx, ny, edge, distance, weights, radius);
  WriteContour(input, px, py, z, output);
  return true;
}

}  // namespace

bool RefineContour(const ToothSegmentation& segmentation, const vtkContour& input,
                   vtkContour& output, const Image2D& edge, const Image2D& distance, float z) {
  EnergyImage edgeEnergy, distanceEnergy;
  if (!edgeEnergy.Load(edge) || !distanceEnergy.Load(distance)) return false;
  const ToothParameters& p = segmentation.parameters;
  Weights w;
  // The image weight scales both image terms: 0.5 with an edge weight of 4 gives 2.
  w.edge = static_cast<float>(p.imageWeight * p.edgeWeight);
  w.distance = static_cast<float>(p.imageWeight * p.distanceWeight);
  w.continuity = static_cast<float>(p.continuityWeight);
  w.normal = static_cast<float>(p.normalWeight);
  vtkNew<vtkPolyData> result;
  // A negative search radius counts as 0. The result is built apart and copied last, so input and
  // output may be the same contour, and a failed load leaves the output alone.
  Refine(input.PolyData(), result, edgeEnergy, &distanceEnergy, w,
         std::max(0, segmentation.workingSearchRadius), 2, z);
  output.PolyData()->ShallowCopy(result);
  return true;
}

bool RefineSeedContour(vtkPolyData* input, const Image2D& edge, double z, vtkPolyData* output) {
  if (input == nullptr || output == nullptr) return false;
  EnergyImage edgeEnergy;
  if (!edgeEnergy.Load(edge)) return false;
  Weights w;
  // Continuity dominates here: being 0.5 units off the middle of the neighbours costs 200 * 0.25 =
  // 50, while the edge term spans at most 5.
  w.edge = 5;
  w.continuity = 200;
  w.normal = 1;
  vtkNew<vtkPolyData> result;
  // Ten passes of radius 10 let a point travel up to 100 pixels along each axis from its starting
  // pixel.
  Refine(input, result, edgeEnergy, nullptr, w, 10, 10, z);
  output->ShallowCopy(result);
  return true;
}

}  // namespace toothseg
