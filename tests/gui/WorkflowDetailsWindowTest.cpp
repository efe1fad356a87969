// Details a practitioner meets on the way through the main window, checked on the screen and in
// what the program shows or writes: the implant tool waits for a volume as the other object tools
// do; the brightness number follows its thumb while it is dragged; a screen shot is named in the
// status bar; a folder the desktop cannot open is said; cancelling the reformat step comes back
// to the file choice at the volume just opened; an implant on the curved page is moved by its
// centre where the centre is drawn (the status bar says where), and its panoramic outline
// follows. Besides, the toolkit's
// structured log lines (the colour picker's settings store, the print dialog's printer back end)
// go to the debug channel, not to standard error.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <wx/aui/auibook.h>
#include <wx/dirctrl.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../bench/support/RepeatedSeries.h"
#include "DemoHeadWindow.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "appcore/messages/VoruzoMessage.h"
#include "appcore/messages/VoruzoMessageDispatcher.h"
#include "appcore/params/VoruzoParamExport.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/shell/StatusBar.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolAdjustmentMPR.h"
#include "gui/tools/ToolExport.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/ViewKinds.h"
#include "image/ZDDebuggerString.h"
#include "gui/shell/AppManager.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/Implant.h"
#include "visu/interaction/Measure2DDrawn.h"
#include "visu/pipelines/VisuTypes.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/ToggleButton.h"

namespace {

using guitest::WaitUntil;

// The implant catalogue's colour, however blended with the grey image under it.
bool ImplantHue(const unsigned char* p) {
  const double c[3] = {240, 200, 40}, cm = (c[0] + c[1] + c[2]) / 3, pm = (p[0] + p[1] + p[2]) / 3.0;
  double dot = 0, cn = 0, pn = 0;
  for (int i = 0; i < 3; ++i) {
    dot += (c[i] - cm) * (p[i] - pm);
    cn += (c[i] - cm) * (c[i] - cm);
    pn += (p[i] - pm) * (p[i] - pm);
  }
  return pn > 225 && dot / std::sqrt(cn * pn) > 0.9;
}

using guitest::StatusRecorder;

class WorkflowDetailsWindow : public guitest::DemoHeadWindow {
 protected:
  // The start dialog given a volume (as on the command line), shown, its load about to start;
  // null when it does not come to that.
  Voruzo::PatientDialog* ShowLoadingDialog(const std::string& volume) {
    m_dialog.reset(new Voruzo::PatientDialog(m_frame));
    Voruzo::PatientDialog* dialog = m_dialog.get();
    dialog->Initialize(wxFileName::DirName(wxString::FromUTF8(volume)), wxFileName());
    if (dialog->GetState() != Voruzo::PatientDialog::Loading) return nullptr;
    dialog->Show();
    return WaitUntil([dialog] { return dialog->IsShownOnScreen(); }, 10) ? dialog : nullptr;
  }
  std::string StatusText() {
    auto* bar = dynamic_cast<Voruzo::StatusBar*>(m_frame->GetStatusBar());
    return bar ? std::string(bar->GetStatusText(Voruzo::StatusBar::kTextField).utf8_str()) : std::string();
  }
  // The middle of the implant's colour in what the screen shows of a view (false when the view
  // shows too little of it).
  // Only the part `around` of the view's panel is read (the rulers and texts of the view's edges
  // are of the same hue).
  bool ImplantMiddle(int kind, const wxRect& around, double& x, double& y) {
    VtkGLPanel* panel = ViewPanel(kind);
    if (!panel) return false;
    const wxRect at = panel->GetScreenRect();
    const int rect[4] = {at.x, at.y, at.width, at.height};
    const std::string rgb = guitest::GrabScreen(rect, std::string());
    const wxRect inside = around.Intersect(wxRect(at.GetSize()));
    double sx = 0, sy = 0;
    int count = 0;
    for (int row = inside.y; row < inside.GetBottom(); ++row)
      for (int column = inside.x; column < inside.GetRight(); ++column)
        if (ImplantHue(reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (size_t(row) * at.width + column))) {
          sx += column;
          sy += row;
          ++count;
        }
    if (count < 20) return false;
    x = sx / count;
    y = sy / count;
    return true;
  }
  void DragPanel(int kind, const wxPoint& from, const wxPoint& to, int steps) {
    VtkGLPanel* panel = ViewPanel(kind);
    ASSERT_NE(panel, nullptr);
    wxUIActionSimulator sim;
    sim.MouseMove(panel->ClientToScreen(from));
    guitest::Sleep(0.2);
    sim.MouseDown();
    guitest::Sleep(0.1);
    for (int i = 1; i <= steps; ++i) {
      sim.MouseMove(panel->ClientToScreen(from + (to - from) * i / steps));
      guitest::Sleep(0.1);
    }
    sim.MouseUp();
    guitest::Sleep(0.4);
  }
  CImplant* PlaceImplant() {
    if (!OpenCatalogue()) return nullptr;
    LibraryPick pick;
    PickInLibraryWhenShown(1, pick, "workflow-details-implant-library");
    guitest::Click(Panel()->GetModeButton(Voruzo::kModeImplant));
    if (!WaitUntil([&] { return pick.done && Rows(Voruzo::kGroupImplant) == 1; }, 60)) return nullptr;
    guitest::Sleep(0.5);
    return dynamic_cast<CImplant*>(LibraryObject(Row(Voruzo::kGroupImplant, 0)->m_id));
  }
};

// The reformat step offered for every device, as long as the object lives.
struct ReformatOffered {
  ReformatOffered() {
    ZenaraDental::VoruzoParamMPR reformat;
    for (auto& device : reformat.m_activation) device.second = true;
    reformat.Save(wxString());
  }
  ~ReformatOffered() {
    ZenaraDental::VoruzoParamMPR off;
    for (auto& device : off.m_activation) device.second = false;
    off.Save(wxString());
  }
};

}  // namespace

