#pragma once
// The kernel margins shared by the portable and the vectorised convolutions.

#include <cstdint>

namespace buffertools {

struct KernelMargins {
  int32_t left, right, top, bottom;

  // The anchor fixes the margins; an anchor outside the kernel means the centre (rounded
  // towards the top left for even sizes).
  static KernelMargins Of(int32_t kw, int32_t kh, int32_t ax, int32_t ay) {
    KernelMargins m;
    m.right = (ax >= 0 && ax < kw) ? kw - ax - 1 : kw / 2;
    m.bottom = (ay >= 0 && ay < kh) ? kh - ay - 1 : kh / 2;
    m.left = kw - m.right - 1;
    m.top = kh - m.bottom - 1;
    return m;
  }
};

}  // namespace buffertools
