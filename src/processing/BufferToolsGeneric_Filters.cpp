// Square-window filters and morphology, portable variant.

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "processing/BufferTools.h"
#include "processing/BufferToolsFilters.h"
#include "processing/BufferToolsRows.h"

using buffertools::RowAt;

namespace buffertools {

// Result for a window that does not fit or has no extent. Both outcomes agree with a window of one
// sample: its maximum minus its minimum is 0, and its mean, minimum, maximum or median is the
// sample itself.
template <class T>
bool SquareWindowFallback(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
                          int32_t n, int32_t srcStep, int32_t dstStep, bool zeroFrame) {
  if (zeroFrame) return FillPlane<T>(tools, dst, width, height, 0, dstStep);
  return CopyPlane(tools, src, dst, width, height, srcStep, dstStep);
}

// Writes the border where a full window would leave the image, as zeros or as a copy of src. It
// complements the filter loops, which write exactly the samples between these margins.
template <class T>
bool CompleteSquareWindowFrame(BufferTools& tools, const T* src, T* dst, int32_t width,
                               int32_t height, int32_t n, int32_t srcStep, int32_t dstStep,
                               bool zeroFrame) {
  const WindowMargins m = WindowMargins::Of(n);
  if (zeroFrame) {
    return FillFramePlane<T>(tools, dst, width, height, m.low, m.high, m.low, m.high, 0, dstStep);
  }
  return CopyFramePlane(tools, src, dst, width, height, m.low, m.high, m.low, m.high, srcStep,
                        dstStep);
}

// The template bodies live in this source file, so other translation units can link just to the
// types instantiated here. A new sample type needs its own pair of instantiations.
template bool SquareWindowFallback(BufferTools&, const uint8_t*, uint8_t*, int32_t, int32_t,
                                   int32_t, int32_t, int32_t, bool);
template bool SquareWindowFallback(BufferTools&, const uint16_t*, uint16_t*, int32_t, int32_t,
                                   int32_t, int32_t, int32_t, bool);
template bool CompleteSquareWindowFrame(BufferTools&, const uint8_t*, uint8_t*, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, bool);
template bool CompleteSquareWindowFrame(BufferTools&, const uint16_t*, uint16_t*, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, bool);

}  // namespace buffertools

