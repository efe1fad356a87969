// The GUI-thread poster of a wx application, kept apart so that the loading thread's code needs
// no wx header.
#include <wx/app.h>

#include "appcore/medical/loading/VolumeLoadThread.h"

VolumeLoadThread::GuiPoster WxGuiThreadPoster() {
  return [](std::function<void()> task) {
    if (wxAppConsole* app = wxAppConsole::GetInstance())
      app->CallAfter([task = std::move(task)] { task(); });
  };
}
