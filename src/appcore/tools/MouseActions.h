// The mouse actions the tools give the buttons and the wheel of their views (the values of the
// mouse-mode setting and its keywords).
#pragma once

namespace VoruzoCore {

enum MouseAction : int {
  kMouseLut = 0,
  kMouseDefault = 1,
  kMouseSlice = 16,
  kMouseZoom = 256,
  kMousePan = 4096,
};

}  // namespace VoruzoCore
