// The real program's own windows under a window manager (openbox on the test's display), with a
// profile of its own: the main window opens where it was closed, whichever place that was, and
// writes back where it stood; a second start of the same user shows its refusal above the
// running program's windows, however busy the user is in them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "ProgramUnderTest.h"
#include "TestData.h"

#if defined(ZD_PROGRAM)

namespace {

namespace fs = std::filesystem;

const char kRunningProgramTitle[] = "Ovisa 3D module";

int IndexOfTitle(const std::vector<guitest::ClientWindow>& stack, const std::string& prefix) {
  for (int i = 0; i < static_cast<int>(stack.size()); ++i)
    if (stack[i].title.rfind(prefix, 0) == 0) return i;
  return -1;
}

std::string Describe(const std::vector<guitest::ClientWindow>& stack) {
  std::string text = "stack, bottom to top:";
  for (const guitest::ClientWindow& w : stack)
    text += " '" + w.title + "' at " + std::to_string(w.rect[0]) + "," + std::to_string(w.rect[1]);
  return text;
}

// A value of the program's settings file ("[group]" then "key=value" lines); empty when absent.
std::string SettingOf(const std::string& file, const std::string& group, const std::string& key) {
  std::ifstream in(file);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') {
      current = line.substr(1, line.find(']') - 1);
      continue;
    }
    if (current == group && line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return std::string();
}

class ProgramWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ZD_REQUIRE_WINDOW_MANAGER();
    m_root = zdtest::MakeTempDir();
    for (const char* folder : {"config/ZEDIDU", "data", "cache", "runtime", "home"})
      fs::create_directories(m_root + "/" + folder);
    fs::permissions(m_root + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The pointer simulator of the toolkit works through a window of the test program.
    m_anchor = new wxFrame(nullptr, wxID_ANY, "pointer", wxDefaultPosition, wxSize(1, 1));
  }
  void TearDown() override {
    for (pid_t pid : m_started) guitest::WaitForProcess(pid, 0);
    if (m_anchor) m_anchor->Destroy();
    guitest::Pump();
  }

  // A profile of its own, as a fresh install has it; with `answered` nobody answers a box.
  std::vector<std::string> Environment(bool answered = false) const {
    std::vector<std::string> environment = {
        "HOME=" + m_root + "/home",          "XDG_CONFIG_HOME=" + m_root + "/config",
        "XDG_DATA_HOME=" + m_root + "/data", "XDG_CACHE_HOME=" + m_root + "/cache",
        "XDG_RUNTIME_DIR=" + m_root + "/runtime", "ZD_MACHINE_CONFIG_DIR=" + m_root + "/machine",
        "GDK_BACKEND=x11",                   "ASAN_OPTIONS=detect_leaks=0"};
    environment.push_back(answered ? "ZD_NONINTERACTIVE=0" : "ZD_NONINTERACTIVE=1");
    return environment;
  }
  std::string Settings() const { return m_root + "/config/ZEDIDU/Morvantis.conf"; }
  pid_t Start(const std::string& name, bool answered = false) {
    const pid_t pid = guitest::StartProcess({ZD_PROGRAM}, m_root + "/" + name + "-out.txt",
                                            Environment(answered), m_root + "/" + name + "-err.txt");
    if (pid > 0) m_started.push_back(pid);
    return pid;
  }
  void Forget(pid_t pid) { m_started.erase(std::remove(m_started.begin(), m_started.end(), pid), m_started.end()); }
  // The main window and the start dialog over it, once both are on the screen and the main
  // window has stood still for a moment (the window manager done placing it).
  bool WaitForStart(std::vector<guitest::ClientWindow>& stack, guitest::ClientWindow& main) {
    int last[4] = {-1, -1, -1, -1}, still = 0;
    return guitest::WaitUntil([&] {
      stack = guitest::StackedClientWindows();
      const int m = IndexOfTitle(stack, kRunningProgramTitle);
      if (m < 0 || IndexOfTitle(stack, "Welcome") < 0) return false;
      main = stack[m];
      still = std::equal(last, last + 4, main.rect) ? still + 1 : 0;
      std::copy(main.rect, main.rect + 4, last);
      return still >= 5;
    }, 120);
  }

