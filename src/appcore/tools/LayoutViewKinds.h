// Which view kinds a layout shows, as the tools that reset their views ask it. The layouts'
// table belongs to the views' layer above this one, which installs its answer at start-up;
// without one, no layout shows any view.
#pragma once

#include <functional>

namespace VoruzoCore {

using LayoutViewKindTest = std::function<bool(int layout, int viewKind)>;

// Installs the test and returns the previous one (empty: no layout shows any view).
LayoutViewKindTest SetLayoutViewKindTest(LayoutViewKindTest test);
bool LayoutShowsViewKind(int layout, int viewKind);

// The 2D view kinds 4 to 4096 that the layout shows, walked as 0, 1, 2, 4 ... 16384.
template <typename F>
void ForEach2DViewKindOfLayout(int layout, F&& f) {
  constexpr int k2DKinds = 0x1FFC;
  for (int kind = 0; kind <= 16384; kind = kind == 0 ? 1 : 2 * kind)
    if ((kind & k2DKinds) != 0 && LayoutShowsViewKind(layout, kind)) f(kind);
}

}  // namespace VoruzoCore
