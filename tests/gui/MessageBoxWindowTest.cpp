// The program's message boxes as a user meets them under a window manager: what Escape, the
// title bar's close and Enter answer in each kind of box, the question before the panoramic line
// is deleted left with Escape or closed, and long warnings wrapped inside the screen.
#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/medical/context/ContextIO.h"
#include "gui/shell/MessageBoxDialog.h"
#include "visu/pipelines/VisuTypes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "gui/shell/MainFrame.h"
#include "gui/shell/PatientDialog.h"
#include "gui/tools/ListItem.h"
#include "gui/tools/ToolFunction.h"
#include "gui/views/ViewKinds.h"

namespace {

// Boxes are shown for the test's life (the test command otherwise answers them unseen).
class ShownBoxes {
 public:
  ShownBoxes() {
    const char* was = std::getenv("ZD_NONINTERACTIVE");
    m_had = was != nullptr;
    if (was) m_previous = was;
    setenv("ZD_NONINTERACTIVE", "0", 1);
  }
  ~ShownBoxes() {
    if (m_had)
      setenv("ZD_NONINTERACTIVE", m_previous.c_str(), 1);
    else
      unsetenv("ZD_NONINTERACTIVE");
  }

 private:
  bool m_had = false;
  std::string m_previous;
};

enum class Leave { Escape, Close, Enter, Yes };

const char* Name(Leave how) {
  switch (how) {
    case Leave::Escape: return "Escape";
    case Leave::Close: return "the title bar's close";
    case Leave::Yes: return "its Yes button";
    default: return "Enter";
  }
}

// Once a box titled `caption` is on the screen and active, `look` reads it (the box, and its
// client area on the screen as the window manager lists it), then the box is left as a user
// does: Escape or Enter typed, its Yes button clicked, or the window manager asked to close it
// as its close button does.
class BoxAnswerer {
 public:
  using Look = std::function<void(Voruzo::MessageBoxDialog&, const int rect[4])>;
  BoxAnswerer(const std::string& caption, Leave how, Look look = Look()) {
    m_timer.Bind(wxEVT_TIMER, [this, caption, how, look](wxTimerEvent&) {
      if (m_done) return;
      guitest::ClientWindow box;
      for (const guitest::ClientWindow& window : guitest::StackedClientWindows())
        if (window.title == caption) box = window;
      Voruzo::MessageBoxDialog* dialog = nullptr;
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<Voruzo::MessageBoxDialog*>(window); found && found->IsShown())
          dialog = found;
      if (!box.id || !dialog) return;
      m_done = true;
      m_timer.Stop();
      guitest::WaitUntil([&] { return guitest::ActiveClientWindow() == box.id; }, 5);
      guitest::Sleep(0.3);
      if (look) look(*dialog, box.rect);
      wxUIActionSimulator keys;
      switch (how) {
        case Leave::Escape: keys.Char(WXK_ESCAPE); break;
        case Leave::Enter: keys.Char(WXK_RETURN); break;
        case Leave::Close: guitest::CloseClientWindow(box.id); break;
        case Leave::Yes:
          if (wxWindow* yes = dialog->FindWindow(wxID_YES)) guitest::Click(yes);
          break;
      }
    });
    m_timer.Start(100);
  }
  bool Done() const { return m_done; }

 private:
  wxTimer m_timer;
  bool m_done = false;
};

class MessageBoxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_WINDOW_MANAGER();
    guitest::StartProgramServices();
  }
  void TearDown() override { guitest::Pump(); }
};

const char* AnswerName(int answer) {
  switch (answer) {
    case wxOK: return "OK";
    case wxYES: return "Yes";
    case wxNO: return "No";
    case wxCANCEL: return "Cancel";
    default: return "other";
  }
}

