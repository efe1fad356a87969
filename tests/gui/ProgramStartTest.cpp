// The program as a user starts it on a desktop: the real program, on the demo head, under a
// window manager (the test command's display with openbox), with a profile of its own. The start
// dialog and each of its steps are titled modal dialogs of the main window, above it and active,
// and stay so when the main window is clicked; a second start of the same user ends at once with
// its reason on standard error instead of waiting on a message box; the single-instance lock lives
// in the session's runtime folder, not in the home folder; and standard error of the whole run
// holds nothing but the system's message-bus lines.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoHeadWindow.h"
#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"

#if defined(ZD_PROGRAM)

namespace {

namespace fs = std::filesystem;

const char kMainTitle[] = "Ovisa 3D module";

// The main window and the topmost window that is transient for it, in stacking order.
struct StartWindows {
  std::vector<guitest::ClientWindow> stack;
  int main = -1, dialog = -1;
  const guitest::ClientWindow& Main() const { return stack[main]; }
  const guitest::ClientWindow& Dialog() const { return stack[dialog]; }
  bool Both() const { return main >= 0 && dialog >= 0; }
  std::string Describe() const {
    std::string text;
    for (const guitest::ClientWindow& w : stack) text += "'" + w.title + "' ";
    return "stack, bottom to top: " + text;
  }
};

StartWindows ReadStartWindows() {
  StartWindows windows;
  windows.stack = guitest::StackedClientWindows();
  for (int i = 0; i < static_cast<int>(windows.stack.size()); ++i)
    if (windows.stack[i].title.rfind(kMainTitle, 0) == 0) windows.main = i;
  if (windows.main >= 0)
    for (int i = 0; i < static_cast<int>(windows.stack.size()); ++i)
      if (i != windows.main && windows.stack[i].transientFor == windows.stack[windows.main].id) windows.dialog = i;
  return windows;
}

// A point of the main window's client area that the dialog does not cover.
bool UncoveredPointOfMain(const StartWindows& windows, wxPoint& point) {
  const int* m = windows.Main().rect;
  const wxRect dialog(windows.Dialog().rect[0], windows.Dialog().rect[1], windows.Dialog().rect[2],
                      windows.Dialog().rect[3]);
  const wxRect screen(0, 0, wxGetDisplaySize().GetWidth(), wxGetDisplaySize().GetHeight());
  for (double fy : {0.5, 0.9, 0.1})
    for (double fx : {0.1, 0.9, 0.5}) {
      const wxPoint candidate(m[0] + int(fx * m[2]), m[1] + int(fy * m[3]));
      if (!dialog.Contains(candidate) && screen.Contains(candidate)) {
        point = candidate;
        return true;
      }
    }
  return false;
}

// What the screen shows of a window, the part off the screen left out.
std::string GrabWindow(const guitest::ClientWindow& window, const std::string& name) {
  const wxRect shown = wxRect(window.rect[0], window.rect[1], window.rect[2], window.rect[3])
                           .Intersect(wxRect(wxPoint(0, 0), wxGetDisplaySize()));
  if (shown.IsEmpty()) return std::string();
  const int rect[4] = {shown.x, shown.y, shown.width, shown.height};
  return guitest::GrabScreen(rect, name);
}

// Share of a capture's pixels that are white: the toolkit's colour of a window not drawn yet
// (the program's windows are dark).
double WhiteShare(const std::string& rgb) {
  size_t white = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    white += static_cast<unsigned char>(rgb[i]) > 235 && static_cast<unsigned char>(rgb[i + 1]) > 235 &&
             static_cast<unsigned char>(rgb[i + 2]) > 235;
  return rgb.empty() ? 1.0 : 3.0 * white / rgb.size();
}

// Share of a capture's pixels in light greys (bone in a slice view).
double GreyShare(const std::string& rgb) {
  size_t grey = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
              b = static_cast<unsigned char>(rgb[i + 2]);
    grey += std::min({r, g, b}) >= 110 && std::max({r, g, b}) - std::min({r, g, b}) < 12 && r < 235;
  }
  return rgb.empty() ? 0.0 : 3.0 * grey / rgb.size();
}

// A window is drawn when it is neither wholly black (a main window not drawn yet) nor white,
// and shows some light texts or icons.
bool ShowsContent(const std::string& rgb) {
  size_t black = 0, light = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const int r = static_cast<unsigned char>(rgb[i]), g = static_cast<unsigned char>(rgb[i + 1]),
              b = static_cast<unsigned char>(rgb[i + 2]);
    black += std::max({r, g, b}) <= 4;
    light += std::min({r, g, b}) >= 150;
  }
  const double count = rgb.size() / 3.0;
  return !rgb.empty() && black < 0.5 * count && light > 0.001 * count && WhiteShare(rgb) < 0.05;
}