// Without a volume the implant tool is disabled and its tip says why, as the canal tool's does;
// on the curved page of a loaded volume, with its arch, it is enabled and its tip is its own; on
// the 4 Views page it and the arch tool are disabled and their tips name the page they work on.
TEST_F(WorkflowDetailsWindow, TheImplantToolWaitsForAVolume) {
  ASSERT_NE(Panel(), nullptr);
  wxWindow* implant = Panel()->GetModeButton(Voruzo::kModeImplant);
  wxWindow* canal = Panel()->GetModeButton(Voruzo::kModeCanal);
  ASSERT_TRUE(implant && canal);
  EXPECT_FALSE(canal->IsEnabled());
  EXPECT_FALSE(implant->IsEnabled()) << "the implant tool is enabled without a volume";
  EXPECT_NE(implant->GetToolTipText().Find("Open a volume first."), wxNOT_FOUND) << implant->GetToolTipText();
  Shot("workflow-details-no-volume");

  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadCurvedPage(demo));
  EXPECT_TRUE(WaitUntil([implant] { return implant->IsEnabled(); }, 10)) << "on the curved page with its arch";
  EXPECT_EQ(implant->GetToolTipText().Find("Open a volume first."), wxNOT_FOUND) << implant->GetToolTipText();
  // The 4 Views page has no arch: the tool is disabled there, with the volume, and its tip says
  // where it works, as the arch tool's does.
  m_frame->GetNotebook()->SetSelection(0);
  EXPECT_TRUE(WaitUntil([implant] { return !implant->IsEnabled(); }, 10));
  EXPECT_NE(implant->GetToolTipText().Find("Placed on the \"Curved Slicing\" page, once the arch is drawn."),
            wxNOT_FOUND) << implant->GetToolTipText();
  // The arch's button, made again when the automatic arch comes or goes: with it the button is a
  // mode chooser, whose own button takes the state and the tip.
  const auto archButton = [this]() -> wxWindow* {
    wxWindow* arch = Panel()->GetModeButton(Voruzo::kModeArch);
    if (!arch) arch = Panel()->GetModeButton(Voruzo::kModeAutoArch);
    if (auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(arch)) return multi->m_toggle;
    return arch;
  };
  ASSERT_NE(archButton(), nullptr);
  EXPECT_FALSE(archButton()->IsEnabled());
  EXPECT_NE(archButton()->GetToolTipText().Find("Drawn on the \"Curved Slicing\" page."), wxNOT_FOUND)
      << archButton()->GetToolTipText();
  // Back on the curved page both tips are their own again.
  m_frame->GetNotebook()->SetSelection(1);
  EXPECT_TRUE(WaitUntil([&] { return implant->IsEnabled() && archButton() && archButton()->IsEnabled(); }, 10));
  EXPECT_EQ(implant->GetToolTipText().Find("\n"), wxNOT_FOUND) << implant->GetToolTipText();
  EXPECT_EQ(archButton()->GetToolTipText().Find("\n"), wxNOT_FOUND) << archButton()->GetToolTipText();
}

