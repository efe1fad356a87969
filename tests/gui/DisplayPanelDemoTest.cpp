// The display panel on the demo head, driven as a user would: the MPR sliders change every 2D
// view and reset brings back the first image, the 3D palette list and opacity change the 3D
// view, the class strip in the 3D view moves the limits between classes, the planes toggles
// show and hide the cut planes in the 3D view and draw them plain or as wires. Checked by the
// views' pixels.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "VtkGLPanelCapture.h"
#include "VisuProbe.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "appcore/access/AccessController.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/colorsets/Adjustement3dMngrDlg.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/Application.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/colorsets/ClassesPanel.h"
#include "gui/colorsets/ClassesPanelItem.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/Tool3DView.h"
#include "gui/tools/ToolAdjustment3D.h"
#include "gui/tools/ToolAdjustmentMPR.h"
#include "gui/tools/ToolAdjustmentPlanes.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "presets/VoruzoRenderingManager.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/VisuTypes.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Slider.h"
#include "widgets/basics/ToggleButton.h"

namespace {

// The demo series, converted once per test program by the repository's tool.
std::string DisplayDemoSeries() {
  static std::string folder;
  if (!folder.empty()) return folder;
#if defined(ZD_DEMO_TOOL)
  if (!wxFileExists(ZD_DEMO_VOLUME)) return std::string();
  const std::string out = zdtest::MakeTempDir() + "/demo";
  const std::string command =
      std::string("\"") + ZD_DEMO_TOOL + "\" \"" + ZD_DEMO_VOLUME + "\" \"" + out + "\" > /dev/null";
  if (std::system(command.c_str()) == 0) folder = out;
#endif
  return folder;
}

// Mean grey of a view and the pixels themselves.
struct ViewImage {
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;
  double Mean() const {
    double sum = 0;
    for (unsigned char c : rgb) sum += c;
    return rgb.empty() ? 0.0 : sum / rgb.size();
  }
  // The fraction of pixels that differ clearly (a small object changing in a large view).
  double ChangedFraction(const ViewImage& other) const {
    if (rgb.size() != other.rgb.size() || rgb.empty()) return 1.0;
    size_t changed = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      for (int k = 0; k < 3; ++k)
        if (std::abs(int(rgb[i + k]) - int(other.rgb[i + k])) > 12) {
          ++changed;
          break;
        }
    return 3.0 * changed / rgb.size();
  }
  // Mean absolute difference per channel.
  double DifferenceFrom(const ViewImage& other) const {
    if (rgb.size() != other.rgb.size() || rgb.empty()) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < rgb.size(); ++i) sum += std::abs(int(rgb[i]) - int(other.rgb[i]));
    return sum / rgb.size();
  }
};

class DisplayPanelDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    if (DisplayDemoSeries().empty()) GTEST_SKIP() << "demo head CT absent (invesalius-examples)";
    guitest::StartProgramServices();
    ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(std::string()));
    ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis display", wxSize(1100, 800)));
  }
  void TearDown() override {
    m_dialog.reset();
    guitest::CloseProgram(m_frame);
    SetColourSetPathResolver(nullptr);
    VoruzoRenderingManager::ReleaseInstance();
  }

  bool Load(const std::string& path) {
    m_dialog = std::make_unique<Voruzo::PatientDialog>(m_frame);
    const std::string failure = guitest::OpenThroughStartDialog(m_dialog.get(), path, 120);
    if (!failure.empty()) ADD_FAILURE() << failure;
    return failure.empty();
  }

  VtkGLPanel* Panel(int kind) { return guitest::ViewPanel(m_frame, kind); }
  ViewImage Capture(int kind) {
    ViewImage image;
    if (VtkGLPanel* panel = Panel(kind)) VtkGLPanelTestAccess::Capture(*panel, image.rgb, image.width, image.height);
    return image;
  }
  // The view once two captures a little apart agree (the 3D view refines after a change).
  ViewImage Settled(int kind) {
    ViewImage last = Capture(kind);
    for (int i = 0; i < 40; ++i) {
      guitest::Sleep(0.25);
      ViewImage next = Capture(kind);
      if (next.DifferenceFrom(last) < 0.01) return next;
      last = next;
    }
    return last;
  }
  // Whether the 3D view holds the volume's 3D image (the loader builds it on a worker thread
  // and hands it over later): until then the view shows its background, which a palette leaves
  // as it is.
  bool Holds3DImage() {
    VoruzoView3D* view = m_frame ? m_frame->GetCurrentView() : nullptr;
    VoruzoCanvas3D* canvas = view ? view->GetCanvas() : nullptr;
    CVisuVolume* volume = canvas ? canvas->GetVolume() : nullptr;
    CVisuManager* manager = volume ? volume->GetManager() : nullptr;
    CPipeline3D* view3D = manager ? manager->FindPipeline3D(PL_3D) : nullptr;
    return view3D && view3D->IsBuilt() && view3D->GetLevelsOfDetail() &&
           view3D->GetLevelsOfDetail()->GetLevelCount() > 0;
  }
  Voruzo::ToolAdjustment* Display() {
    return dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
  }

  Voruzo::MainFrame* m_frame = nullptr;
  std::unique_ptr<Voruzo::PatientDialog> m_dialog;
};