  // Closes the program as a user does, the start dialog first and then the main window, and
  // waits for its end.
  ::testing::AssertionResult Close(pid_t pid, std::vector<guitest::ClientWindow>& stack) {
    const int welcome = IndexOfTitle(stack, "Welcome");
    if (welcome < 0) return ::testing::AssertionFailure() << "no start dialog; " << Describe(stack);
    guitest::CloseClientWindow(stack[welcome].id);
    if (!guitest::WaitUntil([&] {
          stack = guitest::StackedClientWindows();
          return IndexOfTitle(stack, "Welcome") < 0 && IndexOfTitle(stack, kRunningProgramTitle) >= 0;
        }, 30))
      return ::testing::AssertionFailure() << "the start dialog stays; " << Describe(stack);
    guitest::CloseClientWindow(stack[IndexOfTitle(stack, kRunningProgramTitle)].id);
    if (!guitest::WaitForProcess(pid, 60))
      return ::testing::AssertionFailure() << "the program did not end when closed";
    Forget(pid);
    return ::testing::AssertionSuccess();
  }

  // The program started on a settings file holding `settings` (written anew), once its main
  // window and start dialog are on the screen; `pid` is its process id.
  ::testing::AssertionResult StartOn(const std::string& settings, const std::string& name, pid_t& pid,
                                     std::vector<guitest::ClientWindow>& stack, guitest::ClientWindow& main) {
    {
      std::ofstream file(Settings());
      file << settings;
    }
    pid = Start(name);
    if (pid <= 0) return ::testing::AssertionFailure() << "the program did not start";
    if (!WaitForStart(stack, main)) return ::testing::AssertionFailure() << Describe(stack);
    return ::testing::AssertionSuccess();
  }

  std::string m_root;
  wxFrame* m_anchor = nullptr;
  std::vector<pid_t> m_started;
};

}  // namespace

// The geometry kept at two places far apart: each start shows the main window there (the client
// areas of the two starts lie as far apart as the kept places), and each close writes back the
// place the window had, with the other windows' geometry. The first place is kept as earlier
// versions kept it, in a group of its own.
TEST_F(ProgramWindows, TheMainWindowOpensWhereItWasClosed) {
  const wxSize screen = wxGetDisplaySize();
  const int places[2][2] = {{screen.x - 900 - 40, screen.y - 700 - 60}, {0, 0}};
  ASSERT_GT(places[0][0], 100);
  ASSERT_GT(places[0][1], 100);
  int client[2][2] = {{0, 0}, {0, 0}};
  for (int run = 0; run < 2; ++run) {
    const std::string where = std::to_string(places[run][0]) + "," + std::to_string(places[run][1]);
    {
      std::ofstream settings(Settings());
      if (run == 0)
        settings << "[MainFrame]\nx=" << places[run][0] << "\ny=" << places[run][1]
                 << "\nwidth=900\nheight=700\nmaximized=0\n";
      else
        settings << "[Wnd\\ Manager/MainFrame]\nx=" << places[run][0] << "\ny=" << places[run][1]
                 << "\nw=900\nh=700\nm=0\n";
    }
    const pid_t pid = Start("run" + std::to_string(run));
    ASSERT_GT(pid, 0);
    std::vector<guitest::ClientWindow> stack;
    guitest::ClientWindow main;
    ASSERT_TRUE(WaitForStart(stack, main)) << "kept at " << where << "; " << Describe(stack);
    const int* r = main.rect;
    guitest::GrabScreen(std::vector<int>{0, 0, screen.x, screen.y}.data(), "program-windows-kept-at-" + where);
    // The client area lies just inside the kept place of the frame (the title bar and border
    // of the window manager between them).
    EXPECT_GE(r[0], places[run][0]) << "kept at " << where << "; " << Describe(stack);
    EXPECT_LE(r[0], places[run][0] + 20) << "kept at " << where << "; " << Describe(stack);
    EXPECT_GE(r[1], places[run][1]) << "kept at " << where << "; " << Describe(stack);
    EXPECT_LE(r[1], places[run][1] + 60) << "kept at " << where << "; " << Describe(stack);
    client[run][0] = r[0];
    client[run][1] = r[1];
    // Closed as a user closes it (the start dialog cancelled first): it writes where it was.
    const int welcome = IndexOfTitle(stack, "Welcome");
    ASSERT_GE(welcome, 0);
    guitest::CloseClientWindow(stack[welcome].id);
    ASSERT_TRUE(guitest::WaitUntil([&] {
      stack = guitest::StackedClientWindows();
      return IndexOfTitle(stack, "Welcome") < 0 && IndexOfTitle(stack, kRunningProgramTitle) >= 0;
    }, 30)) << Describe(stack);
    guitest::CloseClientWindow(stack[IndexOfTitle(stack, kRunningProgramTitle)].id);
    int status = 0;
    ASSERT_TRUE(guitest::WaitForProcess(pid, 60, &status)) << "the program did not end when closed";
    Forget(pid);
    EXPECT_EQ(SettingOf(Settings(), "Wnd\\ Manager/MainFrame", "x"), std::to_string(places[run][0]));
    EXPECT_EQ(SettingOf(Settings(), "Wnd\\ Manager/MainFrame", "y"), std::to_string(places[run][1]));
    EXPECT_EQ(SettingOf(Settings(), "Wnd\\ Manager/MainFrame", "w"), "900");
    EXPECT_EQ(SettingOf(Settings(), "Wnd\\ Manager/MainFrame", "m"), "0");
  }
  EXPECT_EQ(client[0][0] - client[1][0], places[0][0] - places[1][0]);
  EXPECT_EQ(client[0][1] - client[1][1], places[0][1] - places[1][1]);
}

