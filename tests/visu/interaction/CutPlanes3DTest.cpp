// The cut planes inside the 3D view of a real layout: the ortho planes drawn where the cut
// planes are, dragged with the right button through the view's interactor, and the 3D crop box
// writing its moves into the volume's crop box.
#include <gtest/gtest.h>

#include <vtkActor.h>
#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkLODProp3D.h>
#include <vtkLookupTable.h>
#include <vtkPlaneSource.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkTexture.h>
#include <vtkUnsignedCharArray.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "OffscreenViewWindow.h"
#include "PlanesTestSupport.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CropCallback3D.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesCallback3D.h"
#include "visu/interaction/PlanesRepresentation3DOrtho.h"
#include "visu/interaction/ViewAxes.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"
#include "EndEventRecorder.h"

namespace {

const char kCutPlanes3DLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

class PlanesNotifications : public CVisuInterfaceNotification {
 public:
  void On3DPlanesVisibility(int visible) override { visibility.push_back(visible); }
  void On3DPlanesMode(int mode) override { modes.push_back(mode); }
  std::vector<int> visibility, modes;
};

class CountingObserver : public CropBoxObs {
 public:
  void OnCropBoxChanged() override { ++changes; }
  int changes = 0;
};

// A 48 x 40 x 20 volume of 0.5 mm voxels with a bright ramp along x, shown by an axial and a 3D
// view; the 3D camera looks down from the front and above. The 3D scene is in millimetres.
class CutPlanes3D : public pltest::LayoutTest {
 protected:
  CutPlanes3D() : LayoutTest(400, 200) {}
  void SetUp() override {
    CVisuInterface::SetNotificationHandler(&m_notes);
    OpenViews(pltest::SmallVolume(), m_voxel, kCutPlanes3DLayout);
    ASSERT_FALSE(HasFatalFailure());
    m_axial = m_manager->FindPipelineWnd(PL_Z);
    m_view3D = m_manager->FindPipeline3D(PL_3D);
    ASSERT_NE(m_axial, nullptr);
    ASSERT_NE(m_view3D, nullptr);
    m_view3D->Render(true);
    m_ortho = m_manager->GetCutPlanes()->GetCutPlane(kCutPlaneOrtho);
    ASSERT_NE(m_ortho, nullptr);
    vtkCamera* camera = m_view3D->GetRenderer()->GetActiveCamera();
    camera->SetFocalPoint(11.75, 9.75, 4.75);
    camera->SetPosition(11.75, -20, 45);
    camera->SetViewUp(0, 1, 0);
    m_view3D->GetRenderer()->ResetCameraClippingRange();
  }
  void TearDown() override {
    LayoutTest::TearDown();
    CVisuInterface::SetNotificationHandler(nullptr);
  }

  CPlanesRepresentation3DOrtho* Ortho() const {
    return dynamic_cast<CPlanesRepresentation3DOrtho*>(m_view3D->GetPlanesRepresentation());
  }
  // Display position of a scene point in the 3D view.
  void ToDisplay(const double p[3], int xy[2]) const {
    vtkRenderer* r = m_view3D->GetRenderer();
    r->SetWorldPoint(p[0], p[1], p[2], 1.0);
    r->WorldToDisplay();
    double d[3];
    r->GetDisplayPoint(d);
    xy[0] = static_cast<int>(std::lround(d[0]));
    xy[1] = static_cast<int>(std::lround(d[1]));
  }
  void Fire(vtkRenderWindowInteractor* interactor, unsigned long event, int x, int y) {
    pltest::RaiseAt(interactor, event, x, y);
  }