namespace {

using buffertools::WindowMargins;

// Used as a template argument, so the choice of statistic is settled at compile time and costs
// nothing inside the window loops.
enum class Statistic { kBox, kMin, kMax, kGradient };

// Recomputes every window from scratch, as the reference the vectorised bodies are
// checked against. Box sums are kept in 64 bits, so large windows of 16-bit samples
// cannot overflow them.
template <class T, Statistic kStatistic>
bool WindowFilter(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height,
                  int32_t n, int32_t srcStep, int32_t dstStep) {
  // The gradient has a zero border; the other statistics take their border from src.
  constexpr bool kZeroFrame = kStatistic == Statistic::kGradient;
  // In-place use is refused because neighbouring windows overlap and would read results in place
  // of source samples.
  if (src == nullptr || dst == nullptr || src == dst) return false;
  // No full window exists here, or the window is at most one sample, so the plane is handled
  // without the loops.
  if (width < n || height < n || n <= 1) {
    return buffertools::SquareWindowFallback(tools, src, dst, width, height, n, srcStep, dstStep,
                                             kZeroFrame);
  }
  // Rows run from y - low to y + high and columns cover n samples from x - low, so the window is
  // square and stays inside the image when low + high equals n - 1.
  const WindowMargins m = WindowMargins::Of(n);
  const int64_t area = static_cast<int64_t>(n) * n;
  for (int32_t y = m.low; y < height - m.high; ++y) {
    T* d = RowAt(dst, dstStep, y);
    for (int32_t x = m.low; x < width - m.high; ++x) {
      int64_t sum = 0;
      // These start values give way to the first sample. Starting hi at 0 is valid because T is
      // unsigned; a signed type would need its own minimum.
      T lo = std::numeric_limits<T>::max(), hi = 0;
      for (int32_t r = y - m.low; r <= y + m.high; ++r) {
        const T* s = RowAt(src, srcStep, r) + (x - m.low);
        for (int32_t i = 0; i < n; ++i) {
          // The unused statistic is dropped at compile time, so a box filter does no comparisons
          // and the others do no summing.
          if constexpr (kStatistic == Statistic::kBox) sum += s[i];
          if constexpr (kStatistic != Statistic::kBox) {
            lo = std::min(lo, s[i]);
            hi = std::max(hi, s[i]);
          }
        }
      }
      // The mean is truncated, not rounded: a 3 x 3 sum of 26 gives 26 / 9 = 2. It cannot exceed
      // the largest sample, so the cast loses nothing.
      if constexpr (kStatistic == Statistic::kBox) d[x] = static_cast<T>(sum / area);
      if constexpr (kStatistic == Statistic::kMin) d[x] = lo;
      if constexpr (kStatistic == Statistic::kMax) d[x] = hi;
      // hi is at least lo once the window has been read, so the difference is not negative and
      // fits T. The cast undoes the promotion to int.
      if constexpr (kStatistic == Statistic::kGradient) d[x] = static_cast<T>(hi - lo);
    }
  }
  // The border is completed last, and its result becomes the result of the whole filter.
  return buffertools::CompleteSquareWindowFrame(tools, src, dst, width, height, n, srcStep, dstStep,
                                                kZeroFrame);
}

// Orders two values in place, the building block of the three-value sorts below.
template <class T>
void SortPair(T& a, T& b) {
  if (a > b) std::swap(a, b);
}

// Sorts its own copies with three exchanges and returns the middle one. For 5, 1, 3 the first
// exchange gives 1, 5, 3, the second gives 1, 3, 5, and the result is 3.
template <class T>
T MedianOf3(T a, T b, T c) {
  SortPair(a, b);
  SortPair(b, c);
  SortPair(a, b);
  return b;
}

// 3 x 3: the median of nine through sorted triples of each row, rows rotated as the
// window moves down.
template <class T>
bool Median3(const T* src, T* dst, int32_t width, int32_t height, int32_t srcStep,
             int32_t dstStep) {
  // One triple for each column that has both neighbours. Median has already ruled out a width
  // below 3, so the count is at least 1.
  const size_t count = static_cast<size_t>(width - 2);
  struct SortedTriple {
    T low, mid, high;
  };
  std::unique_ptr<SortedTriple[]> buffers[3];
  for (auto& b : buffers) {
    // The buffers are obtained before dst is touched, so a failed allocation returns false with
    // the output unchanged.
    b.reset(new (std::nothrow) SortedTriple[count]);
    if (!b) return false;
  }
  // Triple c covers columns c to c + 2 and is therefore centred on column c + 1. The three
  // exchanges are those of MedianOf3, but here the whole sorted order is kept.
  auto sortRow = [&](int32_t y, SortedTriple* out) {
    const T* s = RowAt(src, srcStep, y);
    for (size_t c = 0; c < count; ++c) {
      T a = s[c], b = s[c + 1], e = s[c + 2];
      SortPair(a, b);
      SortPair(b, e);
      SortPair(a, b);
      out[c] = {a, b, e};
    }
  };
  // The window moves by rotating these pointers, so no triples are copied, while the buffers array
  // keeps ownership.
  SortedTriple* rows[3] = {buffers[0].get(), buffers[1].get(), buffers[2].get()};
  // Rows 0 and 1 are sorted ahead of the loop, which then has just one new row to sort per step.
  sortRow(0, rows[0]);
  sortRow(1, rows[1]);
  for (int32_t y = 1; y + 1 < height; ++y) {
    // At this point rows[0] and rows[1] hold image rows y - 1 and y; this adds y + 1.
    sortRow(y + 1, rows[2]);
    // The extra 1 lines up triple c with its centre column c + 1.
    T* d = RowAt(dst, dstStep, y) + 1;
    for (size_t c = 0; c < count; ++c) {
      // The median of nine is the median of three candidates: the largest low, the middle mid and
      // the smallest high. For the sorted rows 1 2 9, 3 4 5 and 6 7 8 these are 6, 4 and 5, whose
      // median 5 is also the median of the nine values.
      const T lowMax = std::max({rows[0][c].low, rows[1][c].low, rows[2][c].low});
      const T midMed = MedianOf3(rows[0][c].mid, rows[1][c].mid, rows[2][c].mid);
      const T highMin = std::min({rows[0][c].high, rows[1][c].high, rows[2][c].high});
      d[c] = MedianOf3(lowMax, midMed, highMin);
    }
    // Drops the oldest row: rows y and y + 1 move to the front, and the freed buffer comes last,
    // to be overwritten in the next step.
    std::rotate(rows, rows + 1, rows + 3);
  }
  return true;
}

// Selects the element of rank k of a[0..count-1] in place (partition by the value at the
// rank position until the range is one sample).
template <class T>
T SelectRank(T* a, int32_t count, int32_t k) {
  int32_t lo = 0, hi = count - 1;
  // Rank k stays within lo..hi until the range closes on it. For {5, 1, 4} and k = 1, the first
  // pass gives {1, 5, 4} and narrows the range to 1..2; the second gives {1, 4, 5} and ends with
  // a[1] = 4.
  while (lo < hi) {
    // The pivot is held by value, because the swaps below can move the sample at position k.
    const T pivot = a[k];
    int32_t i = lo, j = hi;
    while (i <= j) {
      while (a[i] < pivot) ++i;
      while (a[j] > pivot) --j;
      // Samples equal to the pivot are swapped too. Both indices then move on, so runs of equal
      // values cannot stall the scan.
      if (i <= j) {
        std::swap(a[i], a[j]);
        ++i;
        --j;
      }
    }
    // Now lo..j holds values not above the pivot and i..hi values not below it. The range shrinks
    // to the side that contains k. If k lies between j and i, both lines apply, lo passes hi, and
    // a[k] is already the answer.
    if (j < k) lo = i;
    if (k < i) hi = j;
  }
  return a[k];
}

// Median for window sizes other than 3: each window is gathered into a scratch array and the
// middle rank is selected. SelectRank reorders the array, so it is filled afresh for every sample.
template <class T>
bool MedianN(const T* src, T* dst, int32_t width, int32_t height, int32_t n, int32_t srcStep,
             int32_t dstStep) {
  const int32_t area = n * n;
  // One array serves the whole image. A failed allocation is reported before anything is written
  // to dst.
  std::unique_ptr<T[]> scratch(new (std::nothrow) T[area]);
  if (!scratch) return false;
  const WindowMargins m = WindowMargins::Of(n);
  for (int32_t y = m.low; y < height - m.high; ++y) {
    T* d = RowAt(dst, dstStep, y);
    for (int32_t x = m.low; x < width - m.high; ++x) {
      T* out = scratch.get();
      for (int32_t r = y - m.low; r <= y + m.high; ++r) {
        const T* s = RowAt(src, srcStep, r) + (x - m.low);
        // std::copy returns the end of what it wrote, so the next row is appended directly after
        // this one.
        out = std::copy(s, s + n, out);
      }
      // The rank counts from 0. An odd n gives the true middle, such as rank 12 of 25 for n = 5;
      // an even n gives the upper of the two middle values, such as rank 8 of 16 for n = 4.
      d[x] = SelectRank(scratch.get(), area, area / 2);
    }
  }
  return true;
}

// Checks the arguments, picks the method by window size and completes the border from src. It
// follows the same pattern as WindowFilter, except that the interior pass can fail for lack of
// memory.
template <class T>
bool Median(BufferTools& tools, const T* src, T* dst, int32_t width, int32_t height, int32_t n,
            int32_t srcStep, int32_t dstStep) {
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (width < n || height < n || n <= 1) {
    return buffertools::SquareWindowFallback(tools, src, dst, width, height, n, srcStep, dstStep,
                                             false);
  }
  const bool done = n == 3 ? Median3(src, dst, width, height, srcStep, dstStep)
                           : MedianN(src, dst, width, height, n, srcStep, dstStep);
  // Without an interior the border is not written either, so a failed allocation leaves dst as it
  // was.
  if (!done) return false;
  return buffertools::CompleteSquareWindowFrame(tools, src, dst, width, height, n, srcStep, dstStep,
                                                false);
}

// Matches the public filter signatures, including their const references, so member functions such
// as Erode8u can be passed as values.
template <class T>
using WindowOperation = bool (BufferTools::*)(const T*, T*, const int32_t&, const int32_t&,
                                              const int32_t&, const int32_t&, const int32_t&);

// Both passes of an opening or closing, through `tmp` or else a temporary of rows rounded
// up to eight samples and aligned to 32 bytes. The passes run through the variant's own
// operations.
template <class T>
bool TwoPasses(BufferTools& tools, WindowOperation<T> first, WindowOperation<T> second,
               const T* src, T* dst, T* tmp, int32_t width, int32_t height, int32_t n,
               int32_t srcStep, int32_t dstStep, int32_t tmpStep) {
  // Owns the temporary plane until both passes are done; it stays empty when the caller supplies
  // tmp.
  std::unique_ptr<uint8_t[]> block;
  // A caller's buffer is used with the caller's tmpStep. Otherwise tmpStep is ignored and replaced
  // below.
  if (tmp == nullptr) {
    if (width <= 0 || height <= 0) return false;
    // The step in bytes, computed in 64 bits so that it can be checked before narrowing. For 13
    // samples of 16 bits, (13 + 7) / 8 * 8 gives 16 samples, or 32 bytes.
    const int64_t step = (static_cast<int64_t>(width) + 7) / 8 * 8 * sizeof(T);
    // The passes take their steps as int32_t, so a longer row cannot be described to them.
    if (step > std::numeric_limits<int32_t>::max()) return false;
    // The 32 extra bytes leave room to move the start forward by up to 31 bytes for alignment.
    block.reset(new (std::nothrow) uint8_t[static_cast<size_t>(step) * height + 32]);
    if (!block) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block.get());
    // Moves to the next multiple of 32: a remainder of 8 advances by 24. The outer modulo turns
    // the 32 of an already aligned address into 0.
    tmp = reinterpret_cast<T*>(block.get() + (32 - address % 32) % 32);
    tmpStep = static_cast<int32_t>(step);
  }
  // The first pass must fill the whole temporary, border included, because the second reads all of
  // it. If it fails, dst is not written.
  if (!(tools.*first)(src, tmp, width, height, n, srcStep, tmpStep)) return false;
  // src has been read completely by now, so src and dst may be the same buffer. tmp must differ
  // from both, as the filters above reject equal source and destination pointers.
  return (tools.*second)(tmp, dst, width, height, n, tmpStep, dstStep);
}

}  // namespace