// A size kept on a larger screen, or one no screen has, is brought within the work area: the main
// window lies on the screen whole and the start dialog comes over it.
TEST_F(ProgramWindows, AKeptSizeLargerThanTheScreenFitsTheScreen) {
  const wxSize screen = wxGetDisplaySize();
  for (const char* size : {"w=3840\nh=2160", "w=30000\nh=20000", "w=1e300\nh=1e300"}) {
    pid_t pid = 0;
    std::vector<guitest::ClientWindow> stack;
    guitest::ClientWindow main;
    ASSERT_TRUE(StartOn(std::string("[Wnd\\ Manager/MainFrame]\nx=0\ny=0\n") + size + "\nm=0\n", "large", pid,
                        stack, main))
        << size;
    const int* r = main.rect;
    EXPECT_GE(r[0], 0) << size;
    EXPECT_GE(r[1], 0) << size;
    EXPECT_LE(r[0] + r[2], screen.x) << size << ": " << r[2] << " wide at " << r[0];
    EXPECT_LE(r[1] + r[3], screen.y) << size << ": " << r[3] << " high at " << r[1];
    EXPECT_GE(r[2], 900) << size;
    ASSERT_TRUE(Close(pid, stack)) << size;
  }
}

// Started maximised, the window restored goes to the place it was kept at, on the screen.
TEST_F(ProgramWindows, RestoredAfterAMaximisedStartTheWindowGoesToItsKeptPlace) {
  const wxSize screen = wxGetDisplaySize();
  pid_t pid = 0;
  std::vector<guitest::ClientWindow> stack;
  guitest::ClientWindow main;
  ASSERT_TRUE(StartOn("[Wnd\\ Manager/MainFrame]\nx=120\ny=90\nw=900\nh=700\nm=1\n", "maximised", pid, stack, main));
  EXPECT_GE(main.rect[2], screen.x - 20) << "started maximised";
  guitest::MaximiseClientWindow(main.id, false);
  // The client area comes just inside the kept place (the window manager's title bar and border
  // between them), at its normal size, whole on the screen.
  const auto atKeptPlace = [&] {
    const int* r = main.rect;
    return r[0] >= 120 && r[0] <= 140 && r[1] >= 90 && r[1] <= 150 && r[2] < screen.x - 20 &&
           r[0] + r[2] <= screen.x && r[1] + r[3] <= screen.y;
  };
  EXPECT_TRUE(guitest::WaitUntil([&] {
    stack = guitest::StackedClientWindows();
    const int m = IndexOfTitle(stack, kRunningProgramTitle);
    if (m >= 0) main = stack[m];
    return m >= 0 && atKeptPlace();
  }, 30)) << Describe(stack);
  guitest::GrabScreen(std::vector<int>{0, 0, screen.x, screen.y}.data(), "program-windows-restored");
}