// The brightness thumb dragged in steps: at each step, with the button still down, the number
// beside the slider is the slider's value.
TEST_F(WorkflowDetailsWindow, TheBrightnessNumberFollowsItsThumb) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
  ASSERT_NE(display, nullptr);
  guitest::Click(display->GetButtonMPR());
  Voruzo::ToolAdjustmentMPR* mpr = display->GetSectionMPR();
  ASSERT_TRUE(WaitUntil([mpr] { return mpr->IsShownOnScreen(); }, 5));
  ZediduGUIFramework::Basics::Slider* slider = mpr->GetBrightnessSlider();
  wxStaticText* number = mpr->GetBrightnessText();
  const int start = slider->GetValue();
  // The thumb's middle (its bitmap is 11 pixels wide from its left edge).
  const wxPoint thumb = slider->ClientToScreen(wxPoint(slider->GetThumbOffset() + 5, slider->GetClientSize().y / 2));
  // What the screen shows of the number.
  const auto shown = [number] {
    const wxRect at = number->GetScreenRect();
    const int rect[4] = {at.x, at.y, at.width, at.height};
    return guitest::GrabScreen(rect, std::string());
  };
  const std::string first = shown();
  wxUIActionSimulator sim;
  sim.MouseMove(thumb);
  guitest::Sleep(0.2);
  sim.MouseDown();
  guitest::Sleep(0.1);
  std::vector<std::string> mismatches;
  std::string held;
  for (int step = 1; step <= 5; ++step) {
    sim.MouseMove(thumb + wxPoint(6 * step, 0));
    WaitUntil([&] { return slider->GetValue() != start; }, 2);
    guitest::Sleep(0.1);
    if (number->GetLabel() != wxString::Format("%d", slider->GetValue()))
      mismatches.push_back("step " + std::to_string(step) + ": slider " + std::to_string(slider->GetValue()) +
                           ", number " + std::string(number->GetLabel().utf8_str()));
    if (step == 5) held = shown();
  }
  const int value = slider->GetValue();
  const std::vector<int> whole{0, 0, wxGetDisplaySize().x, wxGetDisplaySize().y};
  guitest::GrabScreen(whole.data(), "workflow-details-brightness-dragging");
  sim.MouseUp();
  guitest::Sleep(0.3);
  EXPECT_GT(value, start + 5) << "the thumb did not move";
  EXPECT_TRUE(mismatches.empty()) << mismatches.front();
  // The screen shows the new number while the button is still down.
  EXPECT_NE(held, first) << "the number on the screen stays as it was while the thumb moves";
  EXPECT_EQ(number->GetLabel(), wxString::Format("%d", slider->GetValue()));
}

