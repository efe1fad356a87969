// The displayed volume shown by a layout of views through its manager: the 2D views slice the
// volume's image through the shared window/level table, the 3D view renders the built image once
// the build is handed over, and detaching leaves no view behind.
#include <gtest/gtest.h>

#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "OffscreenViewWindow.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/VisuEvent.h"
#include "visu/interaction/CropCallback3D.h"
#include "visu/interaction/CutPlanesCallback3D.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/pipelines/CropBox3D.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kVisuLayoutLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// Grey of the centre pixel of a view's viewport.
int CentreGrey(CPipelineWnd* view) {
  int x, y, w, h;
  if (!view->GetViewportRect(x, y, w, h)) return -1;
  vtkRenderWindow* window = view->GetRenderWindow();
  view->Render(true);
  const int* size = window->GetSize();
  const int cx = x + w / 2, cy = size[1] - 1 - (y + h / 2);
  vtkNew<vtkUnsignedCharArray> pixels;
  window->GetPixelData(cx, cy, cx, cy, 0, pixels);
  return pixels->GetNumberOfTuples() ? pixels->GetValue(0) : -1;
}

}  // namespace

TEST(VisuLayout, VolumeShownByTheViewsOfALayout) {
  CVisuVolume* v = CreateVisuVolume();
  ASSERT_NE(v, nullptr);
  {
    // Every voxel of slice z holds 100 z: a uniform grey per axial slice.
    CVolumeBuffer* buffer = v->ResetVolumeMemory();
    ASSERT_TRUE(v->AllocateVolumeBuffer(buffer, 48, 40, 20, 2, 16, false));
    std::vector<uint16_t> slice(48 * 40);
    for (int z = 0; z < 20; ++z) {
      std::fill(slice.begin(), slice.end(), static_cast<uint16_t>(100 * z));
      ASSERT_TRUE(v->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2));
    }
    ASSERT_TRUE(v->LoadVolumeBuffer(buffer));
    const double spacing[3] = {0.5, 0.5, 1.0}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 900, width = 1001;
    ASSERT_TRUE(v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", ""));
    CVisuManager* m = v->GetManager();

    COffscreenViewWindow host{240, 120};
    std::unique_ptr<CVisuLayout> layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, kVisuLayoutLayout, "", false));
    layout->SetVisuManager(m->GetViewManager());
    ASSERT_TRUE(layout->Update());
    ASSERT_EQ(m->GetLayouts().size(), 1u);
    CPipelineWnd* axial = m->FindPipelineWnd(PL_Z);
    CPipeline3D* view3D = m->FindPipeline3D(PL_3D);
    ASSERT_NE(axial, nullptr);
    ASSERT_NE(view3D, nullptr);

    // The axial view shows the centre slice (9, value 900) at mid-grey of the shared table.
    auto* ortho = dynamic_cast<CPipeline2DOrtho*>(axial);
    ASSERT_NE(ortho, nullptr);
    EXPECT_EQ(ortho->GetCurrentSlice(), 9);
    const int grey = CentreGrey(axial);
    EXPECT_NEAR(grey, 128, 3);
    // Brightness through the library's entry point reaches the view: level 6500 makes it black.
    CVisuInterface::SetBrightness(v, 0.1, true, false);
    EXPECT_LE(CentreGrey(axial), 2);

    // The 3D view has nothing until the build is handed over on this thread.
    EXPECT_EQ(view3D->GetInput(), nullptr);
    static_cast<AsyncVolume3DCharger*>(v->GetLoader())->Wait();
    RunPendingVisuTasks(true);  // hand-over, then the delayed refresh
    EXPECT_NE(view3D->GetInput(), nullptr);
    EXPECT_EQ(view3D->GetInput(), v->GetOutputPort(1, 0));
    // The delayed full render marks the 3D view as past its build.
    EXPECT_TRUE(view3D->IsPostBuild());

    EXPECT_TRUE(m->RemoveLayout(layout.get()));
    EXPECT_TRUE(m->GetLayouts().empty());
    EXPECT_EQ(m->GetActivePipelineWnd(), nullptr);
  }
  ReleaseVisuVolume(v);
  RunPendingVisuTasks(true);
}

