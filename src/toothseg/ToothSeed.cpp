/*
 * Takes a seed point to a closed starting contour and to intensity statistics of its surroundings.
 * Both main functions read the seed from an Object3D document, divide by the spacing to get voxels
 * and cut a box with CutSeedBox, whose origin links box and volume coordinates.
 * ComputeInitialToothContour then works outward from the box's middle slice, calling
 * SegmentSeedSlice until one slice yields a contour. AnalyzeToothRegion takes its own box and
 * derives the intensity range, a tooth level from random samples, and a direction from a tenfold
 * reduced copy.
 */
#include "toothseg/ToothSeed.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkImageResample.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "image/ZDVolume.h"
#include "processing/ArchDetection.h"
#include "processing/FilterProgress.h"
#include "toothseg/ActiveContour.h"
#include "toothseg/Image2D.h"
#include "toothseg/ToothContours.h"
#include "toothseg/ToothFilters.h"
#include "toothseg/ToothObject3D.h"
#include "toothseg/ToothParameters.h"

namespace toothseg {

namespace {

// Point 0 of the surface of an Object3D document.
bool ReadFirstPoint(const std::string& document, double point[3]) {
  vtkSmartPointer<vtkPolyData> surface;
  surface.TakeReference(ReadObject3DPolyData(document));
  if (!surface || surface->GetNumberOfPoints() == 0) return false;
  surface->GetPoint(0, point);
  return true;
}

bool Report(FilterProgress* progress, double value) {
  // Without a progress object the work simply goes on; false means that a cancel was requested.
  if (progress == nullptr) return true;
  bool cancel = false;
  progress->Notify(&value, &cancel);
  return !cancel;
}

// Millimetres to whole voxels, truncated; sizes past any volume stay representable.
int HalfSizeInVoxels(double millimetres, double spacing) {
  const double voxels = millimetres / spacing;
  // Clamping comes before the cast because converting an out-of-range double to int is undefined.
  // The limit also lets CutSeedBox compute 2 * h + 1 in 32 bits. For example, 7.5 mm at 0.2 mm
  // spacing gives 37 voxels.
  return static_cast<int>(std::clamp(voxels, -1.0e9, 1.0e9));
}

int32_t Sample16(const ZDVolume& volume, int32_t x, int32_t y, int32_t z) {
  const auto* row = reinterpret_cast<const uint16_t*>(volume.RowAddress(y, z));
  // Rows are read as unsigned, so signed volumes need the second cast: a stored 65535 then reads
  // as -1. The volume must use 16-bit storage.
  return volume.isUnsigned ? row[x] : static_cast<int16_t>(row[x]);
}

}  // namespace

// Returns bare PolyData text, whereas ReadFirstPoint expects an Object3D document: the text must
// go through WriteObject3DXml before it can serve as seedXml.
std::string WriteSeedPoint(double x, double y, double z) {
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(x, y, z);
  vtkNew<vtkPolyData> polyData;
  polyData->SetPoints(points);
  return PolyDataToXmlText(polyData);
}

bool CutSeedBox(const double seed[3], const ZDVolume& volume, const int half[3], ZDVolume& box,
                int origin[3]) {
  const int32_t sizes[3] = {volume.width, volume.height, volume.depth};
  int32_t boxSize[3];
  for (int i = 0; i < 3; ++i) {
    const int32_t n = sizes[i], h = half[i];
    // A negative half size takes the axis whole, while 0 gives an empty axis and makes the call
    // fail below.
    if (h >= 0 && n >= 2 * h + 1) {
      boxSize[i] = 2 * h;
      // The centre is held between h and n - h so the box stays inside. With n = 100 and h = 10, a
      // seed at 95 gives centre 90 and origin 80, and a seed at 3 gives origin 0.
      const double c = std::max(static_cast<double>(h), seed[i]);
      const int32_t centre = static_cast<int32_t>(std::min<double>(c, n - h));
      origin[i] = std::min(centre, n - h) - h;
    } else {
      boxSize[i] = n;
      origin[i] = 0;
    }
    if (boxSize[i] <= 0) return false;
  }
  if (!box.Allocate(boxSize[0], boxSize[1], boxSize[2], volume.bits, volume.isUnsigned))
    return false;
  return volume.ExtractSubVolume(box, origin[0], origin[1], origin[2]);
}

bool SegmentSeedSlice(const Image2D& slice, const double spacing[3], const double seed[3],
                      double z, double factor, int x0, int y0, vtkPolyData* contour) {
  if (contour == nullptr || slice.GetStorageBits() != 16) return false;
  int minimum = 0, maximum = 0;
  if (!ImageMinMax(slice, minimum, maximum)) return false;
  Image2D edge;
  if (!EdgeImage(slice, minimum, maximum, edge)) return false;
  double threshold = 0;
  const int bins = static_cast<int>((maximum - minimum) * 0.5);
  if (!OtsuThreshold(slice, bins, 1.0, 4094.0, threshold)) return false;

  // The bright pixels, then their regions by decreasing size.
  const int lower = static_cast<uint16_t>(static_cast<int>(threshold * factor));
  Image2D binary;
  if (!AllocateImage2D16(slice.width, slice.height, slice.Origin(), slice.Spacing(), binary))
    return false;
  for (int32_t y = 0; y < slice.height; ++y)
    for (int32_t x = 0; x < slice.width; ++x) {
      const int v = Row16(slice, y)[x];
      Row16(binary, y)[x] = v >= lower && v <= maximum ? 1 : 0;
    }
  std::vector<uint32_t> labels;
  std::vector<uint64_t> sizes;
  if (!LabelRegions(binary, labels, sizes)) return false;

  // The seed is in volume voxels and the slice in box voxels, hence the subtraction. The range
  // check must precede the label lookup.
  const int px = static_cast<int>(seed[0] - x0), py = static_cast<int>(seed[1] - y0);
  if (px < 0 || py < 0 || px >= slice.width || py >= slice.height) return false;
  const uint32_t atSeed = labels[static_cast<size_t>(py) * slice.width + px];
  Image2D filled;
  bool found = false;
  // Labels run from the largest region down, and the first whose filled shape covers the seed
  // wins. A seed in a dark hole is therefore still found through the ring around it, and the loop
  // leaves that filled shape in `filled`.
  for (uint32_t label = 1; label <= sizes.size() && !found; ++label) {
    // A region of fewer than 8 pixels cannot enclose a hole around another pixel.
    if (label != atSeed && sizes[label - 1] < 8) continue;
    // The binary image is reused to hold one region at a time; the labels already keep the
    // thresholding result.
    for (int32_t y = 0; y < slice.height; ++y)
      for (int32_t x = 0; x < slice.width; ++x)
        Row16(binary, y)[x] = labels[static_cast<size_t>(y) * slice.width + x] == label ? 1 : 0;
    if (!FillHoles(binary, filled)) return false;
    found = Row16(filled, py)[px] != 0;
  }
  if (!found) return false;

  vtkNew<vtkImageData> labelImage;
  if (!Image2DToVtkImage(filled, labelImage)) return false;
  vtkNew<vtkPolyData> outline;
  if (!ExtractLargestContour(labelImage, outline)) return false;
  double b[6];
  outline->GetBounds(b);
  const double sx = spacing[0], sy = spacing[1];
  // Rejects outlines that come within 0.5 mm of the slice border. The outline is still relative to
  // the box here, so this must run before the shift: a slice of 75 pixels at 0.2 mm allows x from
  // 0.5 to 14.5.
  if (b[0] < 0.5 || b[2] < 0.5 || b[1] > slice.width * sx - 0.5 || b[3] > slice.height * sy - 0.5)
    return false;
  ExtrudeContourNormals(outline);
  vtkNew<vtkPolyData> refined;
  if (!RefineSeedContour(outline, edge, z, refined)) return false;
  vtkPoints* points = refined->GetPoints();
  for (vtkIdType i = 0; points != nullptr && i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    // Moves x and y from box to volume millimetres; z needs no shift because the caller passes it
    // in volume millimetres.
    p[0] += x0 * sx;
    p[1] += y0 * sy;
    points->SetPoint(i, p);
  }
  if (points != nullptr && points->GetData() != nullptr) points->GetData()->SetName("Points");
  contour->ShallowCopy(refined);
  return true;
}

bool ComputeInitialToothContour(const ZDVolume& volume, const double spacing[3],
                                const std::string& seedXml, std::string& contourXml,
                                FilterProgress* progress) {
  const ToothInitParameters init = ReadInitParameters(InitParametersFile());
  // Written as a negated test so that a NaN spacing is refused along with zero and negative ones,
  // before the divisions below.
  if (!(spacing[0] > 0 && spacing[1] > 0 && spacing[2] > 0)) return false;
  double point[3];
  if (!ReadFirstPoint(seedXml, point)) return false;
  const double seed[3] = {point[0] / spacing[0], point[1] / spacing[1], point[2] / spacing[2]};
  const int half[3] = {HalfSizeInVoxels(init.halfX, spacing[0]),
                       HalfSizeInVoxels(init.halfY, spacing[1]),
                       HalfSizeInVoxels(init.halfZ, spacing[2])};
  ZDVolume box;
  int origin[3];
  if (!CutSeedBox(seed, volume, half, box, origin)) return false;
  if (!Report(progress, 0.5)) return false;

  // Thinner slices get a larger sigma: 70 at 0.5 mm, 140 at 0.25 mm.
  const int sigma = static_cast<int>(35 / spacing[2]);
  const int middle = box.depth / 2;
  bool found = false;
  vtkNew<vtkPolyData> contour;
  // All eight threshold factors, 1.0 to 1.35, are tried at one distance before moving further out.
  // With a depth of 20 the order starts at slice 10, then alternates 11 and 9 for each factor. A
  // box of depth 1 has middle 0, so nothing is tried and the call fails.
  for (int o = 0; o < middle && !found; ++o) {
    for (int step = 0; step < 8 && !found; ++step) {
      const double factor = 1.0 + 0.05 * step;
      for (int side = 0; side < 2 && !found; ++side) {
        const int index = side == 0 ? middle + o : middle - o;
        if (side == 1 && o == 0) continue;
        Image2D view, smoothed;
        if (!SliceImage(box, spacing, index, view) || !SmoothImage2D(view, smoothed, sigma))
          continue;
        const double z = (side == 0 ? seed[2] + o : seed[2] - o) * spacing[2];
        found = SegmentSeedSlice(smoothed, spacing, seed, z, factor, origin[0], origin[1], contour);
      }
    }
  }
  if (!Report(progress, 0.7) || !found) return false;
  // The matrix cells are zeros, not an identity. The points are already in volume millimetres, and
  // ReadObject3DPolyData does not return the matrix.
  const double zero[16] = {};
  const std::string data = PolyDataToXmlText(contour);
  if (data.empty()) return false;
  contourXml = WriteObject3DXml(zero, data);
  return !contourXml.empty();
}

bool EstimateToothLevel(const ZDVolume& box, int& level, std::mt19937& random) {
  level = 0;
  const int32_t largest = box.isUnsigned ? (1 << box.bits) - 1 : (1 << (box.bits - 1)) - 1;
  // Each bin spans ten intensities: 12 unsigned bits give 4095 and so 410 bins. The clamp below
  // puts negative values in the first bin.
  std::vector<int32_t> bins(1 + largest / 10, 0);
  const int64_t count = static_cast<int64_t>(box.width) * box.height * box.depth;
  // An empty box or other storage is not an error: the level stays 0.
  if (count <= 0 || box.GetStorageBits() != 16) return true;
  std::uniform_int_distribution<int64_t> pick(0, count - 1);
  for (int i = 0; i < 10000; ++i) {
    const int64_t index = pick(random);
    const int32_t x = static_cast<int32_t>(index % box.width);
    const int32_t y = static_cast<int32_t>((index / box.width) % box.height);
    const int32_t z = static_cast<int32_t>(index / (static_cast<int64_t>(box.width) * box.height));
    const int32_t v = Sample16(box, x, y, z);
    const int32_t bin = std::clamp(v / 10, 0, static_cast<int32_t>(bins.size()) - 1);
    ++bins[bin];
  }
  if (bins.size() < 3) return true;
  // The two end bins are left out of both the total and the peak search, so a mass of very dark or
  // saturated voxels cannot become the peak.
  const int64_t total = 10000 - bins.front() - bins.back();
  bins.erase(bins.begin());
  bins.pop_back();
  const int peak = static_cast<int>(std::max_element(bins.begin(), bins.end()) - bins.begin());
  const int n = static_cast<int>(bins.size());
  int64_t sum = 0;
  int i = 0;
  // Widens a window evenly about the peak until its sum passes 80% of the total. The condition
  // keeps both indices inside the histogram; a peak at index 0 skips the loop and gives level 0.
  while (i < peak && peak + i < n) {
    sum += bins[peak - i] + bins[peak + i];
    if (sum > 0.8 * total) break;
    ++i;
  }
  // The level follows the window's upper end: peak 80 and i = 25 give 1050, while larger results
  // stop at 1500.
  level = std::min(10 * (peak + i), 1500);
  return true;
}

bool IsSeedAboveBrightestSlice(vtkImageData* image, double seedSliceInBox) {
  int e[6];
  image->GetExtent(e);
  double range[2];
  image->GetScalarRange(range);
  const double threshold = (range[1] - range[0]) * 0.5;
  vtkDataArray* scalars = image->GetPointData()->GetScalars();
  if (scalars == nullptr) return seedSliceInBox / 10 > 0;
  int brightest = 0;
  double best = std::numeric_limits<double>::quiet_NaN();
  for (int k = 0; k < e[5] - e[4]; ++k) {
    double sum = 0;
    int64_t count = 0;
    for (int j = 0; j < e[3] - e[2]; ++j)
      for (int i = 0; i < e[1] - e[0]; ++i) {
        int ijk[3] = {e[0] + i, e[2] + j, e[4] + k};
        const double v = scalars->GetComponent(image->ComputePointId(ijk), 0);
        if (v > threshold) sum += v, ++count;
      }
    // A slice without bright voxels has no mean, and NaN marks that. The comparison below lets the
    // first real mean replace a NaN and never lets a NaN win; if no slice has a mean, slice 0
    // stands.
    const double mean = count > 0 ? sum / count : std::numeric_limits<double>::quiet_NaN();
    if (k == 0) {
      best = mean;
    } else if (!std::isnan(mean) && (std::isnan(best) || mean > best)) {
      best = mean;
      brightest = k;
    }
  }
  // Dividing by ten matches the 0.1 magnification used by AnalyzeToothRegion: box slice 57 becomes
  // 5.7, which is above slice 5 but not above slice 6.
  return seedSliceInBox / 10 > brightest;
}

bool AnalyzeToothRegion(const ZDVolume& volume, const double spacing[3],
                        const std::string& seedXml, int& minimum, int& maximum,
                        bool& towardLowerSlices, int& toothLevel, std::mt19937* random) {
  if (!(spacing[0] > 0 && spacing[1] > 0 && spacing[2] > 0)) return false;
  double point[3];
  if (!ReadFirstPoint(seedXml, point)) return false;
  const double seed[3] = {point[0] / spacing[0], point[1] / spacing[1], point[2] / spacing[2]};
  // At 0.25 mm spacing these are 60, 60 and 80 voxels, a box of 120 x 120 x 160 where the volume
  // has room.
  const int half[3] = {static_cast<int>(15 / spacing[0]), static_cast<int>(15 / spacing[1]),
                       static_cast<int>(20 / spacing[2])};
  ZDVolume box;
  int origin[3];
  if (!CutSeedBox(seed, volume, half, box, origin)) return false;
  // With the clock seed the tooth level can vary between runs on the same data; pass a generator
  // in a known state for repeatable results.
  std::mt19937 clockRandom(
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  EstimateToothLevel(box, toothLevel, random != nullptr ? *random : clockRandom);

  // The limits start reversed so that the first voxel sets both; CutSeedBox has already refused an
  // empty box.
  int32_t low = std::numeric_limits<int32_t>::max(), high = std::numeric_limits<int32_t>::min();
  for (int32_t z = 0; z < box.depth; ++z)
    for (int32_t y = 0; y < box.height; ++y)
      for (int32_t x = 0; x < box.width; ++x) {
        const int32_t v = Sample16(box, x, y, z);
        low = std::min(low, v);
        high = std::max(high, v);
      }
  minimum = low;
  maximum = high;

  // The range and level are already stored by now, so a false from here on leaves them changed but
  // the direction unset.
  vtkNew<vtkImageResample> resample;
  if (!ConnectVolumeToVtk(box, resample)) return false;
  for (int axis = 0; axis < 3; ++axis) resample->SetAxisMagnificationFactor(axis, 0.1);
  resample->Update();
  // The seed's slice is counted from the box's first slice, like the resampled slices.
  towardLowerSlices = !IsSeedAboveBrightestSlice(resample->GetOutput(), seed[2] - origin[2]);
  return true;
}

}  // namespace toothseg
