// The whole tooth segmentation on a synthetic jaw: seed point, initial contour, region
// statistics and the closed surface of the seeded tooth.
#include <gtest/gtest.h>
#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkPoints.h>
#include <vtkFeatureEdges.h>
#include <vtkMassProperties.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HeadCt.h"
#include "ToothPhantom.h"
#include "image/ZDVolume.h"
#include "processing/FilterProgress.h"
#include "toothseg/ToothObject3D.h"
#include "toothseg/ToothSeed.h"
#include "toothseg/ToothSegmentation.h"
#include "toothseg/ToothSurface.h"
#ifdef ZD_TOOTHSEG_HAS_VISU
#include "visu/objects/Object3DXml.h"
#endif

namespace {

using namespace toothphantom;

const double kVoxel[3] = {kSpacing, kSpacing, kSpacing};

std::string SeedDocument(double x, double y, double z) {
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return toothseg::WriteObject3DXml(identity, toothseg::WriteSeedPoint(x, y, z));
}

// Closed (no boundary edge) surface and its enclosed volume in mm^3.
double ClosedVolume(vtkPolyData* surface, vtkIdType* boundaryEdges) {
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(surface);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->Update();
  *boundaryEdges = edges->GetOutput()->GetNumberOfCells();
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputData(surface);
  vtkNew<vtkMassProperties> mass;
  mass->SetInputConnection(triangles->GetOutputPort());
  mass->Update();
  return mass->GetVolume();
}

TEST(ToothSegmentationPhantom, SeedInCrownGivesClosedSurfaceOfThatTooth) {
  ZDVolume volume;
  ASSERT_TRUE(MakeJaw(volume));
  const std::string seed = SeedDocument(kToothX[1], kToothY, 21.5);
  const auto start = std::chrono::steady_clock::now();
  std::string contour;
  ASSERT_TRUE(toothseg::ComputeInitialToothContour(volume, kVoxel, seed, contour, nullptr));
  int minimum = 0, maximum = 0, level = 0;
  bool towardLower = false;
  std::mt19937 random(3);
  ASSERT_TRUE(toothseg::AnalyzeToothRegion(volume, kVoxel, seed, minimum, maximum, towardLower,
                                           level, &random));
  std::printf("range %d..%d level %d toward lower %d\n", minimum, maximum, level, towardLower);
  std::string surfaceXml;
  const uint32_t randomSeed = 11;
  ASSERT_TRUE(toothseg::SegmentTooth(&volume, kVoxel, contour, towardLower, minimum, maximum,
                                     level, surfaceXml, nullptr, &randomSeed));
  std::printf("segmented in %.2f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  vtkSmartPointer<vtkPolyData> surface;
  surface.TakeReference(toothseg::ReadObject3DPolyData(surfaceXml));
  ASSERT_TRUE(surface);
  vtkNew<vtkFeatureEdges> edges;
  edges->SetInputData(surface);
  edges->BoundaryEdgesOn();
  edges->FeatureEdgesOff();
  edges->ManifoldEdgesOff();
  edges->NonManifoldEdgesOff();
  edges->Update();
  EXPECT_EQ(edges->GetOutput()->GetNumberOfCells(), 0);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputData(surface);
  vtkNew<vtkMassProperties> mass;
  mass->SetInputConnection(triangles->GetOutputPort());
  mass->Update();
  std::printf("volume %.1f of %.1f mm3\n", mass->GetVolume(), ToothVolume());
  EXPECT_NEAR(mass->GetVolume(), ToothVolume(), 0.15 * ToothVolume());

  // Moved back by the matrix, the surface covers the seeded tooth and none of its neighbours.
  double matrix[16] = {};
  vtkSmartPointer<vtkPolyData> placed;
#ifdef ZD_TOOTHSEG_HAS_VISU
  vtkPolyData* read = nullptr;
  ASSERT_TRUE(ReadObject3D(surfaceXml, matrix, &read));
  placed.TakeReference(read);
#else
  placed = surface;
#endif
  double b[6];
  placed->GetBounds(b);
  ASSERT_TRUE(std::isfinite(b[0]));
  std::printf("matrix translation %.2f %.2f %.2f\n", matrix[3], matrix[7], matrix[11]);
  EXPECT_DOUBLE_EQ(matrix[0], 1.0);
  EXPECT_DOUBLE_EQ(matrix[5], 1.0);
  EXPECT_DOUBLE_EQ(matrix[10], 1.0);
  EXPECT_DOUBLE_EQ(matrix[15], 1.0);
  const double x0 = b[0] + matrix[3], x1 = b[1] + matrix[3];
  const double y0 = b[2] + matrix[7], y1 = b[3] + matrix[7];
  const double z0 = b[4] + matrix[11], z1 = b[5] + matrix[11];
  std::printf("placed bounds x %.1f..%.1f y %.1f..%.1f z %.1f..%.1f\n", x0, x1, y0, y1, z0, z1);
  const double gap = (kToothX[1] - kToothX[0]) - kCrownRadius;  // start of the neighbours
  EXPECT_GT(x0, kToothX[1] - gap);
  EXPECT_LT(x1, kToothX[1] + gap);
  EXPECT_NEAR((y0 + y1) / 2, kToothY, 0.5);
  EXPECT_LT(z0, 21.5 - 5);
  EXPECT_GT(z1, kCrownTop - 1.5);
  EXPECT_LT(z1, kCrownTop + 1.5);
}

// Records the progress values and asks for a stop at the given call.
class RecordingProgress : public FilterProgress {
 public:
  explicit RecordingProgress(int stopAt) : m_stopAt(stopAt) {}
  void Notify(double* fraction, bool* cancel) override {
    values.push_back(*fraction);
    if (static_cast<int>(values.size()) == m_stopAt) *cancel = true;
  }
  std::vector<double> values;

 private:
  int m_stopAt;
};

TEST(ToothSegmentationPhantom, ProgressRisesAndCancelStops) {
  ZDVolume volume;
  ASSERT_TRUE(MakeJaw(volume));
  const std::string seed = SeedDocument(kToothX[1], kToothY, 21.5);
  std::string contour, surfaceXml;
  RecordingProgress initial(0);
  ASSERT_TRUE(toothseg::ComputeInitialToothContour(volume, kVoxel, seed, contour, &initial));
  EXPECT_EQ(initial.values, (std::vector<double>{0.5, 0.7}));
  // The contour document: the format's element names, a zero matrix, data type "vtk".
  for (const char* part : {"<object3D>", "<matrix>", "<cell v=\"0\"", "<data type=\"vtk\"",
                           "<data3D><![CDATA[<", "<VTKFile type=\"PolyData\"",
                           "header_type=\"UInt32\"", "<!-- matrix projection -->"})
    EXPECT_NE(contour.find(part), std::string::npos) << part;

  RecordingProgress all(0);
  const uint32_t randomSeed = 2;
  ASSERT_TRUE(toothseg::SegmentTooth(&volume, kVoxel, contour, false, 918, 3414, 1500,
                                     surfaceXml, &all, &randomSeed));
  ASSERT_GE(all.values.size(), 6u);
  EXPECT_EQ(all.values.front(), 0.05);
  EXPECT_EQ(all.values.back(), 0.95);
  // The forward pass never goes back; the backward pass starts at one half.
  const auto half = std::find(all.values.begin(), all.values.end(), 0.5);
  ASSERT_NE(half, all.values.end());
  EXPECT_TRUE(std::is_sorted(all.values.begin(), half));

  // A stop asked for in the middle ends the run with a failure and no surface.
  RecordingProgress stopping(4);
  std::string stopped;
  EXPECT_FALSE(toothseg::SegmentTooth(&volume, kVoxel, contour, false, 918, 3414, 1500, stopped,
                                      &stopping, &randomSeed));
  EXPECT_EQ(stopping.values.size(), 4u);
  EXPECT_TRUE(stopped.empty());
}

TEST(ToothSegmentationPhantom, TwoRootedToothSplitsAndStaysClosed) {
  ZDVolume volume;
  ASSERT_TRUE(MakeJaw(volume, 30, 9, true));
  const std::string seed = SeedDocument(kToothX[1], kToothY, 21.5);
  std::string contour, surfaceXml;
  ASSERT_TRUE(toothseg::ComputeInitialToothContour(volume, kVoxel, seed, contour, nullptr));
  int minimum = 0, maximum = 0, level = 0;
  bool towardLower = false;
  std::mt19937 random(3);
  ASSERT_TRUE(toothseg::AnalyzeToothRegion(volume, kVoxel, seed, minimum, maximum, towardLower,
                                           level, &random));
  std::printf("range %d..%d level %d toward lower %d\n", minimum, maximum, level, towardLower);
  for (bool direction : {towardLower, !towardLower}) {
    const uint32_t randomSeed = 4;
    ASSERT_TRUE(toothseg::SegmentTooth(&volume, kVoxel, contour, direction, minimum, maximum,
                                       level, surfaceXml, nullptr, &randomSeed));
    vtkSmartPointer<vtkPolyData> surface;
    surface.TakeReference(toothseg::ReadObject3DPolyData(surfaceXml));
    ASSERT_TRUE(surface);
    vtkIdType boundary = -1;
    const double enclosed = ClosedVolume(surface, &boundary);
    double b[6];
    surface->GetBounds(b);
    std::printf("direction %d: volume %.1f mm3, size %.1f x %.1f x %.1f mm\n", direction,
                enclosed, b[1] - b[0], b[3] - b[2], b[5] - b[4]);
    EXPECT_EQ(boundary, 0);
    EXPECT_LT(b[1] - b[0], 2 * (kToothX[1] - kToothX[0]) - 2 * kCrownRadius);
    EXPECT_GT(enclosed, 0.5 * ToothVolume());
    EXPECT_LT(enclosed, 1.3 * ToothVolume());
  }
}

// Cell `index` (row order) of the document's matrix.
double MatrixCell(const std::string& document, int index) {
  std::size_t at = document.find("<matrix");
  for (int i = 0; i <= index && at != std::string::npos; ++i) at = document.find("v=\"", at + 1);
  return at == std::string::npos ? NAN : std::atof(document.c_str() + at + 3);
}

// The initial contour found from a seed document, and the slice it lies in (-1 when none).
int InitialContourSlice(const ZDVolume& volume, const std::string& seed, std::string& contour) {
  if (!toothseg::ComputeInitialToothContour(volume, kVoxel, seed, contour, nullptr)) return -1;
  vtkSmartPointer<vtkPolyData> initial;
  initial.TakeReference(toothseg::ReadObject3DPolyData(contour));
  if (!initial || initial->GetNumberOfPoints() == 0) return -1;
  return static_cast<int>(initial->GetPoint(0)[2] / kSpacing);
}

// A split seen two or three slices from the seed makes the pass go back and segment the slices
// toward the seed again: each slice keeps one contour list, the seed's too.
TEST(ToothSegmentationPhantom, BacktrackingToTheSeedKeepsOneListPerSlice) {
  ZDVolume volume;
  ASSERT_TRUE(MakeJaw(volume, 30, 9, true));
  for (const int seedAt : {48, 49}) {
    const std::string seed = SeedDocument(kToothX[1], kToothY, (seedAt + 0.25) * kSpacing);
    std::string contour;
    const int seedSlice = InitialContourSlice(volume, seed, contour);
    ASSERT_GE(seedSlice, 0);
    int minimum = 0, maximum = 0, level = 0;
    bool towardLower = false;
    std::mt19937 random(3);
    ASSERT_TRUE(toothseg::AnalyzeToothRegion(volume, kVoxel, seed, minimum, maximum, towardLower,
                                             level, &random));
    for (const bool direction : {towardLower, !towardLower}) {
      ToothSegmentation segmentation;
      segmentation.random.seed(4);
      ASSERT_TRUE(segmentation.Initialize());
      ASSERT_TRUE(segmentation.SetVolume(&volume, kVoxel));
      std::string surface;
      ASSERT_TRUE(segmentation.Segment(seedSlice, contour, direction, surface, minimum,
                                       std::min(maximum, 4095), level))
          << seedSlice << " direction " << direction;
      vtkSmartPointer<vtkPolyData> mesh;
      mesh.TakeReference(toothseg::ReadObject3DPolyData(surface));
      ASSERT_TRUE(mesh);
      double b[6];
      mesh->GetBounds(b);
      // Moved back by the matrix, the surface lies along the tooth, and no further than the
      // blur reaches beyond it.
      const double z = MatrixCell(surface, 11);
      std::printf("seed %d direction %d: z %.1f .. %.1f mm\n", seedSlice, direction, b[4] + z,
                  b[5] + z);
      EXPECT_GT(b[4] + z, kRootBottom - 3);
      EXPECT_LT(b[5] + z, kCrownTop + 3);
      std::vector<long> heights;
      for (const auto& list : *segmentation.sliceContours)
        if (!list.empty() && list.front()->PolyData()->GetNumberOfPoints() > 0)
          heights.push_back(std::lround(list.front()->PolyData()->GetPoint(0)[2] / kSpacing));
      std::vector<long> sorted = heights;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end())
          << "two lists at one slice, seed " << seedSlice << " direction " << direction << ": " << [&] {
               std::string text;
               for (long h : heights) text += std::to_string(h) + " ";
               return text;
             }();
    }
  }
}

// A tooth whose one crown splits into two roots two slices below the seed, and each of those
// into two more a slice further: the pass goes back to the seed twice. The backward pass starts
// from the seed's own contour, so the crown above the seed has one contour per slice.
TEST(ToothSegmentationPhantom, BacktrackingTwiceKeepsTheSeedsOwnContour) {
  constexpr int kSeedSlice = 60;
  const double cx = 18.0, cy = 15.0;
  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(kWidth, kHeight, kDepth, 12, true));
  std::mt19937 random(21);
  std::normal_distribution<double> gauss(0, 30);
  for (int32_t k = 0; k < kDepth; ++k)
    for (int32_t j = 0; j < kHeight; ++j) {
      auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(j, k));
      for (int32_t i = 0; i < kWidth; ++i) {
        const double x = i * kSpacing - cx, y = j * kSpacing - cy;
        bool tooth = false;
        if (k >= kSeedSlice - 1 && k <= kSeedSlice + 25) {
          tooth = std::hypot(x, y) <= 6.0;
        } else if (k == kSeedSlice - 2) {
          tooth = std::hypot(std::fabs(x) - 3.2, y) <= 2.8;
        } else if (k >= kSeedSlice - 20 && k < kSeedSlice - 2) {
          tooth = std::hypot(std::fabs(std::fabs(x) - 3.2) - 1.6, y) <= 1.2;
        }
        const double v = (tooth ? kDentin : kSoft) + gauss(random);
        row[i] = static_cast<uint16_t>(std::clamp(v, 0.0, 4095.0));
      }
    }
  std::string contour;
  const int seedSlice = InitialContourSlice(
      volume, SeedDocument(cx, cy, (kSeedSlice + 0.25) * kSpacing), contour);
  ASSERT_EQ(seedSlice, kSeedSlice);
  ToothSegmentation segmentation;
  segmentation.random.seed(4);
  ASSERT_TRUE(segmentation.Initialize());
  ASSERT_TRUE(segmentation.SetVolume(&volume, kVoxel));
  std::string surface;
  ASSERT_TRUE(segmentation.Segment(seedSlice, contour, true, surface, 900, 3400, 1500));
  // The seed's slice holds the four roots' contours the second way back brought up to it; every
  // slice above holds the crown's one.
  int above = 0;
  for (const auto& list : *segmentation.sliceContours) {
    if (list.empty() || list.front()->PolyData()->GetNumberOfPoints() == 0) continue;
    const long slice = std::lround(list.front()->PolyData()->GetPoint(0)[2] / kSpacing);
    if (slice == kSeedSlice) { EXPECT_EQ(list.size(), 4u); }
    if (slice <= kSeedSlice) continue;
    ++above;
    EXPECT_EQ(list.size(), 1u) << "slice " << slice;
  }
  EXPECT_GT(above, 10);
}

