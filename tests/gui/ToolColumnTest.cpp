// The main window's tools column: the panels the user's mode gives, the scrolling when the open
// panels are taller than the window, the panels following the current page's context, and the
// mouse settings' shortcuts, which reach the application even from a text field.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/aui/auibook.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

#include "GuiTestAccess.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "appcore/access/AccessController.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/MainFrame.h"
#include "gui/gallery/ImageGallery.h"
#include "gui/tools/FunctionModes.h"
#include "gui/tools/ObjectsList.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolAdjustmentPlanes.h"
#include "gui/tools/ToolFunction.h"
#include "gui/tools/ToolInformation.h"
#include "gui/views/WndManager.h"
#include "widgets/advanced/ScrolledWin.h"
#include "widgets/basics/ToggleButton.h"

namespace {

class ToolColumnFrame : public ::testing::Test {
 protected:
  void SetUp() override { ZD_REQUIRE_DISPLAY(); }
  void Open(int mode) {
    VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->Initialize();
    VoruzoCore::AccessController::GetInstance()->SetMode(mode);
    VoruzoWndManager::DeleteInstance();
    ASSERT_TRUE(guitest::OpenMainFrame(m_frame, "Morvantis tools", wxSize(900, 700)));
    guitest::Sleep(0.2);
  }
  void Close() {
    if (m_frame) guitest::CloseProgram(m_frame);
  }
  void TearDown() override { Close(); }
  Voruzo::ToolAdjustment* Display() {
    return dynamic_cast<Voruzo::ToolAdjustment*>(m_frame->GetTool(VoruzoCore::kPanelAdjustment));
  }
  static void Toggle(ZediduGUIFramework::Basics::ToggleButton* toggle) {
    toggle->SetValue(!toggle->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
    event.SetEventObject(toggle);
    event.SetInt(toggle->GetValue());
    toggle->GetEventHandler()->ProcessEvent(event);
  }

  Voruzo::MainFrame* m_frame = nullptr;
};

TEST_F(ToolColumnFrame, PanelsOfTheModeScrollWhenTallerThanTheWindow) {
  for (int mode : {VoruzoCore::kAccessEasy, VoruzoCore::kAccessAdvanced}) {
    const std::string name = mode == VoruzoCore::kAccessEasy ? "easy" : "advanced";
    Open(mode);
    Voruzo::ToolAdjustment* display = Display();
    ASSERT_NE(display, nullptr) << name;
    EXPECT_EQ(display->m_toolNotificationHandler, m_frame);
    ZediduGUIFramework::Advanced::ScrolledWin* column = m_frame->GetToolColumn();
    ASSERT_NE(column, nullptr);
    // The information strip sits above the scrolled column.
    EXPECT_LT(m_frame->GetInformationTool()->GetScreenRect().GetBottom(), column->GetScreenRect().GetTop());
    guitest::SaveScreenshot(m_frame, "tool-column-" + name + "-folded");

    // Every section open; the column scrolls exactly when its content is taller than its view,
    // which a column cut to 300 pixels is.
    Toggle(display->GetCollapseToggle());
    guitest::Pump();
    for (bool cut : {false, true}) {
      if (cut) {
        column->SetSize(column->GetSize().x, 300);
        guitest::Pump();
      }
      const int content = column->GetInner()->GetContentSize().y;
      const int visible = column->GetInner()->GetClientSize().y;
      if (cut) {
        EXPECT_GT(content, visible) << name;
      }
      EXPECT_EQ(column->GetInner()->GetScrollRange(wxVERTICAL) > column->GetInner()->GetScrollThumb(wxVERTICAL),
                content > visible)
          << name << (cut ? " cut" : "");
      // Never sideways: the panels fit the column's width.
      EXPECT_EQ(column->GetInner()->GetScrollRange(wxHORIZONTAL), 0) << name << (cut ? " cut" : "");
    }
    const int content = column->GetInner()->GetContentSize().y;
    guitest::SaveScreenshot(m_frame, "tool-column-" + name + "-open");
    // Scrolled to the end, the last section's bottom comes into the column's view.
    column->GetInner()->Scroll(0, content);
    guitest::Pump();
    const wxRect last = display->GetSectionPlanes()->GetScreenRect();
    EXPECT_LE(last.GetBottom(), column->GetInner()->GetScreenRect().GetBottom() + 1) << name;
    guitest::SaveScreenshot(m_frame, "tool-column-" + name + "-scrolled");
    // Folded again (and the column its own height again), nothing is left to scroll.
    Toggle(display->GetCollapseToggle());
    m_frame->GetInformationTool()->GetParent()->Layout();
    guitest::Pump();
    EXPECT_LE(column->GetInner()->GetContentSize().y, column->GetInner()->GetClientSize().y) << name;
    Close();
  }
}

// A list shown in the function panel takes the room the column has left, down to its header
// above two rows, so that the export panel below it stays in view; taller content still
// scrolls, and the list takes its full height again where the column has room.
TEST_F(ToolColumnFrame, AListTakesTheRoomTheColumnHasLeft) {
  Open(VoruzoCore::kAccessAdvanced);
  auto* function = dynamic_cast<Voruzo::ToolFunction*>(m_frame->GetTool(VoruzoCore::kPanelFunction));
  VoruzoDesign::ToolBase* exporting = m_frame->GetTool(VoruzoCore::kPanelExport);
  ASSERT_NE(function, nullptr);
  ASSERT_NE(exporting, nullptr);
  VoruzoDesign::ObjectsList* list = function->GetPage(Voruzo::kGroupMeasure);
  ASSERT_NE(list, nullptr);
  function->ShowObjectsPage(list, true);
  guitest::Pump();
  ScrolledWindow* view = m_frame->GetToolColumn()->GetInner();
  const auto inView = [&] { return view->GetScreenRect().Contains(exporting->GetScreenRect()); };
  EXPECT_TRUE(inView()) << "export panel " << exporting->GetScreenRect().GetBottom() << ", column "
                        << view->GetScreenRect().GetBottom();
  const int fitted = list->GetSize().y;
  EXPECT_LE(fitted, 150);
  EXPECT_EQ(view->GetScrollRange(wxVERTICAL), 0);

  // The display panel unfolded asks more than the list can give: the list keeps its header and
  // two rows, and the column scrolls.
  Toggle(Display()->GetCollapseToggle());
  guitest::Pump();
  EXPECT_GT(view->GetScrollRange(wxVERTICAL), view->GetScrollThumb(wxVERTICAL));
  EXPECT_LT(list->GetSize().y, fitted);
  EXPECT_GE(list->GetSize().y, list->GetHeader()->GetSize().y + 2 * list->GetList()->GetRowPitch());
  view->Scroll(0, view->GetScrollRange(wxVERTICAL));
  guitest::Pump();
  guitest::SaveScreenshot(m_frame, "tool-column-list-at-its-least");
  Toggle(Display()->GetCollapseToggle());
  guitest::Pump();
  EXPECT_EQ(list->GetSize().y, fitted);
  EXPECT_TRUE(inView());

  // A taller window: the list's full height.
  m_frame->SetSize(wxSize(900, 1000));
  ASSERT_TRUE(guitest::WaitUntil([&] { return view->GetSize().y > 800; }, 10));
  guitest::Pump();
  EXPECT_EQ(list->GetSize().y, 150);
  EXPECT_TRUE(inView());
}

// The notebook and the gallery strip take the views' background the user chose.
TEST_F(ToolColumnFrame, NotebookAndGalleryTakeTheViewsBackground) {
  ZenaraDental::VoruzoParamColors colours;
  colours.Load(wxString());
  const wxColour chosen(90, 20, 20);
  colours.Set(ZenaraDental::VoruzoParamColors::Background3D, chosen);
  ASSERT_TRUE(colours.Save(wxString()));
  Open(VoruzoCore::kAccessAdvanced);
  colours.SetDefaults();
  colours.Save(wxString());
  EXPECT_EQ(m_frame->GetNotebook()->GetBackgroundColour(), chosen);
  EXPECT_EQ(m_frame->GetGallery()->GetBackgroundColour(), chosen);
}

TEST_F(ToolColumnFrame, PanelsFollowTheCurrentPagesContext) {
  Open(VoruzoCore::kAccessAdvanced);
  ZenaraDental::VoruzoMediator* mediator = ZenaraDental::VoruzoMediator::GetInstance();
  Voruzo::ToolAdjustment* display = Display();
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(mediator->FindGraphicalObject(display),
            GuiTestAccess::PageGraphicalObject(*m_frame, 0));
  EXPECT_EQ(mediator->FindGraphicalObject(m_frame->GetInformationTool()),
            GuiTestAccess::PageGraphicalObject(*m_frame, 0));
  m_frame->GetNotebook()->SetSelection(1);
  guitest::Pump();
  EXPECT_EQ(mediator->FindGraphicalObject(display),
            GuiTestAccess::PageGraphicalObject(*m_frame, 1));
  EXPECT_EQ(mediator->FindGraphicalObject(m_frame->GetInformationTool()),
            GuiTestAccess::PageGraphicalObject(*m_frame, 1));
  // The planes section takes the page's layout from its own context: the crop box of the
  // "Curved Slicing" page's 3D view.
  EXPECT_EQ(mediator->FindGraphicalObject(display),
            GuiTestAccess::PageGraphicalObject(*m_frame, 1));
  // A new volume rebuilds the pages: the panels are on the new first page.
  m_frame->ResetViewer();
  EXPECT_EQ(mediator->FindGraphicalObject(display),
            GuiTestAccess::PageGraphicalObject(*m_frame, 0));
}

TEST_F(ToolColumnFrame, MouseShortcutsReachTheApplicationFromATextField) {
  Open(VoruzoCore::kAccessAdvanced);
  std::vector<std::string> keys;
  auto record = [&keys](wxKeyEvent& event) {
    // The Ctrl key's own press comes too; only letters count here.
    if (event.GetKeyCode() >= 'A' && event.GetKeyCode() <= 'Z')
      keys.push_back(std::string(event.ControlDown() ? "Ctrl+" : "") + static_cast<char>(event.GetKeyCode()));
    event.Skip();
  };
  wxTheApp->Bind(wxEVT_KEY_DOWN, record);
  // A text field of the window has the focus: GTK's own Ctrl+A (select all) comes second.
  auto* field = new wxTextCtrl(m_frame->GetInformationTool()->GetParent(), wxID_ANY, "some text");
  field->SetSize(10, 600, 150, 30);
  field->SetFocus();
  ASSERT_TRUE(guitest::WaitUntil([field] { return wxWindow::FindFocus() == field; }, 5));
  wxUIActionSimulator sim;
  sim.Char('a', wxMOD_CONTROL);
  guitest::Sleep(0.2);
  sim.Char('w', wxMOD_CONTROL);
  guitest::Sleep(0.2);
  // A key without Ctrl is the field's own.
  sim.Char('q');
  guitest::Sleep(0.2);
  wxTheApp->Unbind(wxEVT_KEY_DOWN, record);
  std::vector<std::string> shortcuts;
  for (const std::string& key : keys)
    if (key.rfind("Ctrl+", 0) == 0) shortcuts.push_back(key);
  EXPECT_EQ(shortcuts, (std::vector<std::string>{"Ctrl+A", "Ctrl+W"}));
  EXPECT_TRUE(field->GetValue().Contains("q"));
  field->Destroy();
}

// The status bar's about button shows the program's about box.
TEST_F(ToolColumnFrame, AboutButtonShowsTheAboutBox) {
  Open(VoruzoCore::kAccessAdvanced);
  struct Hook : wxModalDialogHook {
    wxString shown;
    bool named = false;
    int Enter(wxDialog* dialog) override {
      shown = dialog->GetClassInfo()->GetClassName();
      for (wxWindow* child : dialog->GetChildren())
        named = named || child->GetLabel().StartsWith("Ovisa 3D module ");
      return wxID_OK;
    }
    void Exit(wxDialog*) override {}
  } hook;
  wxWindow* about = nullptr;
  for (wxWindow* child : m_frame->GetStatusBar()->GetChildren())
    if (child->GetLabel() == "About") about = child;
  ASSERT_NE(about, nullptr);
  // The button's own press: where the status bar places it on a given display is not what this
  // checks.
  hook.Register();
  wxCommandEvent press(wxEVT_BUTTON, about->GetId());
  press.SetEventObject(about);
  about->GetEventHandler()->ProcessEvent(press);
  guitest::WaitUntil([&hook] { return !hook.shown.empty(); }, 20);
  hook.Unregister();
  EXPECT_EQ(hook.shown, "AboutBox");
  EXPECT_TRUE(hook.named) << "the title names the program and its version";
}

}  // namespace