// Escape and the title bar's close leave a box with its safe answer, never Yes (the toolkit's
// dialog took Escape in a Yes/No box as Yes); Enter still takes the default button.
TEST_F(MessageBoxWindow, EscapeAndTheTitleBarsCloseNeverAnswerYes) {
  ShownBoxes shown;
  const struct {
    long style;
    const char* caption;
    int escape, close, enter;
  } cases[] = {
      {wxOK | wxICON_WARNING, "An OK box", wxOK, wxOK, wxOK},
      {wxYES_NO | wxCENTRE, "A Yes or No box", wxNO, wxNO, wxYES},
      {wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, "A No first box", wxNO, wxNO, wxNO},
      {wxYES_NO | wxCANCEL, "A Yes, No or Cancel box", wxCANCEL, wxCANCEL, wxYES},
  };
  for (const auto& c : cases)
    for (Leave how : {Leave::Escape, Leave::Close, Leave::Enter}) {
      SCOPED_TRACE(std::string(c.caption) + " left with " + Name(how));
      BoxAnswerer answerer(c.caption, how);
      const int answer = ZenaraDental::ShowMessageBox("Do you want to continue?", c.caption, c.style);
      ASSERT_TRUE(answerer.Done()) << "no box came";
      const int expected = how == Leave::Escape ? c.escape : how == Leave::Close ? c.close : c.enter;
      EXPECT_STREQ(AnswerName(answer), AnswerName(expected));
      guitest::Pump();
    }
}

// Long warnings are wrapped about as wide as the desktop's own box, within the screen, with
// every line whole inside the box: the toolkit's dialog wrote each line unwrapped, and the
// "saved beside" warning made a box wider than a 1280-pixel screen.
TEST_F(MessageBoxWindow, LongWarningsAreWrappedInsideTheBoxWithinTheScreen) {
  ShownBoxes shown;
  const wxRect screen = wxDisplay(0u).GetGeometry();
  struct Seen {
    bool looked = false;
    wxString text;
  };
  int shots = 0;
  const auto look = [&](Seen& seen) {
    return [&screen, &seen, &shots](Voruzo::MessageBoxDialog& box, const int rect[4]) {
      seen.looked = true;
      const int whole[4] = {std::max(0, rect[0] - 10), std::max(0, rect[1] - 30),
                            std::min(screen.width - std::max(0, rect[0] - 10), rect[2] + 20), rect[3] + 40};
      guitest::GrabScreen(whole, "message-box-wrapped-" + std::to_string(++shots));
      EXPECT_GE(rect[0], screen.x) << "the box starts left of the screen";
      EXPECT_LE(rect[0] + rect[2], screen.x + screen.width) << "the box is " << rect[2] << " wide";
      EXPECT_LE(rect[2], 700) << "a box far wider than the desktop's";
      const wxSize client = box.GetClientSize();
      int widest = 0;
      for (wxWindow* child : box.GetChildren()) {
        auto* text = dynamic_cast<wxStaticText*>(child);
        if (!text) continue;
        const wxRect at = text->GetRect();
        EXPECT_GE(at.x, 0);
        EXPECT_LE(at.GetRight(), client.x - 1) << "a line runs past the box: " << text->GetLabelText();
        EXPECT_LE(at.GetBottom(), client.y - 1);
        for (const wxString& line : wxSplit(text->GetLabelText(), '\n', '\0')) {
          const int width = text->GetTextExtent(line).x;
          widest = std::max(widest, width);
          EXPECT_LE(width, at.width) << "cut: " << line;
        }
        seen.text += text->GetLabelText() + "\n";
      }
      EXPECT_GT(widest, 300) << "wrapped far narrower than the desktop's box";
    };
  };
  const auto letters = [](wxString text) {
    wxString kept;
    for (wxUniChar c : text)
      if (!wxIsspace(c)) kept += c;
    return kept;
  };

  // The program's own warning of an analysis kept beside the one changed elsewhere.
  const std::string folder = zdtest::MakeTempDir();
  const wxFileName volume(wxString::FromUTF8(folder), "scan.dcm");
  zdtest::WriteFileBytes(folder + "/scan.dcm", "");
  wxFileName original, beside;
  ASSERT_TRUE(ContextIO::CreateContext(original, volume, 1, "Upper jaw implants, second plan", ""));
  ASSERT_TRUE(ContextIO::CreateContext(beside, volume, 2, "Upper jaw implants, second plan (copy)", ""));
  {
    Seen seen;
    BoxAnswerer answerer("Warning", Leave::Enter, look(seen));
    Voruzo::ShowAnalysisSavedBeside(original, beside);
    ASSERT_TRUE(answerer.Done()) << "no box came";
    EXPECT_TRUE(seen.looked);
    EXPECT_TRUE(letters(seen.text).StartsWith(letters("The analysis \"Upper jaw implants")))
        << seen.text;
    EXPECT_TRUE(letters(seen.text).EndsWith(letters("second plan (copy)\".")))
        << "the end of the warning: " << seen.text;
  }

  // The implant library's question before rebuilding a damaged data base, under the problem
  // found (a long path among it), and a path with no space at all in it.
  const wxString path =
      "/home/practice/Documents/Morvantis/ImplantLibrary/catalogues-received-from-the-server/"
      "ImplantsCatalogue_2026_full.sqlite";
  const wxString texts[] = {
      "The implant data base " + path + " cannot be read: file is not a database.\n\n"
          "Rebuild the implant data base? Every implant that can still be read from it is kept, "
          "your personal implants first among them; the catalogue files waiting in the library "
          "folder are imported again, and the damaged file stays beside the new one.",
      path + path,
  };
  for (const wxString& text : texts) {
    SCOPED_TRACE(text.utf8_string());
    Seen seen;
    BoxAnswerer answerer("Implant Library", Leave::Escape, look(seen));
    ZenaraDental::ShowMessageBox(text, "Implant Library", wxYES_NO | wxICON_EXCLAMATION | wxCENTRE);
    ASSERT_TRUE(answerer.Done()) << "no box came";
    EXPECT_TRUE(seen.looked);
    EXPECT_EQ(letters(seen.text), letters(text)) << "the box shows the text whole";
  }
}