const int k2DKinds[3] = {kViewKindAxial, kViewKindCoronal, kViewKindSagittal};

TEST_F(DisplayPanelDemo, SlidersPaletteOpacityAndPlanesChangeTheViews) {
  ASSERT_TRUE(Load(DisplayDemoSeries()));
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  Voruzo::ToolAdjustment* display = Display();
  ASSERT_NE(display, nullptr);

  // --- MPR: the brightness slider dragged to the right brightens every 2D view ---
  guitest::Click(display->GetButtonMPR());
  Voruzo::ToolAdjustmentMPR* mpr = display->GetSectionMPR();
  ASSERT_TRUE(guitest::WaitUntil([mpr] { return mpr->IsShownOnScreen(); }, 5));
  ViewImage before[3];
  for (int i = 0; i < 3; ++i) before[i] = Settled(k2DKinds[i]);
  const int start = mpr->GetBrightnessSlider()->GetValue();
  guitest::SaveScreenshot(m_frame, "display-demo-mpr-before");
  guitest::Drag(mpr->GetBrightnessSlider(), 30, 0);
  ASSERT_GT(mpr->GetBrightnessSlider()->GetValue(), start + 10);
  EXPECT_EQ(mpr->GetBrightnessText()->GetLabel(), wxString::Format("%d", mpr->GetBrightnessSlider()->GetValue()));
  for (int i = 0; i < 3; ++i) {
    const ViewImage after = Settled(k2DKinds[i]);
    EXPECT_GT(after.Mean(), before[i].Mean() + 3.0) << GetViewKindKeyword(k2DKinds[i]);
  }
  guitest::SaveScreenshot(m_frame, "display-demo-mpr-brighter");
  // Reset: the 2D views come back to what the user first saw (the window the volume opened
  // with, which is not the middle of the sliders on the demo head), the sliders with them.
  guitest::Click(mpr->GetResetButton());
  EXPECT_EQ(mpr->GetBrightnessSlider()->GetValue(), start);
  EXPECT_EQ(mpr->GetBrightnessText()->GetLabel(), wxString::Format("%d", start));
  for (int i = 0; i < 3; ++i)
    EXPECT_LT(Settled(k2DKinds[i]).DifferenceFrom(before[i]), 0.5) << GetViewKindKeyword(k2DKinds[i]);
  guitest::SaveScreenshot(m_frame, "display-demo-mpr-reset");

  // --- 3D: another palette, then a lower opacity, change the 3D view ---
  guitest::Click(display->GetButton3D());
  Voruzo::ToolAdjustment3D* section = display->GetSection3D();
  ASSERT_TRUE(guitest::WaitUntil([section] { return section->IsShownOnScreen(); }, 5));
  ZediduGUIFramework::Basics::BlackComboBox* palette = section->GetPaletteCombo();
  // The 3D view shows the volume once its 3D image is built on the worker thread; before that
  // it shows its grey background, planes and orientation cube, whatever the palette.
  ASSERT_TRUE(guitest::WaitUntil([this] { return Holds3DImage(); }, 240))
      << "the 3D view never received the volume's 3D image";
  const ViewImage first3D = Settled(kViewKind3D);
  guitest::SaveScreenshot(m_frame, "display-demo-3d-before");
  ViewImage palette3D = first3D;
  // The palettes are the device's favourites of the rendering configuration and the colour set
  // the library applied to the volume, chosen. The demo head's maker is one the shipped
  // configuration lists, with the usual colour sets of a CT.
  ASSERT_GE(palette->GetCount(), 1u);
  EXPECT_TRUE(palette->IsEnabled());
  ASSERT_NE(palette->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(palette->GetString(palette->GetSelection()), "visu color set");
  const int applied = palette->GetSelection();
  // The palette icon beside the list opens it, to a click of any button, once or twice.
  wxWindow* icon = nullptr;
  for (wxWindow* sibling : palette->GetParent()->GetChildren())
    if (dynamic_cast<wxStaticBitmap*>(sibling)) icon = sibling;
  ASSERT_NE(icon, nullptr);
  for (const auto& press : {std::pair<int, bool>{wxMOUSE_BTN_LEFT, false}, {wxMOUSE_BTN_LEFT, true},
                            {wxMOUSE_BTN_RIGHT, false}}) {
    wxUIActionSimulator sim;
    sim.MouseMove(icon->GetScreenRect().GetPosition() + icon->GetSize() / 2);
    guitest::Sleep(0.05);
    if (press.second)
      sim.MouseDblClick(press.first);
    else
      sim.MouseClick(press.first);
    EXPECT_TRUE(guitest::WaitUntil([palette] { return palette->IsPopupShown(); }, 3))
        << "button " << press.first << (press.second ? " twice" : " once");
    guitest::Sleep(0.3);
    EXPECT_TRUE(palette->IsPopupShown()) << "button " << press.first << (press.second ? " twice" : " once");
    if (palette->IsPopupShown()) guitest::SaveScreenshot(m_frame, "display-demo-3d-palette-list");
    palette->Dismiss();
    guitest::WaitUntil([palette] { return !palette->IsPopupShown(); }, 3);
  }
  // A palette chosen in the list the icon opened.
  auto choose = [palette, icon](int index) { ASSERT_TRUE(guitest::ChooseFromList(palette, index, icon)) << index; };
  std::vector<ViewImage> shownSets;
  for (const char* name : {"Bone", "Teeth", "Soft tissue", "Skin"}) {
    const int index = palette->FindString(name);
    EXPECT_NE(index, wxNOT_FOUND) << name;
    if (index == wxNOT_FOUND) continue;
    choose(index);
    palette3D = Settled(kViewKind3D);
    EXPECT_GT(palette3D.Mean(), 2.0) << name << ": the 3D view is black";
    for (const ViewImage& other : shownSets)
      EXPECT_GT(palette3D.DifferenceFrom(other), 1.0) << name << " looks like an earlier set";
    shownSets.push_back(palette3D);
    std::string file = std::string("display-demo-3d-palette-") + name;
    for (char& c : file) c = c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    guitest::SaveScreenshot(m_frame, file);
  }
  // Back to the set the volume opened with.
  choose(applied);
  palette3D = Settled(kViewKind3D);
  // The manager button (the device is listed) opens the colour-set manager over the window.
  ZediduGUIFramework::Basics::Button* manager = section->GetManagerButton();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->IsEnabled());
  bool managerShown = false, closing = false;
  wxTimer closer;
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (closing) return;
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<Voruzo::Adjustement3dMngrDlg*>(top))
        if (dialog->IsModal() && dialog->IsShownOnScreen()) {
          closing = true;
          managerShown = true;
          guitest::SaveScreenshot(dialog, "display-demo-3d-colour-set-manager");
          dialog->EndModal(wxID_CANCEL);
          return;
        }
  });
  closer.Start(300);
  if (manager->IsEnabled()) guitest::Click(manager);
  guitest::WaitUntil([&] { return managerShown; }, 10);
  closer.Stop();
  EXPECT_TRUE(managerShown) << "the manager button opened nothing";
  // The class strip: the 3D-controls toggle shows it inside the 3D view, a band per class of
  // the colour set; dragging the limit between two classes changes the 3D view; the toggle hides
  // it again.
  ASSERT_TRUE(section->Get3DControlsToggle()->IsEnabled());
  guitest::Click(section->Get3DControlsToggle());
  VoruzoViewContainer* container3D =
      GuiTestAccess::Container(*m_frame->GetCurrentView()->GetCanvas(), kViewKind3D);
  ASSERT_NE(container3D, nullptr);
  wxWindow* tools = container3D->GetIntegratedToolsPanel();
  ASSERT_NE(tools, nullptr);
  ASSERT_TRUE(guitest::WaitUntil([tools] { return tools->IsShownOnScreen(); }, 5));
  auto* strip = tools->GetChildren().empty() ? nullptr : dynamic_cast<Voruzo::Tool3DView*>(tools->GetChildren().front());
  ASSERT_NE(strip, nullptr);
  EXPECT_NE(strip->m_viewHandler, nullptr);
  ASSERT_GE(strip->GetRanges().size(), 3u) << "a band per class, between two trimmed ends";
  const ViewImage withStrip = Settled(kViewKind3D);
  guitest::SaveScreenshot(m_frame, "display-demo-3d-class-strip");
  ZediduGUIFramework::Basics::MultiRangeSlider* limits = strip->GetSlider();
  ASSERT_GE(limits->GetFractions().size(), 2u);
  const std::vector<int> firstLimits = limits->GetValues();
  // The second thumb (the upper end of the first class) dragged to the right.
  const int x = limits->FractionToPixel(limits->GetFractions()[1]);
  guitest::DragOnScreen(limits->ClientToScreen(wxPoint(x, limits->GetClientSize().y / 2)), 40, 0);
  EXPECT_NE(limits->GetValues(), firstLimits);
  EXPECT_GT(Settled(kViewKind3D).ChangedFraction(withStrip), 0.002);
  guitest::SaveScreenshot(m_frame, "display-demo-3d-class-limit");
  guitest::Click(section->Get3DControlsToggle());
  EXPECT_TRUE(guitest::WaitUntil([tools] { return !tools->IsShown(); }, 5));
  palette3D = Settled(kViewKind3D);

  guitest::Drag(section->GetOpacitySlider(), -60, 0);
  EXPECT_LT(section->GetOpacitySlider()->GetValue(), 80);
  const ViewImage faint3D = Settled(kViewKind3D);
  EXPECT_GT(faint3D.ChangedFraction(palette3D), 0.005);
  guitest::SaveScreenshot(m_frame, "display-demo-3d-opacity");

  // --- Planes: the planes' edges shown in the 3D view, hidden, shown again ---
  Voruzo::ToolAdjustmentPlanes* planes = display->GetSectionPlanes();
  ASSERT_TRUE(planes->IsShownOnScreen());
  if (!planes->m_wire->GetValue()) guitest::Click(planes->m_wire);
  ASSERT_TRUE(planes->m_wire->GetValue());
  const ViewImage shown = Settled(kViewKind3D);
  guitest::Click(planes->m_wire);
  EXPECT_FALSE(planes->m_wire->GetValue());
  const ViewImage hidden = Settled(kViewKind3D);
  EXPECT_GT(hidden.ChangedFraction(shown), 0.002);
  guitest::SaveScreenshot(m_frame, "display-demo-planes-hidden");
  guitest::Click(planes->m_wire);
  EXPECT_TRUE(planes->m_wire->GetValue());
  EXPECT_LT(Settled(kViewKind3D).ChangedFraction(shown), 0.001);
  guitest::SaveScreenshot(m_frame, "display-demo-planes-shown");

  // Plain planes look other than the wire planes; wire again gives the first look back.
  guitest::Click(planes->m_plain);
  EXPECT_TRUE(planes->m_plain->GetValue());
  EXPECT_FALSE(planes->m_wire->GetValue());
  EXPECT_GT(Settled(kViewKind3D).ChangedFraction(shown), 0.002);
  guitest::SaveScreenshot(m_frame, "display-demo-planes-plain");
  guitest::Click(planes->m_wire);
  EXPECT_TRUE(planes->m_wire->GetValue());
  EXPECT_LT(Settled(kViewKind3D).ChangedFraction(shown), 0.001);
}

