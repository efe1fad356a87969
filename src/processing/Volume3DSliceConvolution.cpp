/*
 * Convolves each component plane of an image through BufferTools, then, for the mirrored form,
 * replaces the border strips where the kernel would overhang the image by reflections of the
 * filtered interior. convolve2dMirrored first runs ConvolveBufferWithTools, which checks the
 * buffers and calls ConvolvePlane per component, and then MirrorBorder works on the destination.
 * The order matters, as the mirror step copies results that the convolution must already have
 * written. An empty kernel turns the whole operation into a plain copy without mirroring.
 */
#include "processing/Volume3DSliceConvolution.h"

#include <algorithm>
#include <cstring>

#include "image/ZDBuffer.h"
#include "processing/Algorithm3D.h"
#include "processing/BufferTools.h"
#include "processing/ImageBufferOps.h"
#include "processing/ZDConvolutionKernel.h"

namespace {

// The kernel's size, anchor and divisor, as the library operations take them by reference.
struct KernelShape {
  int32_t width, height, centreX, centreY, divisor;
};

// The product is taken in 64 bits because a 32-bit one could overflow for large sizes. Callers
// test this before they dereference the kernel, since null counts as empty.
bool IsEmpty(const ZDConvolutionKernel* kernel) {
  return kernel == nullptr || int64_t{kernel->GetWidth()} * kernel->GetHeight() == 0;
}

// Picks the operation from the source's storage size and signedness alone; the caller has already
// checked that the destination agrees and has a plane i.
bool ConvolvePlane(BufferTools& tools, const ZDBuffer2D& source, ZDBuffer2D& destination, int i,
                   const ZDConvolutionKernel& kernel, const float* normalized) {
  const uint8_t* s = source.planes[i];
  uint8_t* d = destination.planes[i];
  const int32_t* w = kernel.GetWeights();
  const KernelShape k{kernel.GetWidth(), kernel.GetHeight(), kernel.GetCenterX(),
                      kernel.GetCenterY(), kernel.GetDivisor()};
  const int32_t& width = source.width;
  const int32_t& height = source.height;
  const int32_t& ss = source.stride;
  const int32_t& ds = destination.stride;
  switch (source.GetStorageBytes()) {
    case 1:
      if (source.isUnsigned)
        return tools.Convolve8u(s, d, width, height, w, k.width, k.height, k.divisor, k.centreX,
                                k.centreY, ss, ds);
      return tools.Convolve8s(reinterpret_cast<const int8_t*>(s), reinterpret_cast<int8_t*>(d),
                              width, height, w, k.width, k.height, k.divisor, k.centreX, k.centreY,
                              ss, ds);
    case 2:
      if (source.isUnsigned)
        return tools.Convolve16u(reinterpret_cast<const uint16_t*>(s),
                                 reinterpret_cast<uint16_t*>(d), width, height, w, k.width,
                                 k.height, k.divisor, k.centreX, k.centreY, ss, ds);
      return tools.Convolve16s(reinterpret_cast<const int16_t*>(s), reinterpret_cast<int16_t*>(d),
                               width, height, w, k.width, k.height, k.divisor, k.centreX,
                               k.centreY, ss, ds);
    case 4:
      // Four-byte samples are treated as floats and take the normalized weights, so no divisor is
      // passed; the integer cases pass the raw weights together with the divisor.
      if (normalized == nullptr) return false;
      return tools.Convolve32f(reinterpret_cast<const float*>(s), reinterpret_cast<float*>(d),
                               width, height, normalized, k.width, k.height, k.centreX,
                               k.centreY, ss, ds);
    default:
      return false;
  }
}

// The reflection of i about lo and hi (neither repeated), back and forth until it lies in
// lo .. hi: an interior narrower than a strip would otherwise hand the strip samples of the other
// strip, which are no filtered samples (a single interior column or row gives its value to all).
int32_t FoldInto(int32_t i, int32_t lo, int32_t hi) {
  // With lo = hi = 2 the loop would swing between 1 and 3 for ever, hence the early answer.
  // Otherwise it settles: for 2 .. 4, index 7 goes to 1 and then to 3.
  if (hi <= lo) return lo;
  while (i < lo || i > hi) i = i < lo ? 2 * lo - i : 2 * hi - i;
  return i;
}

// Rows lie `pitch` samples apart (at least w).
template <class T>
void MirrorBorder(T* s, int32_t pitch, int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax,
                  int32_t ay) {
  // The anchor must lie inside the kernel; otherwise the strip widths derived from it below would
  // be negative.
  if (s == nullptr || pitch < w || kw <= 0 || kh <= 0 || ax < 0 || ax >= kw || ay < 0 || ay >= kh) return;
  // Smaller than the kernel: no interior to mirror.
  if (w < kw || h < kh) return;
  const int32_t bottom = kh - ay - 1;
  // Last interior column and row. For w = 10, kw = 5 and ax = 2, xr is 7: columns 2 .. 7 are
  // interior, 0 and 1 form the left strip, 8 and 9 the right one. Every pass below reads interior
  // samples only, so no strip depends on another having been filled.
  const int32_t xr = w - kw + ax, yb = h - kh + ay;
  auto row = [&](int32_t y) { return s + static_cast<ptrdiff_t>(y) * pitch; };
  auto column = [&](int32_t x) { return FoldInto(x, ax, xr); };
  auto line = [&](int32_t y) { return FoldInto(y, ay, yb); };
  // With ax = 2, column 1 takes column 3 and column 0 takes column 4, folded back if the interior
  // is narrower.
  for (int32_t y = ay; y <= yb; ++y)
    for (int32_t x = 0; x < ax; ++x) row(y)[x] = row(y)[column(2 * ax - x)];
  // Starting at xr makes the first step copy a sample onto itself, which changes nothing.
  for (int32_t y = ay; y <= yb; ++y)
    for (int32_t x = xr; x < w; ++x) row(y)[x] = row(y)[column(2 * xr - x)];
  const size_t interiorBytes = static_cast<size_t>(xr - ax + 1) * sizeof(T);
  for (int32_t y = 0; y < ay; ++y)
    std::memcpy(row(y) + ax, row(line(2 * ay - y)) + ax, interiorBytes);
  // For k = 0 source and destination are the same row, which memmove permits and memcpy does not.
  for (int32_t k = 0; k <= bottom; ++k)
    std::memmove(row(yb + k) + ax, row(line(yb - k)) + ax, interiorBytes);
  // Corners, from the interior's reflected rows and columns.
  for (int32_t y = 0; y < ay; ++y) {
    // Both coordinates are reflected at once: with ax = ay = 2, column 0 of row 1 takes column 4
    // of row 3.
    for (int32_t x = 0; x < ax; ++x) row(y)[x] = row(line(2 * ay - y))[column(2 * ax - x)];
    for (int32_t x = xr; x < w; ++x) row(y)[x] = row(line(2 * ay - y))[column(2 * xr - x)];
  }
  // For k = 0 this writes the side strips of row yb again, with the values they already hold.
  for (int32_t k = 0; k <= bottom; ++k) {
    for (int32_t x = 0; x < ax; ++x) row(yb + k)[x] = row(line(yb - k))[column(2 * ax - x)];
    for (int32_t x = xr; x < w; ++x) row(yb + k)[x] = row(line(yb - k))[column(2 * xr - x)];
  }
}

}  // namespace

