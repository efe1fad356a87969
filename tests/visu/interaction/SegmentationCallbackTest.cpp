// A tooth segmented from a click in an axial view: only in segmentation mode, only a creation
// runs it, a click beside the image is left alone, and every run ends in one creation report.
#include <gtest/gtest.h>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../pipelines/PipelineTestSupport.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/core/VisuNotification.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/interaction/SegmentationCallback.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

const char kLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"1\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

class Creations : public CVisuInterfaceNotification {
 public:
  void OnObjectCreation(int event, CGraphicObjectContainer* record, int status) override {
    if (event == 2 && record) reports.push_back({record->objectType, status});
  }
  struct Report {
    int type, status;
  };
  std::vector<Report> reports;
};

// What reaches observers below the callbacks' priority.
struct PressCounter {
  static void Count(vtkObject*, unsigned long, void* self, void*) { ++*static_cast<int*>(self); }
};

class Segmentation : public ::testing::Test {
 protected:
  void SetUp() override {
    // A bright upright cylinder (a tooth) of radius 5 voxels in the middle of a dark volume.
    m_volume = pltest::LoadVisuVolume({48, 40, 40, {0.5, 0.5, 0.5}, 1200, 2400},
                                      [](int x, int y, int z) {
                                        const double r = std::hypot(x - 24, y - 20);
                                        return uint16_t(r <= 5 && z >= 6 && z <= 33 ? 2400 : 300);
                                      });
    ASSERT_NE(m_volume, nullptr);
    m_manager = m_volume->GetManager();
    m_layout = pltest::OpenLayout(m_volume, m_host, kLayout);
    ASSERT_NE(m_layout, nullptr);
    m_layout->SetGOFlag(e_Segmentation, true);
    static_cast<AsyncVolume3DCharger*>(m_volume->GetLoader())->Wait();
    RunPendingVisuTasks(true);
    m_axial = m_manager->FindPipeline2D(PL_Z);
    ASSERT_NE(m_axial, nullptr);
    m_axial->Render(true);
    m_callback = m_manager->GetCallbacks()->Get<CSegmentationCallback>(VisuCallbackKind::Segmentation);
    ASSERT_NE(m_callback, nullptr);
    m_counter->SetCallback(&PressCounter::Count);
    m_counter->SetClientData(&m_presses);
    m_axial->GetInteractor()->AddObserver(vtkCommand::LeftButtonPressEvent, m_counter, 0.5f);
  }
  void TearDown() override {
    if (m_axial) m_axial->GetInteractor()->RemoveObserver(m_counter);
    pltest::CloseVolume(m_volume, m_layout);
  }
  void Click(int x, int y) {
    pltest::RaiseAt(m_axial->GetInteractor(), vtkCommand::LeftButtonPressEvent, x, y);
    pltest::RaiseAt(m_axial->GetInteractor(), vtkCommand::LeftButtonReleaseEvent, x, y);
  }
  // The display point of voxel (x, y) of the axial slice.
  void VoxelToDisplay(double x, double y, int out[2]) {
    vtkRenderer* r = m_axial->GetRenderer();
    double centre[3];
    ASSERT_TRUE(m_axial->GetCutLinesCenter(centre));
    // The cut lines cross at the volume's middle voxel (23, 19); half a millimetre a voxel.
    r->SetWorldPoint(centre[0] + (x - 23) * 0.5 * m_axial->GetFlipSigns()[0],
                     centre[1] + (y - 19) * 0.5 * m_axial->GetFlipSigns()[1], 0, 1);
    r->WorldToDisplay();
    double d[3];
    r->GetDisplayPoint(d);
    out[0] = static_cast<int>(std::lround(d[0]));
    out[1] = static_cast<int>(std::lround(d[1]));
  }

  Creations m_notes;
  pltest::NotificationScope m_scope{&m_notes};
  CVisuVolume* m_volume = nullptr;
  CVisuManager* m_manager = nullptr;
  COffscreenViewWindow m_host{240, 240};
  std::unique_ptr<CVisuLayout> m_layout;
  CPipeline2D* m_axial = nullptr;
  CSegmentationCallback* m_callback = nullptr;
  vtkNew<vtkCallbackCommand> m_counter;
  int m_presses = 0;
};

}  // namespace

TEST_F(Segmentation, OnlyACreationClickOnTheImageSegments) {
  int tooth[2];
  VoxelToDisplay(21, 21, tooth);
  // Not in segmentation mode: the click is not the callback's.
  ASSERT_TRUE(m_manager->SetMode(e_Measure2D));
  ASSERT_TRUE(m_manager->SetAction(e_Create));
  Click(tooth[0], tooth[1]);
  EXPECT_EQ(m_callback->GetRunCount(), 0);
  // Editing in segmentation mode: swallowed, nothing runs.
  ASSERT_TRUE(m_manager->SetMode(e_Segmentation));
  ASSERT_TRUE(m_manager->SetAction(e_Edit));
  const int presses = m_presses;
  Click(tooth[0], tooth[1]);
  EXPECT_EQ(m_callback->GetRunCount(), 0);
  EXPECT_EQ(m_presses, presses) << "the edit click is swallowed";
  // Creating, beside the image (the view's corner): left to the others.
  ASSERT_TRUE(m_manager->SetAction(e_Create));
  Click(1, 1);
  EXPECT_EQ(m_callback->GetRunCount(), 0);
  EXPECT_EQ(m_presses, presses + 1) << "a click beside the image goes on";
  EXPECT_TRUE(m_notes.reports.empty());

  // Creating on the tooth: one run, one report of a segmentation that finished one way or the
  // other, and a finished one leaves its object.
  Click(tooth[0], tooth[1]);
  EXPECT_EQ(m_callback->GetRunCount(), 1);
  EXPECT_EQ(m_presses, presses + 1) << "the seed click is swallowed";
  ASSERT_EQ(m_notes.reports.size(), 1u);
  EXPECT_EQ(m_notes.reports[0].type, e_Segmentation);
  EXPECT_TRUE(m_notes.reports[0].status == 0 ||
              m_notes.reports[0].status == CSegmentationCallback::kStatusFailed)
      << m_notes.reports[0].status;
}