  std::function<uint16_t(int, int, int)> m_voxel = [](int x, int, int) {
    return uint16_t(1000 + 40 * x);
  };
  PlanesNotifications m_notes;
  CPipelineWnd* m_axial = nullptr;
  CPipeline3D* m_view3D = nullptr;
  CCutPlane* m_ortho = nullptr;
};

// The same views on a volume whose grey rises along x and from slice to slice along z, for the
// planes that show the sections they cut.
class TexturedPlanes3D : public CutPlanes3D {
 protected:
  TexturedPlanes3D() {
    m_voxel = [](int x, int, int z) { return uint16_t(1000 + 20 * x + 50 * z); };
  }
  // The grey the 2D views give the volume at scene x of axial slice `slice` (linear between
  // the voxel centres, as the sections are sampled).
  double AxialGrey(double x, int slice) const {
    const double value = 1000 + 20 * (x / 0.5) + 50 * slice;
    return m_manager->GetLut2D()->GetLookupTable()->MapValue(value)[0];
  }
  // The texture of the axial plane: its grey at scene point (x, y) and the scene x of that
  // texel's centre.
  double TextureGrey(CImagePlane* plane, double x, double y, double* texelX) const {
    vtkTexture* texture = plane->TextureActor->GetTexture();
    if (!texture || !texture->GetInputAlgorithm()) return -1;
    texture->GetInputAlgorithm()->Update();
    auto* image = vtkImageData::SafeDownCast(texture->GetInput());
    if (!image) return -1;
    double origin[3];
    plane->GetPlaneSource()->GetOrigin(origin);
    const double* spacing = image->GetSpacing();
    const int i = static_cast<int>((x - origin[0]) / spacing[0]);
    const int j = static_cast<int>((y - origin[1]) / spacing[1]);
    int extent[6];
    image->GetExtent(extent);
    if (i < extent[0] || i > extent[1] || j < extent[2] || j > extent[3]) return -1;
    *texelX = origin[0] + (i + 0.5) * spacing[0];
    return image->GetScalarComponentAsDouble(i, j, 0, 0);
  }
  // Grey of the rendered 3D view at a scene point.
  double RenderedGrey(const double p[3]) {
    int at[2];
    ToDisplay(p, at);
    const pltest::Pixels pixels = pltest::Grab(m_view3D->GetRenderWindow());
    return pixels.At(at[0], at[1])[0];
  }
};

}  // namespace

TEST_F(TexturedPlanes3D, TheAxialPlaneShowsTheSliceItCutsAndFollowsIt) {
  CPlanesRepresentation3DOrtho* ortho = Ortho();
  ASSERT_NE(ortho, nullptr);
  CImagePlane* axial = ortho->GetImagePlane(2);
  // The planes alone: the volume rendering would cover them.
  m_view3D->GetLevelsOfDetail()->GetProp()->SetVisibility(false);
  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 0, true));
  EXPECT_EQ(axial->TextureActor->GetTexture(), nullptr) << "plain planes carry no image";
  const int slice = m_ortho->GetSliceIndex(2);
  const double z = 0.5 * slice;
  // Points of the axial plane in front of the coronal plane, left and right of the sagittal one.
  const double points[2][3] = {{5.0, 3.0, z}, {18.0, 3.0, z}};
  const double plain[2] = {RenderedGrey(points[0]), RenderedGrey(points[1])};
  EXPECT_NEAR(plain[0], plain[1], 2.0) << "one flat colour";
  pltest::SavePng(pltest::Grab(m_view3D->GetRenderWindow()), "cutplanes_3d_plain");

  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 2, true));
  pltest::SavePng(pltest::Grab(m_view3D->GetRenderWindow()), "cutplanes_3d_mpr");
  // The texture holds the slice in the 2D views' greys, and the view draws it.
  double shown[2];
  for (int k = 0; k < 2; ++k) {
    double texelX = 0;
    const double grey = TextureGrey(axial, points[k][0], points[k][1], &texelX);
    EXPECT_NEAR(grey, AxialGrey(texelX, slice), 2.0) << k;
    shown[k] = RenderedGrey(points[k]);
    EXPECT_NEAR(shown[k], grey, 8.0) << k;
  }
  EXPECT_GT(shown[1], shown[0] + 30) << "the grey rises along x";

  // The axial slice moved in the 2D view: the plane shows the new slice.
  m_manager->GetCutPlanes()->HandleInteraction(m_axial, 2, 15, false);
  ASSERT_EQ(m_ortho->GetSliceIndex(2), 15);
  m_view3D->Render(true);
  for (int k = 0; k < 2; ++k) {
    double texelX = 0;
    const double grey = TextureGrey(axial, points[k][0], points[k][1], &texelX);
    EXPECT_NEAR(grey, AxialGrey(texelX, 15), 2.0) << k;
    const double moved[3] = {points[k][0], points[k][1], 7.5};
    EXPECT_NEAR(RenderedGrey(moved), grey, 8.0) << k;
  }
  pltest::SavePng(pltest::Grab(m_view3D->GetRenderWindow()), "cutplanes_3d_mpr_moved");

  // A brighter window in the 2D views brightens the section on the plane with them.
  const double movedPoint[3] = {points[0][0], points[0][1], 7.5};
  const double before = RenderedGrey(movedPoint);
  CVisuInterface::SetBrightness(m_volume, 0.8, true, false);
  double texelX = 0;
  const double brighter = TextureGrey(axial, points[0][0], points[0][1], &texelX);
  EXPECT_NEAR(brighter, AxialGrey(texelX, 15), 2.0);
  EXPECT_NEAR(RenderedGrey(movedPoint), brighter, 8.0);
  EXPECT_GT(RenderedGrey(movedPoint), before + 10);

  // Back to plain, then wire: the planes drop the image (drawn in another mode first or not).
  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 0, true));
  EXPECT_NEAR(RenderedGrey(movedPoint), plain[0], 2.0);
  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 1, true));
  EXPECT_NEAR(RenderedGrey(movedPoint), 255.0 * m_view3D->GetRenderer()->GetBackground()[0], 3.0)
      << "only the edges are drawn";
}

