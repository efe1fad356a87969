// The preferences dialog and the colour-set manager driven as a user would, over the program's
// main window with a real volume: opened from the status bar and from the 3D view's request,
// checked by the views' pixels, and their settings found again by a new process.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clrpicker.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "RenderingControllerTestAccess.h"
#include "VtkGLPanelCapture.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "VisuProbe.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "common/ProgramPaths.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/colorsets/Adjustement3dMngrDlg.h"
#include "gui/colorsets/Adjustement3dMngrEdition.h"
#include "gui/colorsets/Adjustement3dMngrSelection.h"
#include "gui/colorsets/ClassesPanel.h"
#include "gui/colorsets/ClassesPanelItem.h"
#include "gui/colorsets/ColorSetComboBox.h"
#include "gui/layout/LayoutManager.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/settings/SettingsPageColours.h"
#include "gui/settings/SettingsPageUnits.h"
#include "gui/settings/SettingsPageViewOrientation.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/Application.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/views/Canvas3D.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "presets/PresetXml.h"
#include "presets/VoruzoRenderingManager.h"
#include "visu/core/CVisuInterface.h"
#include "visu/pipelines/VisuTypes.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental;
using guitest::ChooseInches;
using guitest::ModalScript;

const wxColour kSagittalRed(255, 0, 0);
// Names the configuration folder of the run that started the new process.
const char kRestartVariable[] = "ZD_PREFS_RESTART_CHECK";

// This test program again, on the tests of the filter, over the configuration folder.
int RunRestart(const std::string& filter, const std::string& configFolder) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string log = fs::absolute(filter.substr(0, filter.find('.')) + ".log").string();
  const std::string command = std::string(kRestartVariable) + "='" + configFolder + "' '" + self +
                              "' --gtest_filter='" + filter + "' > '" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  if (status != 0) ADD_FAILURE() << "the new process failed, see " << log;
  return status;
}

// In the new process: the configuration of the run that started it.
bool TakeRestartConfiguration() {
  const char* folder = std::getenv(kRestartVariable);
  if (!folder) return false;
  setenv("XDG_CONFIG_HOME", folder, 1);
  VoruzoConfig::DeleteInstance();
  return true;
}

// The phantom series through a folder of the run (the start dialog writes beside it).
std::string PrefsPhantom() { return guitest::PhantomSeries(); }

bool CaptureView(VtkGLPanel* panel, std::vector<unsigned char>& rgb, int& w, int& h) {
  return panel && VtkGLPanelTestAccess::Capture(*panel, rgb, w, h) && w > 0 && h > 0;
}

// Pixels within 40 of the colour on every channel.
int CountNear(VtkGLPanel* panel, const wxColour& colour) {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  if (!CaptureView(panel, rgb, w, h)) return -1;
  int count = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (std::abs(rgb[i] - colour.Red()) < 40 && std::abs(rgb[i + 1] - colour.Green()) < 40 &&
        std::abs(rgb[i + 2] - colour.Blue()) < 40)
      ++count;
  return count;
}

// Pixels that differ by more than 30 on some channel.
int CountChanged(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (size_t i = 0; i + 2 < a.size(); i += 3)
    for (int c = 0; c < 3; ++c)
      if (std::abs(a[i + c] - b[i + c]) > 30) {
        ++count;
        break;
      }
  return count;
}

// The first window under the root whose tooltip is the text.
wxWindow* FindByTooltip(wxWindow* root, const wxString& text) {
  if (root->GetToolTipText() == text) return root;
  for (wxWindow* child : root->GetChildren())
    if (wxWindow* found = FindByTooltip(child, text)) return found;
  return nullptr;
}

// The share of the view's pixels that are not black.
double ShownFraction(VtkGLPanel* panel) {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  if (!CaptureView(panel, rgb, w, h)) return 0.0;
  size_t shown = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    if (rgb[i] + rgb[i + 1] + rgb[i + 2] > 60) ++shown;
  return 3.0 * shown / rgb.size();
}

