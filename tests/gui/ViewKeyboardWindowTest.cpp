// Keys typed over a view under the window manager: a click in a view gives it the keyboard, and
// keys then change nothing the user cannot see, neither a list of a view's toolbar nor a button
// of the status bar that had the keyboard before (the preferences' gear, after they closed). A
// window brought forward from under another program's takes the first click in a view as any.
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <map>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/shell/MainFrame.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Measure2D.h"
#include "visu/pipelines/VisuTypes.h"
#include "widgets/advanced/ToggleButtonMultiMode.h"
#include "widgets/basics/BlackComboBox.h"
#include "widgets/basics/ToggleButton.h"

namespace {

using ZediduGUIFramework::Basics::BlackComboBox;

void Lists(wxWindow* root, std::vector<BlackComboBox*>& lists) {
  if (auto* list = dynamic_cast<BlackComboBox*>(root)) lists.push_back(list);
  for (wxWindow* child : root->GetChildren()) Lists(child, lists);
}

// The choice of every list of the window, by list.
std::map<BlackComboBox*, int> Choices(wxWindow* root) {
  std::vector<BlackComboBox*> lists;
  Lists(root, lists);
  std::map<BlackComboBox*, int> choices;
  for (BlackComboBox* list : lists) choices[list] = list->GetSelection();
  return choices;
}

using guitest::WaitUntil;

// The points of each measure the analysis file holds, in order.
std::vector<int> MeasurePoints(const wxFileName& analysis) {
  const std::string text = zdtest::ReadFileBytes(analysis.GetFullPath().utf8_string());
  std::vector<int> points;
  for (size_t at = text.find("<Measure"); at != std::string::npos; at = text.find("<Measure", at + 1)) {
    const char after = at + 8 < text.size() ? text[at + 8] : '\0';
    if (after != ' ' && after != 'O') continue;  // "<Measures", the family, is none
    const size_t end = text.find("</Measure", at);
    int count = 0;
    for (size_t p = text.find("<Point", at); p != std::string::npos && p < end; p = text.find("<Point", p + 1))
      ++count;
    points.push_back(count);
  }
  return points;
}

class ViewKeyboardWindow : public guitest::DemoHeadWindow {};

}  // namespace

TEST_F(ViewKeyboardWindow, AClickGivesAViewTheKeyboardAndKeysOverItChangeNoHiddenControl) {
  if (!guitest::HaveWindowManager()) GTEST_SKIP() << "no window manager on this display";
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  VoruzoViewContainer* axial = Container(kViewKindAxial);
  VtkGLPanel* panel = ViewPanel(kViewKindAxial);
  ASSERT_NE(axial, nullptr);
  ASSERT_NE(panel, nullptr);

  // The preferences opened from the status bar's gear and closed.
  ASSERT_TRUE(guitest::WithPreferences(m_frame, [](Voruzo::SettingsDialog* dialog) {
    guitest::Click(dialog->FindWindow(wxID_CANCEL));
  }));
  ASSERT_TRUE(WaitUntil([&] { return m_frame->IsActive(); }, 10));

  const std::map<BlackComboBox*, int> before = Choices(m_frame);
  const int thickness = axial->GetThickness();
  ClickIn(kViewKindAxial, 0.5, 0.5);
  EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == panel; }, 5))
      << "the clicked view has no keyboard";

  // The keyboard left with the gear, as the user found it once, the pointer resting on the view.
  wxWindow* gear = nullptr;
  for (wxWindow* child : m_frame->GetStatusBar()->GetChildren())
    if (child->GetToolTipText() == _("Display preferences")) gear = child;
  ASSERT_NE(gear, nullptr);
  gear->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == gear; }, 5));

  // Should a key open the preferences, they are closed again at once (and noted).
  bool preferencesOpened = false;
  guitest::ModalScript closer("VoruzoSettingsDialog", [&](wxWindow* window) {
    preferencesOpened = true;
    if (auto* dialog = dynamic_cast<wxDialog*>(window)) dialog->EndModal(wxID_CANCEL);
  });
  wxUIActionSimulator sim;
  for (int key : std::initializer_list<int>{WXK_UP, WXK_PAGEDOWN, WXK_DOWN, WXK_PAGEUP, WXK_LEFT,
                                            WXK_TAB, WXK_PAGEDOWN,
                                            int(' '), WXK_RETURN})
    sim.Char(key);
  // The pointer moved after the keys: once its motion is in, every key before it is too.
  const wxRect area = panel->GetScreenRect();
  ASSERT_TRUE(guitest::MovePointerTo(area.x + area.width / 2 + 3, area.y + area.height / 2 + 3));
  for (int i = 0; i < 20; ++i) guitest::Pump();

  EXPECT_FALSE(preferencesOpened || wxWindow::FindWindowByName("VoruzoSettingsDialog"))
      << "a key pressed the preferences' gear";
  EXPECT_EQ(axial->GetThickness(), thickness) << "a key changed the slab";
  const std::map<BlackComboBox*, int> after = Choices(m_frame);
  for (const auto& [list, choice] : before)
    EXPECT_EQ(after.count(list) ? after.at(list) : -2, choice) << "a key changed the list " << list->GetName();
  EXPECT_EQ(wxWindow::FindFocus(), panel) << "the keys over the view did not give it the keyboard";
  Shot("view-keyboard-after-keys");
}


