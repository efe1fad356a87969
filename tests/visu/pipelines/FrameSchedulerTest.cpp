// Frames of views on the screen while the hand moves: a run of wheel notches moves the slices at
// once and draws each view once afterwards, at the last slice; the 3D view draws that frame at
// its interactive quality and once more at its still quality when the hand rests.
#include <gtest/gtest.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGPUVolumeRayCastMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "OffscreenViewWindow.h"
#include "PipelineTestSupport.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/OrientationWidget.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

// Frames each view ends, with the axial slice and the render window's desired update rate then,
// and whether the frame was stopped half way.
struct SchedulerFrame {
  int slice;
  double rate;
  bool aborted;
  // A band of a still frame drawn in bands, other than its last.
  bool unfinished;
};

class FrameSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunPendingVisuTasks(true);
    // The hand rests only when a test says so (RunPendingVisuTasks(true)).
    previousDelay = CFrameScheduler::Get().GetStillDelay();
    CFrameScheduler::Get().SetStillDelay(600000);
    host.SetDrawsLater(true);
    volume =
        pltest::LoadVisuVolume({40, 40, 30, {0.5, 0.5, 1.0}, 250, 500},
                               [](int x, int y, int z) { return uint16_t(x * 20 + y + z * 7); });
    ASSERT_NE(volume, nullptr);
    manager = volume->GetManager();
    layout = pltest::OpenLayout(volume, host, pltest::kFourViewsLayout);
    ASSERT_NE(layout, nullptr);
    axial = manager->FindPipeline2D(PL_Z);
    view3D = manager->FindPipeline3D(PL_3D);
    ASSERT_TRUE(axial && view3D);
    // The volume's 3D build runs on a worker of the lowest priority, which a busy machine leaves
    // waiting: landing during a test, it would rebuild the 3D view between the frames counted.
    if (auto* charger = dynamic_cast<AsyncVolume3DCharger*>(volume->GetLoader())) charger->Wait();
    RunPendingVisuTasks(true);
    ASSERT_TRUE(volume->GetLoader()->IsReady()) << "the volume's 3D build did not end";
    // What the layout's making left to draw is drawn before counting.
    for (CPipelineWnd* v : layout->GetViews()) v->Render(true);
    RunPendingVisuTasks(true);
    command = vtkSmartPointer<vtkCallbackCommand>::New();
    command->SetClientData(this);
    command->SetCallback([](vtkObject* caller, unsigned long, void* data, void*) {
      auto* self = static_cast<FrameSchedulerTest*>(data);
      auto* window = static_cast<vtkRenderWindow*>(caller);
      const bool unfinished = window == self->view3D->GetRenderWindow() &&
                              CFrameScheduler::Get().IsStillFrameUnfinished(self->view3D);
      self->frames[window].push_back({self->axial->GetSliceIndex(), window->GetDesiredUpdateRate(),
                                      window->GetAbortRender() != 0, unfinished});
    });
    for (CPipelineWnd* v : layout->GetViews())
      v->GetRenderWindow()->AddObserver(vtkCommand::EndEvent, command);
  }
  void TearDown() override {
    if (layout)
      for (CPipelineWnd* v : layout->GetViews()) v->GetRenderWindow()->RemoveObserver(command);
    pltest::CloseVolume(volume, layout);
    RunPendingVisuTasks(true);
    CFrameScheduler::Get().SetStillDelay(previousDelay);
  }
  const std::vector<SchedulerFrame>& FramesOf(CPipelineWnd* view) {
    return frames[view->GetRenderWindow()];
  }

  // The 3D view's levels as on a GPU: the interactive one on the GPU ray caster.
  pltest::GLKindScope gpu{false};
  int previousDelay = 0;
  COffscreenViewWindow host{240, 200};
  CVisuVolume* volume = nullptr;
  CVisuManager* manager = nullptr;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* axial = nullptr;
  CPipeline3D* view3D = nullptr;
  vtkSmartPointer<vtkCallbackCommand> command;
  std::map<vtkRenderWindow*, std::vector<SchedulerFrame>> frames;
};

}  // namespace