// The application moves the 2D window for the 3D views alone: a 3D view whose planes carry the
// slices as textures is drawn again at once, with no render asked for; one with plain planes is
// left as it was.
TEST_F(TexturedPlanes3D, AWindowChangeForThe3DViewsRedrawsTexturedPlanesAtOnce) {
  m_view3D->GetLevelsOfDetail()->GetProp()->SetVisibility(false);
  const double point[3] = {5.0, 3.0, 0.5 * m_ortho->GetSliceIndex(2)};
  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 0, true));
  const double plain = RenderedGrey(point);
  CVisuInterface::SetBrightness(m_volume, 0.8, false, true);
  EXPECT_EQ(m_view3D->GetPlanesMode(), 0);
  EXPECT_NEAR(RenderedGrey(point), plain, 2.0);

  CVisuInterface::SetBrightness(m_volume, 0.5, false, false);
  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 2, true));
  const double before = RenderedGrey(point);
  CVisuInterface::SetBrightness(m_volume, 0.8, false, true);
  const double brighter = RenderedGrey(point);
  EXPECT_GT(brighter, before + 10) << "drawn again in the brighter window";
  CVisuInterface::SetContrast(m_volume, 0.0, false, true);
  EXPECT_GT(std::fabs(RenderedGrey(point) - brighter), 5.0) << "and in the new contrast";
}

