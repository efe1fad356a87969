// What the widget tests set inside the framework's controls: the answers a test display cannot
// give.
#pragma once

#include "widgets/advanced/TransparentCover.h"

namespace ZediduGUIFramework {
namespace Advanced {

// Whether a cover can be shown: 1 yes, 0 no, -1 ask the display (a test display has no
// compositing manager).
struct TransparentCoverTestAccess {
  static void ForceSupported(int answer) { TransparentCover::s_forcedSupport = answer; }
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