void ClickButton(wxWindow* dialog, wxWindow* button) {
  ASSERT_NE(button, nullptr);
  guitest::Click(button);
  guitest::Pump();
}

class PreferencesWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    ZD_REQUIRE_TESTDATA();
    for (const char* group : {"/Units", "/Colors", "/ViewOrientation"})
      VoruzoConfig::GetInstance()->DeleteGroup(group);
    guitest::StartProgramServices();
  }
  void OpenProgram() {
    ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis test", wxSize(1000, 760)));
    ASSERT_TRUE(LoadPhantom());
    ASSERT_TRUE(WaitForViews());
  }
  void TearDown() override {
    guitest::CloseProgram(m_frame);
    for (const char* group : {"/Units", "/Colors", "/ViewOrientation"})
      VoruzoConfig::GetInstance()->DeleteGroup(group);
    SetCurrentLengthUnit(0);
    SetDisplayOrientation(true, false);
  }
  bool LoadPhantom() {
    // The series' folder is made before the dialog: its tree lists a folder once, when it first
    // opens it, and may already show the temporary folder a test before this one remembered.
    const std::string phantom = PrefsPhantom();
    Voruzo::PatientDialog dialog(m_frame);
    const std::string failure = guitest::OpenThroughStartDialog(&dialog, phantom, 120);
    if (!failure.empty()) ADD_FAILURE() << failure;
    return failure.empty();
  }
  VtkGLPanel* ViewPanel(int kind) { return guitest::ViewPanel(m_frame, kind); }
  bool WaitForViews() { return guitest::WaitForViews(m_frame, 30); }
  bool WithPreferences(const std::function<void(Voruzo::SettingsDialog*)>& script) {
    return guitest::WithPreferences(m_frame, script);
  }
  int SagittalLinePixels(const wxColour& colour) { return CountNear(ViewPanel(kViewKindAxial), colour); }

  Voruzo::MainFrame* m_frame = nullptr;
};

// Chooses the colour in the colours page's sagittal picker as its dialog would.
void PickSagittal(Voruzo::SettingsDialog* dialog, const wxColour& colour) {
  GuiTestAccess::ShowSettingsPage(*dialog, 2);
  auto* colours = dynamic_cast<VoruzoSettingsPageColours*>(dialog->GetSettingsPage(2));
  ASSERT_NE(colours, nullptr);
  wxColourPickerCtrl* picker = GuiTestAccess::Picker(*colours, 3);
  picker->SetColour(colour);
  wxColourPickerEvent event(picker, picker->GetId(), colour);
  picker->GetEventHandler()->ProcessEvent(event);
}