// The camera of the export panel: the screen shot is written and the status bar names it.
TEST_F(WorkflowDetailsWindow, AScreenShotIsNamedInTheStatusBar) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  // The shot is taken once the views rest, their 3D view's still frame drawn.
  ASSERT_TRUE(WaitUntil([this] { return ViewsRest(); }, 60));
  const StatusRecorder status;
  auto* exportPanel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(exportPanel, nullptr);
  const auto& register_ = VoruzoCore::SnapshotManager::GetInstance()->GetSnapshots();
  const auto known = register_;
  guitest::Click(exportPanel->GetScreenShotButton());
  ASSERT_TRUE(WaitUntil([&] { return register_.size() == known.size() + 1; }, 30));
  wxString file;
  for (const auto& entry : register_)
    if (!known.count(entry.first)) file = entry.first;
  ASSERT_TRUE(wxFileExists(file)) << file;
  const std::string expected = "Screen shot saved to " + std::string(file.utf8_str());
  EXPECT_TRUE(WaitUntil([&] { return std::find(status.texts.begin(), status.texts.end(), expected) != status.texts.end(); }, 10))
      << StatusText();
  Shot("workflow-details-screen-shot-status");
  VoruzoCore::SnapshotManager::GetInstance()->Remove(wxFileName(file), false);
}

// The export panel's folder button where the desktop has nothing to open folders with: the
// user is told, with the folder and the missing opener.
TEST_F(WorkflowDetailsWindow, AFolderThatCannotBeOpenedIsSaid) {
  const std::string folder = zdtest::MakeTempDir();
  // A desktop without an opener: no xdg-open on the path, no application for folders.
  const std::string empty = zdtest::MakeTempDir();
  wxString path, dataDirs, dataHome;
  const bool hadPath = wxGetEnv("PATH", &path), hadDirs = wxGetEnv("XDG_DATA_DIRS", &dataDirs),
             hadHome = wxGetEnv("XDG_DATA_HOME", &dataHome);
  wxSetEnv("PATH", wxString::FromUTF8(empty));
  wxSetEnv("XDG_DATA_DIRS", wxString::FromUTF8(empty));
  wxSetEnv("XDG_DATA_HOME", wxString::FromUTF8(empty));
  ZenaraDental::VoruzoParamExport settings;
  settings.Load(wxString());
  const ZenaraDental::VoruzoParamExport kept = settings;
  settings.m_useDirectory = true;
  settings.m_directory = wxFileName::DirName(wxString::FromUTF8(folder));
  settings.Save(wxString());

  auto* exportPanel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(exportPanel, nullptr);
  ASSERT_NE(exportPanel->GetFolderButton(), nullptr);
  m_boxes.clear();
  guitest::Click(exportPanel->GetFolderButton());
  const bool told = WaitUntil([this] { return !m_boxes.empty(); }, 10);

  const auto restore = [](const char* name, bool had, const wxString& value) {
    if (had) wxSetEnv(name, value);
    else wxUnsetEnv(name);
  };
  restore("PATH", hadPath, path);
  restore("XDG_DATA_DIRS", hadDirs, dataDirs);
  restore("XDG_DATA_HOME", hadHome, dataHome);
  ZenaraDental::VoruzoParamExport(kept).Save(wxString());

  ASSERT_TRUE(told) << "nothing was said";
  EXPECT_NE(m_boxes.front().find("\"" + folder + "\""), std::string::npos)
      << m_boxes.front();
  EXPECT_NE(m_boxes.front().find("xdg-open"), std::string::npos) << m_boxes.front();
}

