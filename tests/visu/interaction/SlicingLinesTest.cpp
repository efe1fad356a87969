// Slicing lines of a slice-maker layout: drawn where the slicer's range lies, dragged by whole
// slices through the interactor's named events, and the series of images cut between them
// compared with plain reslices of the volume.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <vtkActor2D.h>
#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkUnsignedCharArray.h>

#include "../pipelines/PipelineProbes.h"
#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "image/ZDBuffer.h"
#include "processing/FilterProgress.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/CutPlanesSlicerCallback2D.h"
#include "visu/interaction/SlicedImageSeries.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kSlicingLinesLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.3333\" sizeY=\"1\"/>"
    "<View type=\"PL_X\" posX=\"0.3333\" posY=\"0\" sizeX=\"0.3333\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.6666\" posY=\"0\" sizeX=\"0.3334\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

constexpr int kNx = 48, kNy = 40, kNz = 20;

// Voxel (x, y, z) holds x + 48 y + 1920 z: every voxel of the volume is told apart.
uint16_t VoxelValue(int x, int y, int z) { return uint16_t(x + kNx * y + kNx * kNy * z); }

// SlicingLinesSample (x, y) of a 16-bit record image, rows in the toolkit's order.
uint16_t SlicingLinesSample(const CVisuImageContainer& c, int x, int y) {
  uint16_t v;
  std::memcpy(&v, c.image->planes[0] + c.image->RowOffset(y) + 2 * x, 2);
  return v;
}

struct SlicingLinesRecordingProgress : FilterProgress {
  std::vector<double> values;
  void Notify(double* fraction, bool*) override { values.push_back(*fraction); }
};

// A 48 x 40 x 20 volume (spacing 0.5, 0.5, 1) in an axial, a sagittal and a coronal view of a
// slice-maker layout.
class SlicingLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = pltest::LoadVisuVolume({kNx, kNy, kNz, {0.5, 0.5, 1.0}, 20000, 40000}, VoxelValue);
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    layout = pltest::OpenLayout(volume, host, kSlicingLinesLayout, true);
    ASSERT_NE(layout, nullptr);
    axial = manager->FindPipeline2D(PL_Z);
    sagittal = manager->FindPipeline2D(PL_X);
    coronal = manager->FindPipeline2D(PL_Y);
    ASSERT_TRUE(axial && sagittal && coronal);
    for (CPipeline2D* v : {axial, sagittal, coronal}) {
      v->Render(true);
      ASSERT_NE(v->UpdateTransform(), nullptr);
    }
    controller = layout->GetSliceMaker();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->GetSlicer(), nullptr);
  }
  void TearDown() override {
    pltest::CloseVolume(volume, layout);
  }
  // World x of a sagittal-range line of a view (from its placed position).
  double WorldXOfLine(CPipeline2D* view, int line) {
    double p[3], w[3];
    EXPECT_TRUE(view->GetSlicingLinePosition(line, p));
    view->GetViewTransform()->ViewToWorld(p, w);
    return w[0];
  }
  // Pixels of column x (display) whose colour is `rgb` (0..1), over the view's height.
  int CountColour(CPipeline2D* view, int x, const double rgb[3]) {
    view->Render(true);
    pltest::Pixels px = pltest::Grab(view->GetRenderWindow());
    int count = 0;
    for (int y = 0; y < px.height; ++y)
      for (int dx = -1; dx <= 1; ++dx) {
        if (x + dx < 0 || x + dx >= px.width) continue;
        const unsigned char* c = px.At(x + dx, y);
        if (std::abs(c[0] - rgb[0] * 255) < 30 && std::abs(c[1] - rgb[1] * 255) < 30 &&
            std::abs(c[2] - rgb[2] * 255) < 30) {
          ++count;
          break;
        }
      }
    return count;
  }
  void Send(CPipeline2D* view, unsigned long event, double x, double y) {
    vtkRenderWindowInteractor* interactor = view->GetInteractor();
    interactor->SetEventInformation(int(std::lround(x)), int(std::lround(y)));
    interactor->InvokeEvent(event);
  }

  COffscreenViewWindow host{360, 120};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* axial = nullptr;
  CPipeline2D* sagittal = nullptr;
  CPipeline2D* coronal = nullptr;
  CPrintController* controller = nullptr;
};

}  // namespace