bool BufferTools::FilterBox8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                              const int32_t& height, const int32_t& n, const int32_t& srcStep,
                              const int32_t& dstStep) {
  // The border of the result is a copy of src, not a mean over a smaller window.
  return WindowFilter<uint8_t, Statistic::kBox>(*this, src, dst, width, height, n, srcStep,
                                                dstStep);
}

bool BufferTools::FilterBox16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& n, const int32_t& srcStep,
                               const int32_t& dstStep) {
  return WindowFilter<uint16_t, Statistic::kBox>(*this, src, dst, width, height, n, srcStep,
                                                 dstStep);
}

bool BufferTools::Erode8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                          const int32_t& height, const int32_t& n, const int32_t& srcStep,
                          const int32_t& dstStep) {
  // Each interior sample becomes the minimum of its window, so dark areas grow and bright details
  // narrower than the window vanish.
  return WindowFilter<uint8_t, Statistic::kMin>(*this, src, dst, width, height, n, srcStep,
                                                dstStep);
}

bool BufferTools::Erode16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t& n, const int32_t& srcStep,
                           const int32_t& dstStep) {
  return WindowFilter<uint16_t, Statistic::kMin>(*this, src, dst, width, height, n, srcStep,
                                                 dstStep);
}

bool BufferTools::Dilate8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                           const int32_t& height, const int32_t& n, const int32_t& srcStep,
                           const int32_t& dstStep) {
  // The counterpart of Erode8u with the window maximum: bright areas grow and dark details shrink.
  return WindowFilter<uint8_t, Statistic::kMax>(*this, src, dst, width, height, n, srcStep,
                                                dstStep);
}