// The volume given at the start (as on the command line) is loaded and the reformat step offered;
// its Cancel comes back to the file choice with the volume's folder selected in the tree.
TEST_F(WorkflowDetailsWindow, CancellingTheReformatStepShowsTheVolumeInTheTree) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ReformatOffered reformat;
  Voruzo::PatientDialog* dialog = ShowLoadingDialog(demo);
  ASSERT_NE(dialog, nullptr);
  dialog->StartLoading();
  ASSERT_TRUE(WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Reformat; }, 180))
      << "state " << dialog->GetState();
  guitest::Sleep(0.5);
  wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  guitest::Click(cancel);
  ASSERT_TRUE(WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::FileChoice; }, 20))
      << "state " << dialog->GetState();
  guitest::Sleep(0.3);
  guitest::SaveScreenshot(dialog, "workflow-details-reformat-cancelled");
  EXPECT_EQ(GuiTestAccess::TreePath(*dialog).ToStdString(),
            wxFileName::DirName(wxString::FromUTF8(demo)).GetPath().ToStdString());
  // OK opens it again from there.
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->IsEnabled());
}

// Closed with the window's own button at the reformat step, the dialog lets the volume go as its
// Cancel does; the progress messages of the program reach its gauge while it loads.
TEST_F(WorkflowDetailsWindow, ClosingTheWindowAtTheReformatStepLetsTheVolumeGo) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ReformatOffered reformat;
  Voruzo::PatientDialog* dialog = ShowLoadingDialog(demo);
  ASSERT_NE(dialog, nullptr);
  // A progress message of the program (the reformat's write sends its own the same way).
  ZenaraDental::VoruzoMessage saving(ZenaraDental::kMessageStatus, "Saving DICOM files", 0.4);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(saving);
  EXPECT_TRUE(GuiTestAccess::LoadingGauge(*dialog)->IsShown());
  EXPECT_EQ(GuiTestAccess::LoadingGauge(*dialog)->GetValue(), 40);
  dialog->StartLoading();
  ASSERT_TRUE(WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Reformat; }, 180))
      << "state " << dialog->GetState();
  auto* exportPanel = guitest::FindChild<Voruzo::ToolExport>(m_frame);
  ASSERT_NE(exportPanel, nullptr);
  ASSERT_TRUE(WaitUntil([exportPanel] { return exportPanel->IsVolumeReady(); }, 10));
  ASSERT_FALSE(Voruzo::AppManager::Get()->GetObjectName().empty());
  dialog->Close();
  ASSERT_TRUE(WaitUntil([dialog] { return dialog->GetResult() == wxID_CANCEL; }, 20));
  guitest::Pump();
  EXPECT_TRUE(Voruzo::AppManager::Get()->GetObjectName().empty()) << "the reformat step's volume stayed";
  EXPECT_FALSE(exportPanel->IsVolumeReady()) << "the pages still hold the reformat step's volume";
  EXPECT_FALSE(dialog->GetVolumeFile().IsOk());
}

// A load cancelled while it shows its progress: the dialog is back at the file choice with no
// volume chosen (its Cancel then closes it), and the main window's status bar no longer shows the
// load's progress.
TEST_F(WorkflowDetailsWindow, CancellingTheLoadingLeavesNoVolumeAndNoProgress) {
  const std::string phantom = guitest::PhantomSeries();
  if (phantom.empty()) GTEST_SKIP() << "the phantom series of the shared test data is not available";
  // The phantom's slices written fifteen times over: still loading when Cancel comes, however
  // fast the machine.
  const std::string longSeries = zdtest::MakeTempDir();
  ASSERT_TRUE(benchsupport::WriteRepeatedSeries(phantom, 15 * 28, 0.5, longSeries));
  auto* bar = dynamic_cast<Voruzo::StatusBar*>(m_frame->GetStatusBar());
  ASSERT_NE(bar, nullptr);
  Voruzo::PatientDialog* dialog = ShowLoadingDialog(longSeries);
  ASSERT_NE(dialog, nullptr);
  dialog->StartLoading();
  // The slices are being read: the status bar shows it.
  ASSERT_TRUE(WaitUntil([bar] { return bar->GetGauge()->IsShown(); }, 60)) << StatusText();
  ASSERT_EQ(dialog->GetState(), Voruzo::PatientDialog::Loading);
  wxWindow* cancel = dialog->FindWindow(wxID_CANCEL);
  ASSERT_NE(cancel, nullptr);
  guitest::Click(cancel);
  ASSERT_TRUE(WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::FileChoice; }, 30))
      << "state " << dialog->GetState();
  guitest::Pump();
  EXPECT_FALSE(bar->GetGauge()->IsShown()) << StatusText();
  EXPECT_EQ(StatusText().find("..."), std::string::npos) << StatusText();
  EXPECT_FALSE(dialog->GetVolumeFile().IsOk());
  // Nothing chosen: Cancel now closes the dialog (a second click, not the end of a double click).
  guitest::Sleep(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC) / 1000.0 + 0.2);
  guitest::Click(cancel);
  EXPECT_TRUE(WaitUntil([dialog] { return dialog->GetResult() == wxID_CANCEL; }, 10))
      << "state " << dialog->GetState();
}