// Below a split the mask is extended slice by slice; a bright area that keeps growing (the
// extension leaking into bone) ends it at its fourth growth.
TEST(ToothSurface, SplitExtensionStopsAtTheFourthGrowthOfTheArea) {
  constexpr int kSize = 60, kSlices = 20, kSeed = 14;
  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(kSize, kSize, kSlices, 12, true));
  // Slice s (at and below the seed) holds a bright disc whose radius grows by one pixel a slice
  // down, up to slice 6; below that it keeps its size.
  for (int32_t k = 0; k < kSlices; ++k)
    for (int32_t j = 0; j < kSize; ++j) {
      auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(j, k));
      const double radius = 5 + std::min(kSeed, kSeed - std::max(k, 6));
      for (int32_t i = 0; i < kSize; ++i)
        row[i] = std::hypot(i - 30.0, j - 30.0) <= radius ? 3000 : 1000;
    }
  ToothSegmentation segmentation;
  segmentation.random.seed(5);
  ASSERT_TRUE(segmentation.Initialize());
  ASSERT_TRUE(segmentation.SetVolume(&volume, kVoxel));
  segmentation.minIntensity = 0;
  segmentation.maxIntensity = 4095;
  // The stack: one list on the seed slice, a circle of 16 pixels around the disc.
  auto contour = std::make_unique<vtkContour>();
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> lines;
  constexpr int kPoints = 40;
  lines->InsertNextCell(kPoints + 1);
  for (int i = 0; i < kPoints; ++i) {
    const double a = 2 * 3.14159265358979 * i / kPoints;
    points->InsertNextPoint((30 + 16 * std::cos(a)) * kSpacing, (30 + 16 * std::sin(a)) * kSpacing,
                            kSeed * kSpacing);
    lines->InsertCellPoint(i);
  }
  lines->InsertCellPoint(0);
  contour->PolyData()->SetPoints(points);
  contour->PolyData()->SetLines(lines);
  ToothSegmentation::ContourList list;
  list.push_back(std::move(contour));
  segmentation.sliceContours->push_front(std::move(list));

  vtkNew<vtkImageData> mask;
  int offset = 0;
  double firstZ = 0;
  ASSERT_TRUE(
      toothseg::BuildSplitMaskStack(segmentation, mask, kSeed, offset, false, firstZ));
  int dims[3];
  mask->GetDimensions(dims);
  // The mask slice and the extension of slices 14 (the area to pass), 13, 12 and 11 (three
  // growths); slice 10 grows a fourth time and ends it.
  EXPECT_EQ(dims[2], 1 + 4);
  EXPECT_NEAR(firstZ, 11 * kSpacing, 1e-9);
}

