// The slice maker's reference images: after the sliced images of one view, every other 2D view
// of the layout gives its image with the places of the slices drawn on it (or plain, or none),
// found by pixels of the records on small volumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkUnsignedCharArray.h>

#include "../interaction/PlanesTestSupport.h"
#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "image/ZDBuffer.h"
#include "processing/FilterProgress.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kOrthoViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.3333\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.3333\" posY=\"0\" sizeX=\"0.3333\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.6666\" posY=\"0\" sizeX=\"0.3334\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";
const char kSagittalOnly[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_X\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";
const char kArchViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_PANORAMIC\"/>"
    "<Group><View type=\"PL_PANO\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/></Group>"
    "<Group><View type=\"PL_PATH\" posX=\"0.5\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/></Group>"
    "<Group><View type=\"PL_Z\" posX=\"0.75\" posY=\"0\" sizeX=\"0.25\" sizeY=\"1\"/></Group>"
    "</LayoutDescription>";

// The RGB pixel (x, y) of a record's image, y counted upwards as the view shows it.
struct PrintControllerRgb {
  int r, g, b;
};
PrintControllerRgb PrintControllerPixelOf(const CVisuImageContainer& c, int x, int y) {
  const int row = c.image->height - 1 - y;
  return {c.image->planes[0][c.image->RowOffset(row) + x],
          c.image->planes[1][c.image->RowOffset(row) + x],
          c.image->planes[2][c.image->RowOffset(row) + x]};
}
bool IsColour(const PrintControllerRgb& p, const double* rgb) {
  return std::abs(p.r - int(rgb[0] * 255 + 0.5)) <= 1 && std::abs(p.g - int(rgb[1] * 255 + 0.5)) <= 1 &&
         std::abs(p.b - int(rgb[2] * 255 + 0.5)) <= 1;
}
// The columns of a reference image drawn in `rgb` from its bottom row to its top row.
std::vector<int> FullColumns(const CVisuImageContainer& c, const double* rgb) {
  std::vector<int> columns;
  for (int x = 0; x < c.image->width; ++x) {
    int count = 0;
    for (int y = 0; y < c.image->height; ++y) count += IsColour(PrintControllerPixelOf(c, x, y), rgb);
    if (count == c.image->height) columns.push_back(x);
  }
  return columns;
}
int ColouredPixels(const CVisuImageContainer& c) {
  int count = 0;
  for (int y = 0; y < c.image->height; ++y)
    for (int x = 0; x < c.image->width; ++x) {
      const PrintControllerRgb p = PrintControllerPixelOf(c, x, y);
      count += p.r != p.g || p.g != p.b;
    }
  return count;
}

// Saves a record's RGB image for a look (screenshots/NAME.png).
void SaveRecord(const CVisuImageContainer& c, const std::string& name) {
  pltest::Pixels px;
  px.width = c.image->width;
  px.height = c.image->height;
  px.rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
  px.rgb->SetNumberOfComponents(3);
  px.rgb->SetNumberOfTuples(vtkIdType(px.width) * px.height);
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) {
      const PrintControllerRgb p = PrintControllerPixelOf(c, x, y);
      const unsigned char rgb[3] = {uint8_t(p.r), uint8_t(p.g), uint8_t(p.b)};
      px.rgb->SetTypedTuple(vtkIdType(y) * px.width + x, rgb);
    }
  pltest::SavePng(px, name);
}

struct PrintControllerRecordingProgress : FilterProgress {
  std::vector<double> values;
  void Notify(double* fraction, bool*) override { values.push_back(*fraction); }
};

