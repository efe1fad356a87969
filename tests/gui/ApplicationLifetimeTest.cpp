// The program's start-up and shut-down around its singletons: where the rendering configuration
// is found, the device colour sets the medical objects get from it, the background service
// stopped first at exit while everything it may use still exists, and where the single-instance
// lock lives.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/snglinst.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramUnderTest.h"
#include "ScopedEnv.h"
#include "TestData.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/medical/VisuVolumeAccess.h"
#include "common/ProgramPaths.h"
#include "gui/shell/Application.h"
#include "gui/shell/MainFrame.h"
#include "presets/VoruzoRenderingManager.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RenderingConfiguration, FoundBesideTheExecutableBeforeTheShippedOne) {
  const std::string shipped =
      ZenaraDental::ProgramDataFile("RenderingParameters/RenderingConfigParameters.xml");
  ASSERT_TRUE(fs::exists(shipped)) << "the program's data folder is linked beside the tests";
  const std::string folder = zdtest::MakeTempDir();
  EXPECT_EQ(Voruzo::FindRenderingConfiguration(folder), shipped);
  EXPECT_EQ(Voruzo::FindRenderingConfiguration(std::string()), shipped);

  fs::create_directories(folder + "/RenderingParameters");
  fs::copy_file(shipped, folder + "/RenderingParameters/RenderingConfigParameters.xml");
  EXPECT_EQ(Voruzo::FindRenderingConfiguration(folder),
            folder + "/RenderingParameters/RenderingConfigParameters.xml");
}

TEST(RenderingConfiguration, MedicalObjectsGetTheDevicesRenderingData) {
  SetColourSetPathResolver(nullptr);
  EXPECT_EQ(DefaultColourSetPath("Any maker", "Any model"), "");

  ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(std::string()));
  // A device the configuration does not know gets the default manufacturer document followed
  // by the default colour set: what the displayed volume builds its rendering model from.
  const std::string text = DefaultColourSetPath("Any maker", "Any model");
  const std::string palettes = fs::path(ZenaraDental::ProgramDataFile(
                                            "RenderingParameters/Palettes/ColorSet_default.xml"))
                                   .string();
  EXPECT_FALSE(text.empty());
  const std::string palette = ReadAll(palettes);
  ASSERT_FALSE(palette.empty());
  // The colour set's own element, whatever the declaration and indentation it is re-written with.
  const size_t open = palette.find('<', palette.find("?>") + 2);
  const std::string root = palette.substr(open, palette.find_first_of(" >", open) - open);
  EXPECT_NE(text.find(root), std::string::npos) << root;
  EXPECT_LT(text.find("<"), text.rfind(root)) << "the manufacturer document comes first";

  Voruzo::ReleaseProgram(nullptr);
  EXPECT_EQ(DefaultColourSetPath("Any maker", "Any model"), "") << "the resolver goes at exit";
}

TEST(ProgramShutdown, TheServiceStopsFirstWhileWhatItUsesStillExists) {
  ASSERT_TRUE(Voruzo::LoadRenderingConfiguration(std::string()));
  ZenaraDental::VoruzoVisuNotificationHandler::GetInstance();

  int calls = 0;
  bool handlerThere = false, renderingThere = false;
  Voruzo::ReleaseProgram([&] {
    ++calls;
    handlerThere = ZenaraDental::VoruzoVisuNotificationHandler::GetExistingInstance() != nullptr;
    renderingThere = !VoruzoRenderingManager::GetInstance()->GetConfigFilePath().empty() &&
                     !DefaultColourSetPath("m", "n").empty();
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(handlerThere);
  EXPECT_TRUE(renderingThere);
  // Afterwards the singletons are gone: a later use makes fresh ones.
  EXPECT_EQ(ZenaraDental::VoruzoVisuNotificationHandler::GetExistingInstance(), nullptr);
  EXPECT_TRUE(VoruzoRenderingManager::GetInstance()->GetConfigFilePath().empty());
  VoruzoRenderingManager::ReleaseInstance();
}

// The lock of "Unique Instance" lives in the session's runtime folder, else in the program's
// folder of the user's cache, never in the home folder; a lock whose process is gone does not
// keep the program from starting, one whose process runs does.
TEST(SingleInstanceLock, LivesInTheSessionFolderElseTheCacheAndOnlyALiveProcessHoldsIt) {
  const std::string root = zdtest::MakeTempDir();
  fs::create_directories(root + "/run");
  fs::create_directories(root + "/home");
  zdtest::ScopedEnv home("HOME", (root + "/home").c_str());
  zdtest::ScopedEnv cache("XDG_CACHE_HOME", (root + "/cache").c_str());
  {
    zdtest::ScopedEnv runtime("XDG_RUNTIME_DIR", (root + "/run").c_str());
    EXPECT_EQ(Voruzo::InstanceLockFolder(), root + "/run");
  }
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
    zdtest::ScopedEnv unusable("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(Voruzo::InstanceLockFolder(), root + "/cache/morvantis") << (runtime ? runtime : "(unset)");
  }
  EXPECT_TRUE(fs::is_directory(root + "/cache/morvantis"));
  {
    zdtest::ScopedEnv noCache("XDG_CACHE_HOME", nullptr);
    zdtest::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(Voruzo::InstanceLockFolder(), root + "/home/.cache/morvantis");
  }

  // A lock left with the number of a process: gone, then running.
  const auto lockHeldBy = [&root](pid_t pid) {
    const std::string lock = root + "/run/VoruzoApp-test";
    zdtest::WriteFileBytes(lock, std::to_string(pid) + std::string(1, '\0'));
    fs::permissions(lock, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    wxSingleInstanceChecker checker("VoruzoApp-test", wxString::FromUTF8(root + "/run"));
    return checker.IsAnotherRunning();
  };
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  EXPECT_FALSE(lockHeldBy(gone));
  const std::string out = root + "/sleep.txt";
  const pid_t running = guitest::StartProcess({"sleep", "60"}, out, {});
  ASSERT_GT(running, 0);
  EXPECT_TRUE(lockHeldBy(running));
  guitest::WaitForProcess(running, 0);
}

}  // namespace

namespace {

// The main window of a copy started beside others (their windows' outer rectangles) steps down
// and right from its place while another stands within a step, and goes back to the work area's
// corner where it would leave the area.
TEST(MainWindowPlace, StepsAsideFromTheWindowsOfOtherCopies) {
  const wxRect area(0, 0, 1280, 1000);
  const wxSize size(900, 700);
  const auto at = [](int x, int y) { return wxRect(x, y, 900, 700); };
  const struct {
    const char* what;
    wxPoint place;
    std::vector<wxRect> others;
    wxPoint expected;
  } cases[] = {
      {"alone", {190, 150}, {}, {190, 150}},
      {"another elsewhere", {190, 150}, {at(600, 150)}, {190, 150}},
      {"another at the place", {190, 150}, {at(190, 150)}, {222, 182}},
      {"two cascaded there", {190, 150}, {at(222, 182), at(190, 150)}, {254, 214}},
      // Between two steps (another desktop's frame): both are too near.
      {"another a little off", {190, 150}, {at(200, 160)}, {254, 214}},
      {"at the area's foot", {370, 290}, {at(370, 290)}, {0, 0}},
      {"the corner taken too", {370, 290}, {at(370, 290), at(0, 0)}, {32, 32}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Voruzo::PlaceBesideOtherCopies(c.place, size, area, c.others), c.expected) << c.what;
}

}  // namespace