// On the curved page an implant has no centre handle over the panoramic view (its axis ends turn
// it there); its centre is drawn and dragged over the cross-section, as the status bar says.
// Dragged up there, the implant rises, and its outline in the panoramic view goes up with it.
TEST_F(WorkflowDetailsWindow, AnImplantIsMovedByItsCentreWhereTheCentreIsDrawn) {
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadCurvedPage(demo));
  CImplant* implant;
  {
    const StatusRecorder status;
    implant = PlaceImplant();
    EXPECT_TRUE(status.Saw("drag its centre in the cross-section"))
        << "the status bar was not told how to move the implant; last: " << StatusText();
  }
  ASSERT_NE(implant, nullptr);
  wxPoint at;
  EXPECT_FALSE(ItemOnScreen(kViewKindPanoramic, implant->GetCentreItem(), at)) << "a centre handle in the panoramic view";
  EXPECT_TRUE(ItemOnScreen(kViewKindPanoramic, implant->GetAxisEndItem(0), at)) << "no axis end in the panoramic view";
  Shot("workflow-details-implant-placed");

  wxPoint centre, end0, end1;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), centre));
  // The implant in the panoramic view: between its axis ends, with room to move.
  ASSERT_TRUE(ItemOnScreen(kViewKindPanoramic, implant->GetAxisEndItem(1), end1));
  ASSERT_TRUE(ItemOnScreen(kViewKindPanoramic, implant->GetAxisEndItem(0), end0));
  const wxRect around = wxRect(end0, end1).Inflate(30, 40);
  double x0 = 0, y0 = 0;
  ASSERT_TRUE(ImplantMiddle(kViewKindPanoramic, around, x0, y0)) << "no implant outline in the panoramic view";
  double before[3], after[3];
  implant->GetPosition(before);
  DragPanel(kViewKindOblique, centre, centre + wxPoint(0, -40), 4);
  implant->GetPosition(after);
  wxPoint dropped;
  ASSERT_TRUE(ItemOnScreen(kViewKindOblique, implant->GetCentreItem(), dropped));
  EXPECT_NEAR(dropped.y - centre.y, -40, 3);
  EXPECT_NEAR(dropped.x - centre.x, 0, 3);
  EXPECT_GT(after[2], before[2] + 1.0) << "the implant did not rise";
  double x1 = 0, y1 = 0;
  EXPECT_TRUE(WaitUntil([&] { return ImplantMiddle(kViewKindPanoramic, around, x1, y1) && y1 < y0 - 4; }, 10))
      << "the panoramic outline stays at row " << y0 << " (now " << y1 << ")";
  EXPECT_NEAR(x1, x0, 3) << "the panoramic outline went sideways";
  Shot("workflow-details-implant-moved");
}