// The question before the panoramic line is replaced, left with Escape or closed with the title
// bar's button, keeps the line, with the panoramic and the cross-section drawn over it: taken as
// Yes, it deleted the line and left both views black.
class ArchQuestionWindow : public guitest::DemoHeadWindow {};

TEST_F(ArchQuestionWindow, EscapeOrCloseOnTheQuestionKeepsTheArchAndItsViews) {
  ZD_REQUIRE_WINDOW_MANAGER();
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadCurvedPage(demo));
  const int arch = Row(Voruzo::kGroupArch, 0)->m_id;
  // The program's own boxes, shown on the screen.
  ShownBoxes shown;
  ZenaraDental::MessageBoxHook answering = ZenaraDental::SetMessageBoxHook(m_previousBox);
  for (Leave how : {Leave::Escape, Leave::Close}) {
    SCOPED_TRACE(Name(how));
    BoxAnswerer answerer("Message", how);
    ChooseMode(Voruzo::kModeArch, 0);
    ASSERT_TRUE(guitest::WaitUntil([&] { return answerer.Done(); }, 20)) << "no question came";
    guitest::Sleep(1.0);
    EXPECT_EQ(Rows(Voruzo::kGroupArch), 1);
    EXPECT_EQ(Row(Voruzo::kGroupArch, 0)->m_id, arch) << "the line was replaced";
    EXPECT_EQ(Panel()->GetMouseMode(), Voruzo::kModeSelection);
    EXPECT_GT(Lit(kViewKindPanoramic), 0.2) << "the panoramic view went dark";
    EXPECT_GT(Lit(kViewKindOblique), 0.05) << "the cross-section went dark";
  }
  Shot("arch-question-left");
  ZenaraDental::SetMessageBoxHook(answering);
}