bool BufferTools::Dilate16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                            const int32_t& height, const int32_t& n, const int32_t& srcStep,
                            const int32_t& dstStep) {
  return WindowFilter<uint16_t, Statistic::kMax>(*this, src, dst, width, height, n, srcStep,
                                                 dstStep);
}

bool BufferTools::FilterMedian8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                 const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                 const int32_t& dstStep) {
  // T is deduced from the pointers, unlike in the WindowFilter calls, where the statistic has to
  // be named after an explicit sample type.
  return Median(*this, src, dst, width, height, n, srcStep, dstStep);
}

bool BufferTools::FilterMedian16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                  const int32_t& dstStep) {
  return Median(*this, src, dst, width, height, n, srcStep, dstStep);
}

bool BufferTools::MorphGradient8u(const uint8_t* src, uint8_t* dst, const int32_t& width,
                                  const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                  const int32_t& dstStep) {
  // Maximum minus minimum of the window, so flat areas give 0 and edges give their contrast. The
  // border is 0 as well.
  return WindowFilter<uint8_t, Statistic::kGradient>(*this, src, dst, width, height, n, srcStep,
                                                     dstStep);
}

bool BufferTools::MorphGradient16u(const uint16_t* src, uint16_t* dst, const int32_t& width,
                                   const int32_t& height, const int32_t& n, const int32_t& srcStep,
                                   const int32_t& dstStep) {
  return WindowFilter<uint16_t, Statistic::kGradient>(*this, src, dst, width, height, n, srcStep,
                                                      dstStep);
}