TEST(ToothSegmentationPhantom, SeedInSoftTissueFindsNoContour) {
  ZDVolume volume;
  ASSERT_TRUE(MakeJaw(volume));
  std::string contour;
  EXPECT_FALSE(toothseg::ComputeInitialToothContour(
      volume, kVoxel, SeedDocument(kToothX[1], kToothY + 7, 21.5), contour, nullptr));
  EXPECT_TRUE(contour.empty());
  // A document without a point fails before anything else.
  EXPECT_FALSE(
      toothseg::ComputeInitialToothContour(volume, kVoxel, "", contour, nullptr));
}

TEST(ToothSegmentationHeadCt, SeedInMolarCrownGivesClosedSurface) {
  ZDVolume head;
  if (!headct::LoadHead(head))
    GTEST_SKIP() << "the example head CT is not installed (" << headct::kProject
                 << ", package invesalius-examples)";
  // A restored molar crossed by the lowest slices (voxel 159, 179, 2).
  const double seedPoint[3] = {159 * headct::kSpacing[0], 179 * headct::kSpacing[1], 3.0};
  const std::string seed = SeedDocument(seedPoint[0], seedPoint[1], seedPoint[2]);
  std::string contour, surfaceXml;
  ASSERT_TRUE(
      toothseg::ComputeInitialToothContour(head, headct::kSpacing, seed, contour, nullptr));
  int minimum = 0, maximum = 0, level = 0;
  bool towardLower = false;
  std::mt19937 random(3);
  ASSERT_TRUE(toothseg::AnalyzeToothRegion(head, headct::kSpacing, seed, minimum, maximum,
                                           towardLower, level, &random));
  std::printf("range %d..%d level %d toward lower %d\n", minimum, maximum, level, towardLower);
  const uint32_t randomSeed = 5;
  ASSERT_TRUE(toothseg::SegmentTooth(&head, headct::kSpacing, contour, towardLower, minimum,
                                     maximum, level, surfaceXml, nullptr, &randomSeed));
  vtkSmartPointer<vtkPolyData> surface;
  surface.TakeReference(toothseg::ReadObject3DPolyData(surfaceXml));
  ASSERT_TRUE(surface);
  vtkIdType boundary = -1;
  const double volume = ClosedVolume(surface, &boundary);
  double b[6];
  surface->GetBounds(b);
  std::printf("volume %.1f mm3, %lld points, size %.1f x %.1f x %.1f mm\n", volume,
              static_cast<long long>(surface->GetNumberOfPoints()), b[1] - b[0], b[3] - b[2],
              b[5] - b[4]);
  EXPECT_EQ(boundary, 0);
  EXPECT_GT(volume, 50);
  EXPECT_LT(volume, 2000);
  EXPECT_LT(b[1] - b[0], 20);
  EXPECT_LT(b[3] - b[2], 20);
}

}  // namespace
