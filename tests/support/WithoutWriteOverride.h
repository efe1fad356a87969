// Checks that a folder or file the test made read-only is met as read-only, by whoever runs the
// tests. The super-user writes through any permission (its right to override them, which an
// ordinary user does not have); a child process that has given up that right meets the
// permissions as the file's owner does. It keeps its user and its right to read and search every
// folder: it still reaches the program and the test data wherever the checkout stands (a private
// home, a clone read through sudo), which another user (nobody) would not.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zdtest {

// The exit status of a child that could not give up the right.
constexpr int kWriteOverrideKept = 125;

// Gives up, for the calling thread and what it starts, the right to write where the
// permissions forbid it; true when the thread no longer holds it.
inline bool DropWriteOverride() {
  // From the bounding set first (where the thread may change it), so that a program it starts
  // as the super-user does not get the right back.
  if (::prctl(PR_CAPBSET_READ, CAP_DAC_OVERRIDE, 0, 0, 0) == 1) ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned word = CAP_DAC_OVERRIDE / 32, bit = 1u << (CAP_DAC_OVERRIDE % 32);
  // The permitted set too: a file's access check for the super-user counts what it is permitted.
  data[word].effective &= ~bit;
  data[word].permitted &= ~bit;
  data[word].inheritable &= ~bit;
  if (::syscall(SYS_capset, &header, data) != 0 || ::syscall(SYS_capget, &header, data) != 0) return false;
  return (data[word].effective & bit) == 0 && (data[word].permitted & bit) == 0;
}

// Runs `body` in a child process without the right; the child's exit status (what `body`
// returned, kWriteOverrideKept when the right could not be given up), or -1 when it did not end
// normally.
inline int RunWithoutWriteOverride(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(DropWriteOverride() ? body() : kWriteOverrideKept);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Whether `check` holds in a child process without the right.
inline bool HoldsWithoutWriteOverride(const std::function<bool()>& check) {
  return RunWithoutWriteOverride([&check] { return check() ? 0 : 1; }) == 0;
}

}  // namespace zdtest
