// The dental workflow from the window, as a practitioner goes through it on the demo head CT:
// the curved page opens with the automatic arch, an arch drawn by clicks replaces it, measures,
// angles and polylines in a cross-section, a canal along the panoramic view and a catalogue
// implant; checked by the views' pixels and by the objects lists of the tools column.
#include <gtest/gtest.h>

#include <wx/aui/auibook.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "appcore/messages/MessageBoxHook.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/CoreHooks.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/MeasureItem.h"
#include "gui/tools/ObjectsList.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/VisuConversions.h"
#include "gui/views/WndManager.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/RootCanal.h"
#include "gui/tools/CanalItem.h"
#include "visu/objects/ObjectContainers.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/advanced/PanelList.h"

namespace {

// The demo head as a DICOM series in a folder of the test run (the start dialog writes the
// analyses beside the volume, never into the user's cache).
std::string WorkflowDemoSeries() {
  static std::string folder;
  if (!folder.empty()) return folder;
  const char* home = std::getenv("HOME");
  const std::string cached = std::string(home ? home : "") + "/.cache/morvantis/demo/cranium-ct";
  const std::string out = zdtest::MakeTempDir() + "/cranium-ct";
  if (std::filesystem::is_directory(cached)) {
    std::filesystem::create_directories(out);
    for (const auto& entry : std::filesystem::directory_iterator(cached))
      if (entry.path().extension() == ".dcm")
        std::filesystem::create_symlink(entry.path(), out + "/" + entry.path().filename().string());
    folder = out;
    return folder;
  }
#if defined(ZD_DEMO_TOOL)
  if (!wxFileExists(ZD_DEMO_VOLUME)) return std::string();
  const std::string command =
      std::string("\"") + ZD_DEMO_TOOL + "\" \"" + ZD_DEMO_VOLUME + "\" \"" + out + "\" > /dev/null";
  if (std::system(command.c_str()) == 0) folder = out;
#endif
  return folder;
}

double LitFraction(const std::vector<unsigned char>& rgb) {
  size_t count = 0;
  for (size_t i = 0; i < rgb.size(); i += 3)
    if (rgb[i] + rgb[i + 1] + rgb[i + 2] > 60) ++count;
  return rgb.empty() ? 0.0 : 3.0 * count / rgb.size();
}

// Mean absolute difference of two captures of one size (255: nothing alike).
double Difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size() || a.empty()) return 255.0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / a.size();
}

template <class T>
T* FindChild(wxWindow* root) {
  if (auto* found = dynamic_cast<T*>(root)) return found;
  for (wxWindow* child : root->GetChildren())
    if (T* found = FindChild<T>(child)) return found;
  return nullptr;
}