// 48 x 40 x 20 voxels of 0.5 x 0.5 x 1 mm in an axial, a sagittal and a coronal view of a
// slice-maker layout.
class ReferenceImages : public ::testing::Test {
 protected:
  void Open(const char* layoutXml) {
    volume = pltest::LoadVisuVolume({48, 40, 20, {0.5, 0.5, 1.0}, 2000, 4000},
                                    [](int x, int y, int z) { return uint16_t(x + 7 * y + 31 * z); });
    ASSERT_NE(volume, nullptr);
    layout = pltest::OpenLayout(volume, host, layoutXml, true);
    ASSERT_NE(layout, nullptr);
    for (CPipelineWnd* v : layout->GetViews()) {
      auto* v2 = dynamic_cast<CPipeline2D*>(v);
      ASSERT_NE(v2, nullptr);
      v2->Render(true);
      ASSERT_NE(v2->UpdateTransform(), nullptr);
    }
    sagittal = volume->GetManager()->FindPipeline2D(PL_X);
    controller = layout->GetSliceMaker();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(sagittal, nullptr);
    GetPipelineTypeColor(PL_X, colour);
  }
  // The sagittal range, after the spacing (which places the range lines anew): world x from 2
  // to 4 mm.
  void SetRange() {
    const double first[3] = {2.0, 3.0, 4.0}, last[3] = {4.0, 3.0, 4.0};
    ASSERT_TRUE(controller->GetSlicer()->GetOrthoSlicer()->SetRecord(0, first));
    ASSERT_TRUE(controller->GetSlicer()->GetOrthoSlicer()->SetRecord(1, last));
  }
  void TearDown() override { pltest::CloseVolume(volume, layout); }

  COffscreenViewWindow host{360, 120};
  CVisuVolume* volume = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* sagittal = nullptr;
  CPrintController* controller = nullptr;
  double colour[3] = {1, 1, 1};
};

}  // namespace

// Sagittal slices 1 mm apart from x = 2 to 4 mm: the axial and the coronal reference images
// (pixels of 0.5 mm along x) carry lines of the sagittal colour on columns 4, 6 and 8, each
// across the whole image, and the view's grey levels elsewhere.
TEST_F(ReferenceImages, TheOtherViewsShowWhereTheSlicesLie) {
  Open(kOrthoViews);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 1.0));
  SetRange();
  CVisuImageContainerList images;
  PrintControllerRecordingProgress progress;
  ASSERT_TRUE(controller->CreateSlicedImages(sagittal, images, &progress));
  ASSERT_EQ(images.size(), 3u + 2u);
  const int kinds[2] = {PL_Z, PL_Y};
  const int sizes[2][2] = {{48, 40}, {48, 20}};
  for (int k = 0; k < 2; ++k) {
    const CVisuImageContainer& ref = images[3 + size_t(k)];
    SCOPED_TRACE(ref.pipelineType);
    EXPECT_EQ(ref.pipelineType, kinds[k]);
    ASSERT_NE(ref.image, nullptr);
    ASSERT_EQ(ref.image->components, 3);
    EXPECT_EQ(ref.image->width, sizes[k][0]);
    EXPECT_EQ(ref.image->height, sizes[k][1]);
    EXPECT_DOUBLE_EQ(ref.pixelSpacingX, 0.5);
    SaveRecord(ref, "reference_sagittal_in_" + std::to_string(ref.pipelineType));
    EXPECT_EQ(FullColumns(ref, colour), (std::vector<int>{4, 6, 8}));
    EXPECT_EQ(ColouredPixels(ref), 3 * sizes[k][1]) << "nothing else is coloured";
  }
  // Progress: 0, the slicing scaled into 0..0.92, 0.98 before the reference images, 1.
  ASSERT_EQ(progress.values.size(), 6u);
  EXPECT_DOUBLE_EQ(progress.values[0], 0.0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(progress.values[size_t(i) + 1], 0.92 * (i + 1) / 3, 1e-12);
  EXPECT_DOUBLE_EQ(progress.values[4], 0.98);
  EXPECT_DOUBLE_EQ(progress.values[5], 1.0);
}