// The 3D section's class rows: the applied colour set's six classes, one row each; lowering the
// opacity of the class the 3D view shows most marks the palette entry modified and changes the
// view; reset brings the set back unmarked, and the view with it.
TEST_F(DisplayPanelDemo, AClassRowsOpacityChangesThe3DViewAndMarksThePalette) {
  ASSERT_TRUE(Load(DisplayDemoSeries()));
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  Voruzo::ToolAdjustment* display = Display();
  ASSERT_NE(display, nullptr);
  guitest::Click(display->GetButton3D());
  Voruzo::ToolAdjustment3D* section = display->GetSection3D();
  ASSERT_TRUE(guitest::WaitUntil([section] { return section->IsShownOnScreen(); }, 5));
  Voruzo::ClassesPanel* classes = section->GetClassesPanel();
  ASSERT_NE(classes, nullptr);
  ASSERT_TRUE(classes->IsShownOnScreen());
  ASSERT_EQ(classes->GetRowCount(), 6);
  const ZenaraDental::VoruzoParam3DAdjustment applied = section->GetCurrentAdjustment();
  ASSERT_EQ(applied.m_classes.size(), 6u);
  // The mean colour of the lit part of the 3D view, once it shows the head: the class of the
  // nearest colour is the one it shows most.
  double mean[3] = {0, 0, 0};
  long lit = 0;
  const auto measure = [&](const ViewImage& image) {
    mean[0] = mean[1] = mean[2] = 0;
    lit = 0;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
      if (image.rgb[i] + image.rgb[i + 1] + image.rgb[i + 2] > 150) {
        for (int k = 0; k < 3; ++k) mean[k] += image.rgb[i + k];
        ++lit;
      }
    return lit > static_cast<long>(image.rgb.size() / 300);
  };
  ASSERT_TRUE(guitest::WaitUntil([&] { return measure(Capture(kViewKind3D)); }, 60)) << "the 3D view shows nothing";
  const ViewImage before = Settled(kViewKind3D);
  ASSERT_TRUE(measure(before));
  int shown = -1;
  double nearest = 1e9;
  for (int i = 0; i < 6; ++i) {
    Voruzo::ClassesPanelItem* row = classes->GetRow(i);
    EXPECT_EQ(row->GetColour(), applied.m_classes[i].colour) << i;
    EXPECT_NEAR(row->GetOpacity(), applied.m_classes[i].opacity, 0.005) << i;
    EXPECT_EQ(row->GetNameLabel()->GetToolTipText(), applied.m_classes[i].name) << i;
    if (row->GetSlider()->GetValue() < 30) continue;
    const wxColour c = row->GetColour();
    const double d = std::abs(c.Red() - mean[0] / lit) + std::abs(c.Green() - mean[1] / lit) +
                     std::abs(c.Blue() - mean[2] / lit);
    if (d < nearest) nearest = d, shown = i;
  }
  ASSERT_NE(shown, -1) << "no class is opaque";
  ZediduGUIFramework::Basics::BlackComboBox* palette = section->GetPaletteCombo();
  const int entry = palette->GetSelection();
  ASSERT_NE(entry, wxNOT_FOUND);
  const wxString label = palette->GetString(entry);
  guitest::SaveScreenshot(m_frame, "display-demo-class-rows");

  Voruzo::ClassesPanelItem* row = classes->GetRow(shown);
  const int start = row->GetSlider()->GetValue();
  guitest::Drag(row->GetSlider(), -row->GetSlider()->GetSize().x, 0);
  EXPECT_LT(row->GetSlider()->GetValue(), start - 20);
  EXPECT_EQ(row->GetOpacityText()->GetLabel(), wxString::Format("%d", row->GetSlider()->GetValue()));
  EXPECT_EQ(palette->GetString(entry), label + "*");
  // The 3D view renders the change when it comes to it: waited for, then let settle.
  EXPECT_TRUE(guitest::WaitUntil([&] { return Capture(kViewKind3D).ChangedFraction(before) > 0.005; }, 30))
      << "class " << applied.m_classes[shown].name;
  Settled(kViewKind3D);
  guitest::SaveScreenshot(m_frame, "display-demo-class-row-fainter");

  guitest::Click(section->GetResetButton());
  EXPECT_EQ(palette->GetString(entry), label);
  EXPECT_TRUE(guitest::WaitUntil([row, start] { return row->GetSlider()->GetValue() == start; }, 5));
  EXPECT_TRUE(guitest::WaitUntil([&] { return Capture(kViewKind3D).ChangedFraction(before) < 0.002; }, 30));
}

}  // namespace

