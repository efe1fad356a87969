// The manager keeping the views on the same planes (slices followed, split maps, the default
// crop box), centring on an implant, and the image records of a layout's views.
#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkMath.h>
#include <vtkCylinderSource.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkTriangleFilter.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../pipelines/PipelineTestSupport.h"
#include "OffscreenViewWindow.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/interaction/Transform.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/LayoutCreator.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct StepRecorder : CVisuInterfaceNotification {
  std::vector<std::pair<int, int>> steps;
  void OnPipelineViewStep(int type, int step) override { steps.emplace_back(type, step); }
};

// A volume of nx x ny x nz voxels shown by an axial, a coronal, a sagittal and a 3D view.
class FourViews : public ::testing::Test {
 protected:
  void Open(int nx, int ny, int nz, double spacing, const double origin[3]) {
    // Small volumes in small views: room to zoom in.
    ViewDisplaySettings::Get().maxPixelsPerUnit = 1000.0;
    pltest::VolumeShape shape{nx, ny, nz, {spacing, spacing, spacing}, 1100, 500};
    std::copy(origin, origin + 3, shape.origin);
    m_volume = pltest::LoadVisuVolume(shape, [](int x, int, int) { return uint16_t(900 + 5 * x); });
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    m_layout = pltest::OpenLayout(m_volume, m_host, pltest::kFourViewsLayout);
    ASSERT_NE(m_layout, nullptr);
    m_layout->SetGOFlag(e_Implant, true);
    m_layout->SetGOFlag(e_Measure3D, true);
    RunPendingVisuTasks(true);
    for (CPipelineWnd* v : m_manager->GetAllViews()) v->Render(true);
  }
  void TearDown() override {
    ViewDisplaySettings::Get().maxPixelsPerUnit = m_maxPixelsPerUnit;
    CVisuObserver::SetNotificationHandler(nullptr);
    if (m_layout && m_manager) m_manager->RemoveLayout(m_layout.get());
    m_layout.reset();
    if (m_volume) ReleaseVisuVolume(m_volume);
    RunPendingVisuTasks(true);
  }
  CPipeline2D* View2D(int type) { return m_manager->FindPipeline2D(type); }

  CVisuVolume* m_volume = nullptr;
  CVisuManager* m_manager = nullptr;
  COffscreenViewWindow m_host{320, 320};
  std::unique_ptr<CVisuLayout> m_layout;
  const double m_maxPixelsPerUnit = ViewDisplaySettings::Get().maxPixelsPerUnit;
};

const double kNoOrigin[3] = {0, 0, 0};

}  // namespace