TEST_F(FrameSchedulerTest, NotchesMoveTheSliceAtOnceAndEachViewDrawsTheLastOnceAfterwards) {
  const int start = axial->GetSliceIndex();
  for (int i = 0; i < 6; ++i)
    pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  // The positions followed every notch; nothing was drawn while the notches came.
  EXPECT_EQ(axial->GetSliceIndex(), start + 6);
  EXPECT_EQ(manager->GetContext()->orthoIndices[2], start + 6);
  for (CPipelineWnd* v : layout->GetViews())
    EXPECT_TRUE(FramesOf(v).empty()) << "view type " << v->GetPipelineType();

  // Once the queue is free, each view draws once, the last slice; the 3D view lighter.
  RunPendingVisuTasks(false);
  for (CPipelineWnd* v : layout->GetViews()) {
    ASSERT_EQ(FramesOf(v).size(), 1u) << "view type " << v->GetPipelineType();
    EXPECT_EQ(FramesOf(v)[0].slice, start + 6);
  }
  EXPECT_EQ(FramesOf(view3D)[0].rate, 30);
  EXPECT_TRUE(CFrameScheduler::Get().IsMoving(view3D));

  // When the hand rests, the 3D view alone draws once more, at its still quality.
  RunPendingVisuTasks(true);
  ASSERT_EQ(FramesOf(view3D).size(), 2u);
  EXPECT_LT(FramesOf(view3D)[1].rate, 1);
  EXPECT_FALSE(CFrameScheduler::Get().IsMoving(view3D));
  for (CPipelineWnd* v : layout->GetViews())
    if (v != view3D) {
      EXPECT_EQ(FramesOf(v).size(), 1u) << "view type " << v->GetPipelineType();
    }
}

TEST_F(FrameSchedulerTest, ViewsClosedBeforeTheirFramesAreNotDrawn) {
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  EXPECT_GT(CFrameScheduler::Get().MarkedCount(), 0);
  for (CPipelineWnd* v : layout->GetViews()) v->GetRenderWindow()->RemoveObserver(command);
  pltest::CloseVolume(volume, layout);
  EXPECT_EQ(CFrameScheduler::Get().MarkedCount(), 0);
  // The frame and still tasks find nothing left to draw.
  RunPendingVisuTasks(true);
  EXPECT_FALSE(CFrameScheduler::Get().IsMoving(nullptr));
}

TEST_F(FrameSchedulerTest, FramesAskedOutsideABatchAreDrawnAtOnceAndInsideOneOnceItCloses) {
  axial->SetNeedsRender();
  axial->Render(false);
  EXPECT_EQ(FramesOf(axial).size(), 1u);
  {
    CFrameScheduler::Batch outer(false);
    {
      CFrameScheduler::Batch inner(false);
      axial->Render(true);
    }
    axial->Render(true);
    EXPECT_EQ(CFrameScheduler::Get().MarkedCount(), 1);
  }
  EXPECT_EQ(FramesOf(axial).size(), 1u);
  RunPendingVisuTasks(true);
  EXPECT_EQ(FramesOf(axial).size(), 2u);
  // Not a moving hand's: drawn at the quality it has, and nothing is drawn again later.
  EXPECT_FALSE(CFrameScheduler::Get().IsMoving(axial));
}

