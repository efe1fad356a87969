// A test program that dies of a signal says where. Without it, a crash in a whole test run shows
// only the launcher's "Segmentation fault" line, and one that does not come back when the test
// runs again alone cannot be traced. The stack of the thread that received the signal goes to
// standard error, which the test command keeps in its log; then the signal takes its usual
// course, so the exit status stays the signal's. Every test program links this file.
//
// Sanitized builds have their own, fuller report: there nothing is installed. Neither is
// anything where a handler is already in place.
#include <execinfo.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

// Only calls a signal handler may make: write(2), no allocation.
void WriteText(const char* text) {
  const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
  static_cast<void>(written);
}

void WriteNumber(long value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  *--p = '\0';
  const bool negative = value < 0;
  unsigned long rest = negative ? 0UL - static_cast<unsigned long>(value)
                                : static_cast<unsigned long>(value);
  do {
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0 && p > digits + 1);
  if (negative) *--p = '-';
  WriteText(p);
}

void WriteHex(uintptr_t value) {
  char digits[2 + 2 * sizeof value + 1];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = "0123456789abcdef"[value & 0xf];
    value >>= 4;
  } while (value != 0);
  *--p = 'x';
  *--p = '0';
  WriteText(p);
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
  // The handler was reset on entry (SA_RESETHAND): a fault in here ends the program at once.
  WriteText("\n*** ");
  WriteText(SignalName(signal));
  // The address the fault was at, where the processor gave one (not for a signal sent by kill).
  if (info && info->si_code > 0 && (signal == SIGSEGV || signal == SIGBUS)) {
    WriteText(" at address ");
    WriteHex(reinterpret_cast<uintptr_t>(info->si_addr));
  }
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  WriteText(" in thread ");
  WriteNumber(static_cast<long>(syscall(SYS_gettid)));
  WriteText(" \"");
  WriteText(name);
  WriteText("\" (the main thread is the process's id ");
  WriteNumber(static_cast<long>(getpid()));
  WriteText("); its stack, innermost first:\n");
  void* frames[64];
  const int count = backtrace(frames, 64);
  backtrace_symbols_fd(frames, count, STDERR_FILENO);
  WriteText("*** end of the stack\n");
  raise(signal);
}

struct FatalSignalReport {
  FatalSignalReport() {
    // The unwinder is loaded now: loading it inside the handler would allocate.
    void* warm[1];
    backtrace(warm, 1);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
      struct sigaction current {};
      if (sigaction(signal, nullptr, &current) != 0) continue;
      const bool untouched =
          !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
      if (untouched) sigaction(signal, &action, nullptr);
    }
  }
};

const FatalSignalReport g_fatalSignalReport;

#endif

}  // namespace