TEST(PlaneGeometry, PanoramicTiltFollowsTheAxisOnlyWhenItStaysNearTheVertical) {
  const struct {
    double in, out;
  } cases[] = {{30, 30}, {-30, -30}, {50, 0}, {-120, 0}, {170, 350}, {-170, 10}, {0, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(FoldPanoramicTilt(c.in * kDeg), c.out * kDeg, 1e-9) << c.in;
}

TEST_F(FourViews, AxialSliceMovedThroughThe3DViewReachesTheAxialView) {
  Open(40, 32, 24, 0.5, kNoOrigin);
  ASSERT_FALSE(HasFatalFailure());
  CPipeline3D* view3D = m_manager->FindPipeline3D(PL_3D);
  ASSERT_NE(view3D, nullptr);
  ASSERT_EQ(view3D->GetCutPlaneKind(), 1);
  m_manager->GetCutPlanes()->HandleInteraction(view3D, 2, 7, false);
  EXPECT_EQ(View2D(PL_Z)->GetCurrentSlice(), 7);
  m_manager->GetCutPlanes()->HandleInteraction(view3D, 0, 30, false);
  EXPECT_EQ(View2D(PL_X)->GetCurrentSlice(), 30);
  EXPECT_EQ(View2D(PL_Z)->GetCurrentSlice(), 7);
}

TEST_F(FourViews, SplitMapsRefuseWhatALayoutContradicts) {
  Open(40, 32, 24, 0.5, kNoOrigin);
  ASSERT_FALSE(HasFatalFailure());
  StepRecorder recorder;
  CVisuObserver::SetNotificationHandler(&recorder);
  CVisuViewInfo* sagittal = m_layout->GetViewInfo(PL_X);
  ASSERT_NE(sagittal, nullptr);
  ASSERT_TRUE(m_layout->SplitView(sagittal, LYT_FMT_1x3, false));
  EXPECT_EQ(m_manager->GetSplitCount(PL_X), 3);
  // Back to one view of the kind while the layout still shows three: refused.
  EXPECT_EQ(m_manager->SetSplitCount(PL_X, 1), 3);
  EXPECT_EQ(m_manager->GetSplitCount(PL_X), 3);
  EXPECT_EQ(m_manager->SetSplitCount(PL_X, 0), 0);
  EXPECT_EQ(m_manager->SetSplitCount(0, 4), 0);

  EXPECT_FALSE(m_manager->SetSplitSpacing(PL_3D, 2));
  EXPECT_FALSE(m_manager->SetSplitSpacing(PL_X, 0));
  ASSERT_TRUE(m_manager->SetSplitSpacing(PL_X, 2));
  EXPECT_FALSE(m_manager->SetSplitSpacing(PL_X, 2));
  EXPECT_EQ(recorder.steps, (std::vector<std::pair<int, int>>{{PL_X, 2}}));
  // (count >> 1) x spacing: 3 and 2 give 2; 5 and 2 give 4; 4 and 2 give 4.
  EXPECT_EQ(m_manager->GetSplitHalfExtent(PL_X), 2);
  EXPECT_EQ(m_manager->SetSplitCount(PL_Y, 5), 5);
  ASSERT_TRUE(m_manager->SetSplitSpacing(PL_Y, 2));
  EXPECT_EQ(m_manager->GetSplitHalfExtent(PL_Y), 4);
  EXPECT_EQ(m_manager->SetSplitCount(PL_Y, 4), 4);
  EXPECT_EQ(m_manager->GetSplitHalfExtent(PL_Y), 4);
  // The views of the kind show slices 2 apart.
  for (CPipelineWnd* v : m_layout->GetViews())
    if (v->GetPipelineType() == PL_X) {
      EXPECT_EQ(static_cast<CPipeline2D*>(v)->GetSpacing(), 2);
    }
}

TEST_F(FourViews, DefaultCropBoxCoversTheVolumeTurnedWithTheOrientedPlanes) {
  Open(100, 200, 50, 0.5, kNoOrigin);
  ASSERT_FALSE(HasFatalFailure());
  CropBoxData box;
  CContextVolume* context = m_manager->GetContext();
  ComputeDefaultCropBox(context, &box, m_volume);
  const double expected[18] = {0,    99.5, 24.5, 99,   99.5, 24.5, 49.5, 0,    24.5,
                               49.5, 199,  24.5, 49.5, 99.5, 0,    49.5, 99.5, 49};
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(box.GetFacePoints()[i], expected[i], 1e-9) << i;
  // Oriented planes turned a quarter about z: plane 0's normal along y, plane 1's along -x
  // (plane 2 keeps z).
  const double m0[16] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const double m1[16] = {0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  context->SetOrientedMatrix(0, m0);
  const double m2[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  context->SetOrientedMatrix(1, m1);
  context->SetOrientedMatrix(2, m2);
  ComputeDefaultCropBox(context, &box, m_volume);
  // The low-x face centre (0, 99.5, 24.5) turns about the centre (49.5, 99.5, 24.5) onto
  // (49.5, 50, 24.5).
  EXPECT_NEAR(box.GetFacePoints()[0], 49.5, 1e-9);
  EXPECT_NEAR(box.GetFacePoints()[1], 50.0, 1e-9);
  EXPECT_NEAR(box.GetFacePoints()[2], 24.5, 1e-9);
}

namespace {
CImplant* PlaceImplant(CVisuManager* manager, CVisuVolume* volume, const double centre[3]) {
  vtkNew<vtkCylinderSource> cylinder;
  cylinder->SetRadius(1.5);
  cylinder->SetHeight(8.0);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cylinder->GetOutputPort());
  triangles->Update();
  CImplant* implant = CreateImplantObject(e_Implant);
  if (!implant) return nullptr;
  implant->SetSpacing(volume->GetSpacing().data());
  implant->SetGeometry(triangles->GetOutput(), 8.0, 1.5, 1.5);
  const double matrix[16] = {1, 0, 0, centre[0], 0, 0, -1, centre[1], 0, 1, 0, centre[2], 0, 0, 0, 1};
  implant->SetMatrix(matrix);
  manager->GetGraphicObjectsLists()->AddImplant(implant);
  return implant;
}
}  // namespace

TEST_F(FourViews, CentringOnAnImplantMovesTheSlicesThroughItAndPansZoomedViews) {
  Open(40, 32, 24, 0.5, kNoOrigin);
  ASSERT_FALSE(HasFatalFailure());
  const double centre[3] = {12.7, 20.2, 6.9};
  CImplant* implant = PlaceImplant(m_manager, m_volume, centre);
  ASSERT_NE(implant, nullptr);
  CPipeline2D* axial = View2D(PL_Z);
  CPipeline2D* coronal = View2D(PL_Y);
  // The axial view zoomed in, the coronal one not.
  ASSERT_TRUE(axial->SetZoom(0.5));
  double coronalFocal[3];
  coronal->GetRenderer()->GetActiveCamera()->GetFocalPoint(coronalFocal);

  ASSERT_TRUE(m_manager->CenterAtObject(implant->GetId()));
  EXPECT_EQ(View2D(PL_X)->GetCurrentSlice(), 12);
  EXPECT_EQ(coronal->GetCurrentSlice(), 20);
  EXPECT_EQ(axial->GetCurrentSlice(), 6);
  // The zoomed view now looks at the implant's centre (in millimetres).
  double focal[3], world[3];
  axial->GetRenderer()->GetActiveCamera()->GetFocalPoint(focal);
  axial->GetViewTransform()->ViewToWorld(focal, world);
  EXPECT_NEAR(world[0], centre[0] * 0.5, 1e-6);
  EXPECT_NEAR(world[1], centre[1] * 0.5, 1e-6);
  double after[3];
  coronal->GetRenderer()->GetActiveCamera()->GetFocalPoint(after);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(after[i], coronalFocal[i]);

  // Only implants are centred on; an unknown id neither.
  EXPECT_FALSE(m_manager->CenterAtObject(implant->GetId() + 100));
  // With the oblique planes shown nothing moves.
  CPipeline3D* view3D = m_manager->FindPipeline3D(PL_3D);
  view3D->SetCutPlaneKind(3);
  EXPECT_FALSE(m_manager->CenterAtObject(implant->GetId()));
}

TEST_F(FourViews, LayoutImagesHoldTheRawSlicesAndThe3DPicture) {
  Open(40, 32, 24, 0.5, kNoOrigin);
  ASSERT_FALSE(HasFatalFailure());
  CVisuImageContainerList list;
  EXPECT_FALSE(CVisuInterface::GetLayoutImages(nullptr, list));
  ASSERT_TRUE(CVisuInterface::GetLayoutImages(m_layout.get(), list));
  ASSERT_EQ(list.size(), 4u);
  const CVisuImageContainer& axial = list[0];
  ASSERT_EQ(axial.pipelineType, PL_Z);
  ASSERT_NE(axial.image, nullptr);
  EXPECT_EQ(axial.image->width, 40);
  EXPECT_EQ(axial.image->height, 32);
  EXPECT_EQ(axial.image->bits, 16);
  EXPECT_DOUBLE_EQ(axial.pixelSpacingX, 0.5);
  EXPECT_NEAR(axial.windowLevel, m_manager->GetLut2D()->GetLevel(), 1e-9);
  EXPECT_EQ(axial.rowDirection[0], 1.0);
  // The patient directions the view shows at its edges, and what the view shows of its world
  // around the slice, in the image's pixels (rows from the top).
  COrientationLetters2D* letters = View2D(PL_Z)->GetOrientationLetters();
  ASSERT_NE(letters, nullptr);
  ASSERT_TRUE(letters->GetVisibility());
  const char* shown[4] = {"R", "L", "P", "A"};
  for (int place = 0; place < 4; ++place) {
    EXPECT_EQ(letters->GetLetter(place), shown[place]) << place;
    EXPECT_EQ(axial.orientationLetters[place], shown[place]) << place;
  }
  const int* seen = axial.visibleRegion;
  EXPECT_LE(seen[0], 0);
  EXPECT_LE(seen[1], 0);
  EXPECT_GE(seen[2], 39);
  EXPECT_GE(seen[3], 31);
  vtkCamera* camera = View2D(PL_Z)->GetRenderer()->GetActiveCamera();
  EXPECT_NEAR(seen[3] - seen[1], 2 * camera->GetParallelScale() / 0.5, 1.5);
  EXPECT_NEAR((seen[0] + seen[2]) / 2.0, 19.5, 1.0) << "the view looks at the slice's middle";
  // The first pixel's value: 900 + 0 * 5.
  int16_t first;
  std::memcpy(&first, axial.image->planes[0], 2);
  EXPECT_EQ(first, 900);

  const CVisuImageContainer& picture = list[1];
  ASSERT_EQ(picture.pipelineType, PL_3D);
  EXPECT_EQ(picture.image->components, 3);
  EXPECT_DOUBLE_EQ(picture.windowLevel, 127.5);
  EXPECT_DOUBLE_EQ(picture.windowWidth, 255.0);
  EXPECT_DOUBLE_EQ(picture.pixelSpacingX, 1.0);
  double up[3];
  m_manager->FindPipeline3D(PL_3D)->GetRenderer()->GetActiveCamera()->GetViewUp(up);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(picture.columnDirection[i], -up[i], 1e-9);

  // Zoomed in to half its height: about half the rows, from the visible corner on.
  CPipeline2D* view = View2D(PL_Z);
  ASSERT_TRUE(view->SetZoom(0.5));
  CVisuImageContainerList zoomed;
  ASSERT_TRUE(CVisuInterface::GetLayoutImage(m_layout.get(), PL_Z, zoomed));
  ASSERT_EQ(zoomed.size(), 1u);
  // The rows the camera shows (its width shows the whole image).
  const double visibleRows = 2 * view->GetRenderer()->GetActiveCamera()->GetParallelScale() / 0.5;
  ASSERT_LT(visibleRows, 30);
  EXPECT_NEAR(zoomed[0].image->height, visibleRows, 1.5);
  // The view shows the exported rows and no more, and the black beside the slice's columns.
  EXPECT_NEAR(zoomed[0].visibleRegion[1], 0, 1);
  EXPECT_NEAR(zoomed[0].visibleRegion[3], zoomed[0].image->height - 1, 1.5);
  EXPECT_LE(zoomed[0].visibleRegion[0], 0);
  EXPECT_GT(zoomed[0].imagePosition.y, 1.0);
}

// A 12-bit volume whose rows run along the patient's y and columns against x: the raw slices
// carry 12 bits, and the 3D picture's directions are the camera's axes in the patient's frame.
TEST(LayoutImagesOfATurnedVolume, RawBitsAreTheVolumesAndThe3DDirectionsThePatients) {
  pltest::VolumeShape shape{24, 20, 12, {0.5, 0.5, 0.5}, 1100, 500};
  shape.bitsStored = 12;
  const double orientation[6] = {0, 1, 0, -1, 0, 0};
  std::copy(orientation, orientation + 6, shape.orientation);
  CVisuVolume* volume = pltest::LoadVisuVolume(shape, [](int x, int, int) { return uint16_t(900 + 5 * x); });
  ASSERT_NE(volume, nullptr);
  COffscreenViewWindow host{320, 320};
  std::unique_ptr<CVisuLayout> layout = pltest::OpenLayout(volume, host, pltest::kFourViewsLayout);
  ASSERT_NE(layout, nullptr);
  RunPendingVisuTasks(true);
  CVisuManager* manager = volume->GetManager();
  for (CPipelineWnd* v : manager->GetAllViews()) v->Render(true);
  CVisuImageContainerList list;
  ASSERT_TRUE(CVisuInterface::GetLayoutImages(layout.get(), list));
  bool seen3D = false, seenAxial = false;
  for (const CVisuImageContainer& record : list) {
    if (record.pipelineType == PL_Z) {
      seenAxial = true;
      ASSERT_NE(record.image, nullptr);
      EXPECT_EQ(record.image->bits, 12);
    }
    if (record.pipelineType != PL_3D) continue;
    seen3D = true;
    vtkCamera* camera = manager->FindPipeline3D(PL_3D)->GetRenderer()->GetActiveCamera();
    double up[3], direction[3], right[3];
    camera->GetViewUp(up);
    camera->GetDirectionOfProjection(direction);
    vtkMath::Cross(direction, up, right);
    // Scene axis x is the patient's y, scene y the patient's -x.
    const double rowPatient[3] = {-right[1], right[0], right[2]};
    const double upPatient[3] = {-up[1], up[0], up[2]};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(record.rowDirection[i], rowPatient[i], 1e-9) << i;
      EXPECT_NEAR(record.columnDirection[i], -upPatient[i], 1e-9) << i;
    }
  }
  EXPECT_TRUE(seen3D);
  EXPECT_TRUE(seenAxial);
  manager->RemoveLayout(layout.get());
  layout.reset();
  ReleaseVisuVolume(volume);
  RunPendingVisuTasks(true);
}

TEST_F(FourViews, NativeCaptureKeepsFinePixelsAtAFifthOfAUnitWhateverTheOrigin) {
  // 0.1 mm voxels far from the origin: rendered at half the image's pixels.
  const double origin[3] = {120.0, -45.0, 10.0};
  Open(60, 40, 12, 0.1, origin);
  ASSERT_FALSE(HasFatalFailure());
  CPipeline2D* view = View2D(PL_Z);
  ZDImage image;
  double factor = 1.0;
  ASSERT_TRUE(RenderViewAtNativeSize(view, false, &image, factor));
  EXPECT_NEAR(factor, 0.5, 1e-9);
  // The whole image is shown: nothing is cropped.
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.height, 20);
  CVisuImageContainer record;
  ASSERT_TRUE(CaptureViewImage(view, false, {}, record));
  EXPECT_NEAR(record.pixelSpacingX, 0.2, 1e-9);
  delete record.image;
  // Zoomed in: about half of each side.
  ASSERT_TRUE(view->SetZoom(0.5));
  ZDImage cropped;
  ASSERT_TRUE(RenderViewAtNativeSize(view, true, &cropped, factor));
  EXPECT_EQ(cropped.components, 3);
  // Output pixels of 0.2 mm over what the camera shows.
  const double visibleRows = 2 * view->GetRenderer()->GetActiveCamera()->GetParallelScale() / 0.2;
  ASSERT_LT(visibleRows, 18);
  EXPECT_NEAR(cropped.height, visibleRows, 1.5);
  EXPECT_LT(cropped.width, 30);
  // The scale ruler's base line runs along the bottom of what is kept, in the ruler's colour.
  double rgb[3];
  view->GetScaleRuler()->GetProperty()->GetColor(rgb);
  int best = 0;
  for (int row = cropped.height - 4; row <= cropped.height - 2; ++row) {
    int matching = 0;
    for (int x = 4; x < cropped.width - 2; ++x) {
      bool same = true;
      for (int c = 0; c < 3; ++c)
        same = same && std::abs(int(cropped.planes[c][cropped.RowOffset(row) + x]) -
                                int(std::lround(rgb[c] * 255))) <= 2;
      matching += same;
    }
    best = std::max(best, matching);
  }
  EXPECT_GE(best, (cropped.width - 6) * 4 / 5) << "no ruler base line along the bottom";
}