TEST_F(FrameSchedulerTest, StepsApartDrawLightFramesAndTheStillFrameOnlyOnceTheHandRests) {
  CVolumeLODs* levels = view3D->GetLevelsOfDetail();
  ASSERT_NE(levels, nullptr);
  ASSERT_NE(levels->GetInteractiveStrategy(), nullptr);
  auto* caster =
      vtkGPUVolumeRayCastMapper::SafeDownCast(levels->GetInteractiveStrategy()->GetMapper());
  ASSERT_NE(caster, nullptr) << "the interactive level casts its rays on the graphics card";
  const int start = axial->GetSliceIndex();
  // Three notches, each drawn before the next comes, the hand never resting long between them.
  for (int i = 1; i <= 3; ++i) {
    pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
    RunPendingVisuTasks(false);
    ASSERT_EQ(FramesOf(view3D).size(), static_cast<size_t>(i));
    EXPECT_EQ(FramesOf(view3D).back().slice, start + i);
    EXPECT_EQ(FramesOf(view3D).back().rate, 30) << "notch " << i;
    // Fewer rays than pixels while the hand moves.
    EXPECT_GT(caster->GetImageSampleDistance(), 1.0f) << "notch " << i;
    for (CPipelineWnd* v : layout->GetViews())
      EXPECT_EQ(FramesOf(v).size(), static_cast<size_t>(i)) << "view type " << v->GetPipelineType();
  }
  // The rest: one still frame of the last slice, a ray for every pixel again.
  RunPendingVisuTasks(true);
  ASSERT_EQ(FramesOf(view3D).size(), 4u);
  EXPECT_EQ(FramesOf(view3D).back().slice, start + 3);
  EXPECT_LT(FramesOf(view3D).back().rate, 1);
  EXPECT_EQ(caster->GetImageSampleDistance(), 1.0f);
  RunPendingVisuTasks(true);
  EXPECT_EQ(FramesOf(view3D).size(), 4u);
}

TEST_F(FrameSchedulerTest, FramesDrawnOutsideTheHandsFramesWhileItMovesAreLightToo) {
  // Paths that draw the 3D view while the hand moves without waiting for the hand's frames: a
  // frame drawn straight away (a widget's render through the view's interactor, a paint), and
  // the 3D build of the volume that lands between two steps and refreshes the view, with its
  // quick picture and its return to the still quality.
  const struct {
    const char* name;
    std::function<void()> draw;
  } paths[] = {
      {"a frame drawn straight away", [this] { view3D->GetRenderWindow()->Render(); }},
      {"the 3D build refreshed", [this] { manager->RefreshViews3DNow(); }},
      // As for a 3D view the hand's steps do not concern (its planes hidden, say).
      {"the 3D build refreshed while the hand moves another view",
       [this] {
         CFrameScheduler::Get().Forget(view3D);
         manager->RefreshViews3DNow();
       }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.name);
    frames.clear();
    const int start = axial->GetSliceIndex();
    // Before the first step's frames are drawn, and between the hand's frames and its rest.
    pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
    path.draw();
    RunPendingVisuTasks(false);
    pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
    path.draw();
    RunPendingVisuTasks(false);
    ASSERT_GE(FramesOf(view3D).size(), 2u);
    for (const SchedulerFrame& f : FramesOf(view3D))
      EXPECT_EQ(f.rate, 30) << "a frame of slice " << f.slice << " while the hand moves";
    // The rest: the still frame comes, once, and last.
    const size_t moving = FramesOf(view3D).size();
    RunPendingVisuTasks(true);
    ASSERT_EQ(FramesOf(view3D).size(), moving + 1);
    EXPECT_EQ(FramesOf(view3D).back().slice, start + 2);
    EXPECT_LT(FramesOf(view3D).back().rate, 1);
    EXPECT_FALSE(CFrameScheduler::Get().IsMoving(view3D));
  }
}

TEST_F(FrameSchedulerTest, TheStillFrameWaitsForTheHandsFramesWhenItsTimerComesFirst) {
  // A busy machine runs the rest's timer before the task that draws the hand's frames: the
  // still frame comes a rest after them, not in their place nor right behind them.
  const int start = axial->GetSliceIndex();
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  EXPECT_EQ(CFrameScheduler::Get().DrawStill(), 0);
  EXPECT_TRUE(FramesOf(view3D).empty());
  RunPendingVisuTasks(false);
  ASSERT_EQ(FramesOf(view3D).size(), 1u);
  EXPECT_EQ(FramesOf(view3D)[0].rate, 30);
  EXPECT_TRUE(CFrameScheduler::Get().IsMoving(view3D));
  RunPendingVisuTasks(true);
  ASSERT_EQ(FramesOf(view3D).size(), 2u);
  EXPECT_EQ(FramesOf(view3D)[1].slice, start + 1);
  EXPECT_LT(FramesOf(view3D)[1].rate, 1);
}

