// Table look-up of the portable variant.

#include <algorithm>

#include "processing/BufferTools.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace {

// A sample at or beyond the table's end reads the last entry, so a table built for fewer
// bits than the data actually holds (a 12-bit table over 16-bit samples) never reads
// outside the table; samples inside the table are mapped as they always were.
template <class T>
bool LookUpRect(const T* src, T* dst, const T* table, int32_t length, int32_t width, int32_t height,
                int32_t srcStride, int32_t dstStride) {
  if (src == nullptr || dst == nullptr || table == nullptr) return false;
  if (length <= 0) return false;
  constexpr int32_t kFullLength = 1 << (8 * sizeof(T));
  const uint32_t last = static_cast<uint32_t>(length - 1);
  for (int32_t y = 0; y < height; ++y) {
    const T* s = RowAt(src, srcStride, y);
    T* d = RowAt(dst, dstStride, y);
    if (length >= kFullLength) {
      int32_t x = 0;
      for (; x + 8 <= width; x += 8) {
        const T v0 = table[s[x]], v1 = table[s[x + 1]], v2 = table[s[x + 2]], v3 = table[s[x + 3]],
                v4 = table[s[x + 4]], v5 = table[s[x + 5]], v6 = table[s[x + 6]],
                v7 = table[s[x + 7]];
        d[x] = v0;
        d[x + 1] = v1;
        d[x + 2] = v2;
        d[x + 3] = v3;
        d[x + 4] = v4;
        d[x + 5] = v5;
        d[x + 6] = v6;
        d[x + 7] = v7;
      }
      for (; x < width; ++x) d[x] = table[s[x]];
    } else {
      for (int32_t x = 0; x < width; ++x) d[x] = table[std::min<uint32_t>(s[x], last)];
    }
  }
  return true;
}

}  // namespace

bool BufferTools::LookUp8u(const uint8_t* src, uint8_t* dst, const uint8_t* table, int32_t length,
                           const int32_t& width, const int32_t& height, const int32_t& srcStride,
                           const int32_t& dstStride) {
  return LookUpRect(src, dst, table, length, width, height, srcStride, dstStride);
}

bool BufferTools::LookUp16u(const uint16_t* src, uint16_t* dst, const uint16_t* table,
                            int32_t length, const int32_t& width, const int32_t& height,
                            const int32_t& srcStride, const int32_t& dstStride) {
  return LookUpRect(src, dst, table, length, width, height, srcStride, dstStride);
}