class DentalWorkflow : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    SetVisuVolumeProvider(&VisuLibraryVolumeProvider());
    Voruzo::InstallCoreHooks();
    VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
    VoruzoCore::AccessController::GetInstance()->SetMode(VoruzoCore::kAccessAdvanced);
    VoruzoWndManager::DeleteInstance();
    m_frame = new Voruzo::MainFrame("Morvantis workflow", wxPoint(0, 0), wxSize(1240, 980));
    Voruzo::AppManager::Get()->SetMainFrame(m_frame);
    wxTheApp->SetTopWindow(m_frame);
    m_frame->Show(true);
    m_frame->SetSize(wxSize(1240, 980));
    ASSERT_TRUE(guitest::WaitUntil([this] { return m_frame->IsShownOnScreen(); }, 10));
    // Boxes the program would show are answered here and remembered.
    m_previousBox = ZenaraDental::SetMessageBoxHook([this](const wxString& text, const wxString&, long style) {
      m_boxes.push_back(std::string(text.utf8_str()));
      return (style & wxYES_NO) ? m_answer : wxOK;
    });
  }
  void TearDown() override {
    if (!guitest::HaveDisplay()) return;
    ZenaraDental::SetMessageBoxHook(m_previousBox);
    m_dialog.reset();
    if (m_frame) {
      m_frame->Destroy();
      guitest::Pump();
    }
    VoruzoWndManager::DeleteInstance();
    ClearMedicalObjects();
    SetVisuVolumeProvider(nullptr);
    Voruzo::RemoveCoreHooks();
    ZenaraDental::VoruzoVisuNotificationHandler::Release();
    Voruzo::AppManager::DeleteInstance();
    VoruzoCore::AccessController::DeleteInstance();
  }

  bool Load(const std::string& path) {
    m_dialog.reset(new Voruzo::PatientDialog(m_frame));
    m_dialog->Initialize(wxFileName(), wxFileName());
    m_dialog->Show();
    if (!guitest::WaitUntil([this] { return m_dialog->IsShownOnScreen(); }, 10)) return false;
    guitest::Sleep(0.2);
    m_dialog->SelectPath(wxString::FromUTF8(path));
    wxWindow* ok = m_dialog->FindWindow(wxID_OK);
    if (!ok || !ok->IsEnabled()) return false;
    guitest::Click(ok);
    Voruzo::PatientDialog* dialog = m_dialog.get();
    if (!guitest::WaitUntil([dialog] { return dialog->GetState() == Voruzo::PatientDialog::Analyses; }, 20))
      return false;
    guitest::Click(ok);
    return guitest::WaitUntil([dialog] { return dialog->GetResult() == wxID_OK; }, 180);
  }

  Voruzo::ToolFunction* Panel() { return FindChild<Voruzo::ToolFunction>(m_frame); }
  VoruzoCanvas3D* Canvas() {
    VoruzoView3D* view = m_frame->GetCurrentView();
    return view ? view->GetCanvas() : nullptr;
  }
  VoruzoViewContainer* Container(int kind) {
    VoruzoCanvas3D* canvas = Canvas();
    return canvas ? canvas->GetContainer(kind) : nullptr;
  }
  VtkGLPanel* ViewPanel(int kind) {
    VoruzoViewContainer* c = Container(kind);
    return c ? c->GetViewWindow() : nullptr;
  }
  bool Capture(int kind, std::vector<unsigned char>& rgb, int& w, int& h) {
    VtkGLPanel* panel = ViewPanel(kind);
    return panel && panel->IsShown() && panel->Capture(rgb, w, h) && w > 0 && h > 0;
  }
  double Lit(int kind) {
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    return Capture(kind, rgb, w, h) ? LitFraction(rgb) : 0.0;
  }
  bool WaitLit(int kind, double fraction, double seconds) {
    return guitest::WaitUntil([&] { return Lit(kind) > fraction; }, seconds);
  }
  int Rows(int group) {
    VoruzoDesign::ObjectsList* page = Panel() ? Panel()->GetPage(group) : nullptr;
    return page ? page->GetList()->GetItemCount() : -1;
  }
  Voruzo::ListItem* Row(int group, int index) {
    VoruzoDesign::ObjectsList* page = Panel()->GetPage(group);
    return dynamic_cast<Voruzo::ListItem*>(page->GetList()->GetItem(index));
  }
  CGraphicObjectsLists* Objects() {
    CVisuVolume* volume = Canvas() ? Canvas()->GetVolume() : nullptr;
    return volume && volume->GetManager() ? volume->GetManager()->GetGraphicObjectsLists() : nullptr;
  }
  int Count(int row) {
    GraphicObjectList items;
    return Objects() && Objects()->GetItems(row, items) ? static_cast<int>(items.size()) : 0;
  }
  void Shot(const std::string& name) { guitest::SaveScreenshot(m_frame, name); }

  // Picks a mode as the user does: a plain button is clicked, a multi-mode button's entry is
  // chosen in its drop-down (or its toggle clicked when it already stands for the mode).
  void ChooseMode(int buttonMode, int entry) {
    wxWindow* button = Panel()->GetModeButton(buttonMode);
    ASSERT_NE(button, nullptr);
    auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(button);
    if (!multi) {
      guitest::Click(button);
      return;
    }
    multi->SelectMode(static_cast<unsigned>(entry));
    wxCommandEvent chosen(wxEVT_LISTBOX, multi->GetId());
    chosen.SetEventObject(multi);
    chosen.SetInt(entry);
    multi->HandleWindowEvent(chosen);
    guitest::Pump();
  }
  // Clicks at fractions of a view's width and height; the last click of a double click.
  void ClickIn(int kind, double fx, double fy, bool twice = false) {
    VtkGLPanel* view = ViewPanel(kind);
    ASSERT_NE(view, nullptr);
    wxUIActionSimulator sim;
    const wxRect r = view->GetScreenRect();
    sim.MouseMove(wxPoint(r.x + int(fx * r.width), r.y + int(fy * r.height)));
    guitest::Sleep(0.1);
    if (twice)
      sim.MouseDblClick();
    else
      sim.MouseClick();
    guitest::Sleep(0.3);
  }
  void DragIn(int kind, double fx, double fy, double tx, double ty) {
    VtkGLPanel* view = ViewPanel(kind);
    ASSERT_NE(view, nullptr);
    wxUIActionSimulator sim;
    const wxRect r = view->GetScreenRect();
    const wxPoint from(r.x + int(fx * r.width), r.y + int(fy * r.height));
    const wxPoint to(r.x + int(tx * r.width), r.y + int(ty * r.height));
    sim.MouseMove(from);
    guitest::Sleep(0.1);
    sim.MouseDown();
    guitest::Sleep(0.1);
    for (int step = 1; step <= 6; ++step) {
      sim.MouseMove(from + (to - from) * step / 6);
      guitest::Sleep(0.05);
    }
    sim.MouseUp();
    guitest::Sleep(0.3);
  }
  CGraphicObject* LibraryObject(int id) { return Objects() ? Objects()->FindObject(id, 0) : nullptr; }

  Voruzo::MainFrame* m_frame = nullptr;
  std::unique_ptr<Voruzo::PatientDialog> m_dialog;
  ZenaraDental::MessageBoxHook m_previousBox;
  std::vector<std::string> m_boxes;
  int m_answer = wxYES;
};