TEST_F(FrameSchedulerTest, TheOrientationCubeOfARebuiltViewAsksNoFrameOfItsOwn) {
  // The toolkit's widget asks its interactor for a frame when it stops taking the mouse; the
  // program's canvas draws such a frame at once, outside the hand's frames and at whatever
  // quality the window has. The view's rebuild turns the cube's mouse off without one.
  COrientationWidget* cube = view3D->GetOrientationWidget();
  ASSERT_NE(cube, nullptr);
  if (!cube->GetEnabled()) GTEST_SKIP() << "the volume has no patient orientation: no cube";
  int asked = 0;
  auto count = vtkSmartPointer<vtkCallbackCommand>::New();
  count->SetClientData(&asked);
  count->SetCallback(
      [](vtkObject*, unsigned long, void* data, void*) { ++*static_cast<int*>(data); });
  view3D->GetInteractor()->AddObserver(vtkCommand::RenderEvent, count);
  cube->InteractiveOn();  // which draws
  asked = 0;
  frames.clear();
  view3D->UpdateOrientationMarker(false);
  view3D->GetInteractor()->RemoveObserver(count);
  EXPECT_FALSE(cube->GetInteractive());
  EXPECT_EQ(asked, 0) << "frames asked through the interactor";
  EXPECT_TRUE(FramesOf(view3D).empty());
  // The cube comes with the view's next frame.
  view3D->Render(false);
  EXPECT_EQ(FramesOf(view3D).size(), 1u);
}

namespace {

// The still level cast on the processor, as the program's settings have it, whose frames ask
// the render window, as they go, whether input waits. What waits is said by the test: in the
// queue as the still frames are about to be drawn, or as the 3D view's window is asked.
class StillFrameInputTest : public FrameSchedulerTest {
 protected:
  void SetUp() override {
    savedStill = StillQualityFlags;
    StillQualityFlags = 0x20 | 0x100;
    CFrameScheduler::Get().SetInputPendingTest([this] { return queued; });
    host.SetPendingInput([this] { return waitingAtWindow; });
    FrameSchedulerTest::SetUp();
  }
  void TearDown() override {
    FrameSchedulerTest::TearDown();
    CFrameScheduler::Get().SetInputPendingTest(nullptr);
    StillQualityFlags = savedStill;
  }
  unsigned savedStill = 0;
  bool queued = false;
  bool waitingAtWindow = false;
};

}  // namespace

TEST_F(StillFrameInputTest, AStillFrameWaitsForInputAndStopsWhenInputComesAndIsDrawnAtTheNextRest) {
  CVolumeLODs* levels = view3D->GetLevelsOfDetail();
  ASSERT_NE(levels, nullptr);
  if (!dynamic_cast<CPipeline3DRayCastHelper*>(levels->GetStillStrategy()))
    GTEST_SKIP() << "the still level does not cast its rays on the processor";
  const int start = axial->GetSliceIndex();
  // The hand's frame is whole whatever waits: a light frame is never stopped.
  waitingAtWindow = true;
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  RunPendingVisuTasks(false);
  ASSERT_EQ(FramesOf(view3D).size(), 1u);
  EXPECT_EQ(FramesOf(view3D)[0].rate, 30);
  EXPECT_FALSE(FramesOf(view3D)[0].aborted);

  // Input in the queue at the rest: the still frame is not begun.
  queued = true;
  EXPECT_EQ(CFrameScheduler::Get().DrawStill(), 0);
  EXPECT_EQ(FramesOf(view3D).size(), 1u);
  EXPECT_TRUE(CFrameScheduler::Get().IsMoving(view3D));

  // Input coming while the still frame is drawn stops it; the view waits for the next rest.
  // The toolkit's own window asks whether to stop at most five times a second, and the light
  // frame above asked: the still frame begins after that fifth of a second, so that its first
  // question is put (the program's window asks every few milliseconds).
  queued = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(CFrameScheduler::Get().DrawStill(), 1);
  ASSERT_EQ(FramesOf(view3D).size(), 2u);
  EXPECT_LT(FramesOf(view3D)[1].rate, 1);
  EXPECT_TRUE(FramesOf(view3D)[1].aborted) << "the still frame was drawn whole";
  EXPECT_TRUE(CFrameScheduler::Get().IsMoving(view3D));

  // The next notch is followed by a light frame again, not a still one.
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  RunPendingVisuTasks(false);
  ASSERT_EQ(FramesOf(view3D).size(), 3u);
  EXPECT_EQ(FramesOf(view3D)[2].rate, 30);
  EXPECT_EQ(FramesOf(view3D)[2].slice, start + 2);

  // Nothing waits at the next rest: the still frame of the last slice, whole.
  waitingAtWindow = false;
  RunPendingVisuTasks(true);
  ASSERT_EQ(FramesOf(view3D).size(), 4u);
  EXPECT_LT(FramesOf(view3D)[3].rate, 1);
  EXPECT_FALSE(FramesOf(view3D)[3].aborted);
  EXPECT_EQ(FramesOf(view3D)[3].slice, start + 2);
  EXPECT_FALSE(CFrameScheduler::Get().IsMoving(view3D));
  for (CPipelineWnd* v : layout->GetViews())
    if (v != view3D) {
      EXPECT_EQ(FramesOf(v).size(), 2u) << "view type " << v->GetPipelineType();
    }
}

