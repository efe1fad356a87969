/*
 * Keeps one process-wide test in a function-local static, which one function swaps and the other
 * consults.
 */
#include "appcore/tools/LayoutViewKinds.h"

#include <utility>

namespace VoruzoCore {

namespace {
LayoutViewKindTest& InstalledTest() {
  static LayoutViewKindTest test;
  return test;
}
}  // namespace

LayoutViewKindTest SetLayoutViewKindTest(LayoutViewKindTest test) {
  return std::exchange(InstalledTest(), std::move(test));
}

bool LayoutShowsViewKind(int layout, int viewKind) {
  const LayoutViewKindTest& test = InstalledTest();
  // Calling an empty std::function throws, so emptiness is checked first.
  return test && test(layout, viewKind);
}

}  // namespace VoruzoCore