// A settings file of gigabytes (sparse: a damaged disk's or a runaway writer's), which ended
// every start, is set aside unread: the program comes up on its defaults (not maximised as the
// file kept it) and says which file it set aside and why; what it keeps as it closes goes into a
// new file, and the one set aside stays as it was.
TEST_F(ProgramWindows, ASettingsFileOfGigabytesIsSetAsideAndTheProgramStartsOnItsDefaults) {
  const uintmax_t size = uintmax_t(2) << 30;
  {
    std::ofstream settings(Settings());
    settings << "[Wnd\\ Manager/MainFrame]\nx=0\ny=0\nw=900\nh=700\nm=1\n";
  }
  fs::resize_file(Settings(), size);
  const pid_t pid = Start("large-settings");
  ASSERT_GT(pid, 0);
  const std::string errors = m_root + "/large-settings-err.txt";
  std::vector<guitest::ClientWindow> stack;
  guitest::ClientWindow main;
  ASSERT_TRUE(WaitForStart(stack, main)) << Describe(stack) << "\n" << zdtest::ReadFileBytes(errors);
  const wxSize screen = wxGetDisplaySize();
  guitest::GrabScreen(std::vector<int>{0, 0, screen.x, screen.y}.data(), "program-windows-large-settings");
  EXPECT_NE(zdtest::ReadFileBytes(errors).find(
                "Warning: The settings file " + Settings() +
                " was set aside: it is larger than 1 MB, more than any settings file holds. It is "
                "kept as " + Settings() + ".damaged, and the program starts on its default settings."),
            std::string::npos)
      << zdtest::ReadFileBytes(errors);
  EXPECT_LT(main.rect[2], screen.x - 20) << "maximised as the set-aside file kept it";
  ASSERT_TRUE(Close(pid, stack));
  EXPECT_EQ(fs::file_size(Settings() + ".damaged"), size);
  EXPECT_LT(fs::file_size(Settings()), uintmax_t(64) << 10);
  EXPECT_EQ(SettingOf(Settings(), "Wnd\\ Manager/MainFrame", "m"), "0");
}

// With "Unique Instance" off a second copy runs beside the first: its main window, meant for the
// same place (a fresh profile centres both), comes one step down and right of the first, whole on
// the screen, as desktops cascade their windows.
TEST_F(ProgramWindows, ASecondCopyOpensBesideTheFirst) {
  pid_t first = 0;
  std::vector<guitest::ClientWindow> stack;
  guitest::ClientWindow one;
  ASSERT_TRUE(StartOn("[Advance]\nUnique Instance=0\n", "first", first, stack, one));
  const pid_t second = Start("second");
  ASSERT_GT(second, 0);
  // Both main windows and both start dialogs on the screen, the second main window still.
  guitest::ClientWindow two;
  int last[4] = {-1, -1, -1, -1}, still = 0;
  ASSERT_TRUE(guitest::WaitUntil([&] {
    stack = guitest::StackedClientWindows();
    std::vector<guitest::ClientWindow> mains;
    int welcomes = 0;
    for (const guitest::ClientWindow& w : stack) {
      if (w.title.rfind(kRunningProgramTitle, 0) == 0) mains.push_back(w);
      welcomes += w.title.rfind("Welcome", 0) == 0;
    }
    if (mains.size() != 2 || welcomes != 2) return false;
    two = mains[0].id == one.id ? mains[1] : mains[0];
    still = std::equal(last, last + 4, two.rect) ? still + 1 : 0;
    std::copy(two.rect, two.rect + 4, last);
    return still >= 5;
  }, 120)) << Describe(stack) << "\n" << zdtest::ReadFileBytes(m_root + "/second-err.txt");
  const wxSize screen = wxGetDisplaySize();
  guitest::GrabScreen(std::vector<int>{0, 0, screen.x, screen.y}.data(), "program-windows-second-copy");
  const int dx = two.rect[0] - one.rect[0], dy = two.rect[1] - one.rect[1];
  EXPECT_GT(dx, 0) << Describe(stack);
  EXPECT_EQ(dx, dy) << Describe(stack);
  EXPECT_EQ(two.rect[2], one.rect[2]);
  EXPECT_LE(two.rect[0] + two.rect[2], screen.x) << Describe(stack);
  EXPECT_LE(two.rect[1] + two.rect[3], screen.y) << Describe(stack);
}

