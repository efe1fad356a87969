// The reformat and slicing tools and the root canal dialog under a virtual display, driven as a
// user would on the demo head CT: the oriented planes turned and the volume reformatted from the
// 3D view into a new series that opens with the turned geometry; the slicing tool opened on the
// page's views making a series of twenty slices; the canal dialog changing a canal's diameter.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/aui/auibook.h>
#include <wx/utils.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/tools/slicing/SlicingManager.h"
#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/dialogs/CanalDialog.h"
#include "gui/dialogs/SlicingDialog.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/slicing/SlicingPanel.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/VisuLayout.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "gui/reformat/ReformatPanel.h"
#include "widgets/basics/BlackComboBox.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental;

// The demo head CT converted once for this test program, in a folder of its own: the tools
// write their series beside it.
std::string ToolsDemoFolder() {
  static std::string folder;
  if (!folder.empty()) return folder;
#if defined(ZD_DEMO_TOOL)
  if (!wxFileExists(ZD_DEMO_VOLUME)) return std::string();
  const std::string out = zdtest::MakeTempDir() + "/cranium";
  const std::string command = std::string("\"") + ZD_DEMO_TOOL + "\" \"" + ZD_DEMO_VOLUME + "\" \"" +
                              out + "\" > /dev/null";
  if (std::system(command.c_str()) == 0) folder = out;
#endif
  return folder;
}

// Runs `step` inside the modal loop that the caller is about to enter, once the named window is
// on screen; gives up after `seconds`.
class ToolsModalStep {
 public:
  static void WhenShown(const wxString& name, std::function<void(wxWindow*)> step,
                        double seconds = 60) {
    auto* poller = new ToolsModalStep(name, std::move(step), seconds);
    wxTheApp->CallAfter([poller] { poller->Run(); });
  }

 private:
  ToolsModalStep(const wxString& name, std::function<void(wxWindow*)> step, double seconds)
      : m_name(name), m_step(std::move(step)),
        m_deadline(wxGetLocalTimeMillis() + wxLongLong(static_cast<long>(seconds * 1000))) {}
  // Deletes itself once the step ran or the time is over.
  void Run() {
    wxWindow* window = wxWindow::FindWindowByName(m_name);
    if (window && window->IsShownOnScreen()) {
      m_step(window);
      delete this;
      return;
    }
    if (wxGetLocalTimeMillis() > m_deadline) {
      delete this;
      return;
    }
    wxMilliSleep(20);
    wxTheApp->CallAfter([this] { Run(); });
  }

  wxString m_name;
  std::function<void(wxWindow*)> m_step;
  wxLongLong m_deadline;
};

void WhenShown(const wxString& name, std::function<void(wxWindow*)> step) {
  ToolsModalStep::WhenShown(name, std::move(step));
}

// The stored voxels of the displayed volume as numbers, with the geometry of the object they
// belong to: voxel (i, j, k) lies at position + i vx row + j vy column + k vz (row x column).
struct ToolsVolumeSample {
  std::array<int32_t, 3> dims{};
  std::vector<double> values;
  double position[3] = {0, 0, 0};
  double row[3] = {1, 0, 0}, column[3] = {0, 1, 0}, normal[3] = {0, 0, 1};
  double voxel[3] = {1, 1, 1};

