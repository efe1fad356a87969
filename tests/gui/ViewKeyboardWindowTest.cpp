// Keys typed over a view under the window manager: a click in a view gives it the keyboard, and
// keys then change nothing the user cannot see, neither a list of a view's toolbar nor a button
// of the status bar that had the keyboard before (the preferences' gear, after they closed).
#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <map>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/shell/MainFrame.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "widgets/basics/BlackComboBox.h"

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
