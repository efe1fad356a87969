/*
 * Grows one tooth out of a volume from a single seed contour and returns it as a surface.
 * SegmentTooth sets up a run: Initialize has to come before SetVolume, and both before Segment.
 * Segment walks away from the seed in a forward and then a backward pass, and SegmentSlice carries
 * the contours of the newest slice onto the next one. Both passes push their results on the front
 * of one shared stack, which is reversed between them so that the seed is on top again. The
 * finished stack becomes a mask volume and then the surface.
 */
#include "toothseg/ToothSegmentation.h"

#include <chrono>
#include <new>

#include <vtkImageData.h>
#include <vtkImageFlip.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <cmath>

#include "image/ZDVolume.h"
#include "processing/FilterProgress.h"
#include "toothseg/ActiveContour.h"
#include "toothseg/Image2D.h"
#include "toothseg/ToothContours.h"
#include "toothseg/ToothFilters.h"
#include "toothseg/ToothMask.h"
#include "toothseg/ToothObject3D.h"
#include "toothseg/ToothRegistration.h"
#include "toothseg/ToothSurface.h"

ToothSegmentation::ToothSegmentation()
    : random(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

ToothSegmentation::~ToothSegmentation() = default;

bool ToothSegmentation::Initialize() {
  // The nothrow form turns a failed allocation into a null pointer. Both members end up set or
  // both null, which SetVolume and Segment test.
  geometry.reset(new (std::nothrow) ToothVolumeGeometry());
  sliceContours.reset(new (std::nothrow) std::deque<ContourList>());
  if (!geometry || !sliceContours) {
    geometry.reset();
    sliceContours.reset();
    return false;
  }
  ReadParameters();
  workingSearchRadius = parameters.searchRadius;
  return true;
}

void ToothSegmentation::ReadParameters() {
  parameters = toothseg::ReadToothParameters(toothseg::ToothParametersFile());
}

bool ToothSegmentation::SetVolume(ZDVolume* newVolume, const double spacing[3]) {
  if (newVolume == nullptr || !geometry) return false;
  // Written as a negated test so that NaN, which compares false with everything, is refused along
  // with zero and negative spacings.
  if (!(spacing[0] > 0 && spacing[1] > 0 && spacing[2] > 0)) return false;
  volume = newVolume;
  for (int i = 0; i < 3; ++i) geometry->spacing[i] = spacing[i];
  geometry->dimensions[0] = newVolume->width;
  geometry->dimensions[1] = newVolume->height;
  geometry->dimensions[2] = newVolume->depth;
  step = spacing[2] > 0.1 ? 1 : 2;
  return true;
}

namespace {

// The first point's height stands for the whole contour, which relies on the contour lying flat in
// its slice. An empty contour gives 0.
double FirstZ(const vtkContour& contour) {
  vtkPolyData* polyData = contour.PolyData();
  return polyData->GetNumberOfPoints() > 0 ? polyData->GetPoint(0)[2] : 0.0;
}

// Parents are set from raw pointers into the list a contour was grown from. Backtracking destroys
// such lists, so the links are cut first.
void ClearParents(ToothSegmentation::ContourList& list) {
  for (auto& contour : list) contour->SetParent(nullptr);
}

}  // namespace

bool ToothSegmentation::Report(double value) {
  if (progress == nullptr) return true;
  bool cancel = false;
  progress->Notify(&value, &cancel);
  return !cancel;
}

// The return value reports errors only: a slice on which no contour is accepted still returns
// true, with `proceed` false and `next` empty.
bool ToothSegmentation::SegmentSlice(double z, int slice, ContourList& previous,
                                     ContourList& next, bool& split, bool backward,
                                     bool backtracking, bool towardLowerSlices, bool& proceed) {
  using namespace toothseg;
  const ToothVolumeGeometry& g = *geometry;
  Image2D current, companion;
  // The companion lies one step on in the forward direction: ahead of the forward pass, but on the
  // side already done when backtracking or going backward. Slice 50 with step 2 toward lower
  // slices gets companion 48.
  const int companionIndex = towardLowerSlices ? slice - step : slice + step;
  if (!SliceImage(*volume, g.spacing, slice, current) ||
      !SliceImage(*volume, g.spacing, companionIndex, companion))
    return false;
  proceed = false;
  for (auto& k : previous) {
    if (k->PolyData()->GetNumberOfPoints() < 16) continue;
    if (!DensifyContour(*k) || !ComputeContourNormals(*k)) return false;
    double shift[4] = {-1, -1, 1, 1};
    // Backtracking keeps the fixed start values, as the contours it carries have had their parents
    // cleared.
    if (!backtracking) PredictContourShift(*k, shift);
    vtkContour predicted;
    WarpContour(*k, shift, predicted);

    double mean = 0;
    Image2D mask, smoothed;
    vtkContour moved;
    Image2D d;
    // Stays false when a crop or the smoothing fails. The contour is then dropped below, which is
    // not an error of the whole slice.
    bool haveMask = false;
    if (CropAroundContour(predicted, current, 10, d)) {
      Image2D e;
      const bool haveCompanion = CropAroundContour(predicted, companion, 10, e);
      // Without a registration the contour stays where it was predicted.
      double rigid[5] = {0, 0, 0, 0, 0};
      if (haveCompanion) RegisterSlices(e, d, rigid);
      ApplyRigidTransform(predicted, rigid, moved);
      // The third argument grows as slices get thinner and is cut to a whole number: a length of
      // 1.0 at 0.4 mm gives 2.5, so 2.
      if (haveCompanion &&
          SmoothImage2D(d, smoothed, static_cast<int>(parameters.smoothingLength / g.spacing[2]))) {
        ToothMask(*this, moved, smoothed, backward, mean, mask);
        haveMask = mask.IsValid();
      }
    }
    // The two passes use different limits. With intensities 0 to 4000 and a level of 1200, the
    // backward pass needs a mean above 2000, the forward pass one above 1700.
    const bool accepted = backward ? mean > (maxIntensity - minIntensity) * 0.5
                                   : mean > toothLevel + 500;
    if (!accepted || !haveMask) continue;

    ContourList regions;
    if (!SplitContour(*this, mask, moved, split, regions)) return false;
    Image2D edge, distance;
    if (!EdgeImage(smoothed, minIntensity, maxIntensity, edge) ||
        !DistanceImage(mask, minIntensity, maxIntensity, distance))
      return false;
    for (auto& region : regions) {
      auto refined = std::make_unique<vtkContour>();
      if (!RefineContour(*this, *region, *refined, edge, distance, static_cast<float>(z)))
        return false;
      // Once a split is flagged, the regions get no parent, since one old contour no longer
      // matches one new contour.
      if (!split) refined->SetParent(k.get());
      // Inserting at the front reverses the order, so the first entry, whose height Segment reads,
      // comes from the last accepted contour.
      next.insert(next.begin(), std::move(refined));
    }
    proceed = true;
  }
  return true;
}

// One object serves one run: the seed is pushed on the stack without emptying it first.
bool ToothSegmentation::Segment(int seedSlice, const std::string& contourXml,
                                bool towardLowerSlices, std::string& surfaceXml, int minimum,
                                int maximum, int level) {
  using namespace toothseg;
  if (!geometry || !sliceContours || volume == nullptr) return false;
  lastProgress = 0;
  minIntensity = minimum;
  maxIntensity = maximum;
  toothLevel = level;
  vtkSmartPointer<vtkPolyData> initial;
  initial.TakeReference(ReadObject3DPolyData(contourXml));
  if (!initial || initial->GetNumberOfPoints() == 0) return false;
  {
    ContourList seedList;
    auto seed = std::make_unique<vtkContour>();
    seed->PolyData()->ShallowCopy(initial);
    seedList.push_back(std::move(seed));
    sliceContours->push_front(std::move(seedList));
  }
  const double z0 = FirstZ(*sliceContours->front().front());
  if (!Report(0.05)) return false;

  const double sz = geometry->spacing[2];
  const int depth = geometry->dimensions[2];
  // Forward pass: toward the side away from the brightest slices, up to 20 mm.
  const int direction = towardLowerSlices ? -1 : 1;
  // Backtracking re-segments slices already done: a bound keeps a run that splits again and
  // again from going on for ever.
  int budget = 8 * depth + 16;
  // The seed's contour when backtracking replaced its list in the stack.
  ContourList seedList;
  bool split = false, proceed = false;
  double distance = 0;
  int k = step;
  do {
    const int slice = seedSlice + direction * k;
    // Keeps the companion inside the volume too: it lies one step further on, so the last slice
    // allowed is depth - step - 1.
    if (slice < step || slice >= depth - step) break;
    ContourList next;
    // Running out here only ends the forward pass with the slices found so far, whereas running
    // out on the way back fails the run.
    if (--budget < 0) break;
    if (!SegmentSlice(slice * sz, slice, sliceContours->front(), next, split, false, false,
                      towardLowerSlices, proceed))
      return false;
    if (split && k != step) {
      split = false;
      ClearParents(next);
      // With step 1 and a split at k = 10, n is 3: the lists of offsets 9, 8 and 7 are popped, k
      // becomes 7 and the contours redone there are pushed. The pass then goes on at offset 8 with
      // the split contours.
      const int n = std::min(k / step, 3 * step);
      // Back toward the seed: the slices before this one are done again from its split
      // contours. When the way back reaches the seed, its new contours take the place of the
      // seed's list in the stack (two lists at the seed's height would make the tooth one
      // slice too long); the seed's own contour is kept to start the backward pass from.
      bool reachedSeed = false;
      for (int d = 1; d <= n; d += step) {
        if (sliceContours->size() > 1)
          sliceContours->pop_front();
        else
          reachedSeed = true;
        ContourList result;
        const int again = slice - direction * d;
        if (--budget < 0 || !SegmentSlice(again * sz, again, next, result, split, false, true,
                                          towardLowerSlices, proceed))
          return false;
        // The parents of `result` live in `next`, which the move below destroys.
        ClearParents(result);
        next = std::move(result);
      }
      k -= n;
      // A later way back to the seed finds there the contours an earlier one put in its place:
      // the seed's own contour is the one kept first.
      if (reachedSeed) {
        if (seedList.empty()) seedList = std::move(sliceContours->front());
        sliceContours->pop_front();
      }
    }
    // An empty list is pushed too. It ends the loop through `proceed`, and BuildMaskStack skips
    // it.
    sliceContours->push_front(std::move(next));
    if (proceed && !sliceContours->front().empty())
      distance = std::fabs(FirstZ(*sliceContours->front().front()) - z0);
    const double value = distance / 40 + 0.1;
    // Backtracking shortens the distance, so only a new maximum is reported and the progress never
    // runs back within this pass.
    if (value > lastProgress) {
      lastProgress = value;
      if (!Report(value)) return false;
    }
    k += step;
  } while (proceed && distance < 20);

  // Puts the seed on the front and the forward end at the back, so the backward pass can push on
  // the front as well.
  std::reverse(sliceContours->begin(), sliceContours->end());
  if (!Report(0.5)) return false;

  // Backward pass: the other side, up to 10 mm.
  split = false;
  distance = 0;
  k = step;
  do {
    const int slice = seedSlice - direction * k;
    // The upper limit is one slice wider than in the forward pass because the companion now lies
    // toward the seed.
    if (slice < step || slice > depth - step) break;
    ContourList next;
    ContourList& previous =
        k == step && !seedList.empty() ? seedList : sliceContours->front();
    if (!SegmentSlice(slice * sz, slice, previous, next, split, true, false, towardLowerSlices,
                      proceed))
      return false;
    sliceContours->push_front(std::move(next));
    if (proceed && !sliceContours->front().empty())
      distance = std::fabs(FirstZ(*sliceContours->front().front()) - z0);
    if (!Report(distance / 30 + 0.5)) return false;
    // Leaves k at the split slice, the offset from which BuildSplitMaskStack steps back.
    if (split && k != step) break;
    k += step;
  } while (proceed && distance < 10);

  // The mask stack runs from the end of the backward pass to the end of the forward pass.
  vtkNew<vtkImageData> mask;
  double firstZ = 0;
  if (split) {
    if (!BuildSplitMaskStack(*this, mask, seedSlice, k, towardLowerSlices, firstZ)) return false;
  } else if (!BuildMaskStack(*this, mask, &firstZ)) {
    return false;
  }
  int dims[3];
  mask->GetDimensions(dims);
  // Counted before padding, as the placement below needs the number of unpadded slices.
  const int slices = dims[2];
  if (!PadMaskStack(*this, mask)) return false;
  double origin[3], spacing[3];
  mask->GetOrigin(origin);
  mask->GetSpacing(spacing);
  vtkNew<vtkImageData> placed;
  if (!towardLowerSlices) {
    placed->ShallowCopy(mask);
    // Five empty slices come first, so the origin goes down by five to keep mask slice 0 at
    // firstZ: 12 mm at 0.3 mm spacing gives 10.5.
    placed->SetOrigin(origin[0], origin[1], firstZ - 5 * spacing[2]);
  } else {
    // The stack runs toward lower slices: reversed, its first slice lies highest.
    vtkNew<vtkImageFlip> flip;
    flip->SetInputData(mask);
    flip->SetFilteredAxis(2);
    flip->Update();
    placed->ShallowCopy(flip->GetOutput());
    // Padded slice 5 becomes index slices + 4 after the flip. With 20 slices it is index 24 of 30,
    // so the origin lies 24 spacings below firstZ.
    placed->SetOrigin(origin[0], origin[1], firstZ - (slices + 4) * spacing[2]);
  }
  vtkContour surface;
  if (!ExtractToothSurface(placed, surface)) return false;
  if (surface.PolyData()->GetNumberOfPoints() == 0) return false;
  if (!Report(0.9)) return false;
  if (!Report(0.95)) return false;

  double b[6];
  surface.PolyData()->GetBounds(b);
  const double c[3] = {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2};
  vtkNew<vtkPolyData> centred;
  centred->DeepCopy(surface.PolyData());
  vtkPoints* points = centred->GetPoints();
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    points->SetPoint(i, p[0] - c[0], p[1] - c[1], p[2] - c[2]);
  }
  // Row by row, with the translation in the fourth column: it undoes the centring of the points
  // above.
  const double matrix[16] = {1, 0, 0, c[0], 0, 1, 0, c[1], 0, 0, 1, c[2], 0, 0, 0, 1};
  const std::string data = PolyDataToXmlText(centred);
  if (data.empty()) return false;
  surfaceXml = WriteObject3DXml(matrix, data);
  return !surfaceXml.empty();
}