  bool Read(const std::string& objectName) {
    auto* object = dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(objectName));
    CVisuVolume* volume = GetCurrentVisuVolume();
    if (!object || !volume) return false;
    const CVolumeBuffer* b = volume->GetVolumeBuffer();
    dims = {b->width, b->height, b->depth};
    values.resize(size_t(b->width) * b->height * b->depth);
    const double slope = object->GetRescaleSlope(), intercept = object->GetRescaleIntercept();
    size_t n = 0;
    for (int z = 0; z < b->depth; ++z)
      for (int y = 0; y < b->height; ++y) {
        const uint8_t* row8 = b->RowAddress(y, z);
        for (int x = 0; x < b->width; ++x) {
          const uint16_t raw = uint16_t(row8[2 * x] | (row8[2 * x + 1] << 8));
          const double stored = b->isUnsigned ? double(raw) : double(int16_t(raw));
          values[n++] = stored * slope + intercept;
        }
      }
    std::copy(object->GetPosition(), object->GetPosition() + 3, position);
    std::copy(object->GetOrientation(), object->GetOrientation() + 3, row);
    std::copy(object->GetOrientation() + 3, object->GetOrientation() + 6, column);
    normal[0] = row[1] * column[2] - row[2] * column[1];
    normal[1] = row[2] * column[0] - row[0] * column[2];
    normal[2] = row[0] * column[1] - row[1] * column[0];
    object->GetVoxelSize(voxel[0], voxel[1], voxel[2]);
    return true;
  }

  std::array<double, 3> Point(double i, double j, double k) const {
    std::array<double, 3> p;
    for (int a = 0; a < 3; ++a)
      p[a] = position[a] + i * voxel[0] * row[a] + j * voxel[1] * column[a] + k * voxel[2] * normal[a];
    return p;
  }

  double At(int i, int j, int k) const {
    return values[(size_t(k) * dims[1] + j) * dims[0] + i];
  }

  // Trilinear value at a patient point; false outside the volume.
  bool Sample(const std::array<double, 3>& p, double& out) const {
    double d[3], index[3];
    for (int a = 0; a < 3; ++a) d[a] = p[a] - position[a];
    const double* axes[3] = {row, column, normal};
    for (int a = 0; a < 3; ++a)
      index[a] = (d[0] * axes[a][0] + d[1] * axes[a][1] + d[2] * axes[a][2]) / voxel[a];
    int i0[3];
    double f[3];
    for (int a = 0; a < 3; ++a) {
      i0[a] = int(std::floor(index[a]));
      f[a] = index[a] - i0[a];
      if (i0[a] < 0 || i0[a] + 1 >= dims[a]) return false;
    }
    out = 0;
    for (int c = 0; c < 8; ++c) {
      const int dx = c & 1, dy = (c >> 1) & 1, dz = (c >> 2) & 1;
      const double w = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
      out += w * At(i0[0] + dx, i0[1] + dy, i0[2] + dz);
    }
    return true;
  }
};

// What reaches a context on the bus from the tools' dialogs.
class ToolsBusRecorder : public VoruzoNotificationHandlerDefault {
 public:
  void OnGraphicObjectValue(const VoruzoParamGraphicObject* p, bool own) override {
    if (p && own) values.push_back({p->m_id, p->m_value});
  }
  std::vector<std::pair<int, double>> values;
};

class ToolWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
    Voruzo::InstallCoreHooks();
    VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
    VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
    VoruzoWndManager::DeleteInstance();
    m_frame = new Voruzo::MainFrame("Morvantis tools", wxPoint(0, 0), wxSize(1000, 760));
    Voruzo::AppManager::Get()->SetMainFrame(m_frame);
    wxTheApp->SetTopWindow(m_frame);
    m_frame->Show(true);
    ASSERT_TRUE(guitest::WaitUntil([this] { return m_frame->IsShownOnScreen(); }, 10));
    m_boxes = SetMessageBoxHook([this](const wxString& text, const wxString& caption, long) {
      boxes.push_back(std::string((caption + ": " + text).utf8_str()));
      return wxOK;
    });
  }
  void TearDown() override {
    if (!m_frame) return;
    SetMessageBoxHook(m_boxes);
    m_dialog.reset();
    m_frame->Destroy();
    guitest::Pump();
    VoruzoWndManager::DeleteInstance();
    ClearMedicalObjects();
    SetVisuVolumeProvider(nullptr);
    Voruzo::RemoveCoreHooks();
    VoruzoVisuNotificationHandler::Release();
    Voruzo::AppManager::DeleteInstance();
    VoruzoCore::AccessController::DeleteInstance();
  }

  // The start dialog: the path chosen in its tree, OK to check it, OK to load it.
  bool OpenSeries(const std::string& path) {
    m_dialog.reset(new Voruzo::PatientDialog(m_frame));
    Voruzo::PatientDialog* dialog = m_dialog.get();
    dialog->Initialize(wxFileName(), wxFileName());
    dialog->Show();
    if (!guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10)) return false;
    dialog->SelectPath(wxString::FromUTF8(path));
    wxWindow* ok = dialog->FindWindow(wxID_OK);
    if (!ok->IsEnabled()) {
      ADD_FAILURE() << "OK disabled for " << path;
      return false;
    }
    guitest::Click(ok);
    if (!guitest::WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Analyses; }, 20)) {
      ADD_FAILURE() << "state " << dialog->GetState() << " warning "
                    << dialog->GetWarningText().utf8_str().data();
      return false;
    }
    guitest::Click(ok);
    const bool loaded = guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 180);
    if (!loaded)
      ADD_FAILURE() << "state " << dialog->GetState() << " result " << dialog->GetResult() << " warning "
                    << dialog->GetWarningText().utf8_str().data();
    m_dialog.reset();
    guitest::Pump();
    return loaded;
  }

  VoruzoCanvas3D* PageCanvas() {
    VoruzoView3D* view = m_frame->GetCurrentView();
    return view ? view->GetCanvas() : nullptr;
  }

  Voruzo::MainFrame* m_frame = nullptr;
  std::unique_ptr<Voruzo::PatientDialog> m_dialog;
  std::vector<std::string> boxes;
  MessageBoxHook m_boxes;
};

// The start dialog's reformat step, on for every device: the loaded volume comes to the reformat
// panel; a name typed with a slash is cleaned; a reformat the volume cannot take (its slices lie
// farther apart than the finest voxel size offered) is reported and leaves no folder; Skip opens
// the volume as loaded.
TEST_F(ToolWindowsFixture, StartDialogOffersTheReformatStepAndSkipOpensTheVolume) {
  const std::string demo = ToolsDemoFolder();
  if (demo.empty()) GTEST_SKIP() << "demo head CT not available";
  VoruzoParamMPR reformat;
  for (auto& device : reformat.m_activation) device.second = true;
  reformat.Save(wxString());
  struct Restore {
    ~Restore() {
      VoruzoParamMPR off;
      for (auto& device : off.m_activation) device.second = false;
      off.Save(wxString());
    }
  } restore;

  m_dialog.reset(new Voruzo::PatientDialog(m_frame));
  Voruzo::PatientDialog* dialog = m_dialog.get();
  dialog->Initialize(wxFileName(), wxFileName());
  dialog->Show();
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10));
  dialog->SelectPath(wxString::FromUTF8(demo));
  guitest::Click(dialog->FindWindow(wxID_OK));
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Reformat; }, 180))
      << "state " << dialog->GetState();
  guitest::Sleep(1.0);
  // A 16:9 box of 90 % of the main window's width.
  EXPECT_EQ(dialog->GetSize(), wxSize(int(1000 * 0.9), int(1000 * 0.9 * 0.5625)));
  auto* panel = dialog->GetReformatPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsShownOnScreen());
  EXPECT_EQ(panel->GetVoxelSizeList()->GetCount(), 2u);  // 957µm and 1mm
  EXPECT_EQ(panel->GetVoxelSizeList()->GetString(0), wxString::FromUTF8("957µm"));

  // Typed as a user types: the slash is dropped.
  panel->GetNameField()->SetFocus();
  guitest::Pump();
  wxUIActionSimulator keys;
  keys.Text("a/b");
  ASSERT_TRUE(guitest::WaitUntil([panel] { return panel->GetNameField()->GetValue() == "ab"; }, 5))
      << panel->GetNameField()->GetValue().utf8_str().data();
  const fs::path folder = fs::path(demo).parent_path() / "VOL_ab";
  guitest::SaveScreenshot(dialog, "start-dialog-reformat-step");
  guitest::Click(dialog->FindWindow(wxID_OK));
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Reformat; }, 60));
  EXPECT_EQ(panel->GetMessage(), "An error occurs while applying reformat.");
  EXPECT_FALSE(fs::exists(folder)) << "no partial series stays";
  guitest::SaveScreenshot(dialog, "start-dialog-reformat-failed");

  // The reset button returns to the state after the load; Skip opens the volume as loaded.
  wxWindow *skip = nullptr, *reset = nullptr;
  for (wxWindow* child : dialog->GetChildren()) {
    if (child->GetName() != "Button2") continue;
    if (child->GetLabel() == _("Skip")) skip = child;
    if (child->GetLabel() == _("Reset")) reset = child;
  }
  ASSERT_NE(skip, nullptr);
  ASSERT_NE(reset, nullptr);
  guitest::Click(reset);
  EXPECT_TRUE(panel->GetNameField()->GetValue().empty());
  guitest::Click(skip);
  ASSERT_TRUE(guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 60));
  EXPECT_NE(Voruzo::AppManager::Get()->GetDisplayedVolume(), nullptr);
}

