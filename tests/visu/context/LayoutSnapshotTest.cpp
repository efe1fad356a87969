// Snapshots of a real layout written as TIFF, JPEG and PNG and read back, and every failure
// reported as such.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <vtkImageData.h>
#include <vtkImageReader2.h>
#include <vtkJPEGReader.h>
#include <vtkPNGReader.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTIFFReader.h>

#include "OffscreenViewWindow.h"
#include "visu/context/LayoutSnapshot.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "SmallFileSystem.h"
#include "TestData.h"

namespace {

const char kLayoutSnapshotLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

std::string TempName(const std::string& ext) {
  static const std::string dir = zdtest::MakeTempDir();
  return dir + "/zd_snapshot_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ext;
}

// A volume whose voxels hold 100 z, and a two-view layout showing it.
class SnapshotLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = CreateVisuVolume();
    ASSERT_NE(volume, nullptr);
    CVolumeBuffer* buffer = volume->ResetVolumeMemory();
    ASSERT_TRUE(volume->AllocateVolumeBuffer(buffer, 48, 40, 20, 2, 16, false));
    std::vector<uint16_t> slice(48 * 40);
    for (int z = 0; z < 20; ++z) {
      std::fill(slice.begin(), slice.end(), static_cast<uint16_t>(100 * z));
      ASSERT_TRUE(volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2));
    }
    ASSERT_TRUE(volume->LoadVolumeBuffer(buffer));
    const double spacing[3] = {0.5, 0.5, 1.0}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 900, width = 1001;
    ASSERT_TRUE(volume->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width,
                                      "", ""));
    layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, kLayoutSnapshotLayout, "", false));
    layout->SetVisuManager(volume->GetManager()->GetViewManager());
    ASSERT_TRUE(layout->Update());
  }
  void TearDown() override {
    if (volume && layout) volume->GetManager()->RemoveLayout(layout.get());
    layout.reset();
    if (volume) ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
  CVisuVolume* volume = nullptr;
  COffscreenViewWindow host{160, 80};
  std::unique_ptr<CVisuLayout> layout;
};

vtkSmartPointer<vtkImageData> ReadBack(const std::string& name, int format) {
  vtkSmartPointer<vtkImageReader2> reader;
  if (format == 1) reader = vtkSmartPointer<vtkTIFFReader>::New();
  if (format == 2) reader = vtkSmartPointer<vtkJPEGReader>::New();
  if (format == 3) reader = vtkSmartPointer<vtkPNGReader>::New();
  reader->SetFileName(name.c_str());
  reader->Update();
  return reader->GetOutput();
}

// Mean grey of a small square, y from the bottom.
double Grey(vtkImageData* image, int cx, int cy) {
  double sum = 0;
  int n = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x, ++n)
      sum += image->GetScalarComponentAsDouble(x, y, 0, 0);
  return sum / n;
}

}  // namespace

TEST(SnapshotStatus, FileNames) {
  EXPECT_EQ(SnapshotFormatOfFileName("a/b.TIFF"), 1);
  EXPECT_EQ(SnapshotFormatOfFileName("x.tif"), 1);
  EXPECT_EQ(SnapshotFormatOfFileName("x.Jpeg"), 2);
  EXPECT_EQ(SnapshotFormatOfFileName("x.jpg"), 2);
  EXPECT_EQ(SnapshotFormatOfFileName("x.png"), 3);
  EXPECT_EQ(SnapshotFormatOfFileName("x.bmp"), 0);
  EXPECT_EQ(SnapshotFormatOfFileName("png"), 0);
  EXPECT_EQ(WriteLayoutSnapshot(nullptr, "a.png", 10, 10), kSnapshotFailed);
}