// A view taken out through the manager leaves its layout's list and tree and is deleted once:
// the layout still draws, undoes nothing twice when destroyed, and builds anew with the view.
TEST(VisuLayout, RemovedViewLeavesItsLayoutAndTheLayoutBuildsAgain) {
  CVisuVolume* v = CreateVisuVolume();
  ASSERT_NE(v, nullptr);
  {
    CVolumeBuffer* buffer = v->ResetVolumeMemory();
    ASSERT_TRUE(v->AllocateVolumeBuffer(buffer, 32, 32, 8, 2, 16, false));
    std::vector<uint16_t> slice(32 * 32, 500);
    for (int z = 0; z < 8; ++z)
      ASSERT_TRUE(v->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2));
    ASSERT_TRUE(v->LoadVolumeBuffer(buffer));
    const double spacing[3] = {1, 1, 1}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 500, width = 1000;
    ASSERT_TRUE(v->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", ""));
    CVisuManager* m = v->GetManager();

    COffscreenViewWindow host{240, 120};
    std::unique_ptr<CVisuLayout> layout = CVisuLayout::New(&host);
    ASSERT_TRUE(layout->CreateLayout(nullptr, kVisuLayoutLayout, "", false));
    layout->SetVisuManager(m->GetViewManager());
    ASSERT_TRUE(layout->Update());
    CPipelineWnd* axial = m->FindPipelineWnd(PL_Z);
    ASSERT_NE(axial, nullptr);
    m->SetActivePipelineWnd(axial);

    m->RemovePipelineWnd(axial);
    EXPECT_EQ(layout->GetViews().size(), 1u);
    EXPECT_EQ(m->FindPipelineWnd(PL_Z), nullptr);
    EXPECT_EQ(m->GetActivePipelineWnd(), nullptr);
    EXPECT_EQ(layout->GetCreator()->GetViewOfPipeline(axial), nullptr);
    // A view the manager no longer knows is left alone.
    m->RemovePipelineWnd(axial);
    layout->UpdateSize(true);
    layout->Draw();

    EXPECT_EQ(layout->DestroyLayout(), 1);
    ASSERT_TRUE(layout->CreateLayout(nullptr, kVisuLayoutLayout, "", false));
    layout->SetVisuManager(m->GetViewManager());
    ASSERT_TRUE(layout->Update());
    EXPECT_EQ(layout->GetViews().size(), 2u);
    EXPECT_NE(m->FindPipelineWnd(PL_Z), nullptr);
    EXPECT_TRUE(m->RemoveLayout(layout.get()));
  }
  ReleaseVisuVolume(v);
  RunPendingVisuTasks(true);
}