// ---- Opening, closing and the mode dispatchers ----

bool BufferTools::Open8u(const uint8_t* src, uint8_t* dst, uint8_t* tmp, const int32_t& width,
                         const int32_t& height, const int32_t& n, const int32_t& srcStep,
                         const int32_t& dstStep, const int32_t& tmpStep) {
  // Opening erodes first and dilates second, which removes small bright details and largely
  // restores the larger shapes. Swapping the two operations would turn it into a closing.
  return TwoPasses<uint8_t>(*this, &BufferTools::Erode8u, &BufferTools::Dilate8u, src, dst, tmp,
                            width, height, n, srcStep, dstStep, tmpStep);
}

bool BufferTools::Close8u(const uint8_t* src, uint8_t* dst, uint8_t* tmp, const int32_t& width,
                          const int32_t& height, const int32_t& n, const int32_t& srcStep,
                          const int32_t& dstStep, const int32_t& tmpStep) {
  // Closing dilates first and erodes second, which fills small dark gaps.
  return TwoPasses<uint8_t>(*this, &BufferTools::Dilate8u, &BufferTools::Erode8u, src, dst, tmp,
                            width, height, n, srcStep, dstStep, tmpStep);
}

bool BufferTools::Open16u(const uint16_t* src, uint16_t* dst, uint16_t* tmp, const int32_t& width,
                          const int32_t& height, const int32_t& n, const int32_t& srcStep,
                          const int32_t& dstStep, const int32_t& tmpStep) {
  // tmpStep is in bytes like the other steps, although tmp points to 16-bit samples.
  return TwoPasses<uint16_t>(*this, &BufferTools::Erode16u, &BufferTools::Dilate16u, src, dst, tmp,
                             width, height, n, srcStep, dstStep, tmpStep);
}

