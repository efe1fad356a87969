// Mesa's GL driver is unloaded when the last GL context of the process goes, and the few blocks
// it never frees then show, in the sanitizer build's quick runs, as leaks of an unknown module
// that no suppression can name. One small render window kept for the whole run (reachable from
// here) keeps the driver loaded, so those blocks are attributed to the driver and suppressed like
// every other GL driver leak. Call it before the first render window; without a display it does
// nothing.
#pragma once

#include <vtkRenderWindow.h>

#include <cstdlib>

namespace benchsupport {

inline void KeepGlDriverLoaded() {
  static vtkRenderWindow* anchor = nullptr;
  if (anchor || !std::getenv("DISPLAY")) return;
  anchor = vtkRenderWindow::New();
  anchor->SetOffScreenRendering(1);
  anchor->SetSize(8, 8);
  anchor->Render();
}

}  // namespace benchsupport