TEST_F(PreferencesWindows, FromTheStatusBarChangesTheViewsCancelRestoresAndOkLasts) {
  OpenProgram();
  const wxColour sagittal = VoruzoParamColors().Get(VoruzoParamColors::Sagittal);
  ASSERT_TRUE(guitest::WaitUntil([&] { return SagittalLinePixels(sagittal) > 20; }, 20))
      << "the sagittal cut line in the axial view";
  guitest::SaveScreenshot(m_frame, "prefs-main-before");

  // Apply shows the changes in the views at once; Cancel brings back the opening's values.
  bool sawRed = false;
  int unitWhileApplied = -1;
  ASSERT_TRUE(WithPreferences([&](Voruzo::SettingsDialog* dialog) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetPageCountMade(), 8);
    const char* const shots[8] = {"application", "3d-scene", "colours", "units",
                                  "templates",   "mpr",      "orientation", "export"};
    for (int page = 0; page < 8; ++page) {
      GuiTestAccess::ShowSettingsPage(*dialog, page);
      guitest::SaveScreenshot(dialog, std::string("prefs-page-") + shots[page]);
    }
    PickSagittal(dialog, kSagittalRed);
    ChooseInches(dialog);
    ClickButton(dialog, dialog->FindWindow(wxID_APPLY));
    sawRed = guitest::WaitUntil([&] { return SagittalLinePixels(kSagittalRed) > 20; }, 10);
    unitWhileApplied = GetCurrentLengthUnit();
    guitest::SaveScreenshot(m_frame, "prefs-main-applied");
    ClickButton(dialog, dialog->FindWindow(wxID_CANCEL));
  }));
  EXPECT_TRUE(sawRed) << "Apply recoloured the sagittal cut line";
  EXPECT_EQ(unitWhileApplied, 2) << "the measures' labels are written in inches";
  EXPECT_TRUE(guitest::WaitUntil([&] { return SagittalLinePixels(sagittal) > 20; }, 10));
  EXPECT_EQ(SagittalLinePixels(kSagittalRed), 0);
  EXPECT_EQ(GetCurrentLengthUnit(), 0);
  VoruzoParamUnits unit;
  unit.Load(wxString());
  EXPECT_EQ(unit.GetUnit(), 0);

  // OK keeps them.
  ASSERT_TRUE(WithPreferences([&](Voruzo::SettingsDialog* dialog) {
    PickSagittal(dialog, kSagittalRed);
    ChooseInches(dialog);
    ClickButton(dialog, dialog->FindWindow(wxID_OK));
  }));
  EXPECT_TRUE(guitest::WaitUntil([&] { return SagittalLinePixels(kSagittalRed) > 20; }, 10));
  EXPECT_EQ(GetCurrentLengthUnit(), 2);
  guitest::SaveScreenshot(m_frame, "prefs-main-ok");

  // A new process of the program finds them in the user's configuration file.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(RunRestart("PreferencesRestart.*", config), 0);
}

// The orientation page's "Head to feet" turns the axial view upside down, as its preview shows
// (posterior at the top, the patient's right still on the left), once applied; Cancel brings
// the view back.
TEST_F(PreferencesWindows, ViewOrientationPageTurnsTheAxialViewAndCancelRestoresIt) {
  OpenProgram();
  const std::string before = visuprobe::Letters(PL_Z);
  ASSERT_EQ(before, "RLPA") << "left, right, bottom, top";
  wxString preview;
  std::string applied;
  ASSERT_TRUE(WithPreferences([&](Voruzo::SettingsDialog* dialog) {
    ASSERT_NE(dialog, nullptr);
    GuiTestAccess::ShowSettingsPage(*dialog, 6);
    guitest::Pump();
    auto* page = dynamic_cast<VoruzoSettingsPageViewOrientation*>(dialog->GetSettingsPage(6));
    ASSERT_NE(page, nullptr);
    guitest::Click(page->GetRadio(0));  // head to feet
    EXPECT_TRUE(guitest::WaitUntil([&] { return page->GetOrientation()->IsHeadToFeet(); }, 5));
    preview = GuiTestAccess::AxialLetters(*page);
    ClickButton(dialog, dialog->FindWindow(wxID_APPLY));
    guitest::WaitUntil([&] { return visuprobe::Letters(PL_Z) != before; }, 10);
    applied = visuprobe::Letters(PL_Z);
    guitest::SaveScreenshot(m_frame, "prefs-orientation-head-to-feet");
    ClickButton(dialog, dialog->FindWindow(wxID_CANCEL));
  }));
  EXPECT_EQ(preview, "PRLA") << "top, left, right, bottom";
  EXPECT_EQ(applied, "RLAP");
  EXPECT_TRUE(guitest::WaitUntil([&] { return visuprobe::Letters(PL_Z) == before; }, 10));
  guitest::SaveScreenshot(m_frame, "prefs-orientation-cancelled");
}