namespace {

const char kThreeViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_X\" posX=\"0\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_Y\" posX=\"0.33\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_Z\" posX=\"0.66\" posY=\"0\" sizeX=\"0.34\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// Two canvases' layouts of three views on one volume and its manager.
class TwoLayouts : public ::testing::Test {
 protected:
  void SetUp() override {
    volume = CreateVisuVolume();
    ASSERT_NE(volume, nullptr);
    CVolumeBuffer* buffer = volume->ResetVolumeMemory();
    ASSERT_TRUE(volume->AllocateVolumeBuffer(buffer, 32, 32, 16, 2, 16, false));
    std::vector<uint16_t> slice(32 * 32);
    for (int z = 0; z < 16; ++z) {
      std::fill(slice.begin(), slice.end(), static_cast<uint16_t>(50 * z));
      ASSERT_TRUE(volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2));
    }
    ASSERT_TRUE(volume->LoadVolumeBuffer(buffer));
    const double spacing[3] = {0.4, 0.4, 0.8}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 400, width = 800;
    ASSERT_TRUE(volume->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", ""));
    manager = volume->GetManager();
    for (auto* layout : {&first, &second}) {
      *layout = CVisuLayout::New(&host);
      ASSERT_TRUE((*layout)->CreateLayout(nullptr, kThreeViews, "", false));
      (*layout)->SetVisuManager(manager->GetViewManager());
      ASSERT_TRUE((*layout)->Update());
    }
  }
  void TearDown() override {
    first.reset();
    second.reset();
    if (volume) ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
  static CPipeline2D* View(CVisuLayout* layout, int kind) {
    for (CPipelineWnd* v : layout->GetViews())
      if (v->GetPipelineType() == kind && v->GetFrameState() == 0) return dynamic_cast<CPipeline2D*>(v);
    return nullptr;
  }
  // The slab thickness a view shows along its cut line of a kind (0: it has no such line).
  static int SlabShown(CPipeline2D* view, int kind) {
    for (int line = 0; line < 2; ++line)
      if (view->GetCutLineType(line) == kind) return view->GetCutLineSlabThickness(line);
    return 0;
  }

  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  COffscreenViewWindow host{300, 120};
  std::unique_ptr<CVisuLayout> first, second;
};

}  // namespace

// A kind shows split in one layout of a volume at a time: splitting the axial view 3 x 3 in one
// layout undoes its 1 x 3 split in the other, whose axial view is whole again.
TEST_F(TwoLayouts, ASplitInOneLayoutUndoesTheOthersSplitOfTheKind) {
  ASSERT_TRUE(second->SplitView(second->GetViewInfo(PL_Z), LYT_FMT_1x3, false));
  ASSERT_EQ(second->GetViewCount(PL_Z), 3);
  ASSERT_TRUE(first->SplitView(first->GetViewInfo(PL_Z), LYT_FMT_3x3, false));
  EXPECT_EQ(first->GetViewCount(PL_Z), 9);
  EXPECT_EQ(second->GetViewCount(PL_Z), 1);
  EXPECT_EQ(second->GetViews().size(), 3u);
  EXPECT_EQ(second->GetViewInfo(PL_Z)->m_parent, nullptr);
  EXPECT_EQ(manager->GetSplitCount(PL_Z), 9);
  // Another kind split in the second layout leaves the first's axial split alone.
  ASSERT_TRUE(second->SplitView(second->GetViewInfo(PL_X), LYT_FMT_1x3, false));
  EXPECT_EQ(first->GetViewCount(PL_Z), 9);
}

// A slab made in one layout shows along the cut lines of the other layout's views, and goes
// from them when the slab goes.
TEST_F(TwoLayouts, ASlabInOneLayoutShowsInTheOthersViews) {
  CPipeline2D* coronal = View(second.get(), PL_Y);
  ASSERT_NE(coronal, nullptr);
  ASSERT_EQ(SlabShown(coronal, PL_Z), 1);
  ASSERT_TRUE(first->IntegrateView(first->GetViewInfo(PL_Z), 5, false));
  EXPECT_EQ(SlabShown(coronal, PL_Z), 5);
  EXPECT_EQ(SlabShown(View(first.get(), PL_Y), PL_Z), 5);
  ASSERT_TRUE(first->IntegrateView(first->GetViewInfo(PL_Z), 1, false));
  EXPECT_EQ(SlabShown(coronal, PL_Z), 1);
  // A layout that goes takes its slab with it.
  ASSERT_TRUE(first->IntegrateView(first->GetViewInfo(PL_Z), 3, false));
  ASSERT_EQ(SlabShown(coronal, PL_Z), 3);
  first->DestroyLayout();
  EXPECT_EQ(SlabShown(coronal, PL_Z), 1);
}

// A layout given the volume but no manager is taken in by the volume's manager when it is
// updated.
TEST_F(TwoLayouts, AnUnattachedLayoutJoinsTheVolumesManagerAtItsUpdate) {
  std::unique_ptr<CVisuLayout> third = CVisuLayout::New(&host);
  ASSERT_TRUE(third->CreateLayout(nullptr, kThreeViews, "", false));
  ASSERT_TRUE(third->SetInputData(volume->GetViewVolume()));
  ASSERT_TRUE(third->Update());
  EXPECT_EQ(third->GetVisuManager(), manager->GetViewManager());
  const auto& layouts = manager->GetLayouts();
  EXPECT_EQ(std::count(layouts.begin(), layouts.end(), third.get()), 1);
  third.reset();
  EXPECT_EQ(manager->GetLayouts().size(), 2u);
}

namespace {

// A volume whose 3D image is built and handed over, shown by a layout of an axial and a 3D view;
// `before` runs on the manager before the layout is made (a case's context, say).
struct Built3D {
  CVisuVolume* volume = nullptr;
  COffscreenViewWindow host{240, 120};
  std::unique_ptr<CVisuLayout> layout;
  CPipeline3D* view3D = nullptr;
  CPipeline2D* axial = nullptr;