TEST_F(SlicingLinesTest, SpacingShowsTheRangeLinesWhereTheSlicerHoldsThem) {
  vtkActor2D* actors[4];
  axial->GetSlicingLineActors(actors);
  for (vtkActor2D* a : actors) {
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->GetVisibility());
  }
  EXPECT_FALSE(controller->SetSlicedImagesSpacing(sagittal, -1));
  EXPECT_FALSE(axial->AreSlicingLinesShown(0));

  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 1.0));
  // The sagittal range shows across cut line 0 in the axial and the coronal views.
  for (CPipeline2D* v : {axial, coronal}) {
    EXPECT_TRUE(v->AreSlicingLinesShown(0));
    EXPECT_FALSE(v->AreSlicingLinesShown(1));
  }
  EXPECT_FALSE(sagittal->AreSlicingLinesShown(0) || sagittal->AreSlicingLinesShown(1));
  // A quarter of the image on either side of the centre slice 23: x slices 12 and 34.
  double range[6];
  ASSERT_TRUE(controller->GetSlicer()->GetRange(sagittal, range));
  EXPECT_DOUBLE_EQ(range[0], 12 * 0.5);
  EXPECT_DOUBLE_EQ(range[3], 34 * 0.5);
  controller->RefreshOtherViews(sagittal);
  EXPECT_DOUBLE_EQ(WorldXOfLine(coronal, 0), 6.0);
  EXPECT_DOUBLE_EQ(WorldXOfLine(coronal, 1), 17.0);

  // Pixels: dashes of the sagittal plane's colour down the columns of both lines, none there
  // once hidden.
  double colours[2][3];
  manager->GetViewManager()->GetLineColors(axial, colours[0], colours[1]);
  int columns[2];
  for (int j = 0; j < 2; ++j) {
    double p[3], d[3];
    axial->GetSlicingLinePosition(j, p);
    axial->WorldToDisplay(p, d);
    columns[j] = int(std::lround(d[0]));
    double p1[3], p2[3];
    ASSERT_TRUE(Pipeline2DProbe::SlicingLineEnds(axial, j, p1, p2));
    EXPECT_NEAR(p1[0], d[0], 1e-6);  // vertical lines across the whole view
    EXPECT_NEAR(std::fabs(p1[1] - p2[1]), 119.5, 1e-6);
  }
  EXPECT_LT(columns[0], columns[1] - 20);
  pltest::SavePng(pltest::Grab(axial->GetRenderWindow()), "slicing_lines_axial");
  for (int x : columns) EXPECT_GT(CountColour(axial, x, colours[0]), 40) << x;
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 0));
  EXPECT_FALSE(axial->AreSlicingLinesShown(0));
  for (int x : columns) EXPECT_LT(CountColour(axial, x, colours[0]), 6) << x;
}