// Run by the test above in a new process, over the configuration file it left.
TEST(PreferencesRestart, TheOkdValuesAreShownAgain) {
  ZD_REQUIRE_DISPLAY();
  if (!TakeRestartConfiguration()) GTEST_SKIP() << "started by PreferencesWindows only";
  auto* frame = new wxFrame(nullptr, wxID_ANY, "restart");
  frame->Show();
  {
    Voruzo::SettingsDialog dialog(frame, "Preferences", "VoruzoSettingsDialog");
    auto* units = dynamic_cast<VoruzoSettingsPageUnits*>(dialog.GetSettingsPage(3));
    auto* colours = dynamic_cast<VoruzoSettingsPageColours*>(dialog.GetSettingsPage(2));
    ASSERT_TRUE(units && colours);
    EXPECT_TRUE(units->GetInchRadio()->GetValue());
    EXPECT_EQ(GuiTestAccess::Picker(*colours, 3)->GetColour(), kSagittalRed);
    dialog.OnCancel();
  }
  frame->Destroy();
  guitest::Pump();
}

// The preferences' colours on the demo head, whose 3D view draws the head amid its background,
// from a configuration without colours as a fresh install has.
class ViewColoursDemo : public guitest::DemoHeadWindow {
 protected:
  void SetUp() override {
    VoruzoConfig::GetInstance()->DeleteGroup("/Colors");
    guitest::DemoHeadWindow::SetUp();
  }
  void TearDown() override {
    guitest::DemoHeadWindow::TearDown();
    VoruzoConfig::GetInstance()->DeleteGroup("/Colors");
  }
  // The 3D view's pixels a few steps in from its corners, and the share of its pixels that are
  // far from `background` (the head drawn).
  bool Look3D(std::vector<wxColour>& corners, double& drawn, const wxColour& background) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    if (!Capture(kViewKind3D, rgb, w, h)) return false;
    corners.clear();
    for (const auto& at : {std::pair<int, int>{3, 3}, {w - 4, 3}, {3, h - 4}, {w - 4, h - 4}}) {
      const unsigned char* p = &rgb[3 * (size_t(at.second) * w + at.first)];
      corners.emplace_back(p[0], p[1], p[2]);
    }
    drawn = 1.0 - double(guitest::CountColour(rgb, background.Red(), background.Green(),
                                              background.Blue(), 30)) / (double(w) * h);
    return true;
  }
  void ExpectBackground(const wxColour& colour, const char* when) {
    std::vector<wxColour> corners;
    double drawn = 0;
    ASSERT_TRUE(guitest::WaitUntil([&] { return Look3D(corners, drawn, colour) && drawn > 0.03 &&
                                                drawn < 0.6; }, 60))
        << when << ": the head amid the background, drawn " << drawn;
    for (const wxColour& c : corners)
      EXPECT_TRUE(std::abs(c.Red() - colour.Red()) <= 3 && std::abs(c.Green() - colour.Green()) <= 3 &&
                  std::abs(c.Blue() - colour.Blue()) <= 3)
          << when << ": a corner of the 3D view is " << c.GetAsString(wxC2S_CSS_SYNTAX);
  }
};

// The background chosen on the colours page paints the 3D view around the head (a fresh install
// shows the dark grey default), while the frames of the other views stay black.
TEST_F(ViewColoursDemo, TheBackgroundColourPaintsThe3DViewAndTheOtherViewsKeepBlackFrames) {
  const std::string series = guitest::DemoHeadSeries();
  if (series.empty()) GTEST_SKIP() << "the demo tool or the example head CT is missing";
  ASSERT_TRUE(LoadShown(series));
  ExpectBackground(wxColour(32, 32, 32), "fresh install");
  Shot("background-default");

  const wxColour bright(250, 210, 120);
  ASSERT_TRUE(guitest::WithPreferences(m_frame, [&](Voruzo::SettingsDialog* dialog) {
    ASSERT_NE(dialog, nullptr);
    GuiTestAccess::ShowSettingsPage(*dialog, 2);
    auto* colours = dynamic_cast<VoruzoSettingsPageColours*>(dialog->GetSettingsPage(2));
    ASSERT_NE(colours, nullptr);
    wxColourPickerCtrl* picker = GuiTestAccess::Picker(*colours, 0);
    picker->SetColour(bright);
    wxColourPickerEvent event(picker, picker->GetId(), bright);
    picker->GetEventHandler()->ProcessEvent(event);
    ClickButton(dialog, dialog->FindWindow(wxID_OK));
  }));
  ExpectBackground(bright, "after OK");
  Shot("background-bright");

  // The 2D views' frames run along their edges: black, not the grey a view starts with.
  for (int kind : {kViewKindAxial, kViewKindCoronal, kViewKindSagittal}) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Capture(kind, rgb, w, h));
    int lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x : {0, w - 1}) {
        const unsigned char* p = &rgb[3 * (size_t(y) * w + x)];
        if (p[0] + p[1] + p[2] > 30) ++lit;
      }
    EXPECT_LT(lit, h / 10) << "the left and right edges of view kind " << kind << " are black";
  }
}

