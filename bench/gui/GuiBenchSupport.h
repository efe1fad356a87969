// What the window benchmarks share: the event loop turned as the program turns it, waiting on
// a condition, and the long series they open.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "gui/shell/VolumeFiles.h"
#include "../support/BenchOutput.h"
#include "../support/RepeatedSeries.h"

namespace guibench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// One turn of the event loop as the program's runs it: the events waiting, then one idle pass
// when there were any (an idle pass on every turn would send the windows' idle and update
// events a thousand times a second and take the GUI thread's time from the work measured).
inline void Pump() {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  bool handled = wxTheApp->HasPendingEvents();
  while (loop && loop->Pending()) {
    loop->Dispatch();
    handled = true;
  }
  wxTheApp->ProcessPendingEvents();
  if (handled) wxTheApp->ProcessIdle();
}

template <class F>
bool WaitUntil(F condition, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    Pump();
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// CPU seconds of the whole process (every thread).
inline double ProcessCpu() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
         usage.ru_stime.tv_usec / 1e6;
}

// Runs this program again as `self option argument` and reads the two figures it prints (a
// measure taken as the first of a fresh process); false when they cannot be read or the run
// fails.
inline bool TwoFiguresOfAFreshRun(const std::string& option, const std::string& argument,
                                  double& first, double& second) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return false;
  self[length] = '\0';
  const std::string command = "'" + std::string(self) + "' " + option + " '" + argument + "'";
  FILE* child = popen(command.c_str(), "r");
  if (!child) return false;
  const bool read = std::fscanf(child, "%lf %lf", &first, &second) == 2;
  return pclose(child) == 0 && read;
}

// The number of slices of the series the window benchmarks open: 400, 40 in a quick run.
inline int LongSeriesSlices() {
  return benchsupport::QuickRun() ? 40 : 400;
}

// LongSeriesSlices() slices: the phantom's 28 slices repeated, each written with its own
// position 0.5 mm apart (made once and shared through the temporary folder).
inline std::string MakeLongSeries(const std::string& phantom) {
  const int count = LongSeriesSlices();
  const fs::path dir = fs::temp_directory_path() / ("morvantis-bench-" + std::to_string(count));
  char last[32];
  std::snprintf(last, sizeof last, "S%04d.dcm", count - 1);
  if (fs::exists(dir / last)) return dir.string();
  // Written beside it and put in place whole: two runs on one machine may make it at once, and
  // one must never read the slices the other is writing.
  const fs::path part = dir.string() + ".part-" + std::to_string(getpid());
  fs::remove_all(part);
  fs::create_directories(part);
  if (!benchsupport::WriteRepeatedSeries(phantom, count, 0.5, part.string())) {
    fs::remove_all(part);
    return std::string();
  }
  std::error_code error;
  if (fs::exists(dir) && !fs::exists(dir / last)) fs::remove_all(dir, error);  // a run cut short
  fs::rename(part, dir, error);
  if (error) fs::remove_all(part, error);  // another run's came first
  return fs::exists(dir / last) ? dir.string() : std::string();
}

}  // namespace guibench