// A slicing line is clipped to the view as a cut line through its point is, wherever the point
// lies: inside, off a zoomed view with the line still crossing it, or with the line beside the
// view.
TEST_F(SlicingLinesTest, LinesAreClippedAsCutLinesWhereverTheirPointLies) {
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 1.0));
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(coronal, 1.0));
  ASSERT_TRUE(axial->AreSlicingLinesShown(0) && axial->AreSlicingLinesShown(1));
  double c[3];
  ASSERT_TRUE(axial->GetCutLinesCenter(c));
  const int* size = axial->GetRenderer()->GetSize();
  // Offsets in view units: the view shows 24 x 20 millimetres.
  const double offsets[][2] = {{0, 0}, {1000, 0}, {-1000, 3}, {2, 1000}, {-3, -1000}, {1000, 1000}};
  for (const auto& o : offsets) {
    const double q[3] = {c[0] + o[0], c[1] + o[1], 0};
    axial->PlaceCutLinesAt(q);
    for (int j = 0; j < 4; ++j) {
      ASSERT_TRUE(axial->PlaceSlicingLineAt(j, q, 0));
      double s1[3], s2[3], l1[3], l2[3];
      ASSERT_TRUE(Pipeline2DProbe::SlicingLineEnds(axial, j, s1, s2));
      // Lines 0 and 1 run along cut line 0, lines 2 and 3 against cut line 1.
      ASSERT_TRUE(Pipeline2DProbe::CutLineEnds(axial, j < 2 ? 0 : 1, l1, l2));
      const double* a = j < 2 ? l1 : l2;
      const double* b = j < 2 ? l2 : l1;
      for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(s1[k], a[k], 1e-9) << "line " << j << " offset " << o[0] << "," << o[1];
        EXPECT_NEAR(s2[k], b[k], 1e-9) << "line " << j << " offset " << o[0] << "," << o[1];
      }
      // A line whose point is off the view along the line still crosses the whole view.
      const bool crosses = std::fabs(o[j < 2 ? 0 : 1]) < 10;
      if (crosses) {
        EXPECT_NEAR(std::hypot(s1[0] - s2[0], s1[1] - s2[1]),
                    (j < 2 ? size[1] : size[0]) - 0.5, 1e-6)
            << "line " << j << " offset " << o[0] << "," << o[1];
      }
    }
  }
  axial->PlaceCutLines();
}

TEST_F(SlicingLinesTest, DraggingMovesTheLineByWholeSlicesAndStopsAtTheEdge) {
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 1.0));
  CCutPlanesSlicerCallback2D* callback = controller->GetSlicerCallback();
  ASSERT_NE(callback, nullptr);
  // The disc at the upper or lower end of line 0.
  double p1[3], p2[3];
  ASSERT_TRUE(Pipeline2DProbe::SlicingLineEnds(axial, 0, p1, p2));
  const double x = p1[0], y = p1[1] > 60 ? p1[1] - 3 : p1[1] + 3;

  Send(axial, vtkCommand::MouseMoveEvent, x, y);
  EXPECT_EQ(callback->GetCursor(), 7);
  Send(axial, vtkCommand::MouseMoveEvent, 60, 60);
  EXPECT_EQ(callback->GetCursor(), 0);

  Send(axial, vtkCommand::LeftButtonPressEvent, x, y);
  ASSERT_TRUE(callback->IsDragging());
  EXPECT_EQ(callback->GetPickedLine(), 0);
  int start = 0;
  ASSERT_TRUE(axial->GetSlicingLineSlice(0, 0, &start));
  EXPECT_EQ(start, 12);

  // Slices per display pixel along the view's x (0.5 world units a slice; may be negative
  // when the view is mirrored).
  auto worldX = [&](double px) {
    vtkRenderer* r = axial->GetOverlayRenderer();
    r->SetDisplayPoint(std::lround(px), std::lround(y), 0);
    r->DisplayToWorld();
    return r->GetWorldPoint()[0] / r->GetWorldPoint()[3];
  };
  const double perPixel = (worldX(x + 1) - worldX(x)) / 0.5;
  ASSERT_GT(std::fabs(perPixel), 0.05);
  ASSERT_LT(std::fabs(perPixel), 1.0);
  // One pixel at a time: nothing moves until a whole slice has gathered, then exactly one.
  double total = 0;
  int px = 0;
  int now = start;
  while (now == start && px < 20) {
    ++px;
    Send(axial, vtkCommand::MouseMoveEvent, x + px, y);
    total += perPixel;
    axial->GetSlicingLineSlice(0, 0, &now);
    if (std::fabs(total) < 1) {
      EXPECT_EQ(now, start) << px;
      EXPECT_NEAR(callback->GetAccumulated(), total, 1e-9);
    }
  }
  const int sign = perPixel > 0 ? 1 : -1;
  EXPECT_EQ(now, start + sign);
  EXPECT_NEAR(callback->GetAccumulated(), total - sign, 1e-9);
  // The slicer and the coronal view follow.
  double record[3];
  controller->GetSlicer()->GetOrthoSlicer()->GetRecord(0, record);
  EXPECT_DOUBLE_EQ(record[0], (start + sign) * 0.5);
  EXPECT_DOUBLE_EQ(WorldXOfLine(coronal, 0), (start + sign) * 0.5);

  // Far past the volume's edge the line stops; coming back a little does not move it.
  const int edge = sign > 0 ? kNx - 1 : 0;
  const double far = x + px + 2 * kNx / std::fabs(perPixel);
  Send(axial, vtkCommand::MouseMoveEvent, far, y);
  axial->GetSlicingLineSlice(0, 0, &now);
  EXPECT_EQ(now, edge);
  Send(axial, vtkCommand::MouseMoveEvent, far - 3, y);
  axial->GetSlicingLineSlice(0, 0, &now);
  EXPECT_EQ(now, edge);
  controller->GetSlicer()->GetOrthoSlicer()->GetRecord(0, record);
  EXPECT_DOUBLE_EQ(record[0], edge * 0.5);

  Send(axial, vtkCommand::LeftButtonReleaseEvent, far, y);
  EXPECT_FALSE(callback->IsDragging());
  EXPECT_EQ(callback->GetPickedLine(), -1);
  // A press away from every line leaves the other interaction alone.
  Send(axial, vtkCommand::LeftButtonPressEvent, 60, 60);
  EXPECT_FALSE(callback->IsDragging());
  Send(axial, vtkCommand::LeftButtonReleaseEvent, 60, 60);
}

