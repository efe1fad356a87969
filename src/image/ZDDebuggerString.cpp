/*
 * Builds a message from location, name and printf-style text and hands it on in pieces through the
 * virtual Output. The call operator is shared: IsEnabled decides whether anything is formatted,
 * and Output decides where the pieces go. The plain class writes them to standard error, while the
 * message box passes each to a process-wide hook. Channel state and hook are atomics, so they can
 * be switched while other threads report.
 */
#include "image/ZDDebuggerString.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// -1: not decided yet (ZD_DEBUG is read at first use), 0 off, 1 on.
std::atomic<int> g_channel{-1};

}  // namespace

bool ZDDebuggerString::IsChannelEnabled() {
  int state = g_channel.load(std::memory_order_relaxed);
  if (state < 0) {
    const char* env = std::getenv("ZD_DEBUG");
    state = (env != nullptr && env[0] != '\0' && std::strcmp(env, "0") != 0) ? 1 : 0;
    int expected = -1;
    // If another thread decided or set the state meanwhile, the exchange fails and leaves that
    // value in `expected`; an explicit setting is thus not overwritten by the environment.
    if (!g_channel.compare_exchange_strong(expected, state)) state = expected;
  }
  return state == 1;
}

void ZDDebuggerString::SetChannelEnabled(bool enabled) { g_channel.store(enabled ? 1 : 0); }

bool ZDDebuggerString::IsEnabled() const { return IsChannelEnabled(); }

ZDDebuggerString::ZDDebuggerString(const char* file, int32_t line, const char* name)
    : file_(file != nullptr ? file : ""), line_(line), name_(name != nullptr ? name : "") {}

std::string ZDDebuggerString::FormatLocation(bool shorten) const {
  if (line_ < 0) return std::string();
  std::string file = file_;
  if (shorten) {
    // Locations come from Windows-built paths as well as our own.
    size_t cut = file.rfind('\\');
    if (cut == std::string::npos) cut = file.rfind('/');
    if (cut != std::string::npos) file.erase(0, cut + 1);
  }
  return file + "(" + std::to_string(line_) + ")";
}

void ZDDebuggerString::operator()(const char* format, ...) {
  if (!IsEnabled()) return;
  std::string prefix = FormatLocation(false);
  if (!prefix.empty()) prefix += " : ";
  if (!name_.empty()) prefix += name_ + " : ";

  char message[kMessageBytes];
  message[0] = '\0';
  bool truncated = false;
  if (format != nullptr && format[0] != '\0') {
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // vsnprintf returns the length of the uncut text without its terminator, so 2047 still fits
    // and 2048 is cut.
    if (length < 0)
      message[0] = '\0';
    else
      truncated = length >= kMessageBytes;
  }

  Output(prefix + message);
  if (truncated)
    Output("... (truncated by ZDDebuggerString::operator() when longer than " +
           std::to_string(kMessageBytes) + " bytes");
  if (!prefix.empty()) Output("\n");
}

void ZDDebuggerString::Output(const std::string& piece) {
  std::fwrite(piece.data(), 1, piece.size(), stderr);
}

namespace {

// Never null, because SetHook swaps null for the default; Output can therefore call it unchecked.
std::atomic<ZDDebuggerMessageBox::Hook> g_messageBoxHook{&ZDDebuggerMessageBox::WriteToStandardError};

}  // namespace

ZDDebuggerMessageBox::Hook ZDDebuggerMessageBox::SetHook(Hook hook) {
  return g_messageBoxHook.exchange(hook != nullptr ? hook : &WriteToStandardError);
}

void ZDDebuggerMessageBox::WriteToStandardError(const std::string& caption,
                                                const std::string& text) {
  // A box of its own suits the line break that ends a message; on a stream it adds nothing.
  if (text.empty() || text == "\n") return;
  std::fprintf(stderr, "%s: %s%s", caption.c_str(), text.c_str(),
               text.back() == '\n' ? "" : "\n");
}

// Runs once per piece, so a hook also receives the truncation note and the closing line break as
// separate calls.
void ZDDebuggerMessageBox::Output(const std::string& piece) {
  const std::string caption =
      (GetName().empty() ? std::string("ZDDebugger") : GetName()) + " : " + FormatLocation(true);
  g_messageBoxHook.load()(caption, piece);
}
