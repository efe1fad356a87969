/*
 * Checks the groundwork of the segmentation: reading parameter files, moving pixel data between
 * Image2D, VTK and ZDVolume, and setting up a ToothSegmentation. The parameter tests write short
 * texts to a shared temporary folder and read them back, so the order of tokens in those strings
 * is the file format. The image tests store pixels through raw row addresses and look for them
 * after a conversion or in a slice view. The last test gives one object several voxel spacings,
 * then hands it contours that it must free.
 */
#include <gtest/gtest.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkType.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "image/ZDVolume.h"
#include "toothseg/Image2D.h"
#include "toothseg/ToothParameters.h"
#include "TestData.h"

namespace {

// The folder is made on the first call and shared by the later ones, so a name used twice
// overwrites the earlier file. The stream is a temporary that closes at the end of its statement,
// so the text is on disk before the path is returned.
std::string WriteTemp(const std::string& name, const std::string& text) {
  static const std::string dir = zdtest::MakeTempDir();
  const std::string path = dir + "/" + name;
  std::ofstream(path) << text;
  return path;
}

TEST(ToothParameters, DefaultsWithoutFiles) {
  const ToothParameters p = toothseg::ReadToothParameters("/nonexistent/paramsTooth.txt");
  EXPECT_EQ(p.searchRadius, 2);
  EXPECT_EQ(p.continuityWeight, 70);
  EXPECT_EQ(p.normalWeight, 1.0);
  EXPECT_EQ(p.imageWeight, 3);
  EXPECT_EQ(p.backwardSpreadDivisor, 0.5);
  EXPECT_EQ(p.forwardSpreadDivisor, 1.3);
  EXPECT_EQ(p.distanceWeight, 3);
  EXPECT_EQ(p.edgeWeight, 10);
  EXPECT_TRUE(p.allowSplit);
  EXPECT_EQ(p.smoothingLength, 30);
  const ToothInitParameters i = toothseg::ReadInitParameters("/nonexistent/paramsInit.txt");
  EXPECT_EQ(i.halfX, 7.5);
  EXPECT_EQ(i.halfY, 7.5);
  EXPECT_EQ(i.halfZ, 2);
}

// Values are taken by position: search radius, continuity, normal and image weights, backward and
// forward divisors, distance and edge weights, split flag, smoothing length. In the first text the
// ninth token 0 turns splitting off and the tenth gives 12.5.
TEST(ToothParameters, FullShortAndBadFiles) {
  const ToothParameters full =
      toothseg::ReadToothParameters(WriteTemp("full.txt", "3 60 2.5 4 0.25 1.5 2 8 0 12.5\n"));
  EXPECT_EQ(full.searchRadius, 3);
  EXPECT_EQ(full.continuityWeight, 60);
  EXPECT_EQ(full.normalWeight, 2.5);
  EXPECT_EQ(full.backwardSpreadDivisor, 0.25);
  EXPECT_FALSE(full.allowSplit);
  EXPECT_EQ(full.smoothingLength, 12.5);
  // Once the file opens every value comes from it: a short file gives 0 for what it lacks.
  const ToothParameters nine =
      toothseg::ReadToothParameters(WriteTemp("nine.txt", "3 60 2.5 4 0.25 1.5 2 8 1"));
  EXPECT_EQ(nine.smoothingLength, 0);
  EXPECT_TRUE(nine.allowSplit);
  const ToothParameters two = toothseg::ReadToothParameters(WriteTemp("two.txt", "1 60"));
  EXPECT_EQ(two.continuityWeight, 60);
  EXPECT_EQ(two.edgeWeight, 0);
  EXPECT_FALSE(two.allowSplit);
  // Tokens are read from their start: a word is 0, "4x" is 4, "3.5" as the radius is 3. Zero
  // divisors and radii outside 0 .. 50 keep their defaults; other divisors are taken.
  const ToothParameters bad =
      toothseg::ReadToothParameters(WriteTemp("bad.txt", "3.5 60 x 4x 0 -1 2 8 1 5"));
  EXPECT_EQ(bad.searchRadius, 3);
  EXPECT_EQ(bad.continuityWeight, 60);
  EXPECT_EQ(bad.normalWeight, 0);
  EXPECT_EQ(bad.imageWeight, 4);
  EXPECT_EQ(bad.backwardSpreadDivisor, 0.5);
  EXPECT_EQ(bad.forwardSpreadDivisor, -1);
  EXPECT_EQ(bad.smoothingLength, 5);
  // 51 and -1 lie just outside the accepted radius range, so the default 2 stays although the file
  // opened.
  EXPECT_EQ(toothseg::ReadToothParameters(WriteTemp("wide.txt", "51")).searchRadius, 2);
  EXPECT_EQ(toothseg::ReadToothParameters(WriteTemp("narrow.txt", "-1")).searchRadius, 2);
  // "nan" is read as 0 rather than as a not-a-number value, and the missing third value is 0 too,
  // not the default 2.
  const ToothInitParameters init = toothseg::ReadInitParameters(WriteTemp("init.txt", "5 nan\n"));
  EXPECT_EQ(init.halfX, 5);
  EXPECT_EQ(init.halfY, 0);
  EXPECT_EQ(init.halfZ, 0);
}

TEST(ToothParameters, ShippedFilesHoldTheDefaults) {
  const std::string path = toothseg::ToothParametersFile();
  // A file that can't be opened also yields the defaults, so without this stop the comparisons
  // below could pass with nothing read.
  ASSERT_FALSE(path.empty()) << "no data folder";
  const ToothParameters p = toothseg::ReadToothParameters(path);
  EXPECT_EQ(p.searchRadius, 2);
  EXPECT_EQ(p.forwardSpreadDivisor, 1.3);
  EXPECT_EQ(p.smoothingLength, 30);
  EXPECT_EQ(toothseg::ReadInitParameters(toothseg::InitParametersFile()).halfZ, 2);
}

TEST(Image2DExchange, FilledImageCropAndVtkRoundTrip) {
  Image2D empty;  // no geometry: destroying it is safe
  Image2D filled;
  const int32_t size[3] = {6, 4, 1};
  const double origin[3] = {1, 2, 3}, spacing[3] = {0.5, 0.25, 2};
  ASSERT_TRUE(toothseg::CreateFilledImage2D(size, origin, spacing, 1, filled));
  // The fill value 1 goes into each byte, not each pixel: a 16-bit pixel then reads 1 * 256 + 1 =
  // 257. Index 5 is the last pixel of the first row.
  EXPECT_EQ(reinterpret_cast<uint16_t*>(filled.planes[0])[5], 257);

  // A 12-bit unsigned image goes to VTK as unsigned short and comes back equal.
  Image2D twelve;
  ASSERT_TRUE(twelve.AllocateImage(5, 3, 1, 12, 1));
  // Each pixel encodes its own position as x * 1000 + y, so a swapped axis or flipped row would
  // show. The largest, 4002 at (4, 2), still fits in 12 bits.
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x)
      reinterpret_cast<uint16_t*>(twelve.planes[0] + twelve.RowOffset(y))[x] =
          static_cast<uint16_t>(x * 1000 + y);
  // Pixels and geometry are allocated separately, and the geometry has to exist before the spacing
  // is written.
  ASSERT_TRUE(twelve.AllocateGeometry());
  twelve.Spacing()[0] = twelve.Spacing()[1] = twelve.Spacing()[2] = 0.3;
  vtkNew<vtkImageData> vtk;
  ASSERT_TRUE(toothseg::Image2DToVtkImage(twelve, vtk));
  EXPECT_EQ(vtk->GetScalarType(), VTK_UNSIGNED_SHORT);
  EXPECT_EQ(vtk->GetScalarComponentAsDouble(4, 2, 0, 0), 4002);
  Image2D back;
  ASSERT_TRUE(toothseg::VtkImageToImage2D(vtk, back));
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(back.planes[0] + back.RowOffset(2))[4], 4002);
  EXPECT_DOUBLE_EQ(back.Spacing()[1], 0.3);

  // Cropping the whole image keeps the origin; a part moves it by its pixel offset.
  Image2D whole, part;
  const int32_t zero[2] = {0, 0}, all[2] = {6, 4}, at[2] = {2, 1}, small[2] = {3, 2};
  ASSERT_TRUE(toothseg::CropImage2D(zero, all, filled, whole));
  EXPECT_EQ(whole.Origin()[0], 1);
  EXPECT_EQ(whole.Origin()[1], 2);
  // The offset is in pixels and the origin in spacing units: 1 + 2 * 0.5 = 2 and 2 + 1 * 0.25 =
  // 2.25. The slice position 3 is untouched.
  ASSERT_TRUE(toothseg::CropImage2D(at, small, filled, part));
  EXPECT_DOUBLE_EQ(part.Origin()[0], 2);
  EXPECT_DOUBLE_EQ(part.Origin()[1], 2.25);
  EXPECT_EQ(part.Origin()[2], 3);
  // Starting at column 2 with the full width of 6 would end at column 8 of 6, so the crop is
  // refused instead of being cut to fit.
  EXPECT_FALSE(toothseg::CropImage2D(at, all, filled, part));
}