// The colour-set manager over the 3D view of the program, on a copy of the rendering
// configuration that lists the volume's device with one colour set.
class ColourSetWindows : public PreferencesWindows {
 protected:
  void SetUp() override {
    PreferencesWindows::SetUp();
    if (IsSkipped()) return;
    m_folder = zdtest::MakeTempDir();
    fs::copy(fs::path(ProgramDataFile("RenderingParameters/RenderingConfigParameters.xml")).parent_path(),
             m_folder + "/RenderingParameters", fs::copy_options::recursive);
    ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(m_folder));
  }
  void TearDown() override {
    PreferencesWindows::TearDown();
    SetColourSetPathResolver(nullptr);
    VoruzoRenderingManager::ReleaseInstance();
  }
  // The volume's device listed with a colour set of visible classes, made its default.
  ColorSetData ListTheDevice() {
    VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
    RenderingParametersControllerTestAccess::SetManufacturer(manager->GetController(), "9",
                                                             "constructor_default.xml");
    RenderingParametersControllerTestAccess::SetManufacturerAka(
        manager->GetController(),
        VoruzoRenderingParameters::MakeManufacturerAkaKey(manager->GetManufacturer(),
                                                          manager->GetModel()),
        "9");
    ColorSetData bone;
    R3D::ColorSetFromXml(manager->GetDefaultColorSetData(), bone.colorSet);
    // The skin stays see-through: its colour is black, and once the classes sit on the series'
    // Hounsfield units a black skin wraps the whole head.
    for (auto& anatomic : bone.colorSet.classes)
      if (anatomic.type != R3D::Container::kClassSkin) anatomic.A = 60;
    bone.label = "Bone";
    bone.isDefault = true;
    EXPECT_TRUE(manager->AddColorSet(bone));
    EXPECT_TRUE(manager->Save());
    // The display panel reads the library again.
    manager->NotifyObservers();
    return bone;
  }
  std::string m_folder;
};

VtkGLPanel* PreviewPanel(Voruzo::Adjustement3dMngrDlg* dialog) {
  VoruzoView3D* preview = dialog->GetEditionPage()->GetPreview();
  VoruzoCanvas3D* canvas = preview ? preview->GetCanvas() : nullptr;
  VoruzoViewContainer* c = canvas ? GuiTestAccess::Container(*canvas, kViewKind3D) : nullptr;
  return c ? c->GetViewWindow() : nullptr;
}

bool Capture(VtkGLPanel* panel, std::vector<unsigned char>& rgb) {
  int w = 0, h = 0;
  return CaptureView(panel, rgb, w, h);
}