  ::testing::AssertionResult Make(const std::function<void(CVisuManager*)>& before = nullptr) {
    volume = CreateVisuVolume();
    if (!volume) return ::testing::AssertionFailure() << "no volume";
    CVolumeBuffer* buffer = volume->ResetVolumeMemory();
    if (!volume->AllocateVolumeBuffer(buffer, 32, 32, 16, 2, 16, false))
      return ::testing::AssertionFailure() << "no buffer";
    std::vector<uint16_t> slice(32 * 32);
    for (int z = 0; z < 16; ++z) {
      std::fill(slice.begin(), slice.end(), static_cast<uint16_t>(z >= 4 && z < 12 ? 800 : 0));
      volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2);
    }
    volume->LoadVolumeBuffer(buffer);
    const double spacing[3] = {0.5, 0.5, 1.0}, orientation[6] = {1, 0, 0, 0, 1, 0}, origin[3] = {};
    double slope = 1, intercept = 0, level = 400, width = 800;
    if (!volume->SetVolumeData(spacing, orientation, origin, slope, intercept, level, width, "", ""))
      return ::testing::AssertionFailure() << "no volume data";
    CVisuManager* m = volume->GetManager();
    if (before) before(m);
    layout = CVisuLayout::New(&host);
    if (!layout->CreateLayout(nullptr, kVisuLayoutLayout, "", false))
      return ::testing::AssertionFailure() << "no layout";
    layout->SetVisuManager(m->GetViewManager());
    if (!layout->Update()) return ::testing::AssertionFailure() << "no update";
    static_cast<AsyncVolume3DCharger*>(volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    view3D = m->FindPipeline3D(PL_3D);
    axial = m->FindPipeline2D(PL_Z);
    if (!view3D || !view3D->IsBuilt() || !axial) return ::testing::AssertionFailure() << "no views";
    return ::testing::AssertionSuccess();
  }
  ~Built3D() {
    layout.reset();
    if (volume) ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
};

}  // namespace

// A case that hid the cut planes and their lines: the views built for it show neither.
TEST(VisuLayout, ViewsBuiltFromAContextShowItsPlanesVisibility) {
  {
    Built3D shown;
    ASSERT_TRUE(shown.Make());
    EXPECT_TRUE(shown.axial->IsCutLineVisible());
    EXPECT_TRUE(shown.view3D->ArePlanesVisible());
  }
  Built3D hidden;
  ASSERT_TRUE(hidden.Make([](CVisuManager* m) {
    m->GetContext()->planes2DVisible = false;
    m->GetContext()->planes3DVisible = false;
  }));
  EXPECT_FALSE(hidden.axial->IsCutLineVisible());
  EXPECT_FALSE(hidden.view3D->ArePlanesVisible());
}

// The manager lists its 3D views and, when the crop box is reset or a drag of it ends, each
// moves its focal point to the box's centre.
TEST(VisuLayout, The3DViewsFollowTheCropBoxToItsCentre) {
  Built3D b;
  ASSERT_TRUE(b.Make());
  CVisuManager* m = b.volume->GetManager();
  EXPECT_EQ(m->Get3DViewCount(), 1u);
  ASSERT_TRUE(b.view3D->EnableCropBox(true));
  std::shared_ptr<CropBoxData> data = m->GetCropBoxData().lock();
  ASSERT_TRUE(data);
  vtkCamera* camera = b.view3D->GetRenderer()->GetActiveCamera();
  const auto focalToBoxCentre = [&] {
    double box[6] = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (int corner = 0; corner < 8; ++corner) {
      double p[3];
      b.view3D->GetCropBox()->GetPoint(corner, p);
      for (int a = 0; a < 3; ++a) {
        box[2 * a] = std::min(box[2 * a], p[a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], p[a]);
      }
    }
    const double* f = camera->GetFocalPoint();
    return std::hypot(f[0] - (box[0] + box[1]) / 2, f[1] - (box[2] + box[3]) / 2,
                      f[2] - (box[4] + box[5]) / 2);
  };
  // The box's low x face moved in, as a drag leaves it.
  const double inward[3] = {8, 0, 0};
  ASSERT_TRUE(data->MoveFace(inward, 0));
  camera->SetFocalPoint(0, 0, 0);
  ASSERT_GT(focalToBoxCentre(), 1.0);
  m->GetEventMonitor()->Raise(VisuUtils::kEventMonitorInteractionEnded);
  EXPECT_LT(focalToBoxCentre(), 1e-6);
  // Nothing changed since: the end of another drag (a cut line's) leaves the camera.
  camera->SetFocalPoint(0, 0, 0);
  m->GetEventMonitor()->Raise(VisuUtils::kEventMonitorInteractionEnded);
  EXPECT_GT(focalToBoxCentre(), 1.0);
  // A reset of the crop tool centres the views at once.
  m->ResetCropBox();
  EXPECT_LT(focalToBoxCentre(), 1e-6);
  b.layout.reset();
  EXPECT_EQ(m->Get3DViewCount(), 0u);
}

// The 3D view's crop box and cut planes are dragged through the manager's callbacks: when the
// volume makes its manager anew (a reset), a drag of the old view's box or a press on it reaches
// no manager.
TEST(VisuLayout, AManagerMadeAnewIsNotReachedByTheOldViewsDrags) {
  Built3D b;
  ASSERT_TRUE(b.Make());
  CVisuManager* m = b.volume->GetManager();
  ASSERT_TRUE(b.view3D->EnableCropBox(true));
  CropCallback3D* crop = b.view3D->GetCropCallback();
  ASSERT_NE(crop, nullptr);
  EXPECT_EQ(crop, m->GetCallbacks()->Get<CropCallback3D>(VisuCallbackKind::Crop3D));
  EXPECT_EQ(b.view3D->GetCutPlanesCallback(),
            m->GetCallbacks()->Get<CCutPlanesCallback3D>(VisuCallbackKind::CutPlanes3D));
  vtkSmartPointer<CropCallback3D> held = crop;
  ASSERT_TRUE(b.volume->Reset());
  CCropBox* box = b.view3D->GetCropBox();
  ASSERT_NE(box, nullptr);
  box->InvokeEvent(vtkCommand::InteractionEvent);
  box->InvokeEvent(vtkCommand::EndInteractionEvent);
  EXPECT_EQ(held->GetManager(), nullptr);
  EXPECT_FALSE(held->Apply());
  vtkRenderWindowInteractor* interactor = b.view3D->GetInteractor();
  interactor->SetEventInformation(60, 60);
  interactor->InvokeEvent(vtkCommand::RightButtonPressEvent);
  interactor->InvokeEvent(vtkCommand::MouseMoveEvent);
  interactor->InvokeEvent(vtkCommand::RightButtonReleaseEvent);
}