TEST_F(StillFrameInputTest, AChangeWhoseFrameStopsHalfWayIsShownLightOnceTheInputIsHandled) {
  CVolumeLODs* levels = view3D->GetLevelsOfDetail();
  ASSERT_NE(levels, nullptr);
  if (!dynamic_cast<CPipeline3DRayCastHelper*>(levels->GetStillStrategy()))
    GTEST_SKIP() << "the still level does not cast its rays on the processor";
  // A change drawn at once outside the hand's frames (a palette chosen in a list) as input
  // comes: its still frame stops before anything of the change reached the screen. (The
  // toolkit's own window asks whether to stop at most five times a second.)
  waitingAtWindow = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  view3D->SetNeedsRender();
  view3D->Render(false);
  ASSERT_EQ(FramesOf(view3D).size(), 1u);
  EXPECT_LT(FramesOf(view3D)[0].rate, 1);
  EXPECT_TRUE(FramesOf(view3D)[0].aborted) << "the still frame was drawn whole";

  // Once the input is handled the change is shown light, without waiting for the rest.
  RunPendingVisuTasks(false);
  ASSERT_EQ(FramesOf(view3D).size(), 2u);
  EXPECT_EQ(FramesOf(view3D)[1].rate, 30);
  EXPECT_FALSE(FramesOf(view3D)[1].aborted);
  EXPECT_TRUE(CFrameScheduler::Get().IsMoving(view3D));

  // The rest: the still frame, whole.
  waitingAtWindow = false;
  RunPendingVisuTasks(true);
  ASSERT_EQ(FramesOf(view3D).size(), 3u);
  EXPECT_LT(FramesOf(view3D)[2].rate, 1);
  EXPECT_FALSE(FramesOf(view3D)[2].aborted);
  EXPECT_FALSE(CFrameScheduler::Get().IsMoving(view3D));
}