TEST_F(ColourSetWindows, EditedBoneColourShowsInThePreviewAndTheViewAndANewDefaultLasts) {
  OpenProgram();
  const ColorSetData bone = ListTheDevice();
  // The volume announced again, as on a start with the device listed: the display panel asks
  // the library whether it knows the device.
  VoruzoGraphicalObject* page = GuiTestAccess::PageGraphicalObject(*m_frame, 0);
  ASSERT_NE(page, nullptr);
  const VoruzoParamMedicalObject shown = page->GetMedicalObjectParam();
  VoruzoMediator::GetInstance()->SendRequest(m_frame->GetCurrentView(), kNotifyMedicalObject, &shown);
  ASSERT_TRUE(WaitForViews());
  ASSERT_TRUE(guitest::WaitUntil([&] { return ShownFraction(ViewPanel(kViewKind3D)) > 0.05; }, 180))
      << "the main 3D view shows the volume";
  VoruzoParam3DAdjustment current;
  ConvertColorSetDataToAdjustment(bone, current);

  int previewChanged = -1, mainChanged = -1;
  bool previewReleased = false;
  wxString comboDefault;
  ModalScript run("3dAdjustementManagerDialog", [&](wxWindow* window) {
    auto* dialog = dynamic_cast<Voruzo::Adjustement3dMngrDlg*>(window);
    ASSERT_NE(dialog, nullptr);
    guitest::SaveScreenshot(dialog, "colour-sets-library");
    ClickButton(dialog, dialog->GetSelectionPage()->GetSaveButton());
    ASSERT_TRUE(guitest::WaitUntil([&] { return dialog->GetCurrentPage() == 1; }, 5));
    Voruzo::Adjustement3dMngrEdition* edition = dialog->GetEditionPage();
    std::vector<unsigned char> previewBefore, mainBefore;
    // The preview builds its own 3D image of the volume on a worker thread.
    EXPECT_TRUE(guitest::WaitUntil([&] { return ShownFraction(PreviewPanel(dialog)) > 0.05; }, 180))
        << "the preview shows the volume";
    guitest::Sleep(1.0);
    Capture(PreviewPanel(dialog), previewBefore);
    Capture(ViewPanel(kViewKind3D), mainBefore);

    // The bone class made red and opaque, as its colour choice and slider would.
    Voruzo::ClassesPanelItem* row = edition->GetClassesPanel()->GetRow(2);
    EXPECT_EQ(row->GetNameLabel()->GetToolTipText(), "Bone");
    row->SetOpacity(1.0);
    row->SetColour(wxColour(255, 0, 0));
    wxColourPickerEvent picked(row->GetPicker(), row->GetPicker()->GetId(), wxColour(255, 0, 0));
    row->GetPicker()->GetEventHandler()->ProcessEvent(picked);
    guitest::WaitUntil([&] {
      std::vector<unsigned char> preview, main;
      Capture(PreviewPanel(dialog), preview);
      Capture(ViewPanel(kViewKind3D), main);
      previewChanged = CountChanged(previewBefore, preview);
      mainChanged = CountChanged(mainBefore, main);
      return previewChanged > 100 && mainChanged > 100;
    }, 60);
    guitest::SaveScreenshot(dialog, "colour-sets-edition");
    guitest::SaveScreenshot(m_frame, "colour-sets-main-previewed");

    // Saved under a new name as the default.
    guitest::Click(edition->GetNameField());
    wxUIActionSimulator typing;
    typing.Text("Red bone");
    EXPECT_TRUE(guitest::WaitUntil([&] { return edition->GetOKButton()->IsEnabled(); }, 5));
    guitest::Click(edition->GetDefaultBox());
    EXPECT_TRUE(edition->GetDefaultBox()->GetValue());
    ClickButton(dialog, edition->GetOKButton());
    EXPECT_TRUE(guitest::WaitUntil([&] { return dialog->GetCurrentPage() == 0; }, 5));
    guitest::Pump();
    comboDefault = dialog->GetSelectionPage()->GetDefaultCombo()->wxOwnerDrawnComboBox::GetValue();
    guitest::SaveScreenshot(dialog, "colour-sets-library-after");
    ClickButton(dialog, dialog->GetSelectionPage()->GetOKButton());
  });
  // The colour set chosen for the views, as the display panel's palette list does; then the
  // display panel's manager button (the 3D view's request where the panel does not show it).
  VoruzoMediator::GetInstance()->SendRequest(m_frame->GetCurrentView(), kNotify3DAdjustment, &current);
  guitest::Sleep(0.5);
  // The 3D section is unfolded only while its toggle is up: a click on an unfolded section folds
  // it. A click lost on a loaded display is given again.
  wxWindow* manage = FindByTooltip(m_frame, _("Displays palettes manager dialog"));
  auto* display = dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
  guitest::Pump();
  for (int attempt = 0; attempt < 3 && !(manage && manage->IsShownOnScreen()); ++attempt) {
    if (display && display->GetButton3D() && !display->GetButton3D()->GetValue())
      guitest::Click(display->GetButton3D());
    guitest::WaitUntil([&] { return manage && manage->IsShownOnScreen(); }, 20);
  }
  if (manage && manage->IsShownOnScreen() && manage->IsEnabled()) {
    guitest::Click(manage);
  } else {
    ADD_FAILURE() << "no manager button on the display panel: " << (manage ? "found" : "missing")
                  << (manage && manage->IsShownOnScreen() ? ", shown" : ", hidden")
                  << (manage && manage->IsEnabled() ? ", enabled" : ", disabled");
    VoruzoMediator::GetInstance()->SendRequest(m_frame->GetCurrentView(),
                                               kNotifyQuery3DAdjustmentManager, &current);
  }
  guitest::WaitUntil([&] { return run.Ran() && !wxWindow::FindWindowByName("3dAdjustementManagerDialog"); },
                     300);
  ASSERT_TRUE(run.Ran()) << "the manager opened from the display panel";
  previewReleased = !wxWindow::FindWindowByName("3dAdjustementManagerDialog");
  EXPECT_TRUE(previewReleased);
  EXPECT_GT(previewChanged, 100) << "the preview shows the red bone";
  EXPECT_GT(mainChanged, 100) << "the main 3D view shows the red bone";
  EXPECT_EQ(comboDefault, "Red bone");

  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  const std::string restart = m_folder + "|" + manager->GetManufacturer() + "|" + manager->GetModel();
  setenv("ZD_COLOURSET_RESTART", restart.c_str(), 1);
  const char* config = std::getenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RunRestart("ColourSetRestart.*", config ? config : ""), 0);
  unsetenv("ZD_COLOURSET_RESTART");
}