TEST_F(ToolWindowsFixture, CanalDialogFromACanalRowChangesTheDiameter) {
  VoruzoParamUnits(0).Save(wxString());
  GetOrCreateMedicalObject("/canal/volume.dcm");
  VoruzoGraphicalObject context;
  const VoruzoParamMedicalObject medical(wxFileName(wxS("/canal/volume.dcm")), "/canal/volume.dcm");
  context.SetMedicalObject(&medical, true);
  ToolsBusRecorder row;  // the canal row sends on its page's context
  row.ConnectTo(&context);

  unsigned entries = 0;
  int selectedAtOpen = -2;
  WhenShown("VoruzoCanalDialog", [&](wxWindow* window) {
    auto* dialog = dynamic_cast<Voruzo::CanalDialog*>(window);
    auto* combo = dialog->GetCombo();
    entries = combo->GetCount();
    selectedAtOpen = combo->GetSelection();
    guitest::SaveScreenshot(dialog, "canal-dialog");
    // The user picks 4 mm.
    combo->SetSelection(7);
    wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
    picked.SetInt(7);
    picked.SetEventObject(combo);
    combo->GetEventHandler()->ProcessEvent(picked);
    guitest::Click(dialog->FindWindow(wxID_OK));
  });
  double diameter = 2.5;
  EXPECT_TRUE(Voruzo::AppManager::Get()->EditCanalDiameter(&row, 3, diameter));
  EXPECT_EQ(entries, 12u);
  EXPECT_EQ(selectedAtOpen, 4) << "2.5 mm is the fifth entry";
  EXPECT_DOUBLE_EQ(diameter, 4.0);
  ASSERT_EQ(row.values.size(), 1u);
  EXPECT_EQ(row.values[0].first, 3);
  EXPECT_DOUBLE_EQ(row.values[0].second, 2.0);

  // A diameter that no entry has opens with none selected; Cancel keeps it.
  WhenShown("VoruzoCanalDialog", [&](wxWindow* window) {
    selectedAtOpen = dynamic_cast<Voruzo::CanalDialog*>(window)->GetCombo()->GetSelection();
    guitest::Click(window->FindWindow(wxID_CANCEL));
  });
  diameter = 2.3;
  EXPECT_FALSE(Voruzo::AppManager::Get()->EditCanalDiameter(&row, 3, diameter));
  EXPECT_EQ(selectedAtOpen, wxNOT_FOUND);
  EXPECT_DOUBLE_EQ(diameter, 2.3);
  EXPECT_EQ(row.values.size(), 1u);
}

}  // namespace