TEST_F(CutPlanes3D, OrthoPlanesFollowTheCutPlanes) {
  CPlanesRepresentation3DOrtho* ortho = Ortho();
  ASSERT_NE(ortho, nullptr) << "the 3D view draws the ortho planes";
  int indices[3];
  m_ortho->GetSliceIndices(indices);
  EXPECT_EQ(indices[0], 23);
  EXPECT_EQ(indices[2], 9);
  for (int i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(ortho->GetImagePlane(i)->GetPlaneSource()->GetOrigin()[i], 0.5 * indices[i])
        << i;
  EXPECT_EQ(m_notes.visibility, std::vector<int>{1});
  EXPECT_EQ(m_notes.modes, std::vector<int>{1});

  // A slice set in the axial view moves the 3D z plane and the two lines lying in it.
  m_manager->GetCutPlanes()->HandleInteraction(m_axial, 2, 15, false);
  EXPECT_EQ(m_ortho->GetSliceIndex(2), 15);
  EXPECT_DOUBLE_EQ(ortho->GetImagePlane(2)->GetPlaneSource()->GetOrigin()[2], 7.5);
  for (int line : {0, 1}) {
    ASSERT_NE(ortho->GetLineActor(line), nullptr);
    EXPECT_DOUBLE_EQ(ortho->GetLineActor(line)->GetPosition()[2], 7.5) << line;
  }

  // Moves made while hidden are caught up when the planes show again.
  m_view3D->SetPlanesVisibility(false);
  m_manager->GetCutPlanes()->HandleInteraction(m_axial, 2, 4, false);
  EXPECT_DOUBLE_EQ(ortho->GetImagePlane(2)->GetPlaneSource()->GetOrigin()[2], 7.5);
  m_view3D->SetPlanesVisibility(true);
  EXPECT_DOUBLE_EQ(ortho->GetImagePlane(2)->GetPlaneSource()->GetOrigin()[2], 2.0);
  EXPECT_EQ(m_notes.visibility, (std::vector<int>{1, 0, 1}));

  // Mode 0 draws the plain planes without their meeting lines.
  vtkRenderer* renderer = m_view3D->GetRenderer();
  EXPECT_TRUE(renderer->HasViewProp(ortho->GetLineActor(0)));
  EXPECT_TRUE(m_view3D->SetPlanesMode(0));
  EXPECT_FALSE(renderer->HasViewProp(ortho->GetLineActor(0)));
  EXPECT_TRUE(m_view3D->SetPlanesMode(2));
  EXPECT_TRUE(renderer->HasViewProp(ortho->GetLineActor(0)));
  EXPECT_EQ(ortho->GetImagePlane(1)->GetDisplayMode(), 2);
  EXPECT_EQ(m_notes.modes, (std::vector<int>{1, 0, 2}));
}

TEST_F(CutPlanes3D, TheVolumesCutPlaneModeChangesHowTheViewsDrawTheirPlanes) {
  CPlanesRepresentation3DOrtho* ortho = Ortho();
  ASSERT_NE(ortho, nullptr);
  m_notes.modes.clear();
  // Plain, reformatted image, wire again: the planes change their look, the view keeps drawing
  // the same planes.
  for (int mode : {0, 2, 1}) {
    ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, mode, true));
    EXPECT_EQ(m_manager->GetContext()->planes3DMode, mode);
    EXPECT_EQ(m_view3D->GetPlanesMode(), mode);
    EXPECT_EQ(m_view3D->GetCutPlaneKind(), 1) << "still the ortho planes";
    EXPECT_EQ(m_view3D->GetPlanesRepresentation(), ortho);
    EXPECT_EQ(ortho->GetImagePlane(0)->GetDisplayMode(), mode);
  }
  EXPECT_EQ(m_notes.modes, (std::vector<int>{0, 2, 1}));
  // The same mode again changes nothing.
  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 1, false));
  EXPECT_EQ(m_notes.modes, (std::vector<int>{0, 2, 1}));

  // A 3D view built afterwards draws its planes in the volume's mode.
  ASSERT_TRUE(CVisuInterface::SetCutPlaneMode(m_volume, 2, false));
  COffscreenViewWindow host{400, 200};
  std::unique_ptr<CVisuLayout> second = pltest::OpenLayout(m_volume, host, kCutPlanes3DLayout);
  ASSERT_NE(second, nullptr);
  CPipeline3D* later = nullptr;
  for (CPipelineWnd* view : m_manager->GetAllViews())
    if (auto* v = dynamic_cast<CPipeline3D*>(view); v && v != m_view3D) later = v;
  ASSERT_NE(later, nullptr);
  later->Render(true);
  EXPECT_EQ(later->GetPlanesMode(), 2);
  m_manager->RemoveLayout(second.get());
  second.reset();
}