TEST_F(SlicingLinesTest, SagittalSeriesEqualsPlainReslices) {
  ASSERT_TRUE(controller->SetSlicedImagesSpacing(sagittal, 0.5));
  CCutPlanesSlicer* slicer = controller->GetSlicer();
  // From world x 2 to 4 in steps of 0.5: x slices 4 to 8.
  const double first[3] = {2.0, 3.0, 4.0}, last[3] = {4.0, 3.0, 4.0};
  ASSERT_TRUE(slicer->GetOrthoSlicer()->SetRecord(0, first));
  ASSERT_TRUE(slicer->GetOrthoSlicer()->SetRecord(1, last));
  CVisuImageContainerList images;
  SlicingLinesRecordingProgress progress;
  ASSERT_TRUE(controller->CreateSlicedImages(sagittal, images, &progress));
  ASSERT_EQ(images.size(), 5u + 2u) << "the slices, then the axial and coronal references";

  vtkImageData* voxels = volume->GetImage2D();
  vtkMatrix4x4* axes = sagittal->GetPipelineData()->GetResliceAxes(0);
  ASSERT_NE(axes, nullptr);
  for (int i = 0; i < 5; ++i) {
    const CVisuImageContainer& c = images[size_t(i)];
    ASSERT_NE(c.image, nullptr);
    EXPECT_EQ(c.sliceNumber, i);
    EXPECT_EQ(c.pipelineType, PL_X);
    EXPECT_EQ(c.image->bits, 16);
    EXPECT_DOUBLE_EQ(c.imagePosition.x, (4 + i) * 0.5);
    // The same slice through one plain reslicer.
    vtkNew<vtkMatrix4x4> m;
    m->DeepCopy(axes);
    m->SetElement(0, 3, (4 + i) * 0.5);
    vtkNew<vtkImageReslice> reslice;
    reslice->SetInputData(voxels);
    reslice->SetResliceAxes(m);
    reslice->SetOutputDimensionality(2);
    reslice->SetInterpolationModeToLinear();
    reslice->Update();
    vtkImageData* plain = reslice->GetOutput();
    int d[3];
    plain->GetDimensions(d);
    ASSERT_EQ(d[0], c.image->width) << i;
    ASSERT_EQ(d[1], c.image->height) << i;
    // The sagittal view shows the stored rows upwards: the capture's first row is the last.
    const auto* rows = static_cast<const uint8_t*>(plain->GetScalarPointer());
    for (int y = 0; y < d[1]; ++y)
      ASSERT_EQ(std::memcmp(rows + size_t(d[1] - 1 - y) * d[0] * 2,
                            c.image->planes[0] + c.image->RowOffset(y), size_t(d[0]) * 2),
                0)
          << i << " row " << y;
    // Every pixel is a voxel of x slice 4 + i.
    EXPECT_EQ(SlicingLinesSample(c, 0, 0) % kNx, 4 + i);
    EXPECT_EQ(SlicingLinesSample(c, d[0] - 1, d[1] - 1) % kNx, 4 + i);
  }
  // Progress: 0, the slices scaled into 0..0.92, 0.98, 1.
  ASSERT_EQ(progress.values.size(), 8u);
  EXPECT_DOUBLE_EQ(progress.values[0], 0.0);
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(progress.values[size_t(i) + 1], 0.92 * (i + 1) / 5, 1e-12);
  EXPECT_DOUBLE_EQ(progress.values[6], 0.98);
  EXPECT_DOUBLE_EQ(progress.values[7], 1.0);
}