// A second start while the user keeps clicking in the running program: the refusal's box comes
// above every window of the running program, says why, and its OK ends the second program.
TEST_F(ProgramWindows, ASecondStartShowsItsRefusalAboveTheRunningProgram) {
  const pid_t first = Start("first");
  ASSERT_GT(first, 0);
  std::vector<guitest::ClientWindow> stack;
  guitest::ClientWindow main;
  ASSERT_TRUE(WaitForStart(stack, main)) << Describe(stack);
  std::set<unsigned long> known;
  for (const guitest::ClientWindow& w : stack) known.insert(w.id);

  // The user is busy in the running program's main window (in a corner the start dialog leaves
  // free) as the second start comes up.
  const wxPoint busy(main.rect[0] + 20, main.rect[1] + main.rect[3] - 20);
  wxUIActionSimulator sim;
  const pid_t second = Start("second", true);
  ASSERT_GT(second, 0);
  int box = -1;
  const bool shown = guitest::WaitUntil([&] {
    sim.MouseMove(busy);
    sim.MouseClick();
    stack = guitest::StackedClientWindows();
    box = -1;
    for (int i = 0; i < static_cast<int>(stack.size()); ++i)
      if (!known.count(stack[i].id)) box = i;
    return box >= 0;
  }, 120);
  ASSERT_TRUE(shown) << Describe(stack) << "\n" << zdtest::ReadFileBytes(m_root + "/second-err.txt");
  // Once the window manager has stacked it, and after a few more clicks of the user.
  for (int i = 0; i < 5; ++i) {
    sim.MouseMove(busy);
    sim.MouseClick();
    guitest::Sleep(0.2);
  }
  stack = guitest::StackedClientWindows();
  box = -1;
  for (int i = 0; i < static_cast<int>(stack.size()); ++i)
    if (!known.count(stack[i].id)) box = i;
  ASSERT_GE(box, 0) << Describe(stack);
  const wxSize screen = wxGetDisplaySize();
  guitest::GrabScreen(std::vector<int>{0, 0, screen.x, screen.y}.data(), "program-windows-second-start");
  for (int i = 0; i < static_cast<int>(stack.size()); ++i) {
    if (known.count(stack[i].id) && stack[i].title != "pointer") {
      EXPECT_GT(box, i) << "the refusal is under '" << stack[i].title << "'; " << Describe(stack);
    }
  }
  EXPECT_NE(stack[box].title.find("Error"), std::string::npos) << stack[box].title;
  // Named as the program's window is.
  EXPECT_EQ(stack[box].title.rfind("Ovisa 3D module", 0), 0u) << stack[box].title;
  // Closed, it ends the second program; the first runs on.
  guitest::CloseClientWindow(stack[box].id);
  int status = 0;
  EXPECT_TRUE(guitest::WaitForProcess(second, 30, &status)) << "the second program waits on something";
  Forget(second);
  stack = guitest::StackedClientWindows();
  EXPECT_GE(IndexOfTitle(stack, kRunningProgramTitle), 0) << Describe(stack);
}

#endif