TEST_F(CutPlanes3D, RightDragCarriesAPlaneSliceBySlice) {
  CCutPlanesCallback3D* callback = m_view3D->GetCutPlanesCallback();
  ASSERT_NE(callback, nullptr);
  vtkRenderWindowInteractor* interactor = m_view3D->GetInteractor();
  m_view3D->Render(true);
  // A point of the z plane away from the two other planes.
  const double onZ[3] = {5, 4, 4.5};
  int at[2];
  ToDisplay(onZ, at);
  Fire(interactor, vtkCommand::RightButtonPressEvent, at[0], at[1]);
  ASSERT_TRUE(callback->IsDragging());
  EXPECT_EQ(callback->GetPlaneIndex(), 2);
  const double camera0[3] = {11.75, -20, 45};
  double cameraNow[3];
  m_view3D->GetRenderer()->GetActiveCamera()->GetPosition(cameraNow);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cameraNow[i], camera0[i]) << "the camera stays";

  // Up the screen moves up the volume: a few pixels, then far beyond the top.
  int y = at[1];
  for (int step = 0; step < 3; ++step)
    Fire(interactor, vtkCommand::MouseMoveEvent, at[0], y += 5);
  const int afterSmall = m_ortho->GetSliceIndex(2);
  EXPECT_GT(afterSmall, 9);
  EXPECT_LT(afterSmall, 19);
  EXPECT_EQ(m_axial->GetSliceIndex(), afterSmall) << "the axial view follows";
  for (int step = 0; step < 40; ++step)
    Fire(interactor, vtkCommand::MouseMoveEvent, at[0], y += 5);
  EXPECT_EQ(m_ortho->GetSliceIndex(2), 19) << "stops at the top slice";
  EXPECT_LT(std::abs(callback->GetResidual()), 1.0) << "the rest is dropped at the end";
  // Turning back moves the plane down again at once.
  for (int step = 0; step < 4; ++step)
    Fire(interactor, vtkCommand::MouseMoveEvent, at[0], y -= 5);
  EXPECT_LT(m_ortho->GetSliceIndex(2), 19);
  Fire(interactor, vtkCommand::RightButtonReleaseEvent, at[0], y);
  EXPECT_FALSE(callback->IsDragging());
  const int released = m_ortho->GetSliceIndex(2);
  Fire(interactor, vtkCommand::MouseMoveEvent, at[0], y - 20);
  EXPECT_EQ(m_ortho->GetSliceIndex(2), released) << "no drag after the release";

  // A press off the planes grabs nothing and leaves the camera to the style.
  Fire(interactor, vtkCommand::RightButtonPressEvent, 2, 2);
  EXPECT_FALSE(callback->IsDragging());
  Fire(interactor, vtkCommand::RightButtonReleaseEvent, 2, 2);
  pltest::SavePng(pltest::Grab(m_view3D->GetRenderWindow()), "cutplanes_3d_dragged");
}

TEST_F(CutPlanes3D, APlaneHeldInThe3DViewHighlightsItsCutLineInThe2DViews) {
  CCutPlanesCallback3D* callback = m_view3D->GetCutPlanesCallback();
  ASSERT_NE(callback, nullptr);
  auto* axial = dynamic_cast<CPipeline2D*>(m_axial);
  ASSERT_NE(axial, nullptr);
  vtkRenderWindowInteractor* interactor = m_view3D->GetInteractor();
  m_view3D->Render(true);
  // A point of the y plane (facing the camera) above the axial plane.
  const double onY[3] = {4, m_ortho->GetSliceIndex(1) * 0.5, 8};
  int at[2];
  ToDisplay(onY, at);
  Fire(interactor, vtkCommand::RightButtonPressEvent, at[0], at[1]);
  ASSERT_TRUE(callback->IsDragging());
  ASSERT_EQ(callback->GetPlaneIndex(), 1);
  const int line = GetAxisOfPipelineType(axial, 1, false);
  ASSERT_TRUE(line == 0 || line == 1);
  EXPECT_TRUE(axial->IsCutLineHighlighted(line)) << "the axial view's line of the y plane";
  EXPECT_FALSE(axial->IsCutLineHighlighted(1 - line));
  Fire(interactor, vtkCommand::MouseMoveEvent, at[0], at[1] + 10);
  EXPECT_TRUE(axial->IsCutLineHighlighted(line));
  Fire(interactor, vtkCommand::RightButtonReleaseEvent, at[0], at[1] + 10);
  EXPECT_FALSE(axial->IsCutLineHighlighted(line));
}