TEST(SlicedImageSeries, EqualisingCentresPlanarImagesAndKeepsTheirWorldPlace) {
  auto add = [](CVisuImageContainerList& list, int w, int h, int type, uint16_t fill) {
    CVisuImageContainer c;
    c.image = new ZDImage;
    list.push_back(c);  // the list owns the image
    EXPECT_TRUE(c.image->AllocateAs(ZDBuffer2DInfo(w, h, 1, 16, true), 1));
    EXPECT_TRUE(FillBuffer2D(fill, *c.image));
    CVisuImageContainer& r = list.back();
    r.pipelineType = type;
    r.pixelSpacingX = 0.25;
    r.pixelSpacingY = 0.5;
    r.imagePosition.x = 10;
    r.rowDirection[0] = 0, r.rowDirection[1] = 1, r.rowDirection[2] = 0;  // along world y
    r.columnDirection[0] = 0, r.columnDirection[1] = 0, r.columnDirection[2] = 1;
  };
  CSlicedImageSeries series;
  CVisuImageContainerList planar;
  add(planar, 300, 200, PL_X, 7);
  add(planar, 320, 240, PL_X, 9);
  ASSERT_TRUE(series.EqualiseSliceImages(planar));
  for (const CVisuImageContainer& c : planar) {
    EXPECT_EQ(c.image->width, 320);
    EXPECT_EQ(c.image->height, 240);
  }
  EXPECT_EQ(SlicingLinesSample(planar[0], 10, 20), 7);  // content from (10, 20)
  EXPECT_EQ(SlicingLinesSample(planar[0], 9, 20), 0);
  EXPECT_EQ(SlicingLinesSample(planar[0], 10, 19), 0);
  EXPECT_EQ(SlicingLinesSample(planar[0], 309, 219), 7);
  EXPECT_EQ(SlicingLinesSample(planar[0], 309, 220), 0);
  EXPECT_DOUBLE_EQ(planar[0].imagePosition.x, 10);
  EXPECT_DOUBLE_EQ(planar[0].imagePosition.y, -10 * 0.25);
  EXPECT_DOUBLE_EQ(planar[0].imagePosition.z, -20 * 0.5);
  EXPECT_DOUBLE_EQ(planar[1].imagePosition.y, 0);

  // Panoramic images keep their origin and sit at the top left.
  CVisuImageContainerList pano;
  add(pano, 300, 200, PL_PANO, 7);
  add(pano, 320, 240, PL_PANO, 9);
  ASSERT_TRUE(series.EqualiseSliceImages(pano));
  EXPECT_EQ(pano[0].image->width, 320);
  EXPECT_EQ(SlicingLinesSample(pano[0], 0, 0), 7);  // top row, first column
  EXPECT_EQ(SlicingLinesSample(pano[0], 299, 199), 7);  // lowest row of the content
  EXPECT_EQ(SlicingLinesSample(pano[0], 0, 200), 0);
  EXPECT_EQ(SlicingLinesSample(pano[0], 300, 0), 0);
  EXPECT_DOUBLE_EQ(pano[0].imagePosition.y, 0);

  CVisuImageContainer empty;
  EXPECT_FALSE(CSlicedImageSeries::PadSliceImage(empty, 10, 10));
}