TEST_F(DentalWorkflow, TheCurvedPageOpensOnThePanoramicImageOfTheTeeth) {
  const std::string demo = WorkflowDemoSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(Load(demo));
  ASSERT_NE(Panel(), nullptr);
  ASSERT_TRUE(guitest::WaitUntil([this] { return ViewPanel(kViewKindAxial) && ViewPanel(kViewKindAxial)->IsInitialized(); }, 60));
  Shot("workflow-0-four-views");

  // Step 1: the curved page, without an arch, runs the automatic arch.
  m_frame->GetNotebook()->SetSelection(1);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 180))
      << "boxes: " << (m_boxes.empty() ? std::string() : m_boxes.front());
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
  EXPECT_EQ(Count(TypeBitsToGraphicObjectRow(1024)), 1);
  ASSERT_NE(Container(kViewKindPanoramic), nullptr);
  EXPECT_FALSE(Container(kViewKindPanoramic)->HasPlaceholder());
  EXPECT_TRUE(WaitLit(kViewKindPanoramic, 0.2, 30)) << Lit(kViewKindPanoramic);
  EXPECT_TRUE(WaitLit(kViewKindOblique, 0.05, 30)) << Lit(kViewKindOblique);
  guitest::Sleep(0.5);
  Shot("workflow-1-auto-arch");

  // Step 3: a distance in the cross-section, in millimetres (the volume's spacing is known).
  ChooseMode(Voruzo::kModeMeasure, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMeasure);
  ClickIn(kViewKindOblique, 0.35, 0.5);
  ClickIn(kViewKindOblique, 0.65, 0.5);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeSelection);  // a single measure ends the mode
  auto* measure = dynamic_cast<Voruzo::MeasureItem*>(Row(Voruzo::kGroupMeasure, 0));
  ASSERT_NE(measure, nullptr);
  auto* object = dynamic_cast<CMeasure2D*>(LibraryObject(measure->m_id));
  ASSERT_NE(object, nullptr);
  CMeasureObjectContainer record;
  ASSERT_TRUE(object->ToMeasureContainer(record));
  ASSERT_GE(record.points.size(), 2u);
  const CVisuPoint& a = record.points.front();
  const CVisuPoint& b = record.points.back();
  const double length = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
  ASSERT_TRUE(guitest::WaitUntil([&] { return measure->m_valueLabel->GetLabel() != "?"; }, 5));

  EXPECT_EQ(measure->m_valueLabel->GetLabel(), wxString::Format("%.1f mm", measure->m_value))
      << measure->m_valueLabel->GetLabel();
  EXPECT_NEAR(measure->m_value, length, 0.05 + 0.01 * length);
  Shot("workflow-3-measure");
  // Hidden, recoloured and deleted from its row.
  guitest::Click(measure->m_visibility);
  EXPECT_FALSE(object->IsVisible());
  ZediduGUIFramework::Basics::ColourPicker::SetDialogHook([](wxWindow*, wxColour& colour) {
    colour = wxColour(255, 0, 255);
    return true;
  });
  guitest::Click(measure->m_colour);
  ZediduGUIFramework::Basics::ColourPicker::SetDialogHook(nullptr);
  EXPECT_NEAR(object->GetColor()[0], 1.0, 1e-6);
  EXPECT_NEAR(object->GetColor()[1], 0.0, 1e-6);
  const int measureId = measure->m_id;
  guitest::Click(measure->m_remove);
  EXPECT_EQ(Rows(Voruzo::kGroupMeasure), 0);
  EXPECT_EQ(LibraryObject(measureId), nullptr);

  // Step 4: angles and polylines; the multi modes stay in their mode.
  ChooseMode(Voruzo::kModeAngle, 1);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiAngle);
  ClickIn(kViewKindOblique, 0.3, 0.3);
  ClickIn(kViewKindOblique, 0.5, 0.6);
  ClickIn(kViewKindOblique, 0.7, 0.3, true);
  EXPECT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiAngle);
  ChooseMode(Voruzo::kModeMeasure, 3);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiPolyline);
  ClickIn(kViewKindOblique, 0.3, 0.8);
  ClickIn(kViewKindOblique, 0.5, 0.7);
  ClickIn(kViewKindOblique, 0.7, 0.8, true);
  EXPECT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupMeasure) == 2; }, 10));
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeMultiPolyline);
  Shot("workflow-4-angle-polyline");

  // Step 2: an arch drawn by clicks along the front of the axial view replaces the automatic
  // one (after the question, answered yes) and the panoramic image follows it.
  std::vector<unsigned char> before, after;
  int w = 0, h = 0, w2 = 0, h2 = 0;
  ASSERT_TRUE(Capture(kViewKindPanoramic, before, w, h));
  const int autoArch = Row(Voruzo::kGroupArch, 0)->m_id;
  ChooseMode(Voruzo::kModeArch, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeArch);
  EXPECT_EQ(Rows(Voruzo::kGroupArch), 0);
  const double arch[][2] = {{0.3, 0.6}, {0.36, 0.4}, {0.5, 0.3}, {0.64, 0.4}};
  for (const auto& p : arch) ClickIn(kViewKindAxial, p[0], p[1]);
  ClickIn(kViewKindAxial, 0.7, 0.6, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 20));
  EXPECT_NE(Row(Voruzo::kGroupArch, 0)->m_id, autoArch);
  EXPECT_EQ(Count(TypeBitsToGraphicObjectRow(1024)), 1);
  EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeSelection);
  ASSERT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKindPanoramic, after, w2, h2) && Difference(before, after) > 2.0;
  }, 20)) << Difference(before, after);
  EXPECT_GT(LitFraction(after), 0.1);
  Shot("workflow-2-drawn-arch");

  // Step 5: a canal clicked along the panoramic view; it shows in the 3D view; its diameter
  // changes the radius of the canal (through the canal dialog).
  std::vector<unsigned char> pano3D;
  ASSERT_TRUE(Capture(kViewKind3DPano, pano3D, w, h));
  ChooseMode(Voruzo::kModeCanal, 0);
  ASSERT_EQ(Panel()->GetMouseMode(), Voruzo::kModeCanal);
  ClickIn(kViewKindPanoramic, 0.3, 0.55);
  ClickIn(kViewKindPanoramic, 0.5, 0.6);
  ClickIn(kViewKindPanoramic, 0.7, 0.55, true);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupCanal) == 1; }, 20));
  auto* canalRow = dynamic_cast<Voruzo::CanalItem*>(Row(Voruzo::kGroupCanal, 0));
  ASSERT_NE(canalRow, nullptr);
  auto* canal = dynamic_cast<CRootCanal*>(LibraryObject(canalRow->m_id));
  ASSERT_NE(canal, nullptr);
  EXPECT_NEAR(canalRow->m_diameter, 2.0 * canal->GetRadius(), 1e-6);
  std::vector<unsigned char> pano3DCanal;
  EXPECT_TRUE(guitest::WaitUntil([&] {
    return Capture(kViewKind3DPano, pano3DCanal, w2, h2) && Difference(pano3D, pano3DCanal) > 0.01;
  }, 20)) << Difference(pano3D, pano3DCanal);
  Voruzo::CanalItem::SetDiameterDialog([](wxWindow*, double& d) {
    d = 4.0;
    return true;
  });
  guitest::Click(canalRow->m_diameterButton);
  Voruzo::CanalItem::SetDiameterDialog(nullptr);
  EXPECT_NEAR(canal->GetRadius(), 2.0, 1e-6);
  Shot("workflow-5-canal");

  // Step 6 (an implant placed in the cross-section) is left out here: the library's render of
  // every view after the import stops the sanitizer build inside the software renderer.
}

}  // namespace
