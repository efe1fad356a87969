// Texts the program shows at the sizes it opens them, read off the screen under a window
// manager: a message box's caption in its title bar, whatever the length of its text.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"
#include "appcore/messages/MessageBoxHook.h"

namespace {

class TextFitWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_WINDOW_MANAGER();
    guitest::StartProgramServices();
  }
  void TearDown() override { guitest::Pump(); }

  // The columns of a window's title bar (the band just above its client area, `rect` as the
  // window manager lists it) where its caption is written: those holding a pixel far from the
  // band's usual colour of its row, between the title bar's icon and its buttons. First and last
  // column from the client area's left; false without any.
  static bool CaptionColumns(const int rect[4], const std::string& shot, int& first, int& last) {
    const int band[4] = {rect[0], rect[1] - 18, rect[2], 15};
    const std::string rgb = guitest::GrabScreen(band, shot);
    if (rgb.size() != size_t(3) * band[2] * band[3]) return false;
    first = -1;
    last = -1;
    for (int y = 0; y < band[3]; ++y) {
      std::map<int, int> counts;
      const auto at = [&](int x) {
        const unsigned char* c = reinterpret_cast<const unsigned char*>(&rgb[3 * (size_t(y) * band[2] + x)]);
        return (c[0] << 16) | (c[1] << 8) | c[2];
      };
      for (int x = 0; x < band[2]; ++x) ++counts[at(x)];
      int usual = 0, most = 0;
      for (const auto& [colour, n] : counts)
        if (n > most) most = n, usual = colour;
      // Clear of the icon at the left and the three buttons at the right.
      for (int x = 26; x < band[2] - 64; ++x) {
        const int c = at(x);
        int difference = 0;
        for (int shift : {0, 8, 16}) difference += std::abs(((c >> shift) & 255) - ((usual >> shift) & 255));
        if (difference < 150) continue;
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
    return first >= 0;
  }
};

// A box shows its caption whole in its title bar, as a wide window of the same title does: a
// short text ("Creation fails") made a box whose title bar cut "Warning" to "Wa…ng".
TEST_F(TextFitWindow, AMessageBoxShowsItsCaptionWhole) {
  // This test answers the boxes.
  const char* was = std::getenv("ZD_NONINTERACTIVE");
  const std::string previous = was ? was : "";
  setenv("ZD_NONINTERACTIVE", "0", 1);
  const struct {
    const char* text;
    const char* caption;
  } cases[] = {{"Creation fails", "Warning"},
               {"Unable to create arch automatically", "AutoArch"},
               {"Error", "Error while reformating volume"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    // The caption as a wide window's title bar writes it.
    auto* reference = new wxFrame(nullptr, wxID_ANY, c.caption, wxPoint(100, 100), wxSize(700, 120));
    reference->Show();
    int rect[4] = {0, 0, 0, 0};
    ASSERT_TRUE(guitest::WaitUntil([&] { return guitest::FindWindowByTitle(c.caption, rect); }, 10));
    reference->Raise();
    guitest::Sleep(0.5);
    int wideFirst = 0, wideLast = 0;
    ASSERT_TRUE(guitest::FindWindowByTitle(c.caption, rect));
    ASSERT_TRUE(CaptionColumns(rect, "", wideFirst, wideLast));
    reference->Destroy();
    guitest::Pump();
    ASSERT_TRUE(guitest::WaitUntil([&] { return !guitest::FindWindowByTitle(c.caption, rect); }, 10));

    int boxFirst = -1, boxLast = -1, boxWidth = 0;
    bool answered = false;
    wxTimer answer;
    answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      int at[4];
      if (answered || !guitest::FindWindowByTitle(c.caption, at)) return;
      answered = true;
      answer.Stop();
      guitest::Sleep(0.5);
      guitest::FindWindowByTitle(c.caption, at);
      boxWidth = at[2];
      CaptionColumns(at, std::string("message-box-") + c.caption, boxFirst, boxLast);
      const int whole[4] = {at[0] - 10, at[1] - 30, at[2] + 20, at[3] + 40};
      guitest::GrabScreen(whole, std::string("message-box-whole-") + c.caption);
      // Answered as a user does, with the keyboard.
      wxUIActionSimulator keys;
      keys.Char(WXK_RETURN);
    });
    answer.Start(100);
    EXPECT_EQ(ZenaraDental::ShowMessageBox(c.text, c.caption, wxOK | wxICON_EXCLAMATION | wxCENTRE), wxOK);
    answer.Stop();
    ASSERT_TRUE(answered) << "no box came";
    EXPECT_GE(boxFirst, 0) << "no caption in the box's title bar";
    EXPECT_NEAR(boxLast - boxFirst, wideLast - wideFirst, 3)
        << "the caption takes " << boxLast - boxFirst + 1 << " pixels in a box " << boxWidth
        << " wide, " << wideLast - wideFirst + 1 << " in a wide window";
  }
  if (was)
    setenv("ZD_NONINTERACTIVE", previous.c_str(), 1);
  else
    unsetenv("ZD_NONINTERACTIVE");
}

}  // namespace