// Closing the window while an arch or a canal is being drawn, which the close drops, asks first
// in the program's box: left with Escape, the window stays and the drawing goes on (the arch's
// next clicks finish it); answered Yes, the window closes, and the analysis it writes holds no
// half-drawn canal. Both went without a word.
TEST_F(ArchQuestionWindow, ClosingTheWindowWhileAnArchOrACanalIsDrawnAsksFirst) {
  ZD_REQUIRE_WINDOW_MANAGER();
  const std::string demo = guitest::DemoHeadSeries();
  if (demo.empty()) GTEST_SKIP() << "the demo head CT is not available";
  ASSERT_TRUE(LoadCurvedPage(demo));
  // The start dialog goes before the window that holds it.
  m_dialog.reset();
  const std::string analysis =
      m_frame->GetPageGraphicalObjects().front()->GetContextFile().GetFullPath().utf8_string();
  // The automatic arch replaced (the question answered Yes), a new one begun with two points.
  ChooseMode(Voruzo::kModeArch, 0);
  ASSERT_EQ(Rows(Voruzo::kGroupArch), 0);
  ClickIn(kViewKindAxial, 0.3, 0.6);
  ClickIn(kViewKindAxial, 0.36, 0.4);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Panel()->GetDrawnFamily() == 1024; }, 10)) << "no arch begun";
  const unsigned long window = guitest::XWindowOf(m_frame);
  ASSERT_NE(window, 0u);
  ZenaraDental::MessageBoxHook recorded = ZenaraDental::SetMessageBoxHook(m_previousBox);
  // Closed as the title bar's close button closes it, the question answered as `how`; what the
  // question said in `text`.
  const auto close = [&](Leave how, const std::string& shot, std::string& text) {
    ShownBoxes shown;
    BoxAnswerer answerer("Message", how, [&](Voruzo::MessageBoxDialog& box, const int rect[4]) {
      text = box.GetMessage().utf8_string();
      guitest::GrabScreen(rect, shot);
    });
    guitest::CloseClientWindow(window);
    return guitest::WaitUntil([&] { return answerer.Done(); }, 20);
  };
  std::string asked;
  ASSERT_TRUE(close(Leave::Escape, "close-question-arch", asked)) << "no question came";
  EXPECT_NE(asked.find("The arch being drawn is not finished"), std::string::npos) << asked;
  guitest::Sleep(1.0);
  ASSERT_TRUE(m_frame->IsShown()) << "the window closed";
  ZenaraDental::SetMessageBoxHook(recorded);
  ClickIn(kViewKindAxial, 0.5, 0.3);
  ClickIn(kViewKindAxial, 0.64, 0.4);
  ClickIn(kViewKindAxial, 0.7, 0.6, true);
  EXPECT_TRUE(guitest::WaitUntil([this] { return Rows(Voruzo::kGroupArch) == 1; }, 20)) << "the arch was not kept drawing";

  ChooseMode(Voruzo::kModeCanal, 0);
  ClickIn(kViewKindAxial, 0.45, 0.5);
  ASSERT_TRUE(guitest::WaitUntil([this] { return Panel()->GetDrawnFamily() == 4096 && Count(e_RootCanal) == 1; }, 10))
      << "no canal begun";
  ZenaraDental::SetMessageBoxHook(m_previousBox);
  const wxWeakRef<Voruzo::MainFrame> frame(m_frame);
  ASSERT_TRUE(close(Leave::Yes, "close-question-canal", asked)) << "no question came";
  EXPECT_NE(asked.find("The canal being drawn is not finished"), std::string::npos) << asked;
  EXPECT_TRUE(guitest::WaitUntil([&] { return !frame || !frame->IsShown(); }, 20)) << "the window stayed";
  ZenaraDental::SetMessageBoxHook(recorded);
  m_frame = frame.get();
  const std::string written = zdtest::ReadFileBytes(analysis);
  EXPECT_NE(written.find("VisuVolume"), std::string::npos) << analysis;
  EXPECT_EQ(written.find("e_RootCanal"), std::string::npos) << "the half-drawn canal was written";
}

}  // namespace