// Spacing 0 hides the range lines of the other views and makes one slice, drawn as one line;
// a negative spacing is refused and changes nothing.
TEST_F(ReferenceImages, SpacingZeroHidesTheRangeAndDrawsOneLine) {
  Open(kOrthoViews);
  ASSERT_FALSE(HasFatalFailure());
  CPipeline2D* axial = volume->GetManager()->FindPipeline2D(PL_Z);
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 1.0));
  EXPECT_TRUE(axial->AreSlicingLinesShown(0));
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 0));
  EXPECT_FALSE(axial->AreSlicingLinesShown(0));
  EXPECT_EQ(controller->GetSettings(sagittal).spacing, 0);
  EXPECT_FALSE(controller->SetSlicedImagesSpacing(sagittal, -1));
  EXPECT_EQ(controller->GetSettings(sagittal).spacing, 0);
  EXPECT_FALSE(axial->AreSlicingLinesShown(0));

  SetRange();
  CVisuImageContainerList images;
  ASSERT_TRUE(controller->CreateSlicedImages(sagittal, images));
  ASSERT_EQ(images.size(), 1u + 2u);
  EXPECT_EQ(FullColumns(images[1], colour), std::vector<int>{4});
  EXPECT_EQ(FullColumns(images[2], colour), std::vector<int>{4});
}

TEST_F(ReferenceImages, ALayoutOfTheSlicedViewAloneGivesNoReferenceImage) {
  Open(kSagittalOnly);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 1.0));
  SetRange();
  CVisuImageContainerList images;
  ASSERT_TRUE(controller->CreateSlicedImages(sagittal, images));
  ASSERT_EQ(images.size(), 3u);
  for (const CVisuImageContainer& c : images) EXPECT_EQ(c.pipelineType, PL_X);
}

// The lines of a record: the n-th line centred n x distance pixels from the start along the
// direction, `extent` pixels long along its own direction; outside pixels left out.
TEST(ViewImageLines, DrawnAtTheirPixels) {
  vtkNew<vtkImageData> rgb;
  rgb->SetDimensions(20, 10, 1);
  rgb->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
  std::fill_n(static_cast<unsigned char*>(rgb->GetScalarPointer()), 20 * 10 * 3, 0);
  CVisuImageLines lines;
  lines.count = 3;
  lines.start[0] = 2;
  lines.start[1] = 5;
  lines.direction[0] = 1;
  lines.distance = 7.5;  // columns 2, 9.5 -> 10, 17
  lines.lineDirection[0] = 0;
  lines.lineDirection[1] = 1;
  lines.extent = 4;  // rows 3 to 7
  lines.colour[0] = 1;
  DrawImageLines(rgb, {lines});
  auto red = [&](int x, int y) {
    return static_cast<unsigned char*>(rgb->GetScalarPointer(x, y, 0))[0] == 255;
  };
  for (int x : {2, 10, 17}) {
    EXPECT_FALSE(red(x, 2)) << x;
    for (int y = 3; y <= 7; ++y) EXPECT_TRUE(red(x, y)) << x << " " << y;
    EXPECT_FALSE(red(x, 8)) << x;
  }
  EXPECT_FALSE(red(3, 5));
  EXPECT_FALSE(red(9, 5));
  // A line running past the edge stops there.
  lines.count = 1;
  lines.start[0] = 19;
  lines.extent = 40;
  lines.colour[1] = 1;
  DrawImageLines(rgb, {lines});
  for (int y = 0; y < 10; ++y)
    EXPECT_EQ(static_cast<unsigned char*>(rgb->GetScalarPointer(19, y, 0))[1], 255) << y;
}

namespace {

// The small arch volume (0.5 mm voxels) in a panoramic, a path and an axial view of a
// slice-maker layout.
class ArchReferenceImages : public pltest::LayoutTest {
 protected:
  ArchReferenceImages() : LayoutTest(480, 160) {}
  void SetUp() override {
    m_volume = pltest::LoadVisuVolume(pltest::SmallVolume(),
                                      [](int x, int y, int z) { return uint16_t(x + 7 * y + 31 * z); });
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    m_layout = pltest::OpenLayout(m_volume, m_host, kArchViews, true);
    ASSERT_NE(m_layout, nullptr);
    static_cast<AsyncVolume3DCharger*>(m_volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    ASSERT_TRUE(pltest::DrawArch(m_volume));
    curved = dynamic_cast<CCutPlaneCurved*>(m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneCurved));
    ASSERT_NE(curved, nullptr);
    ASSERT_TRUE(curved->Reset());
    pano = m_manager->FindPipeline2D(PL_PANO);
    path = m_manager->FindPipeline2D(PL_PATH);
    ASSERT_TRUE(pano && path);
    for (CPipeline2D* v : {pano, path, m_manager->FindPipeline2D(PL_Z)}) {
      v->Update(true);
      v->Render(true);
    }
    controller = m_layout->GetSliceMaker();
    ASSERT_NE(controller, nullptr);
    curvedSlicer = controller->GetSlicer()->GetCurvedSlicer();
  }
  CPipeline2D* pano = nullptr;
  CPipeline2D* path = nullptr;
  CPrintController* controller = nullptr;
  CCutPlaneSlicerCurved* curvedSlicer = nullptr;
  CCutPlaneCurved* curved = nullptr;
};

}  // namespace

