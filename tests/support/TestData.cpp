/*
 * Resolves the folders the tests read from, hands out temporary folders, moves whole files in and
 * out of strings and filters what an external validator prints. Missing data and failed reads come
 * back as empty strings, which the skip macros of the header test for. The temporary folders share
 * one locked list that lives until the process exits.
 */
#include "TestData.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace zdtest {
namespace {

std::string ExistingDir(const char* path) {
  std::error_code ec;
  return fs::is_directory(path, ec) ? std::string(path) : std::string();
}

struct TempDirs {
  std::mutex mutex;
  std::vector<fs::path> dirs;
  ~TempDirs() {
    for (const auto& d : dirs) {
      std::error_code ec;
      fs::remove_all(d, ec);
    }
  }
};

// Built on first use and destroyed at normal exit, when its destructor removes the listed folders.
TempDirs& Temps() {
  static TempDirs temps;
  return temps;
}

}  // namespace

std::string TestDataDir() {
  // A variable that is set but names no folder gives "", with no fall back to the built-in path.
  if (const char* env = std::getenv("ZD_TESTDATA_DIR")) return ExistingDir(env);
  return ExistingDir(ZD_TESTDATA_DIR);
}

std::string PydicomDir() { return ExistingDir(ZD_PYDICOM_TESTFILES_DIR); }

std::string MakeTempDir() {
  std::random_device rd;
  fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path p = base / ("zdtest-" + std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    // False for a name that already exists, so another process's folder is not reused and new
    // numbers are drawn.
    if (fs::create_directory(p, ec)) {
      std::lock_guard<std::mutex> lock(Temps().mutex);
      Temps().dirs.push_back(p);
      return p.string();
    }
  }
}

bool DisplayRequired() {
  const char* value = std::getenv("ZD_REQUIRE_DISPLAY");
  return value && *value && std::string(value) != "0";
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  std::ofstream(path, std::ios::binary) << bytes;
}

bool HasDicomValidator() { return std::system("command -v dciodvfy >/dev/null 2>&1") == 0; }

std::string DicomValidatorErrors(const std::string& path, const std::vector<std::string>& accepted) {
  std::string quoted = "'";
  // A quote in the path closes the string, adds an escaped quote and reopens it: a'b becomes
  // 'a'\''b'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::FILE* pipe = popen(("dciodvfy " + quoted + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot run dciodvfy\n";
  std::string errors;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) {
    const std::string text(line);
    if (text.rfind("Error", 0) != 0) continue;
    bool kept = true;
    for (const std::string& finding : accepted) kept = kept && text.find(finding) == std::string::npos;
    if (kept) errors += text;
  }
  pclose(pipe);
  return errors;
}

}  // namespace zdtest
