// The patient disc of the demo head CT: preparing it (data folder links, DICOMDIR, command file),
// the disc tool making its image through xorriso, and xorriso alone copying the same files into
// an image with the same names, the faster of two runs each, with the image sizes.
//   build/release/bench/disc/bench_disc [series folder] [program]
// (defaults: the demo head made by scripts/run.sh, and the build's program).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <wx/init.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/ProgramPaths.h"
#include "gui/printing/DCMBurner.h"
#include "../support/BenchOutput.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
extern char** environ;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs a program (no shell), its output into a file; true on exit status `success`.
bool Run(const std::vector<std::string>& arguments, const std::string& output, int success) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == success;
}

std::string LibrariesAsMaps(const std::string& program, const std::string& scratch) {
  Run({"ldd", program}, scratch, 0);
  std::ifstream in(scratch);
  std::string maps;
  for (std::string line; std::getline(in, line);) {
    const size_t arrow = line.find("=> /");
    if (arrow == std::string::npos) continue;
    std::string path = line.substr(arrow + 3);
    path = path.substr(0, path.find(" ("));
    maps += "0-1 r-xp 0 0:0 0 " + fs::canonical(path).string() + "\n";
  }
  return maps;
}

double MiB(const std::string& file) {
  std::error_code error;
  return static_cast<double>(fs::file_size(file, error)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  wxInitializer initializer;
  wxLog::EnableLogging(false);
  const char* home = std::getenv("HOME");
  const std::string series =
      argc > 1 ? argv[1] : std::string(home ? home : "") + "/.cache/morvantis/demo/cranium-ct";
  const std::string program = argc > 2 ? argv[2] : ZD_PROGRAM;
  if (!fs::is_directory(series)) {
    std::fprintf(stderr, "no series folder %s (scripts/run.sh makes the demo head)\n", series.c_str());
    return 1;
  }
  char scratchPattern[] = "/tmp/bench-disc-XXXXXX";
  const std::string scratch = mkdtemp(scratchPattern);
  setenv("TMPDIR", scratch.c_str(), 1);

  VoruzoCore::DCMBurner* burner = VoruzoCore::DCMBurner::GetInstance();
  burner->Initialize(ZenaraDental::ProgramDataFile("RenderingParameters"), program,
                     LibrariesAsMaps(program, scratch + "/ldd.txt"));
  if (!burner->IsInstalled()) {
    std::fprintf(stderr, "xorriso or the disc tool not found\n");
    return 1;
  }
  // Twice each, in turns, so that neither profits alone from files the first run brought into
  // the page cache; the faster of each is shown.
  double prepare = 1e9, tool = 1e9, alone = 1e9, toolSize = 0, aloneSize = 0;
  bool made = true, copied = true;
  int entries = 0;
  for (int round = 0; round < 2; ++round) {
    const auto t0 = Clock::now();
    std::unique_ptr<VoruzoCore::DiscBurn> burn = burner->GetBurnCommand(series);
    const auto t1 = Clock::now();
    if (!burn) {
      std::fprintf(stderr, "the disc could not be prepared\n");
      return 1;
    }
    made = Run(burn->GetArguments(), scratch + "/tool.txt", 1) && made;
    const auto t2 = Clock::now();
    prepare = std::min(prepare, Seconds(t0, t1));
    tool = std::min(tool, Seconds(t1, t2));
    toolSize = MiB(burn->GetImage());

    // The same sources and names, xorriso alone.
    const std::string plainImage = scratch + "/plain" + std::to_string(round) + ".iso";
    std::vector<std::string> plain = {"xorriso", "-no_rc", "-follow", "param:link", "-joliet", "on", "-rockridge",
                                      "on", "-compliance", "joliet_long_names", "-outdev", "stdio:" + plainImage};
    wxXmlDocument command;
    command.Load(wxString::FromUTF8(burn->GetArguments()[1].substr(17)));
    entries = 0;
    for (wxXmlNode* p = command.GetRoot()->GetChildren()->GetChildren()->GetChildren(); p; p = p->GetNext(), ++entries) {
      std::string destination(p->GetAttribute("Destination").utf8_str());
      while (destination.size() > 1 && destination.back() == '/') destination.pop_back();
      plain.insert(plain.end(), {"-map", std::string(p->GetAttribute("Source").utf8_str()), destination});
    }
    plain.insert(plain.end(), {"-commit", "-end"});
    const auto t3 = Clock::now();
    copied = Run(plain, scratch + "/plain.txt", 0) && copied;
    const auto t4 = Clock::now();
    alone = std::min(alone, Seconds(t3, t4));
    aloneSize = MiB(plainImage);
    std::error_code error;
    fs::remove(burn->GetImage(), error);
    fs::remove(plainImage, error);
  }

  std::printf("patient disc of %s (%d copy entries, %zu libraries)\n", series.c_str(), entries,
              burner->GetLibraries().size());
  std::printf("  prepare (links, DICOMDIR, command file): %8.2f s\n", prepare);
  std::printf("  disc tool to image:                      %8.2f s  %8.1f MiB%s\n", tool, toolSize,
              made ? "" : "  FAILED");
  std::printf("  xorriso alone, same files:               %8.2f s  %8.1f MiB%s\n", alone, aloneSize,
              copied ? "" : "  FAILED");
  std::error_code error;
  fs::remove_all(scratch, error);
  VoruzoCore::DCMBurner::DeleteInstance();
  return made && copied ? 0 : 1;
}