namespace toothseg {

bool SegmentTooth(ZDVolume* volume, const double spacing[3], const std::string& contourXml,
                  bool towardLowerSlices, int minimum, int maximum, int level,
                  std::string& surfaceXml, FilterProgress* progress, const uint32_t* randomSeed) {
  if (volume == nullptr || spacing == nullptr) return false;
  ToothSegmentation segmentation;
  if (randomSeed != nullptr) segmentation.random.seed(*randomSeed);
  segmentation.progress = progress;
  if (!segmentation.Initialize() || !segmentation.SetVolume(volume, spacing)) return false;
  vtkSmartPointer<vtkPolyData> initial;
  initial.TakeReference(ReadObject3DPolyData(contourXml));
  if (!initial || initial->GetNumberOfPoints() == 0) return false;
  // Slice i lies at height i times the spacing, and the fraction is cut off: 12.1 mm at 0.3 mm
  // gives slice 40.
  const int seedSlice = static_cast<int>(initial->GetPoint(0)[2] / spacing[2]);
  // Also lowers the limits derived from the intensity range: a maximum of 5000 counts as 4095.
  if (maximum >= 4096) maximum = 4095;
  return segmentation.Segment(seedSlice, contourXml, towardLowerSlices, surfaceXml, minimum,
                              maximum, level);
}

}  // namespace toothseg
