// What happens to the files of a folder, as the kernel tells it (inotify): for the tests of steps
// that must leave some files unopened, or that wait for another program's turn, where a look at
// the files afterwards cannot tell (a file opened to write and closed unwritten, a wait).
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zdtest {

class FolderWatch {
 public:
  struct Event {
    std::uint32_t mask;
    std::string name;  // the file of the folder, empty for the folder itself
  };

  // Watches `folder` for the events of `mask` (IN_OPEN, IN_CLOSE_WRITE, IN_DELETE, ...) from now
  // on; Ok() false where the kernel watches nothing.
  FolderWatch(const std::string& folder, std::uint32_t mask)
      : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (m_descriptor >= 0 && ::inotify_add_watch(m_descriptor, folder.c_str(), mask) < 0) {
      ::close(m_descriptor);
      m_descriptor = -1;
    }
  }
  ~FolderWatch() {
    if (m_descriptor >= 0) ::close(m_descriptor);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool Ok() const { return m_descriptor >= 0; }

  // The events told since the last call, without waiting.
  std::vector<Event> Take() {
    std::vector<Event> events;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t length; m_descriptor >= 0 &&
                         (length = ::read(m_descriptor, buffer, sizeof buffer)) > 0;) {
      for (const char* at = buffer; at < buffer + length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        events.push_back({event->mask, event->len > 0 ? std::string(event->name) : std::string()});
        at += sizeof(inotify_event) + event->len;
      }
    }
    return events;
  }

  // Waits until an event that `wanted` takes is told, or `also` (a descriptor, -1 for none)
  // can be read, for up to `longest`; true unless that time ran out first.
  bool WaitFor(const std::function<bool(const Event&)>& wanted, int also = -1,
               std::chrono::milliseconds longest = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + longest;
    for (;;) {
      for (const Event& event : Take())
        if (wanted(event)) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || m_descriptor < 0) return false;
      pollfd watched[2] = {{m_descriptor, POLLIN, 0}, {also, POLLIN, 0}};
      const int ready = ::poll(watched, also >= 0 ? 2 : 1, static_cast<int>(left.count()));
      if (ready > 0 && also >= 0 && (watched[1].revents & (POLLIN | POLLHUP)) != 0) return true;
    }
  }

 private:
  int m_descriptor;
};

}  // namespace zdtest