// The main window under another program's, brought forward by a click on its title bar as a user
// does: the distance tool, then a click in the axial view is the distance's first point. A distance
// of that one point is no measure of the case: the analysis saved then (as the window's close
// saves it) holds none, and holds the distance with its two points once the second is given.
TEST_F(ViewKeyboardWindow, AWindowBroughtForwardTakesTheFirstClickAndSavesNoHalfDrawnDistance) {
  ZD_REQUIRE_WINDOW_MANAGER();
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadShown(demo));
  const std::vector<ZenaraDental::VoruzoGraphicalObject*> pages = m_frame->GetPageGraphicalObjects();
  ASSERT_FALSE(pages.empty());
  const wxFileName analysis = pages.front()->GetContextFile();
  ASSERT_TRUE(analysis.IsOk());

  // Another program's window over the views, the active one.
  int frame[4];
  ASSERT_TRUE(guitest::XWindowRect(guitest::XWindowOf(m_frame), frame));
  const std::string geometry =
      "700x600+" + std::to_string(frame[0] + 250) + "+" + std::to_string(frame[1] + 40);
  const pid_t other = guitest::StartProcess({"xmessage", "-geometry", geometry, "Another program"},
                                            "/dev/null", {});
  ASSERT_GT(other, 0);
  const auto otherActive = [] {
    const unsigned long active = guitest::ActiveClientWindow();
    for (const guitest::ClientWindow& window : guitest::StackedClientWindows())
      if (window.id == active && window.title == "xmessage") return true;
    return false;
  };
  EXPECT_TRUE(WaitUntil(otherActive, 20)) << "the other program's window did not come";
  EXPECT_TRUE(WaitUntil([&] { return !m_frame->IsActive(); }, 5));

  // The main window's title bar, left of the other window, clicked once.
  ASSERT_TRUE(guitest::MovePointerTo(frame[0] + 120, frame[1] - 8));
  guitest::Sleep(0.1);
  ASSERT_TRUE(guitest::PressLeftButton(true));
  ASSERT_TRUE(guitest::PressLeftButton(false));
  EXPECT_TRUE(WaitUntil([&] { return m_frame->IsActive(); }, 10)) << "the title bar's click did not activate";
  wxWindow* tool = Panel()->GetModeButton(Voruzo::kModeMeasure);
  if (auto* multi = dynamic_cast<ZediduGUIFramework::Advanced::ToggleButtonMultiMode*>(tool))
    tool = multi->m_toggle;
  ASSERT_NE(tool, nullptr);
  guitest::Click(tool);
  ASSERT_TRUE(WaitUntil([&] { return Panel()->GetMouseMode() == Voruzo::kModeMeasure; }, 5));

  guitest::StatusRecorder status;
  ClickIn(kViewKindAxial, 0.4, 0.5);
  EXPECT_TRUE(WaitUntil([&] {
    GraphicObjectList drawn;
    CMeasureObjectContainer record;
    const auto* measure = Objects()->GetItems(e_Measure2D, drawn) && drawn.size() == 1
                              ? dynamic_cast<CMeasure2D*>(drawn.front())
                              : nullptr;
    return measure && measure->ToMeasureContainer(record) && record.points.size() == 1;
  }, 5)) << "the first click took no point";
  EXPECT_TRUE(status.Saw("Creation Mode")) << "the first click began no distance";
  Shot("view-first-click-after-title-bar");

  // Saved as the close saves: no measure of one point.
  m_frame->RequestFirstPageContext();
  EXPECT_EQ(MeasurePoints(analysis), std::vector<int>{}) << "a half-drawn distance was saved";
  ClickIn(kViewKindAxial, 0.6, 0.5);
  ASSERT_TRUE(WaitUntil([&] { return Rows(Voruzo::kGroupMeasure) == 1; }, 10));
  m_frame->RequestFirstPageContext();
  EXPECT_EQ(MeasurePoints(analysis), std::vector<int>{2});
  guitest::WaitForProcess(other, 0);
}