// Run by the test above in a new process: the program's start-up finds the new default.
TEST(ColourSetRestart, TheNewDefaultIsChosen) {
  const char* restart = std::getenv("ZD_COLOURSET_RESTART");
  if (!restart) GTEST_SKIP() << "started by ColourSetWindows only";
  const wxArrayString parts = wxSplit(wxString::FromUTF8(restart), '|', '\0');
  ASSERT_EQ(parts.size(), 3u);
  ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(std::string(parts[0].utf8_str())));
  VoruzoRenderingManager* manager = VoruzoRenderingManager::GetInstance();
  manager->SetManufacturer(std::string(parts[1].utf8_str()));
  manager->SetModel(std::string(parts[2].utf8_str()));
  ColorSetData chosen;
  ASSERT_TRUE(manager->GetColorSetData(manager->GetDefaultColorSetKey(), chosen));
  EXPECT_EQ(chosen.label, "Red bone");
  VoruzoParam3DAdjustment adjustment;
  ConvertColorSetDataToAdjustment(chosen, adjustment);
  ASSERT_EQ(adjustment.m_classes.size(), 6u);
  EXPECT_EQ(adjustment.m_classes[2].colour, wxColour(255, 0, 0));
  // The volume's rendering data starts from it.
  const std::string data = DefaultColourSetPath(manager->GetManufacturer(), manager->GetModel());
  std::string xml, label;
  bool d = false, f = false, s = false;
  ASSERT_TRUE(manager->GetPalette(chosen.key, xml, label, d, f, s));
  EXPECT_NE(data.find(xml.substr(xml.find("<ColorSet"))), std::string::npos);
  SetColourSetPathResolver(nullptr);
  VoruzoRenderingManager::ReleaseInstance();
}

}  // namespace
