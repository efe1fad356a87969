// The number of threads the process runs now (the kernel's count), to see that kept threads are
// used again rather than new ones started.
#pragma once

#include <fstream>
#include <string>

inline int ProcessThreadCount() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}
