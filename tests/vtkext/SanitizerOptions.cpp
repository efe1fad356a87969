#include "RenderLeakGuard.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {
// Mesa's software rasteriser renders on the calling thread, so that the guard covers its
// allocations.
const bool g_singleThreadedRaster = [] {
  setenv("LP_NUM_THREADS", "0", 0);
  return true;
}();
}  // namespace

RenderLeakGuard::RenderLeakGuard() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
}

RenderLeakGuard::~RenderLeakGuard() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
}