// A click on a distance's end with the selection arrow (no drag), the distance deleted from its
// list, then the distance tool: its two clicks make a new distance. They went on adding points to
// the picked one (which, deleted, crashed the program at the first click).
TEST_F(WorkflowDetailsWindow, AMeasureDeletedAfterAClickOnItLeavesTheMeasureToolWhole) {
  const std::string phantom = guitest::PhantomSeries();
  if (phantom.empty()) GTEST_SKIP() << "the phantom series of the shared test data is not available";
  ASSERT_TRUE(LoadShown(phantom));
  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindAxial, 0.3, 0.55);
  ClickIn(kViewKindAxial, 0.7, 0.55);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  auto* first = dynamic_cast<CMeasure2DDrawn*>(LibraryObject(Row(Voruzo::kGroupMeasure, 0)->m_id));
  ASSERT_NE(first, nullptr);

  // A finished measure hands back to the selection arrow.
  ASSERT_TRUE(WaitUntil([this] { return Panel()->GetMouseMode() == Voruzo::kModeSelection; }, 10));
  ClickIn(kViewKindAxial, 0.7, 0.55);
  ASSERT_TRUE(Row(Voruzo::kGroupMeasure, 0)->m_remove->IsShownOnScreen());
  guitest::Click(Row(Voruzo::kGroupMeasure, 0)->m_remove);
  ASSERT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 0 && Count(e_Measure2D) == 0; }, 10))
      << Rows(Voruzo::kGroupMeasure) << " rows, " << Count(e_Measure2D) << " measures";

  ChooseMode(Voruzo::kModeMeasure, 0);
  ClickIn(kViewKindAxial, 0.3, 0.35);
  ClickIn(kViewKindAxial, 0.6, 0.35);
  EXPECT_TRUE(WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10))
      << Rows(Voruzo::kGroupMeasure) << " measures listed";
  auto* made = Rows(Voruzo::kGroupMeasure) == 1
                   ? dynamic_cast<CMeasure2DDrawn*>(LibraryObject(Row(Voruzo::kGroupMeasure, 0)->m_id))
                   : nullptr;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPointCount(), 2);
  Shot("workflow-details-measure-after-delete");
}