bool BufferTools::Close16u(const uint16_t* src, uint16_t* dst, uint16_t* tmp, const int32_t& width,
                           const int32_t& height, const int32_t& n, const int32_t& srcStep,
                           const int32_t& dstStep, const int32_t& tmpStep) {
  return TwoPasses<uint16_t>(*this, &BufferTools::Dilate16u, &BufferTools::Erode16u, src, dst, tmp,
                             width, height, n, srcStep, dstStep, tmpStep);
}

namespace {

// The operations of one sample type, gathered so that RunMorphology can serve both depths. It is
// filled by position, so the order of the members matters to the two tables below.
template <class T>
struct MorphologySet {
  WindowOperation<T> erode, dilate, box, gradient, median;
  // Opening and closing take an additional tmp pointer and step, so they cannot share the
  // WindowOperation type.
  bool (BufferTools::*open)(const T*, T*, T*, const int32_t&, const int32_t&, const int32_t&,
                            const int32_t&, const int32_t&, const int32_t&);
  bool (BufferTools::*close)(const T*, T*, T*, const int32_t&, const int32_t&, const int32_t&,
                             const int32_t&, const int32_t&, const int32_t&);
};

// Maps the mode number to an operation: 0 erode, 1 dilate, 2 box, 3 gradient, 4 open, 5 close and
// 6 median. Other modes return false without touching dst.
template <class T>
bool RunMorphology(BufferTools& tools, const MorphologySet<T>& set, int32_t mode, const T* src,
                   T* dst, int32_t width, int32_t height, int32_t n, int32_t srcStep,
                   int32_t dstStep) {
  // The position in this array is the mode number, so reordering it would change what callers get.
  const WindowOperation<T> single[] = {set.erode, set.dilate, set.box, set.gradient};
  if (mode >= 0 && mode <= 3)
    return (tools.*single[mode])(src, dst, width, height, n, srcStep, dstStep);
  // Stands in for tmpStep. A null tmp makes the opening and closing allocate their own plane and
  // replace this step.
  const int32_t noStep = 0;
  if (mode == 4)
    return (tools.*set.open)(src, dst, nullptr, width, height, n, srcStep, dstStep, noStep);
  if (mode == 5)
    return (tools.*set.close)(src, dst, nullptr, width, height, n, srcStep, dstStep, noStep);
  if (mode == 6) return (tools.*set.median)(src, dst, width, height, n, srcStep, dstStep);
  return false;
}

}  // namespace

bool BufferTools::Morphology8u(int32_t mode, const uint8_t* src, uint8_t* dst, const int32_t& width,
                               const int32_t& height, const int32_t& n, const int32_t& srcStep,
                               const int32_t& dstStep) {
  // Entries follow the member order of MorphologySet, with median ahead of open and close, not the
  // order of the mode numbers. Several members share a type, so swapped entries would still
  // compile and quietly run the wrong operation.
  static const MorphologySet<uint8_t> kSet = {
      &BufferTools::Erode8u,         &BufferTools::Dilate8u,       &BufferTools::FilterBox8u,
      &BufferTools::MorphGradient8u, &BufferTools::FilterMedian8u, &BufferTools::Open8u,
      &BufferTools::Close8u};
  return RunMorphology(*this, kSet, mode, src, dst, width, height, n, srcStep, dstStep);
}

bool BufferTools::Morphology16u(int32_t mode, const uint16_t* src, uint16_t* dst,
                                const int32_t& width, const int32_t& height, const int32_t& n,
                                const int32_t& srcStep, const int32_t& dstStep) {
  // The 16-bit table must list its operations in the same order as the 8-bit one, so that a mode
  // number means the same at both depths.
  static const MorphologySet<uint16_t> kSet = {
      &BufferTools::Erode16u,         &BufferTools::Dilate16u,       &BufferTools::FilterBox16u,
      &BufferTools::MorphGradient16u, &BufferTools::FilterMedian16u, &BufferTools::Open16u,
      &BufferTools::Close16u};
  return RunMorphology(*this, kSet, mode, src, dst, width, height, n, srcStep, dstStep);
}