TEST_F(SnapshotLayout, WrittenInEachFormatAndReadBack) {
  const struct {
    const char* ext;
    int format;
    double tolerance;
  } cases[] = {{".TIFF", 1, 2}, {".jpg", 2, 8}, {".png", 3, 2}};
  for (const auto& c : cases) {
    const std::string name = TempName(c.ext);
    std::remove(name.c_str());
    ASSERT_EQ(CVisuInterface::CreateSnapshot(layout.get(), name, 200, 120), kSnapshotOk) << c.ext;
    vtkSmartPointer<vtkImageData> image = ReadBack(name, c.format);
    int dims[3];
    image->GetDimensions(dims);
    EXPECT_EQ(dims[0], 200) << c.ext;
    EXPECT_EQ(dims[1], 120) << c.ext;
    EXPECT_GE(image->GetNumberOfScalarComponents(), 3);
    // Left half: the axial view at slice 9 (value 900, the window's centre), mid-grey.
    EXPECT_NEAR(Grey(image, 50, 60), 128, c.tolerance + 3) << c.ext;
    // Right half: the sagittal view shows the slices from 0 (black) to 1900 (white) vertically:
    // its centre column holds a ramp.
    EXPECT_GT(std::abs(Grey(image, 150, 50) - Grey(image, 150, 70)), 50) << c.ext;
    if (c.format == 3 && ::testing::Test::HasFailure()) continue;  // kept to look at
    std::remove(name.c_str());
  }
  // The views are back in their own window and still draw there.
  for (CPipelineWnd* view : layout->GetViews()) {
    ASSERT_NE(view->GetRenderer(), nullptr);
    EXPECT_EQ(view->GetRenderer()->GetRenderWindow(), view->GetRenderWindow());
  }
}

TEST_F(SnapshotLayout, FailuresAreReportedAndWriteNothing) {
  const std::string bmp = TempName(".bmp");
  EXPECT_EQ(CVisuInterface::CreateSnapshot(layout.get(), bmp, 50, 50), kSnapshotUnknownFormat);
  EXPECT_EQ(std::fopen(bmp.c_str(), "rb"), nullptr);
  EXPECT_EQ(CVisuInterface::CreateSnapshot(layout.get(), "nodot", 50, 50), kSnapshotUnknownFormat);
  EXPECT_EQ(CVisuInterface::CreateSnapshot(layout.get(), "", 50, 50), kSnapshotNoFileName);
  const int missingFolder =
      CVisuInterface::CreateSnapshot(layout.get(), "/nonexistent-folder/x.png", 50, 50);
  EXPECT_NE(missingFolder, kSnapshotOk);
}

// A snapshot of each format on a disk with room for all of it but its last page, and with no
// room at all: the full disk is reported, a file already at the path keeps its bytes, a new
// path is left without a file, and nothing else stays behind (the TIFF writer of the toolkit
// left a cut file without its directory and said success).
TEST_F(SnapshotLayout, AFullDiskIsReportedAndKeepsTheOldFile) {
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  const auto entries = [&disk] {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(disk.Path().c_str())) {
      while (const dirent* entry = ::readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
          names.push_back(entry->d_name);
      ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  for (const char* ext : {".tif", ".jpg", ".png"}) {
    SCOPED_TRACE(ext);
    const std::string measured = TempName(ext);
    ASSERT_EQ(CVisuInterface::CreateSnapshot(layout.get(), measured, 800, 600), kSnapshotOk);
    const std::uint64_t size = zdtest::ReadFileBytes(measured).size();
    std::remove(measured.c_str());
    const std::string kept = disk.Path() + "/kept" + ext;
    const std::string fresh = disk.Path() + "/fresh" + ext;
    zdtest::WriteFileBytes(kept, "the old file");
    for (const std::uint64_t room : {zdtest::OnePageShortOf(size), std::uint64_t(0)}) {
      SCOPED_TRACE(room);
      ASSERT_TRUE(disk.LeaveFree(room));
      EXPECT_EQ(CVisuInterface::CreateSnapshot(layout.get(), kept, 800, 600), kSnapshotDiskFull);
      EXPECT_EQ(zdtest::ReadFileBytes(kept), "the old file");
      EXPECT_EQ(CVisuInterface::CreateSnapshot(layout.get(), fresh, 800, 600), kSnapshotDiskFull);
      EXPECT_EQ(entries(), (std::vector<std::string>{"filler", std::string("kept") + ext}));
    }
    disk.Release();
    std::remove(kept.c_str());
  }
}
