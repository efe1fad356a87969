#include "implants/ImplantLog.h"

#include <wx/log.h>

#include <mutex>

#include "appcore/text/StringHelpers.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {

namespace {
std::mutex& ListenerLock() {
  static std::mutex lock;
  return lock;
}
ImplantLogListener& Listener() {
  static ImplantLogListener listener;
  return listener;
}
}  // namespace

void ImplantLogError(const char* file, int line, const std::string& text) {
  ZDDebuggerString(file, line, "implants")("%s", text.c_str());
  wxLogError("%s", ToWxString(text));
  std::lock_guard<std::mutex> guard(ListenerLock());
  if (Listener()) Listener()(text);
}

ImplantLogListener SetImplantLogListener(ImplantLogListener listener) {
  std::lock_guard<std::mutex> guard(ListenerLock());
  ImplantLogListener previous = std::move(Listener());
  Listener() = std::move(listener);
  return previous;
}

}  // namespace ZenaraDental