// When a window was first seen on the screen, and first seen drawn.
struct FirstFrame {
  double seenAt = -1, drawnAt = -1;
  void See(const guitest::ClientWindow& window, const std::string& shot) {
    if (drawnAt >= 0) return;
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (seenAt < 0) seenAt = now;
    const std::string rgb = GrabWindow(window, "");
    if (!ShowsContent(rgb)) return;
    drawnAt = now;
    GrabWindow(window, shot);
  }
  // How long it was on the screen undrawn (0 when never seen).
  double Blank() const { return seenAt < 0 ? 0 : (drawnAt < 0 ? 1e9 : drawnAt - seenAt); }
};

class ProgramStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_DISPLAY();
    if (!guitest::HaveWindowManager())
      ZD_WITHOUT_DISPLAY("no window manager on the display (the test command runs this test on ZD_WM_DISPLAY)");
    m_demo = guitest::DemoHeadSeries();
    if (m_demo.empty()) GTEST_SKIP() << "the demo head CT is not available (invesalius-examples)";
    m_root = zdtest::MakeTempDir();
    for (const char* folder : {"config", "data", "cache", "runtime", "home"}) fs::create_directories(m_root + "/" + folder);
    fs::permissions(m_root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The pointer simulator of the toolkit works through a window of the test program.
    m_anchor = new wxFrame(nullptr, wxID_ANY, "pointer", wxDefaultPosition, wxSize(1, 1));
  }
  void TearDown() override {
    if (m_anchor) m_anchor->Destroy();
    guitest::Pump();
  }

  // A profile of its own, as a fresh install has it; nobody answers a message box.
  std::vector<std::string> Environment() const {
    return {"HOME=" + m_root + "/home",          "XDG_CONFIG_HOME=" + m_root + "/config",
            "XDG_DATA_HOME=" + m_root + "/data", "XDG_CACHE_HOME=" + m_root + "/cache",
            "XDG_RUNTIME_DIR=" + m_root + "/runtime", "ZD_MACHINE_CONFIG_DIR=" + m_root + "/machine",
            "GDK_BACKEND=x11",                   "ZD_NONINTERACTIVE=1",
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  std::string m_demo, m_root;
  wxFrame* m_anchor = nullptr;
};

TEST_F(ProgramStart, UnderAWindowManagerEachStepIsATitledModalDialogAboveTheMainWindow) {
  const std::string lock = "VoruzoApp-" + std::string(wxGetUserId().utf8_str());
  const pid_t pid = guitest::StartProcess({ZD_PROGRAM, m_demo}, m_root + "/out.txt", Environment(),
                                          m_root + "/err.txt");
  ASSERT_GT(pid, 0);
  int status = 0;
  bool ended = false;
  // A run that stops half-way leaves no program behind.
  const std::unique_ptr<void, std::function<void(void*)>> stopper(&status, [&](void*) {
    if (!ended) guitest::WaitForProcess(pid, 0);
  });

  // From the first moment the main window and a step of the start dialog are both on the screen
  // until the reformat step (which a fresh install offers at every opening), the step is above
  // the main window.
  // The main window and the loading step show their content from their first frames: how long
  // each is on the screen before it shows it.
  std::string buried;
  StartWindows windows;
  FirstFrame mainFrame, loadingFrame;
  const bool reformat = guitest::WaitUntil([&] {
    if (waitpid(pid, &status, WNOHANG) == pid) return ended = true;
    windows = ReadStartWindows();
    if (windows.main >= 0) mainFrame.See(windows.Main(), "program-start-0-main-first-frame");
    if (windows.Both() && windows.Dialog().title == "Loading")
      loadingFrame.See(windows.Dialog(), "program-start-0-loading-first-frame");
    if (windows.Both() && windows.dialog < windows.main && buried.empty())
      buried = "'" + windows.Dialog().title + "' under the main window; " + windows.Describe();
    return windows.Both() && windows.Dialog().title == "Reformat";
  }, 300);
  std::printf("main window blank for %.2f s, loading step blank for %.2f s\n", mainFrame.Blank(),
              loadingFrame.Blank());
  // How long each stayed blank depends on the machine's speed: it is printed, not bounded. What
  // the test holds is that each was seen drawn, not blank to the end.
  EXPECT_GE(mainFrame.drawnAt, 0) << "the main window was never seen drawn";
  if (loadingFrame.seenAt >= 0) {
    EXPECT_GE(loadingFrame.drawnAt, 0) << "the loading step was never seen drawn";
  }
  ASSERT_FALSE(ended) << "the program ended with status " << status << ":\n"
                      << zdtest::ReadFileBytes(m_root + "/err.txt");
  ASSERT_TRUE(reformat) << "no reformat step over the main window; " << windows.Describe();
  EXPECT_TRUE(buried.empty()) << buried;
  // The step takes its large box and draws the volume's three views over all of it.
  std::string shown;
  EXPECT_TRUE(guitest::WaitUntil([&] {
    windows = ReadStartWindows();
    if (!windows.Both() || windows.Dialog().rect[2] < 600) return false;
    shown = GrabWindow(windows.Dialog(), "");
    return WhiteShare(shown) < 0.01 && GreyShare(shown) > 0.01;
  }, 60)) << "the reformat step is not drawn: white " << WhiteShare(shown) << ", " << windows.Describe();
  guitest::Sleep(0.5);
  windows = ReadStartWindows();
  ASSERT_TRUE(windows.Both()) << windows.Describe();
  GrabWindow(windows.Dialog(), "program-start-1-reformat");
  EXPECT_GT(windows.dialog, windows.main) << windows.Describe();
  EXPECT_TRUE(windows.Dialog().modal);
  // A first start puts the main window wholly on the screen.
  const int* main = windows.Main().rect;
  EXPECT_TRUE(wxRect(wxPoint(0, 0), wxGetDisplaySize()).Contains(wxRect(main[0], main[1], main[2], main[3])))
      << "main window at " << main[0] << ", " << main[1] << ", " << main[2] << " x " << main[3];
  // And centred on it (the window manager's frame around the client area aside).
  EXPECT_NEAR(main[0] + main[2] / 2, wxGetDisplaySize().GetWidth() / 2, 40)
      << "main window at " << main[0] << ", " << main[1] << ", " << main[2] << " x " << main[3];
  EXPECT_NEAR(main[1] + main[3] / 2, wxGetDisplaySize().GetHeight() / 2, 40)
      << "main window at " << main[0] << ", " << main[1] << ", " << main[2] << " x " << main[3];
  EXPECT_EQ(guitest::ActiveClientWindow(), windows.Dialog().id) << windows.Describe();

  // The lock of the running program is in the session's folder, none in the home folder.
  EXPECT_TRUE(fs::exists(m_root + "/runtime/" + lock));
  EXPECT_FALSE(fs::exists(m_root + "/home/" + lock));

  // A second start of the same user ends by itself, its reason on standard error.
  {
    const pid_t second = guitest::StartProcess({ZD_PROGRAM, m_demo}, m_root + "/out2.txt", Environment(),
                                               m_root + "/err2.txt");
    int secondStatus = 0;
    EXPECT_TRUE(guitest::WaitForProcess(second, 60, &secondStatus)) << "the second start waits on something";
    EXPECT_NE(zdtest::ReadFileBytes(m_root + "/err2.txt").find("Another program instance is already running"),
              std::string::npos)
        << zdtest::ReadFileBytes(m_root + "/err2.txt");
  }

  // A click on the main window leaves the step above it, with the focus.
  wxPoint point;
  ASSERT_TRUE(UncoveredPointOfMain(windows, point)) << windows.Describe();
  wxUIActionSimulator sim;
  sim.MouseMove(point);
  guitest::Sleep(0.2);
  sim.MouseClick();
  guitest::Sleep(1.5);
  windows = ReadStartWindows();
  ASSERT_TRUE(windows.Both()) << windows.Describe();
  EXPECT_GT(windows.dialog, windows.main) << "after a click on the main window; " << windows.Describe();
  EXPECT_EQ(guitest::ActiveClientWindow(), windows.Dialog().id) << windows.Describe();
  GrabWindow(windows.Main(), "program-start-2-after-click-on-main-window");

  // Escape cancels the reformat step (back to the file choice, still above the main window),
  // then the start dialog; each time pressed as a user does, in the dialog (on its title).
  const auto escapeInDialog = [&] {
    const int* d = windows.Dialog().rect;
    sim.MouseMove(wxPoint(d[0] + d[2] / 2, d[1] + 12));
    guitest::Sleep(0.2);
    sim.MouseClick();
    guitest::Sleep(0.5);
    sim.Char(WXK_ESCAPE);
  };
  escapeInDialog();
  EXPECT_TRUE(guitest::WaitUntil([&] {
    windows = ReadStartWindows();
    return windows.Both() && windows.Dialog().title == "Welcome";
  }, 30)) << windows.Describe();
  ASSERT_TRUE(windows.Both()) << windows.Describe();
  EXPECT_GT(windows.dialog, windows.main) << windows.Describe();
  EXPECT_EQ(guitest::ActiveClientWindow(), windows.Dialog().id) << windows.Describe();
  escapeInDialog();
  EXPECT_TRUE(guitest::WaitUntil([&] {
    windows = ReadStartWindows();
    return windows.main >= 0 && windows.dialog < 0;
  }, 30)) << windows.Describe();
  guitest::Sleep(1.0);
  if (windows.main >= 0) GrabWindow(windows.Main(), "program-start-3-cancelled");

  // Closed as a user closes it: the program ends by itself, the lock goes with it, and standard
  // error holds nothing of its own.
  if (windows.main >= 0) guitest::CloseClientWindow(windows.Main().id);
  EXPECT_TRUE(ended = guitest::WaitForProcess(pid, 60, &status)) << "the program did not end when closed";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_FALSE(fs::exists(m_root + "/runtime/" + lock));
  EXPECT_FALSE(fs::exists(m_root + "/home/" + lock));
  EXPECT_EQ(guitest::LinesBesidesTheMessageBus(zdtest::ReadFileBytes(m_root + "/err.txt")), "");
}

}  // namespace

#endif
