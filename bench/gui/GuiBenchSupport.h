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
// position 0.5 mm apart, in a folder of the run's own under the temporary folder that goes with
// the object. Never shared between runs: the program keeps its analyses beside a series it can
// write, and a run would open the last run's.
class LongSeries {
 public:
  explicit LongSeries(const std::string& phantom)
      : m_folder(fs::temp_directory_path() / ("morvantis-bench-series-" + std::to_string(getpid()))) {
    std::error_code error;
    fs::remove_all(m_folder, error);
    fs::create_directories(m_folder, error);
    if (!error && benchsupport::WriteRepeatedSeries(phantom, LongSeriesSlices(), 0.5, m_folder.string()))
      m_path = m_folder.string();
  }
  ~LongSeries() {
    std::error_code error;
    fs::remove_all(m_folder, error);
  }
  LongSeries(const LongSeries&) = delete;
  LongSeries& operator=(const LongSeries&) = delete;
  // The series' folder; empty when it could not be written.
  const std::string& Path() const { return m_path; }

 private:
  fs::path m_folder;
  std::string m_path;
};

}  // namespace guibench