TEST(Image2DExchange, SliceViewSharesTheVolume) {
  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(4, 3, 5, 16, true));
  // Row 1 of slice 2, column 3: the same pixel is looked up below as row 1 of the slice image.
  reinterpret_cast<uint16_t*>(volume.RowAddress(1, 2))[3] = 999;
  Image2D slice;
  const double spacing[3] = {0.3, 0.3, 0.5};
  ASSERT_TRUE(toothseg::SliceImage(volume, spacing, 2, slice));
  EXPECT_EQ(reinterpret_cast<uint16_t*>(slice.planes[0] + slice.RowOffset(1))[3], 999);
  EXPECT_EQ(slice.Spacing()[2], 0.5);
  EXPECT_EQ(slice.Origin()[0], 0);
  // With five slices the valid indices are 0 to 4; 5 and -1 test both ends.
  EXPECT_FALSE(toothseg::SliceImage(volume, spacing, 5, slice));
  EXPECT_FALSE(toothseg::SliceImage(volume, spacing, -1, slice));
}

}  // namespace

#include <vtkPolyData.h>

#include "toothseg/ToothSegmentation.h"

namespace {

TEST(ToothSegmentationObject, InitializeReadsTheParametersAndOwnsTheContours) {
  ToothSegmentation segmentation;
  ASSERT_TRUE(segmentation.Initialize());
  EXPECT_EQ(segmentation.workingSearchRadius, segmentation.parameters.searchRadius);
  ASSERT_NE(segmentation.geometry, nullptr);
  EXPECT_EQ(segmentation.geometry->origin[0], 0);
  ZDVolume volume;
  ASSERT_TRUE(volume.Allocate(8, 8, 4, 16, true));
  // The spacings choose the step: 0.3 mm voxels are used one by one, the finer 0.1 x 0.1 x 0.05 mm
  // ones with a step of 2. A zero in one axis makes SetVolume fail.
  const double thick[3] = {0.3, 0.3, 0.3}, thin[3] = {0.1, 0.1, 0.05}, bad[3] = {0.3, 0, 1};
  ASSERT_TRUE(segmentation.SetVolume(&volume, thick));
  EXPECT_EQ(segmentation.step, 1);
  ASSERT_TRUE(segmentation.SetVolume(&volume, thin));
  EXPECT_EQ(segmentation.step, 2);
  EXPECT_FALSE(segmentation.SetVolume(&volume, bad));
  EXPECT_EQ(segmentation.geometry->dimensions[2], 4);
  // Contours of two slices, the newer one derived from the older; all freed with the object.
  ToothSegmentation::ContourList first, second;
  first.push_back(std::make_unique<vtkContour>());
  second.push_back(std::make_unique<vtkContour>());
  // The parent link is a plain pointer to a contour held by a unique_ptr. Moving the lists into
  // sliceContours below moves the owners but not the contours, so the link stays valid.
  second.back()->SetParent(first.back().get());
  segmentation.sliceContours->push_front(std::move(first));
  segmentation.sliceContours->push_front(std::move(second));
  // Lists are pushed at the front, so front() is the newer slice and back() the older one it
  // derives from.
  EXPECT_EQ(segmentation.sliceContours->front().back()->Parent(),
            segmentation.sliceContours->back().back().get());
  EXPECT_NE(segmentation.sliceContours->front().back()->PolyData(), nullptr);
}

}  // namespace