// The canal tool lets go: a canal begun with one click goes at Escape (the tool stays, and its
// next click begins a new one), and a canal begun again goes when the selection arrow is chosen,
// whose clicks and double clicks then make no canal. The status bar says how the tool is used
// from the moment it is chosen (it said nothing until the first point), says that a creation is
// under way for as long as it is, and no longer says so once it is dropped, also with the volume.
TEST_F(WorkflowDetailsWindow, EscapeAndAnotherToolDropTheCanalBeingDrawn) {
  const std::string phantom = guitest::PhantomSeries();
  if (phantom.empty()) GTEST_SKIP() << "the phantom series of the shared test data is not available";
  ASSERT_TRUE(LoadShown(phantom));
  const std::string creating = "Creation Mode: double click to terminate.";
  const std::string usage = "Canal: click its points in the 2D views, double click the last one; Escape drops it.";
  ChooseMode(Voruzo::kModeCanal, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeCanal);
  const auto says = [this](const std::string& text) {
    return WaitUntil([&] { return StatusText() == text; }, 10);
  };
  EXPECT_TRUE(says(usage)) << "as the tool is chosen: " << StatusText();
  // The views drawn meanwhile (their frames end with "Ready") leave it there.
  guitest::Sleep(1.0);
  EXPECT_TRUE(says(usage)) << "once the views are drawn: " << StatusText();
  Shot("workflow-details-canal-tool-chosen");
  ClickIn(kViewKindAxial, 0.4, 0.5);
  ASSERT_TRUE(WaitUntil([this] { return Count(e_RootCanal) == 1; }, 10)) << "no canal begun";
  EXPECT_TRUE(says(creating)) << StatusText();
  // The views come to rest meanwhile (the 3D view drawn again once its image is built, later on
  // a busy machine, with a "Ready" at its end): the bar still says it.
  EXPECT_TRUE(WaitUntil([this] { return ViewsRest(); }, 60));
  EXPECT_EQ(StatusText(), creating);

  wxUIActionSimulator().Char(WXK_ESCAPE);
  EXPECT_TRUE(WaitUntil([this] { return Count(e_RootCanal) == 0; }, 10)) << "the canal stays after Escape";
  EXPECT_TRUE(says(usage)) << "after Escape: " << StatusText();
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeCanal);
  Shot("workflow-details-canal-escaped");
  ClickIn(kViewKindAxial, 0.5, 0.4);
  ASSERT_TRUE(WaitUntil([this] { return Count(e_RootCanal) == 1; }, 10)) << "the tool's next click begins no canal";

  ChooseMode(Voruzo::kModeSelection, 0);
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeSelection);
  EXPECT_TRUE(WaitUntil([this] { return Count(e_RootCanal) == 0; }, 10)) << "the canal stays after another tool";
  EXPECT_TRUE(says("Ready")) << "after the selection arrow: " << StatusText();
  ClickIn(kViewKindAxial, 0.6, 0.6, true);
  ClickIn(kViewKindAxial, 0.3, 0.6);
  guitest::Pump();
  EXPECT_EQ(Count(e_RootCanal), 0);
  EXPECT_EQ(Rows(Voruzo::kGroupCanal), 0);
  EXPECT_NE(StatusText(), creating);
  Shot("workflow-details-canal-dropped");

  // The volume let go while a canal is being drawn (the start dialog opened on another one): the
  // creation ends with it, and a "Ready" after no longer says that one is under way.
  ChooseMode(Voruzo::kModeCanal, 0);
  ClickIn(kViewKindAxial, 0.5, 0.4);
  ASSERT_TRUE(WaitUntil([this] { return Count(e_RootCanal) == 1; }, 10)) << "no canal begun";
  ASSERT_TRUE(says(creating)) << StatusText();
  m_frame->ResetViewer();
  ZenaraDental::VoruzoMessage ready(ZenaraDental::kMessageStatus, "Ready", -1.0);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(ready);
  EXPECT_NE(StatusText(), creating);
}

// The structured lines of the toolkit's libraries, as the colour picker's settings store and the
// print dialog's printer back end write them: off standard error, in the debug channel when it is
// on; a line of GLib's own debug level stays GLib's (silent unless GLib is asked for it).
TEST(ToolkitLog, StructuredLinesGoToTheDebugChannel) {
  Voruzo::InstallCoreHooks();
  using Structured = void (*)(const char*, int, const char*, const char*, const char*, const char*, ...);
  const auto structured = reinterpret_cast<Structured>(dlsym(RTLD_DEFAULT, "g_log_structured_standard"));
  ASSERT_NE(structured, nullptr);
  const auto caught = [&](bool channel) {
    const bool was = ZDDebuggerString::IsChannelEnabled();
    ZDDebuggerString::SetChannelEnabled(channel);
    const std::string file = zdtest::MakeTempDir() + "/stderr.txt";
    const int fd = open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fd, 2);
    structured("dconf", 1 << 4, "dconf-engine.c", "1", "commit", "failed to commit changes to dconf: %s",
               "no session bus");
    structured("Gtk", 1 << 4, "gtkprintbackendcups.c", "2", "init", "%s", "Couldn't connect to D-Bus system bus");
    structured("Gtk", 1 << 7, "gtkprintbackendcups.c", "3", "init", "%s", "a debug line");
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    ZDDebuggerString::SetChannelEnabled(was);
    return zdtest::ReadFileBytes(file);
  };
  EXPECT_EQ(caught(false), "");
  const std::string shown = caught(true);
  EXPECT_NE(shown.find("dconf: failed to commit changes to dconf: no session bus"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Gtk: Couldn't connect to D-Bus system bus"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("a debug line"), std::string::npos) << shown;
  Voruzo::RemoveCoreHooks();
}