TEST_F(FrameSchedulerTest, ALongStillFrameIsDrawnInBandsBetweenEventsAndGivenUpWhenTheHandMoves) {
  // Any still frame whose cost is known is longer than a band may be: every one after the first
  // is drawn in bands.
  struct BandTime {
    int saved = CFrameScheduler::Get().GetStillBandTime();
    ~BandTime() { CFrameScheduler::Get().SetStillBandTime(saved); }
  } restore;
  CFrameScheduler::Get().SetStillBandTime(1);
  vtkRenderWindow* window = view3D->GetRenderWindow();
  const int start = axial->GetSliceIndex();
  // The first still frame is drawn whole: what it costs is learnt from it.
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  RunPendingVisuTasks(true);
  ASSERT_EQ(FramesOf(view3D).size(), 2u);
  EXPECT_FALSE(FramesOf(view3D)[1].unfinished);

  // The next still frame draws its first band at the rest, the next once the queue is free; a
  // notch before it gives the rest up, its light frame drawn instead.
  frames.clear();
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  RunPendingVisuTasks(false);
  ASSERT_EQ(FramesOf(view3D).size(), 1u);
  EXPECT_EQ(CFrameScheduler::Get().DrawStill(), 1);
  ASSERT_EQ(FramesOf(view3D).size(), 2u);
  EXPECT_LT(FramesOf(view3D)[1].rate, 1);
  EXPECT_TRUE(FramesOf(view3D)[1].unfinished) << "the still frame was drawn whole";
  pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
  RunPendingVisuTasks(false);
  ASSERT_EQ(FramesOf(view3D).size(), 3u) << "a band was drawn after the notch";
  EXPECT_EQ(FramesOf(view3D)[2].rate, 30);
  EXPECT_EQ(FramesOf(view3D)[2].slice, start + 3);

  // The rest: the still frame of the last slice in bands, down to its last.
  frames.clear();
  RunPendingVisuTasks(true);
  const std::vector<SchedulerFrame>& bands = FramesOf(view3D);
  ASSERT_GE(bands.size(), 2u);
  for (size_t i = 0; i < bands.size(); ++i) {
    EXPECT_LT(bands[i].rate, 1);
    EXPECT_EQ(bands[i].slice, start + 3);
    EXPECT_EQ(bands[i].unfinished, i + 1 < bands.size()) << "band " << i;
  }
  EXPECT_FALSE(CFrameScheduler::Get().IsMoving(view3D));

  // The bands together are the whole still frame.
  const int* size = window->GetSize();
  vtkNew<vtkUnsignedCharArray> banded, whole;
  window->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 1, banded);
  view3D->SetNeedsRender();
  view3D->Render(false);
  window->GetRGBACharPixelData(0, 0, size[0] - 1, size[1] - 1, 1, whole);
  ASSERT_EQ(banded->GetNumberOfValues(), whole->GetNumberOfValues());
  vtkIdType differing = 0;
  for (vtkIdType i = 0; i < whole->GetNumberOfValues(); ++i)
    differing += std::abs(int(banded->GetValue(i)) - int(whole->GetValue(i))) > 2;
  EXPECT_EQ(differing, 0) << "of " << whole->GetNumberOfValues() << " values";
}

// A still frame cast on the processor is drawn whole, however long: the caster reads the depth
// of the whole view as it begins (in bands, rows outside the band held what the last frame left,
// and objects behind the volume showed through it) and gives way to input on its own.
TEST_F(FrameSchedulerTest, AStillFrameCastOnTheProcessorIsDrawnWhole) {
  struct Restore {
    int bandTime = CFrameScheduler::Get().GetStillBandTime();
    unsigned still = StillQualityFlags;
    CPipeline3D* view;
    ~Restore() {
      CFrameScheduler::Get().SetStillBandTime(bandTime);
      StillQualityFlags = still;
      view->UpdateVolumeRendering(false);
      RunPendingVisuTasks(true);
    }
  } restore{CFrameScheduler::Get().GetStillBandTime(), StillQualityFlags, view3D};
  CFrameScheduler::Get().SetStillBandTime(1);
  EXPECT_TRUE(view3D->DrawsStillInBands()) << "the still level's GPU ray caster is drawn in bands";
  StillQualityFlags |= kQualityRayCast;
  view3D->UpdateVolumeRendering(true);
  RunPendingVisuTasks(true);
  ASSERT_NE(dynamic_cast<CPipeline3DRayCastHelper*>(view3D->GetLevelsOfDetail()->GetStillStrategy()),
            nullptr);
  EXPECT_FALSE(view3D->DrawsStillInBands());
  // Once its cost is known, each still frame is longer than a band may be; it is drawn whole.
  for (int step = 0; step < 2; ++step) {
    frames.clear();
    pltest::RaiseAt(axial->GetInteractor(), vtkCommand::MouseWheelBackwardEvent, 20, 20);
    RunPendingVisuTasks(true);
    const std::vector<SchedulerFrame>& drawn = FramesOf(view3D);
    ASSERT_EQ(drawn.size(), 2u) << "step " << step << ": the light frame, then one still frame";
    EXPECT_LT(drawn[1].rate, 1);
    EXPECT_FALSE(drawn[1].unfinished) << "step " << step;
  }
}
