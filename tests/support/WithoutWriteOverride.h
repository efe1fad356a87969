// Checks that a folder or file the test made read-only is met as read-only, by whoever runs the
// tests. The super-user writes through any permission (its right to override them, which an
// ordinary user does not have); a child process that has given up that right meets the
// permissions as the file's owner does. It keeps its user and its right to read and search every
// folder: it still reaches the program and the test data wherever the checkout stands (a private
// home, a clone read through sudo), which another user (nobody) would not. A file the test made
// unreadable is met so by a child that gives up the right to read through permissions as well;
// that child reaches only what the permissions give its user (the test's own folders, no
// program of the build).
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <initializer_list>

namespace zdtest {

// The exit status of a child that could not give up the right.
constexpr int kWriteOverrideKept = 125;

// Gives up, for the calling thread and what it starts, the super-user's rights over the
// permissions given (CAP_DAC_OVERRIDE: to read, write and search where the permissions forbid it;
// CAP_DAC_READ_SEARCH: to read and search so); true when the thread holds none of them any more.
inline bool DropPermissionOverrides(std::initializer_list<int> rights) {
  // From the bounding set first (where the thread may change it), so that a program it starts
  // as the super-user does not get them back.
  for (const int right : rights)
    if (::prctl(PR_CAPBSET_READ, right, 0, 0, 0) == 1) ::prctl(PR_CAPBSET_DROP, right, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  // The permitted set too: a file's access check for the super-user counts what it is permitted.
  for (const int right : rights) {
    const unsigned word = right / 32, bit = 1u << (right % 32);
    data[word].effective &= ~bit;
    data[word].permitted &= ~bit;
    data[word].inheritable &= ~bit;
  }
  if (::syscall(SYS_capset, &header, data) != 0 || ::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int right : rights) {
    const unsigned word = right / 32, bit = 1u << (right % 32);
    if ((data[word].effective & bit) != 0 || (data[word].permitted & bit) != 0) return false;
  }
  return true;
}

// Gives up the right to write where the permissions forbid it (and nothing of the right to read
// and search every folder); true when the thread no longer holds it.
inline bool DropWriteOverride() { return DropPermissionOverrides({CAP_DAC_OVERRIDE}); }

// Runs `body` in a child process without the rights given; the child's exit status (what `body`
// returned, kWriteOverrideKept when the rights could not be given up), or -1 when it did not end
// normally.
inline int RunWithoutPermissionOverrides(std::initializer_list<int> rights, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(DropPermissionOverrides(rights) ? body() : kWriteOverrideKept);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs `body` in a child process without the right to write through permissions, as above.
inline int RunWithoutWriteOverride(const std::function<int()>& body) {
  return RunWithoutPermissionOverrides({CAP_DAC_OVERRIDE}, body);
}

// Whether `check` holds in a child process without the right.
inline bool HoldsWithoutWriteOverride(const std::function<bool()>& check) {
  return RunWithoutWriteOverride([&check] { return check() ? 0 : 1; }) == 0;
}

}  // namespace zdtest
