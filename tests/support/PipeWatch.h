// Named pipes for the tests of readers given a path that is no regular file: opening a pipe to
// read waits for a writer, so a reader that opens it would hang the test for ever. The read runs
// on a thread of its own; one that still waits after its time is failed, and let go by opening
// the pipe for writing (again and again, as it may open it more than once).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace zdtest {

// A pipe at `path`; false when it cannot be made.
inline bool MakePipe(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

// Runs `read` and returns its result; a read still running after `seconds` fails the test.
template <class Read>
auto ReadWithoutWaitingOn(const std::string& pipe, Read read, const std::string& what,
                          int seconds = 20) {
  auto running = std::async(std::launch::async, read);
  if (running.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
    ADD_FAILURE() << what << " waits on the pipe " << pipe;
    while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
  }
  return running.get();
}

}  // namespace zdtest
