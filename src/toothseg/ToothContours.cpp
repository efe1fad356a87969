/*
 * Traces the outline of a labelled slice as a closed polyline, then gives such outlines normals,
 * moves them between slices and rasterizes them. An outline is a vtkPolyData whose point ids run
 * in order round the loop, with one line cell that returns to id 0; the normals rely on that
 * order. Bounds of a contour and its two predecessors yield the four edge shifts that the warp
 * takes, while the rigid move takes five registration parameters. Both moves edit a deep copy and
 * hand it to the target last, so the source keeps its points. Nothing is remembered between calls.
 */
#include "toothseg/ToothContours.h"

#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkContourFilter.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkImageData.h>
#include <vtkImageStencilData.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkPolyDataToImageStencil.h>
#include <vtkStripper.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "toothseg/Image2D.h"
#include "toothseg/vtkContour.h"

namespace toothseg {

namespace {

// The lines of a polydata in the legacy layout (count, ids, count, ids ...).
void LegacyLines(vtkPolyData* polyData, vtkIdTypeArray* out) {
  // Emptying first leaves GetMaxId() at -1 when there is no polydata, which ExtractLargestContour
  // reads as no outline.
  out->Reset();
  if (polyData != nullptr && polyData->GetLines() != nullptr)
    polyData->GetLines()->ExportLegacyFormat(out);
}

}  // namespace

// The points must already be in loop order, since the single cell just runs through their ids:
// three points give 0 1 2 0, hence n + 1 entries. Initialize() drops everything the polydata held,
// normals included, so normals have to be computed again afterwards. It also releases the old
// points, so a caller passing those very points must hold its own reference.
void SetClosedPolyline(vtkPolyData* polyData, vtkPoints* points) {
  const vtkIdType n = points->GetNumberOfPoints();
  vtkNew<vtkCellArray> lines;
  lines->InsertNextCell(n + 1);
  for (vtkIdType i = 0; i < n; ++i) lines->InsertCellPoint(i);
  lines->InsertCellPoint(0);
  polyData->Initialize();
  polyData->SetPoints(points);
  polyData->SetLines(lines);
}

// True only says that the input was usable, not that a point was added, so ExtractLargestContour
// counts the points itself. Samples are appended behind whatever `points` already holds.
bool SampleLinePoints(vtkPolyData* lines, vtkPoints* points, int n, double z) {
  if (lines == nullptr || points == nullptr || n <= 0 || lines->GetNumberOfLines() == 0)
    return false;
  vtkNew<vtkIdTypeArray> legacy;
  LegacyLines(lines, legacy);
  // GetMaxId() is the last index, not the length. A closed loop of 400 points has 402 entries
  // (count, 400 ids, first id again), so `largest` is 401; with n = 100 the step is 4 and entries
  // 4, 8 .. 400 give 100 points.
  const vtkIdType largest = legacy->GetMaxId();
  const vtkIdType step = std::max<vtkIdType>(1, largest / n);
  const vtkIdType pointCount = lines->GetNumberOfPoints();
  // Starting at `step` skips entry 0, the count of the first line, and stopping before `largest`
  // leaves out the final entry, which in a closed line repeats the first point.
  for (vtkIdType i = step; i < largest; i += step) {
    const vtkIdType id = legacy->GetValue(i);
    if (id < 0 || id >= pointCount) continue;
    double p[3];
    lines->GetPoint(id, p);
    points->InsertNextPoint(p[0], p[1], z);
  }
  return true;
}

// Runs contour, clean, connectivity and stripper as one pipeline, then samples the joined line.
// The output is written only after every check has passed, so a false return leaves it as it was.
bool ExtractLargestContour(vtkImageData* labels, vtkPolyData* output, int maxPoints) {
  if (labels == nullptr || output == nullptr) return false;
  vtkNew<vtkContourFilter> contour;
  contour->SetInputData(labels);
  contour->SetValue(0, 1.0);
  // Merging coincident points lets neighbouring segments share ids, which the connectivity filter
  // and the stripper need to see them as joined. Segments that collapse become points and so stay
  // out of the lines.
  vtkNew<vtkCleanPolyData> clean;
  clean->SetInputConnection(contour->GetOutputPort());
  clean->ConvertLinesToPointsOn();
  vtkNew<vtkPolyDataConnectivityFilter> connectivity;
  connectivity->SetInputConnection(clean->GetOutputPort());
  connectivity->SetExtractionModeToLargestRegion();
  connectivity->ScalarConnectivityOn();
  // The contour filter emits separate two-point segments; the stripper chains them into polylines,
  // which puts the ids in loop order for the sampling.
  vtkNew<vtkStripper> stripper;
  stripper->SetInputConnection(connectivity->GetOutputPort());
  stripper->Update();
  vtkPolyData* strips = stripper->GetOutput();
  vtkNew<vtkIdTypeArray> legacy;
  LegacyLines(strips, legacy);
  // An empty array gives -1 here, so a label image without an outline ends at the next line.
  const int n = static_cast<int>(std::min<vtkIdType>(legacy->GetMaxId(), maxPoints));
  if (n <= 0) return false;
  vtkNew<vtkPoints> points;
  // Fewer than three points cannot enclose an area.
  if (!SampleLinePoints(strips, points, n, 0.0) || points->GetNumberOfPoints() < 3) return false;
  SetClosedPolyline(output, points);
  if (output->GetPoints()->GetData() != nullptr) output->GetPoints()->GetData()->SetName("Points");
  return true;
}

void ExtrudeContourNormals(vtkPolyData* contour) {
  // The normals of the wall the contour sweeps along +z, averaged at each point over its two
  // segments: the in-plane direction (ty, -tx) of each segment's tangent t, so a contour
  // running counter-clockwise gets outward normals.
  if (contour == nullptr || contour->GetNumberOfPoints() == 0) return;
  const vtkIdType n = contour->GetNumberOfPoints();
  std::vector<double> x(n), y(n);
  for (vtkIdType i = 0; i < n; ++i) {
    double p[3];
    contour->GetPoint(i, p);
    x[i] = p[0], y[i] = p[1];
  }
  // Unit normal of the segment from point i to the next point at least 0.01 away.
  auto segmentNormal = [&](vtkIdType i, double& nx, double& ny) {
    // The search wraps past the last point, so the closing segment counts too, and it passes over
    // near-coincident points, whose tangent would be unreliable. If no point is far enough away
    // the normal is zero.
    for (vtkIdType k = 1; k < n; ++k) {
      const vtkIdType j = (i + k) % n;
      const double tx = x[j] - x[i], ty = y[j] - y[i], length = std::hypot(tx, ty);
      if (length > 0.01) {
        nx = ty / length, ny = -tx / length;
        return;
      }
    }
    nx = ny = 0;
  };
  vtkNew<vtkFloatArray> normals;
  normals->SetName("Normals");
  normals->SetNumberOfComponents(3);
  normals->SetNumberOfTuples(n);
  for (vtkIdType i = 0; i < n; ++i) {
    double ax, ay, bx, by;
    // The first normal belongs to the segment arriving at point i, the second to the one leaving
    // it. At corner (1,0) of the counter-clockwise unit square they are (0,-1) and (1,0), which
    // average to (0.71,-0.71).
    segmentNormal((i + n - 1) % n, ax, ay);
    segmentNormal(i, bx, by);
    double nx = ax + bx, ny = ay + by;
    const double length = std::hypot(nx, ny);
    // Opposite normals cancel, as at a spike; the sum then stays near zero instead of being
    // divided by it.
    if (length > 1e-12) nx /= length, ny /= length;
    normals->SetTuple3(i, nx, ny, 0);
  }
  contour->GetPointData()->SetNormals(normals);
}

// Returns true for an empty contour as well, which simply gets no normals.
bool ComputeContourNormals(vtkContour& contour) {
  ExtrudeContourNormals(contour.PolyData());
  return true;
}

// Points at x = 0, 1 and 1.3 become 0, 0.5, 1 and 1.15: the first gap of 1 adds midpoint and end,
// the second of 0.3 only its midpoint. The pair of last and first point is not subdivided.
// Existing normals are lost when the polyline is rebuilt.
bool DensifyContour(vtkContour& contour) {
  vtkPolyData* polyData = contour.PolyData();
  const vtkIdType n = polyData->GetNumberOfPoints();
  if (n == 0) return false;
  double first[3];
  polyData->GetPoint(0, first);
  const double z = first[2];
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(first[0], first[1], z);
  double previous[3] = {first[0], first[1], first[2]};
  for (vtkIdType i = 1; i < n; ++i) {
    double p[3];
    polyData->GetPoint(i, p);
    const double d = std::hypot(p[0] - previous[0], p[1] - previous[1]);
    if (d > 0.1) points->InsertNextPoint((p[0] + previous[0]) / 2, (p[1] + previous[1]) / 2, z);
    if (d > 0.5) points->InsertNextPoint(p[0], p[1], z);
    // Distances run between neighbouring input points, so `previous` advances even when nothing
    // was inserted.
    previous[0] = p[0], previous[1] = p[1], previous[2] = p[2];
  }
  SetClosedPolyline(polyData, points);
  return points->GetNumberOfPoints() > 0;
}

bool ExtrapolateCorner(const double a[3], const double b[3], const double c[3], double out[2]) {
  const double tA = a[2], tB = b[2], tC = c[2];
  out[0] = out[1] = 0;
  // Samples of one height cannot be extrapolated: no movement is predicted.
  if (tA == tB || tB == tC || tA == tC) return true;
  // The next t lies as far beyond the newest sample as that lies beyond the middle one; eA, eB and
  // eC are the Lagrange weights there. Samples 0, 1, 4 at t = 0, 1, 2 get weights 1, -3, 3 at t =
  // 3, so the value is 9 and the movement 5.
  const double t = 2 * tC - tB;
  const double eA = ((t - tB) * (t - tC)) / ((tA - tB) * (tA - tC));
  const double eB = ((t - tC) * (t - tA)) / ((tB - tA) * (tB - tC));
  const double eC = ((t - tB) * (t - tA)) / ((tC - tA) * (tC - tB));
  out[0] = eA * a[0] + eB * b[0] + eC * c[0] - c[0];
  out[1] = eA * a[1] + eB * b[1] + eC * c[1] - c[1];
  return true;
}

bool PredictContourShift(const vtkContour& contour, double shift[4]) {
  shift[0] = shift[1] = shift[2] = shift[3] = 0;
  const vtkContour* parent = contour.Parent();
  const vtkContour* grandparent = parent ? parent->Parent() : nullptr;
  if (grandparent == nullptr) return true;
  double b0[6], b1[6], b2[6];
  contour.PolyData()->GetBounds(b0);
  parent->PolyData()->GetBounds(b1);
  grandparent->PolyData()->GetBounds(b2);
  // GetBounds() orders its values xmin, xmax, ymin, ymax, zmin, zmax. Each corner is paired with
  // the slice height zmin as its t, and the grandparent goes first because the extrapolation
  // expects the oldest sample there.
  const double lowA[3] = {b2[0], b2[2], b2[4]}, lowB[3] = {b1[0], b1[2], b1[4]},
               lowC[3] = {b0[0], b0[2], b0[4]};
  const double highA[3] = {b2[1], b2[3], b2[4]}, highB[3] = {b1[1], b1[3], b1[4]},
               highC[3] = {b0[1], b0[3], b0[4]};
  double low[2], high[2];
  ExtrapolateCorner(lowA, lowB, lowC, low);
  ExtrapolateCorner(highA, highB, highC, high);
  shift[0] = low[0], shift[1] = low[1], shift[2] = high[0], shift[3] = high[1];
  return true;
}

bool WarpContour(const vtkContour& source, const double shift[4], vtkContour& target) {
  vtkPolyData* input = source.PolyData();
  double b[6];
  input->GetBounds(b);
  // The landmarks are the bounds' corners with their edges moved: the map is the linear one
  // between the two boxes, axis by axis.
  const double left = b[0] + static_cast<float>(shift[0] / 10);
  const double bottom = b[2] + static_cast<float>(shift[1] / 10);
  const double right = b[1] + static_cast<float>(shift[2] / 10);
  const double top = b[3] + static_cast<float>(shift[3] / 10);
  // A box without width or height cannot be scaled, so that axis is only translated. For x from 0
  // to 10 with shifts 10 and 20 the edges move to 1 and 12, the scale is 1.1 and x = 5 lands on
  // 6.5.
  const double scaleX = b[1] > b[0] ? (right - left) / (b[1] - b[0]) : 1.0;
  const double scaleY = b[3] > b[2] ? (top - bottom) / (b[3] - b[2]) : 1.0;
  vtkNew<vtkPolyData> output;
  output->DeepCopy(input);
  vtkPoints* points = output->GetPoints();
  for (vtkIdType i = 0; points != nullptr && i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    p[0] = left + (p[0] - b[0]) * scaleX;
    p[1] = bottom + (p[1] - b[2]) * scaleY;
    points->SetPoint(i, p);
  }
  target.PolyData()->ShallowCopy(output);
  return true;
}

// Undoes q = R(p - c) + c + t by removing the translation, then turning by the negative angle
// about the centre. The parameter order is that of RegisterSlices, whose transform maps fixed to
// moving positions, so this carries a contour from the moving slice to the fixed one.
bool ApplyRigidTransform(const vtkContour& source, const double parameters[5],
                         vtkContour& target) {
  const double angle = parameters[0], cx = parameters[1], cy = parameters[2];
  const double tx = parameters[3], ty = parameters[4];
  const double c = std::cos(-angle), s = std::sin(-angle);
  vtkNew<vtkPolyData> output;
  output->DeepCopy(source.PolyData());
  vtkPoints* points = output->GetPoints();
  for (vtkIdType i = 0; points != nullptr && i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    const double x = p[0] - tx - cx, y = p[1] - ty - cy;
    p[0] = c * x - s * y + cx;
    p[1] = s * x + c * y + cy;
    points->SetPoint(i, p);
  }
  // Normals turn with the points.
  vtkDataArray* normals = output->GetPointData()->GetNormals();
  for (vtkIdType i = 0; normals != nullptr && i < normals->GetNumberOfTuples(); ++i) {
    double q[3];
    normals->GetTuple(i, q);
    // Normals are directions, so neither centre nor translation applies to them.
    const double x = q[0], y = q[1];
    q[0] = c * x - s * y;
    q[1] = s * x + c * y;
    normals->SetTuple(i, q);
  }
  target.PolyData()->ShallowCopy(output);
  return true;
}

bool CropAroundContour(const vtkContour& contour, const Image2D& slice, int margin,
                       Image2D& out) {
  if (!slice.IsValid() || !slice.HasGeometry()) return false;
  const double ox = slice.Origin()[0], oy = slice.Origin()[1];
  const double sx = slice.Spacing()[0], sy = slice.Spacing()[1];
  if (!(sx > 0 && sy > 0)) return false;
  double b[6];
  contour.PolyData()->GetBounds(b);
  // Written as negated comparisons so that NaN bounds fail along with the inverted bounds of an
  // empty contour.
  if (!(b[1] >= b[0]) || !(b[3] >= b[2])) return false;
  int32_t origin[2], size[2];
  const double low[2] = {(b[0] - ox) / sx, (b[2] - oy) / sy};
  const double extent[2] = {(b[1] - b[0]) / sx, (b[3] - b[2]) / sy};
  const int32_t whole[2] = {slice.width, slice.height};
  for (int i = 0; i < 2; ++i) {
    // Besides rejecting contours far off the slice, this keeps the conversion to int32_t in range.
    if (!std::isfinite(low[i]) || low[i] > whole[i] || low[i] < -whole[i]) return false;
    origin[i] = static_cast<int32_t>(low[i]) - margin;
    if (origin[i] < 1) origin[i] = 0;
    // With low = 30.6, extent 20.4, margin 5 and a 100 pixel axis, the crop starts at 25 and is 30
    // long. Starting at 80 it would be cut to 20, the pixels left before the edge.
    const int32_t wanted = 2 * margin + static_cast<int32_t>(extent[i]);
    size[i] = static_cast<int32_t>(extent[i] + 2 * margin) < whole[i] - origin[i]
                  ? wanted
                  : whole[i] - origin[i];
  }
  return CropImage2D(origin, size, slice, out);
}

// The caller owns one reference to the returned stencil and must release it. `reverse` is set only
// once the contour proves to have points.
vtkImageStencilData* NewPrismStencil(vtkPolyData* contour, const double spacing[3],
                                     const double origin[3], const int extent[6], bool& reverse) {
  if (contour == nullptr || contour->GetNumberOfPoints() == 0) return nullptr;
  double p[3];
  contour->GetPoint(0, p);
  const double z = p[2];
  reverse = !(z > 0);
  // Only points and lines are passed on, so other cells and attributes do not reach the extrusion.
  vtkNew<vtkPolyData> copy;
  copy->SetPoints(contour->GetPoints());
  copy->SetLines(contour->GetLines());
  vtkNew<vtkLinearExtrusionFilter> extrude;
  extrude->SetInputData(copy);
  extrude->SetScaleFactor(1.0);
  extrude->SetExtrusionTypeToVectorExtrusion();
  // The sweep always crosses z = 0 and ends one unit beyond it: z = 5 uses -6 and ends at -1, z =
  // -2 uses 3 and ends at 1. The sweep direction also turns the facing of the walls, which is why
  // `reverse` follows the same sign.
  extrude->SetVector(0, 0, z > 0 ? -z - 1 : 1 - z);
  vtkNew<vtkPolyDataToImageStencil> stencil;
  stencil->SetInputConnection(extrude->GetOutputPort());
  stencil->SetOutputSpacing(spacing[0], spacing[1], spacing[2] > 0 ? spacing[2] : 1.0);
  stencil->SetOutputOrigin(origin[0], origin[1], origin[2]);
  stencil->SetOutputWholeExtent(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
  stencil->Update();
  vtkImageStencilData* result = stencil->GetOutput();
  if (result == nullptr) return nullptr;
  // The filter drops its output when it is destroyed on return; this extra reference keeps the
  // stencil alive for the caller.
  result->Register(nullptr);
  return result;
}

}  // namespace toothseg