// Panoramic surfaces at offsets -2, 0 and 2 (1 mm apart, offsets of 0.5 mm): the path view's
// reference shows them on the columns of those lateral positions, the section's middle column
// being offset 0; the axial view's image is added without lines.
TEST_F(ArchReferenceImages, PanoramicSeriesInThePathViewAndAPlainAxialImage) {
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(pano, 1.0));
  int indices[3];
  curved->GetSliceIndices(indices);
  const int first[3] = {indices[0], -2, indices[2]}, last[3] = {indices[0], 2, indices[2]};
  ASSERT_TRUE(curvedSlicer->SetLine(2, first));
  ASSERT_TRUE(curvedSlicer->SetLine(3, last));
  CVisuImageContainerList images;
  ASSERT_TRUE(controller->CreateSlicedImages(pano, images));
  ASSERT_EQ(images.size(), 3u + 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(images[size_t(i)].pipelineType, PL_PANO);
  const CVisuImageContainer& section = images[3];
  const CVisuImageContainer& axial = images[4];
  ASSERT_EQ(section.pipelineType, PL_PATH);
  ASSERT_EQ(axial.pipelineType, PL_Z);
  double colour[3];
  GetPipelineTypeColor(PL_PANO, colour);
  const int middle =
      static_cast<int>(std::trunc((m_volume->GetPathPipelineData()->GetWidth() - 1) / 2));
  SaveRecord(section, "reference_panoramic_in_path");
  SaveRecord(axial, "reference_panoramic_in_axial");
  EXPECT_EQ(FullColumns(section, colour), (std::vector<int>{middle - 2, middle, middle + 2}));
  EXPECT_EQ(ColouredPixels(axial), 0) << "the axial image has no lines";
  EXPECT_EQ(axial.image->width, 48);
}

// Path sections 2 mm apart from index 10 to 14: the panoramic reference shows them on the
// columns of those curve points (one a millimetre), upright over the section's height, which
// is the whole volume here; the axial image is plain.
TEST_F(ArchReferenceImages, PathSeriesInThePanoramicView) {
  // Path indices are the curve's points, a millimetre apart whatever the voxel size.
  EXPECT_NEAR(path->GetSliceSpacing(), 1.0, 0.05);
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(path, 2.0));
  int indices[3];
  curved->GetSliceIndices(indices);
  const int first[3] = {10, 0, indices[2]}, last[3] = {14, 0, indices[2]};
  ASSERT_TRUE(curvedSlicer->SetLine(0, first));
  ASSERT_TRUE(curvedSlicer->SetLine(1, last));
  CVisuImageContainerList images;
  ASSERT_TRUE(controller->CreateSlicedImages(path, images));
  ASSERT_EQ(images.size(), 3u + 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(images[size_t(i)].sliceNumber, i);
  const CVisuImageContainer& panoramic = images[3];
  ASSERT_EQ(panoramic.pipelineType, PL_PANO);
  EXPECT_EQ(images[4].pipelineType, PL_Z);
  EXPECT_EQ(ColouredPixels(images[4]), 0);
  double colour[3];
  GetPipelineTypeColor(PL_PATH, colour);
  SaveRecord(panoramic, "reference_path_in_panoramic");
  EXPECT_EQ(FullColumns(panoramic, colour), (std::vector<int>{10, 12, 14}));
}
