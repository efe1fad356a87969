// The patient disc tool: reads the program's disc command file (what to copy where, and the
// auto-run entry), builds an ISO 9660 image with Rock Ridge and Joliet names through xorriso and
// writes it to a drive, or leaves it as an image file.
//
//   morvantis-disc -QueryAvailable [--drive DEVICE]
//   morvantis-disc -CopyFileCommand:FILE (--image NEW-FILE | --drive DEVICE)
//
// The program counts an exit status of 0 or less as failure: this tool exits with 1 when the
// disc or image was made (or, for the query, when it can be), and with 0 otherwise.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tinyxml.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kDone = 1;
constexpr int kFailed = 0;

struct CopyPath {
  std::string source;
  std::string destination;
};

struct Command {
  std::vector<CopyPath> paths;
  std::string executable;
  std::string argument;
};

// Runs a program found through PATH with exactly these arguments (no shell); true when it ended
// normally with status 0.
bool Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "morvantis-disc: cannot start %s\n", argv[0]);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool XorrisoAvailable() {
  const int null = open("/dev/null", O_WRONLY);
  const int saved = dup(STDOUT_FILENO);
  dup2(null, STDOUT_FILENO);
  const bool ok = Run({"xorriso", "-no_rc", "-version"});
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);
  return ok;
}

bool IsDrive(const std::string& device) {
  struct stat st {};
  return ::stat(device.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

// A destination inside the disc: absolute, without "." or ".." steps.
bool IsSafeDestination(const std::string& destination) {
  if (destination.empty() || destination[0] != '/') return false;
  for (const auto& part : fs::path(destination))
    if (part == ".." || part == ".") return false;
  return true;
}

bool ReadCommand(const std::string& file, Command& command) {
  TiXmlDocument document;
  if (!document.LoadFile(file.c_str())) {
    std::fprintf(stderr, "morvantis-disc: cannot read %s\n", file.c_str());
    return false;
  }
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* copier = root ? root->FirstChildElement("FileCopierCommand") : nullptr;
  const TiXmlElement* paths = copier ? copier->FirstChildElement("CopyPathes") : nullptr;
  if (!paths) {
    std::fprintf(stderr, "morvantis-disc: %s is no disc command file\n", file.c_str());
    return false;
  }
  for (const TiXmlElement* path = paths->FirstChildElement("CopyPath"); path;
       path = path->NextSiblingElement("CopyPath")) {
    const char* source = path->Attribute("Source");
    const char* destination = path->Attribute("Destination");
    if (!source || !destination || !IsSafeDestination(destination)) {
      std::fprintf(stderr, "morvantis-disc: a copy path of %s is incomplete or leaves the disc\n", file.c_str());
      return false;
    }
    std::string target = destination;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    std::error_code error;
    if (!fs::exists(source, error)) {
      std::fprintf(stderr, "morvantis-disc: %s does not exist\n", source);
      return false;
    }
    command.paths.push_back({source, target});
  }
  if (const TiXmlElement* autoRun = copier->FirstChildElement("AutoRun")) {
    const char* executable = autoRun->Attribute("Executable");
    const char* argument = autoRun->Attribute("Arguments");
    command.executable = executable ? executable : "";
    command.argument = argument ? argument : "";
    if (!command.executable.empty() && !IsSafeDestination(command.executable)) return false;
  }
  return !command.paths.empty();
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The desktop's auto-run file at the disc's root: starts the entry's executable, both paths taken
// from the disc's own mount point.
std::string AutoRunScript(const Command& command) {
  std::string script =
      "#!/bin/sh\n"
      "here=$(CDPATH= cd -- \"$(dirname -- \"$0\")\" && pwd) || exit 1\n"
      "exec \"$here\"" +
      ShellQuoted(command.executable);
  if (!command.argument.empty()) script += " \"$here\"" + ShellQuoted(command.argument);
  return script + "\n";
}

// Removes a folder of this run's own files when the run ends, whatever the outcome.
struct TemporaryFolder {
  std::string path;
  ~TemporaryFolder() {
    std::error_code error;
    if (!path.empty()) fs::remove_all(path, error);
  }
};

int Burn(const std::string& commandFile, const std::string& image, const std::string& drive) {
  Command command;
  if (!ReadCommand(commandFile, command)) return kFailed;
  if (image.empty() == drive.empty()) {
    std::fprintf(stderr, "morvantis-disc: give either --image or --drive\n");
    return kFailed;
  }
  std::vector<std::string> xorriso = {"xorriso",     "-no_rc",          "-abort_on",  "FAILURE",
                                      "-disk_pattern", "off",           "-iso_rr_pattern", "off",
                                      "-follow",     "param:link",      "-joliet",    "on",
                                      "-rockridge",  "on",              "-compliance", "joliet_long_names",
                                      "-volid",      "PATIENT_DISC"};
  if (!drive.empty()) {
    if (!IsDrive(drive)) {
      std::fprintf(stderr, "morvantis-disc: %s is no drive\n", drive.c_str());
      return kFailed;
    }
    xorriso.insert(xorriso.end(), {"-outdev", drive, "-blank", "as_needed"});
  } else {
    // A new file only: xorriso would add a session to an image already there.
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      std::fprintf(stderr, "morvantis-disc: cannot create the image %s: %s\n", image.c_str(), std::strerror(errno));
      return kFailed;
    }
    ::close(fd);
    xorriso.insert(xorriso.end(), {"-outdev", "stdio:" + image});
  }
  for (const CopyPath& path : command.paths) xorriso.insert(xorriso.end(), {"-map", path.source, path.destination});

  TemporaryFolder folder;
  if (!command.executable.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvantis-autorun-XXXXXX";
    if (!::mkdtemp(pattern.data())) return kFailed;
    folder.path = pattern;
    const std::string script = folder.path + "/autorun.sh";
    {
      std::ofstream out(script, std::ios::binary);
      out << AutoRunScript(command);
    }
    ::chmod(script.c_str(), 0755);
    xorriso.insert(xorriso.end(), {"-map", script, "/autorun.sh"});
  }
  xorriso.insert(xorriso.end(), {"-commit", "-end"});

  if (!Run(xorriso)) {
    if (!image.empty()) ::unlink(image.c_str());
    std::fprintf(stderr, "morvantis-disc: xorriso failed, no disc was made\n");
    return kFailed;
  }
  if (!image.empty()) std::printf("Disc image left at %s\n", image.c_str());
  else std::printf("Disc written in %s\n", drive.c_str());
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandFile, image, drive;
  bool query = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const std::string copyPrefix = "-CopyFileCommand:";
    if (argument == "-QueryAvailable") query = true;
    else if (argument.compare(0, copyPrefix.size(), copyPrefix) == 0) commandFile = argument.substr(copyPrefix.size());
    else if (argument == "--image" && i + 1 < argc) image = argv[++i];
    else if (argument == "--drive" && i + 1 < argc) drive = argv[++i];
    else {
      std::fprintf(stderr, "morvantis-disc: unknown argument %s\n", argument.c_str());
      return kFailed;
    }
  }
  if (query) return XorrisoAvailable() && (drive.empty() || IsDrive(drive)) ? kDone : kFailed;
  if (commandFile.empty()) {
    std::fprintf(stderr, "usage: morvantis-disc -QueryAvailable | -CopyFileCommand:FILE (--image FILE | --drive DEVICE)\n");
    return kFailed;
  }
  return Burn(commandFile, image, drive);
}
