// The number of threads the process runs now (the kernel's count), to see that kept threads are
// used again rather than new ones started.
#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

inline int ProcessThreadCountNow() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// The count once it has settled: a thread that was just joined has woken its joiner on its way
// out but may still be counted for a moment, until the kernel has taken it out of the process
// (seen once in a whole test run: a count of 7, then 6 with no thread started or ended since).
// Read until two readings 20 ms apart agree, for at most two seconds.
inline int ProcessThreadCount() {
  int last = ProcessThreadCountNow();
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int now = ProcessThreadCountNow();
    if (now == last) return now;
    last = now;
  }
  return last;
}