bool ConvolveBufferWithTools(BufferTools* tools, const ZDBuffer2D* source,
                             ZDBuffer2D* destination, const ZDConvolutionKernel* kernel) {
  if (tools == nullptr || source == nullptr || destination == nullptr) return false;
  // Each result needs the source's neighbouring samples, so in-place work is refused. Comparing
  // plane 0 also catches two buffer objects over the same samples. The test precedes the
  // empty-kernel copy, so that copy is refused in place too.
  if (source == destination || source->planes[0] == destination->planes[0]) return false;
  if (IsEmpty(kernel)) return CopyBufferWithTools(tools, source, destination, false);
  if (!source->IsCompatible(*destination) || source->components <= 0 || !kernel->IsValid())
    return false;
  const float* normalized = source->GetStorageBytes() == 4 ? kernel->GetNormalized() : nullptr;
  // A failing plane ends the loop, and the planes before it stay written.
  for (int i = 0; i < source->components; ++i)
    if (!ConvolvePlane(*tools, *source, *destination, i, *kernel, normalized)) return false;
  return true;
}

bool convolve2dMirrored(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                        const ZDConvolutionKernel* kernel) {
  if (!ConvolveBufferWithTools(tools, source, destination, kernel)) return false;
  if (IsEmpty(kernel)) return true;
  uint8_t* plane = destination->planes[0];
  const int32_t w = destination->width, h = destination->height;
  const int bytes = destination->GetStorageBytes();
  // Padded rows are mirrored at their own pitch.
  if (bytes <= 0 || destination->stride % bytes != 0) return false;
  // The stride counts bytes and the pitch counts samples: 24 bytes of 2-byte samples give 12.
  const int32_t pitch = destination->stride / bytes;
  const KernelShape k{kernel->GetWidth(), kernel->GetHeight(), kernel->GetCenterX(),
                      kernel->GetCenterY(), kernel->GetDivisor()};
  // Packed rows take the mirror fill of their sample width; padded rows are mirrored at their
  // own pitch.
  auto mirror = [&](auto* samples) {
    if (pitch == w)
      fillBorderMirror(samples, w, h, k.width, k.height, k.centreX, k.centreY);
    else
      MirrorBorder(samples, pitch, w, h, k.width, k.height, k.centreX, k.centreY);
  };
  // Mirroring only moves samples and never calculates with them, so unsigned types of the right
  // width serve signed and float data as well. The pointer type passed to the lambda selects the
  // overload.
  switch (sampleKind(destination->isUnsigned, bytes)) {
    case 1:
      mirror(plane);
      return true;
    case 2:
    case 3:
      mirror(reinterpret_cast<uint16_t*>(plane));
      return true;
    case 4:
      mirror(reinterpret_cast<uint32_t*>(plane));
      return true;
    default:
      return false;
  }
}

// Rows are packed, so the width doubles as the pitch. For a 4 x 3 image and a 3 x 3 kernel
// anchored at 1, 1, the interior is columns 1 and 2 of row 1; if they hold 5 and 7, every row
// becomes 7, 5, 7, 5.
void fillBorderMirror(uint8_t* s, int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax,
                      int32_t ay) {
  MirrorBorder(s, w, w, h, kw, kh, ax, ay);
}

void fillBorderMirror(uint16_t* s, int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax,
                      int32_t ay) {
  MirrorBorder(s, w, w, h, kw, kh, ax, ay);
}

void fillBorderMirror(uint32_t* s, int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax,
                      int32_t ay) {
  MirrorBorder(s, w, w, h, kw, kh, ax, ay);
}
