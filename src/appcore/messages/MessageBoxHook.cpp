/*
 * Holds the process's one hook behind a mutex and answers each request through it, or through the
 * log and ClosedBoxAnswer when the hook is empty.
 */
#include "appcore/messages/MessageBoxHook.h"

#include <wx/defs.h>
#include <wx/log.h>

#include <mutex>
#include <utility>

namespace ZenaraDental {

namespace {

std::mutex g_hookMutex;

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  MessageBoxHook previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

int ShowMessageBox(const wxString& text, const wxString& caption, long style) {
  MessageBoxHook hook;
  {
    // Only the copy is made under the lock: the mutex is not recursive, so a hook that itself
    // calls ShowMessageBox or SetMessageBoxHook would otherwise deadlock.
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = Hook();
  }
  if (hook) return hook(text, caption, style);
  wxLogWarning("%s: %s", caption, text);
  return ClosedBoxAnswer(style);
}

int ClosedBoxAnswer(long style) {
  if (style & wxCANCEL) return wxCANCEL;
  if (style & wxYES_NO) return wxNO;
  return wxOK;
}

}  // namespace ZenaraDental