TEST_F(CutPlanes3D, CropBoxDragWritesTheVolumeCropBox) {
  std::shared_ptr<CropBoxData> data = m_manager->GetCropBoxData().lock();
  ASSERT_NE(data, nullptr);
  CountingObserver observer;
  data->AddObserver(&observer);
  ASSERT_NE(m_manager->GetEventMonitor(), nullptr);
  visutest::EndEventRecorder monitor(m_manager->GetEventMonitor());
  const size_t eventsBefore = 0;
  ASSERT_TRUE(m_view3D->EnableCropBox(true));
  ASSERT_NE(m_view3D->GetCropCallback(), nullptr);
  m_view3D->Render(true);

  // Drag the top face's handle down through the box widget.
  vtkRenderWindowInteractor* interactor = m_view3D->GetInteractor();
  const double top[3] = {11.75, 9.75, 9.5};
  int at[2];
  ToDisplay(top, at);
  Fire(interactor, vtkCommand::LeftButtonPressEvent, at[0], at[1]);
  for (int step = 1; step <= 10; ++step)
    Fire(interactor, vtkCommand::MouseMoveEvent, at[0], at[1] - 2 * step);
  Fire(interactor, vtkCommand::LeftButtonReleaseEvent, at[0], at[1] - 20);

  const auto& faces = data->GetFacePoints();
  EXPECT_LT(faces[3 * 5 + 2], 18.0) << "the top face came down";
  EXPECT_GT(faces[3 * 5 + 2], faces[3 * 4 + 2] + CropBoxData::kMinimumSize);
  EXPECT_NEAR(faces[3 * 4 + 2], 0.0, 1e-9) << "the bottom face stays";
  EXPECT_GT(observer.changes, 0);
  const std::array<double, 18>& stored = m_manager->GetContext()->GetCropBoxPoints();
  EXPECT_DOUBLE_EQ(stored[3 * 5 + 2], faces[3 * 5 + 2]) << "the context keeps the box";
  ASSERT_EQ(monitor.events.size(), eventsBefore + 1) << "one end event per drag";
  EXPECT_EQ(monitor.events.back(), 1);
  data->RemoveObserver(&observer);
}

TEST_F(CutPlanes3D, FlatCropWidgetLeavesTheCropBoxAlone) {
  std::shared_ptr<CropBoxData> data = m_manager->GetCropBoxData().lock();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(m_view3D->EnableCropBox(true));
  const std::array<double, 18> before = data->GetFacePoints();
  double flat[6] = {0, 23.5, 0, 19.5, 3.5, 3.5};
  m_view3D->GetCropBox()->PlaceWidget(flat);
  EXPECT_FALSE(m_view3D->GetCropCallback()->Apply());
  EXPECT_EQ(data->GetFacePoints(), before);
  for (double v : data->GetFacePoints()) EXPECT_TRUE(std::isfinite(v));
  // The widget is back on the crop box (the scene in millimetres).
  double low[3], high[3];
  m_view3D->GetCropBox()->GetPoint(12, low);
  m_view3D->GetCropBox()->GetPoint(13, high);
  EXPECT_NEAR(low[2], 0.5 * before[3 * 4 + 2], 1e-6);
  EXPECT_NEAR(high[2], 0.5 * before[3 * 5 + 2], 1e-6);
}