namespace {

// The colour set chosen in the palette list comes back, by its name, when the program starts
// again on the same case: the analysis keeps it.
class PaletteRestartWindow : public DisplayPanelDemo {};

}  // namespace

TEST_F(PaletteRestartWindow, TheChosenColourSetAndItsNameComeBackAfterARestart) {
  // A series of its own: the analysis this test leaves is no other test's.
  const std::string series = zdtest::MakeTempDir() + "/teeth";
  std::filesystem::create_directories(series);
  for (const auto& entry : std::filesystem::directory_iterator(DisplayDemoSeries()))
    if (entry.path().extension() == ".dcm")
      std::filesystem::create_symlink(entry.path(), series + "/" + entry.path().filename().string());
  const auto palette = [this] {
    Voruzo::ToolAdjustment* display = Display();
    guitest::Click(display->GetButton3D());
    Voruzo::ToolAdjustment3D* section = display->GetSection3D();
    guitest::WaitUntil([section] { return section->IsShownOnScreen(); }, 5);
    return section->GetPaletteCombo();
  };
  ASSERT_TRUE(Load(series));
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  ZediduGUIFramework::Basics::BlackComboBox* list = palette();
  const int teeth = list->FindString("Teeth");
  ASSERT_NE(teeth, wxNOT_FOUND);
  ASSERT_TRUE(guitest::ChooseFromList(list, teeth));
  ASSERT_EQ(list->GetString(list->GetSelection()), "Teeth");
  // The full-resolution 3D image may end after the choice on a busy machine: it keeps the set.
  ASSERT_TRUE(guitest::WaitUntil([] { return visuprobe::DeliverVolume3DAgain(); }, 60));
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  guitest::WaitUntil([] { return false; }, 1.5);  // the 3D refresh follows the image by 1 s
  EXPECT_EQ(list->GetString(list->GetSelection()), "Teeth");
  guitest::SaveScreenshot(m_frame, "colour-set-teeth-chosen");

  // The program closed and started again, as a user does, and the case opened.
  m_frame->RequestFirstPageContext();
  guitest::Pump();
  m_dialog.reset();
  guitest::CloseProgram(m_frame);
  VoruzoRenderingManager::ReleaseInstance();
  std::string analysis;
  // The analysis and the record of the default analysis, each given an old time, so that a write
  // shows even within the same second.
  std::map<std::string, std::string> kept;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(series))
    if (entry.is_regular_file() && entry.path().extension() != ".dcm") {
      const std::string text = zdtest::ReadFileBytes(entry.path().string());
      if (text.find("VolumeContext") != std::string::npos) analysis = text;
      if (entry.path().extension() != ".xml") continue;
      const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
      EXPECT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), old, 0), 0);
      kept[entry.path().string()] = text;
    }
  EXPECT_EQ(kept.size(), 2u) << "the analysis and its record";
  EXPECT_NE(analysis.find("Teeth"), std::string::npos) << "the analysis does not name the colour set: " << analysis;
  guitest::StartProgramServices();
  ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(std::string()));
  ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis display", wxSize(1100, 800)));
  ASSERT_TRUE(Load(series));
  ASSERT_TRUE(guitest::WaitForViews(m_frame, 60));
  list = palette();
  ASSERT_NE(list->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(list->GetString(list->GetSelection()), "Teeth");
  int named = 0;
  for (unsigned i = 0; i < list->GetCount(); ++i) named += list->GetString(i) == "Teeth";
  EXPECT_EQ(named, 1) << "the chosen set is listed twice";
  // The 3D view draws the chosen set once its image is built: more than its background.
  const auto drawn = [this] {
    const ViewImage view = Capture(kViewKind3D);
    if (view.rgb.size() < 3) return false;
    ViewImage background = view;
    for (size_t k = 0; k < background.rgb.size(); ++k) background.rgb[k] = view.rgb[k % 3];
    return view.ChangedFraction(background) > 0.01;
  };
  EXPECT_TRUE(guitest::WaitUntil(drawn, 120));
  Settled(kViewKind3D);
  guitest::SaveScreenshot(m_frame, "colour-set-teeth-after-restart");
  // A session that changed nothing leaves the analysis and the record as they were: the opening
  // wrote the record again, and the close the analysis, each with nothing but a new date.
  m_frame->RequestFirstPageContext();
  for (const auto& [path, text] : kept) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mtime, 1000000000) << path << " was written";
    EXPECT_TRUE(zdtest::ReadFileBytes(path) == text) << path << " changed";
  }
}
