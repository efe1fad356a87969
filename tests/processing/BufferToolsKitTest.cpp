// The optimised variant against the portable one over the shared sizes: equal sample for
// sample where both compute the same thing, within a unit of rounding where the kit rounds
// by its own rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "BufferToolsTestSupport.h"
#include "processing/BufferToolsIPP.h"

namespace {

using bttest::Plane;

// One object of either variant, used through the common base class by the comparisons below.
struct Variants {
  BufferToolsGeneric generic{0};
  BufferToolsIPP kit{0};
};

// Built on first use and kept for the rest of the run, so the tests share the same two objects.
Variants& V() {
  static Variants v;
  return v;
}

// The sample range drawn from: a type's own range for integers; +-1000 for floating types,
// whose range no int64_t holds.
template <class T>
int64_t Top() {
  // Also keeps the limit representable: converting the largest float to int64_t would be
  // undefined.
  if constexpr (std::is_floating_point<T>::value) return 1000;
  else return std::numeric_limits<T>::max();
}
template <class T>
int64_t Bottom() {
  // For integer types lowest() equals min(); together with Top it gives, for example, -32768 to
  // 32767 for int16_t.
  if constexpr (std::is_floating_point<T>::value) return -1000;
  else return std::numeric_limits<T>::lowest();
}

// Runs `call` with both variants on the same random source(s) and the same initial
// destination bytes; the destinations (padding included) and the answers must agree.
template <class S, class D>
void CompareOneSource(const std::string& what,
                      const std::function<bool(BufferTools&, const Plane<S>&, Plane<D>&)>& call,
                      int64_t lo = Bottom<S>(), int64_t hi = Top<S>(), double tolerance = 0) {
  // The seed restarts in each call and advances per size, so a named case sees the same data on
  // every run, whatever ran before it.
  uint32_t seed = 1;
  for (const auto& size : bttest::ComparisonSizes()) {
    Plane<S> src(size.width, size.height, size.pad);
    src.Randomise(seed++, lo, hi);
    // The destinations have one unit more padding than the source, so mixing up the two strides
    // shows as a difference.
    Plane<D> a(size.width, size.height, size.pad + 1), b(size.width, size.height, size.pad + 1);
    // The samples start as zeros, and copying the bytes makes the padding equal as well. Any later
    // difference therefore comes from the calls.
    a.Randomise(seed, 0, 0);
    b.bytes = a.bytes;
    const bool okA = call(V().generic, src, a);
    const bool okB = call(V().kit, src, b);
    // Two refusals count as agreement; the buffers must then still match. A failing ASSERT leaves
    // this helper only, so the calling test goes on with its next case.
    ASSERT_EQ(okA, okB) << what << " " << size.width << "x" << size.height;
    // Zero tolerance means equality byte by byte, padding included. For floating types this is
    // stricter than comparing values, since 0.0 and -0.0 have different bytes.
    if (tolerance == 0) {
      const auto diff = std::mismatch(a.bytes.begin(), a.bytes.end(), b.bytes.begin());
      // The message is built only on failure, when both iterators point at a real byte, so reading
      // through them is valid there.
      ASSERT_TRUE(diff.first == a.bytes.end())
          << what << " " << size.width << "x" << size.height << " pad " << size.pad
          << ": first difference at byte " << (diff.first - a.bytes.begin()) << " ("
          << int(*diff.first) << " vs " << int(*diff.second) << "), row stride " << a.stride;
    } else {
      // The tolerance is absolute for values up to 1 and relative above: 0.001 allows 0.5 at a
      // sample of 500. Padding is not compared on this path.
      for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
          ASSERT_NEAR(static_cast<double>(a.At(x, y)), static_cast<double>(b.At(x, y)),
                      tolerance * std::max(1.0, std::fabs(static_cast<double>(a.At(x, y)))))
              << what << " at " << x << "," << y << " of " << size.width << "x" << size.height;
    }
  }
}

// The one-type form for calls whose source and destination samples match. Callers must name T,
// because it cannot be deduced from a lambda passed as std::function.
template <class T>
void CompareSame(const std::string& what,
                 const std::function<bool(BufferTools&, const Plane<T>&, Plane<T>&)>& call,
                 int64_t lo = Bottom<T>(), int64_t hi = Top<T>(), double tolerance = 0) {
  CompareOneSource<T, T>(what, call, lo, hi, tolerance);
}

// Two sources; `inPlace` 0: separate destination, 1: dst is src1, 2: dst is src2.
template <class T>
void CompareTwoSources(const std::string& what,
                       const std::function<bool(BufferTools&, const T*, int32_t, const T*, int32_t,
                                                T*, int32_t, int32_t, int32_t)>& call,
                       double tolerance = 0) {
  uint32_t seed = 100;
  // The in-place forms matter because a vectorised loop may read a source after storing to it,
  // which the separate destination cannot reveal.
  for (int inPlace = 0; inPlace < 3; ++inPlace) {
    for (const auto& size : bttest::ComparisonSizes()) {
      // The sources and the destination have three different paddings, so swapped strides do not
      // go unnoticed.
      Plane<T> s1(size.width, size.height, size.pad), s2(size.width, size.height, size.pad + 2);
      const int64_t lo = Bottom<T>(), hi = Top<T>();
      s1.Randomise(seed++, lo, hi);
      s2.Randomise(seed++, lo, hi);
      Plane<T> d(size.width, size.height, size.pad + 1);
      d.Randomise(seed, 0, 0);
      // The copies are taken before the first run, since in-place runs overwrite a source and the
      // second variant needs the original data.
      Plane<T> s1b = s1, s2b = s2, db = d;
      auto run = [&](BufferTools& tools, Plane<T>& p1, Plane<T>& p2, Plane<T>& pd) {
        // References are used so that the call works on the plane itself; copying it here would
        // turn the in-place cases into separate ones. The stride then comes from the chosen plane
        // too.
        Plane<T>& out = inPlace == 1 ? p1 : (inPlace == 2 ? p2 : pd);
        return call(tools, p1.Data(), p1.stride, p2.Data(), p2.stride, out.Data(), out.stride,
                    size.width, size.height);
      };
      const bool okA = run(V().generic, s1, s2, d);
      const bool okB = run(V().kit, s1b, s2b, db);
      ASSERT_EQ(okA, okB) << what;
      // Picks the planes by the same rule as `run`, so the comparison looks where the result was
      // written.
      Plane<T>& outA = inPlace == 1 ? s1 : (inPlace == 2 ? s2 : d);
      Plane<T>& outB = inPlace == 1 ? s1b : (inPlace == 2 ? s2b : db);
      // Samples alone are compared, with an absolute tolerance; the default of 0 demands equal
      // values.
      for (int32_t y = 0; y < size.height; ++y)
        for (int32_t x = 0; x < size.width; ++x)
          ASSERT_NEAR(static_cast<double>(outA.At(x, y)), static_cast<double>(outB.At(x, y)),
                      tolerance)
              << what << " in place " << inPlace << " at " << x << "," << y << " of " << size.width
              << "x" << size.height;
    }
  }
}

// ---- square-window filters ---------------------------------------------------------------------

template <class T>
void CompareFilters() {
  using Fn = bool (BufferTools::*)(const T*, T*, const int32_t&, const int32_t&, const int32_t&,
                                   const int32_t&, const int32_t&);
  // The pointers are to members of the base class, so one table of operations serves both
  // variants.
  struct Op {
    const char* name;
    Fn fn;
  };
  std::vector<Op> ops;
  // The methods of the other width have different pointer types and could not be stored in Fn, so
  // that branch must be dropped at compile time.
  if constexpr (sizeof(T) == 1) {
    ops = {{"box", &BufferTools::FilterBox8u},
           {"erode", &BufferTools::Erode8u},
           {"dilate", &BufferTools::Dilate8u},
           {"median", &BufferTools::FilterMedian8u},
           {"gradient", &BufferTools::MorphGradient8u}};
  } else {
    ops = {{"box", &BufferTools::FilterBox16u},
           {"erode", &BufferTools::Erode16u},
           {"dilate", &BufferTools::Dilate16u},
           {"median", &BufferTools::FilterMedian16u},
           {"gradient", &BufferTools::MorphGradient16u}};
  }
  // Sizes 0 and 1 test the answer without a real window, and the even sizes test the window that
  // leans right and down.
  for (const Op& op : ops)
    for (int32_t n : {0, 1, 2, 3, 4, 5, 6, 7, 9}) {
      CompareSame<T>(std::string(op.name) + " n=" + std::to_string(n),
                     [&](BufferTools& t, const Plane<T>& s, Plane<T>& d) {
                       // The member op.fn is looked up first and then applied to t; the outer
                       // parentheses are required because a call binds tighter than .* does.
                       return (t.*op.fn)(s.Data(), d.Data(), s.width, s.height, n, s.stride,
                                         d.stride);
                     });
    }
}

// With AVX2 the minimum and maximum run the vectorised bodies; capped to SSE2 the kit's.
class BufferToolsKitFilterCaps : public bttest::CappedInstructionSets {};
BTTEST_INSTANTIATE_CAPS(BufferToolsKitFilterCaps);

TEST_P(BufferToolsKitFilterCaps, SameAsPortable8u) {
  CompareFilters<uint8_t>();
}
TEST_P(BufferToolsKitFilterCaps, SameAsPortable16u) {
  CompareFilters<uint16_t>();
}

TEST(BufferToolsKitFilters, MorphologyDispatchAndRefusals) {
  // Modes 0 to 6 are the complete set: single filters, opening, closing and median. Window size 3
  // is used throughout.
  for (int32_t mode = 0; mode <= 6; ++mode)
    CompareSame<uint8_t>("mode " + std::to_string(mode),
                         [&](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
                           return t.Morphology8u(mode, s.Data(), d.Data(), s.width, s.height, 3,
                                                 s.stride, d.stride);
                         });
  Plane<uint8_t> p(8, 8);
  const int32_t w = 8, h = 8, n = 3, step = p.stride;
  BufferToolsIPP& kit = V().kit;
  // In-place calls and null pointers are refused before any work, as the shared contract of the
  // filters asks; equal strides do not make an in-place call acceptable.
  EXPECT_FALSE(kit.FilterBox8u(p.Data(), p.Data(), w, h, n, step, step));
  EXPECT_FALSE(kit.Erode8u(nullptr, p.Data(), w, h, n, step, step));
  EXPECT_FALSE(kit.FilterMedian8u(p.Data(), nullptr, w, h, n, step, step));
  EXPECT_FALSE(kit.MorphGradient8u(p.Data(), p.Data(), w, h, n, step, step));
}

// ---- convolution
// -----------------------------------------------------------------------------------

struct Kernel {
  // The entries in Kernels() are brace lists, so they depend on this field order: width, height,
  // weights, divisor, then the optional anchor.
  int32_t kw, kh;
  std::vector<int32_t> weights;
  int32_t divisor;
  // Entries that leave the anchor out pass -1 for both coordinates.
  int32_t ax = -1, ay = -1;
};

std::vector<Kernel> Kernels() {
  // One generator with a fixed seed feeds all random kernels in list order. Inserting a random
  // entry changes the weights of those after it.
  std::mt19937 rng(7);
  auto random = [&](int32_t n, int32_t lo, int32_t hi) {
    std::uniform_int_distribution<int32_t> dist(lo, hi);
    std::vector<int32_t> w(n);
    for (auto& v : w) v = dist(rng);
    return w;
  };
  // The outer product of the row with itself. The row adds up to 16, so the weights add up to 256,
  // the divisor used below, and a constant area keeps its value.
  std::vector<int32_t> binomial(25);
  const int32_t row[5] = {1, 4, 6, 4, 1};
  for (int i = 0; i < 25; ++i) binomial[i] = row[i / 5] * row[i % 5];
  // The list mixes sizes, signs, divisors and anchors, among them one anchor row, 9, that lies
  // outside its 5 x 2 kernel. In the last kernel the positive weights add up to 65539; times 65535
  // that is 4,295,098,365, which is even above the unsigned 32-bit maximum.
  return {{1, 1, {1}, 1},
          {3, 1, {1, 0, -1}, 1},
          {5, 5, binomial, 256},
          {4, 3, random(12, -300, 300), 7, 0, 2},
          {4, 3, random(12, -300, 300), 7, 3, 0},
          {5, 2, random(10, -30, 30), 3, -1, 9},
          {2, 2, random(4, -40, 40), 1},
          {1, 7, random(7, 0, 9), 13},
          {9, 9, random(81, -20, 40), 100},  // large: the kit may take its transform path
          {13, 11, random(143, -5, 9), 3},
          {3, 3, {32767, 32767, 2, 1, 1, 1, -1, -1, -1}, 5}};  // sums beyond single precision
}

// The tolerance stays at 0 here, so division, rounding and clipping must match exactly. Each
// kernel runs on all three sample types, whose ranges make different sums overflow or turn
// negative.
TEST(BufferToolsKitConvolve, SameAsPortableForIntegerSamples) {
  for (const Kernel& k : Kernels()) {
    const std::string what = std::to_string(k.kw) + "x" + std::to_string(k.kh);
    CompareSame<uint8_t>(
        "8u " + what, [&](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
          // The kernel's size and divisor come before the anchor, and the strides come last.
          return t.Convolve8u(s.Data(), d.Data(), s.width, s.height, k.weights.data(), k.kw, k.kh,
                              k.divisor, k.ax, k.ay, s.stride, d.stride);
        });
    CompareSame<uint16_t>(
        "16u " + what, [&](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
          return t.Convolve16u(s.Data(), d.Data(), s.width, s.height, k.weights.data(), k.kw, k.kh,
                               k.divisor, k.ax, k.ay, s.stride, d.stride);
        });
    CompareSame<int16_t>(
        "16s " + what, [&](BufferTools& t, const Plane<int16_t>& s, Plane<int16_t>& d) {
          return t.Convolve16s(s.Data(), d.Data(), s.width, s.height, k.weights.data(), k.kw, k.kh,
                               k.divisor, k.ax, k.ay, s.stride, d.stride);
        });
  }
}

TEST(BufferToolsKitConvolve, FloatKernelsWithinRounding) {
  for (const Kernel& k : Kernels()) {
    std::vector<float> weights(k.weights.begin(), k.weights.end());
    double magnitude = 0;
    // The float method takes no divisor, so it is folded into the weights. The sum of their
    // absolute values bounds how much a result can grow over the largest sample.
    for (float& w : weights) w /= static_cast<float>(k.divisor), magnitude += std::fabs(w);
    // Summation order and the kit's transform path round differently: allow single-precision
    // error on the scale of the largest possible sum (samples up to 100).
    const double tolerance = 1e-5 * std::max(1.0, magnitude * 100);
    CompareSame<float>(
        "32f",
        [&](BufferTools& t, const Plane<float>& s, Plane<float>& d) {
          return t.Convolve32f(s.Data(), d.Data(), s.width, s.height, weights.data(), k.kw, k.kh,
                               k.ax, k.ay, s.stride, d.stride);
        },
        -100, 100, tolerance);
  }
  // The refusals use a valid 3 x 1 kernel and change one argument at a time: the same plane twice,
  // a divisor of zero, and a null kernel.
  Plane<uint8_t> p(8, 8);
  const int32_t w = 8, h = 8, kw = 3, zero = 0, one = 1, step = p.stride;
  const int32_t kernel[3] = {1, 2, 1};
  EXPECT_FALSE(
      V().kit.Convolve8u(p.Data(), p.Data(), w, h, kernel, kw, one, one, zero, zero, step, step));
  Plane<uint8_t> q(8, 8);
  // The zero stands in the place of the divisor; the weights and the separate destination are
  // otherwise acceptable.
  EXPECT_FALSE(
      V().kit.Convolve8u(p.Data(), q.Data(), w, h, kernel, kw, one, zero, zero, zero, step, step));
  EXPECT_FALSE(
      V().kit.Convolve8u(p.Data(), q.Data(), w, h, nullptr, kw, one, one, zero, zero, step, step));
}

// ---- copies, fills, frames, conversions
// ------------------------------------------------------------

TEST(BufferToolsKitCopy, SameAsPortable) {
  CompareSame<uint8_t>("copy8", [](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
    return t.Copy8u(s.Data(), d.Data(), s.width, s.height, s.stride, d.stride);
  });
  // A fill has no source; the plane the helper passes is ignored, and just the destination is
  // compared.
  CompareSame<uint16_t>("fill16", [](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
    const uint16_t v = 4321;
    return t.Fill16u(d.Data(), s.width, s.height, v, d.stride);
  });
  for (int32_t m : {0, 1, 2, 5, 40})
    CompareSame<uint16_t>("frame16 " + std::to_string(m),
                          [&](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
                            // Gives the four frame widths two different values: m = 5 yields 5, 3,
                            // 3, 5 and m = 0 yields 0, 1, 1, 0. The largest, 40 with 21, tries
                            // frames that can exceed a small plane.
                            const int32_t r = m / 2 + 1;
                            return t.CopyFrame16u(s.Data(), d.Data(), s.width, s.height, m, r, r, m,
                                                  s.stride, d.stride);
                          });
  Plane<uint8_t> p(4, 4);
  EXPECT_FALSE(V().kit.Copy8u(nullptr, p.Data(), 4, 4, 4, p.stride));
  // Copying a plane onto itself is accepted, in contrast to the window filters, because no sample
  // depends on another.
  EXPECT_TRUE(V().kit.Copy8u(p.Data(), p.Data(), 4, 4, p.stride, p.stride));
  EXPECT_FALSE(V().kit.Fill8u(nullptr, 4, 4, 1, 4));
  // The regions would overlap, but a width of 0 leaves nothing to copy, so the answer is still
  // true.
  EXPECT_TRUE(V().kit.Copy8u(p.Data(), p.Data() + 1, 0, 4, p.stride, p.stride));
}

TEST(BufferToolsKitConvert, SameAsPortable) {
// Wraps a conversion method in a lambda and uses its name as the failure text. It is a macro
// because the method name has to appear both as code and as a string.
#define ZD_CMP_CONVERT(Op, S, D, lo, hi)                                        \
  CompareOneSource<S, D>(                                                       \
      #Op,                                                                      \
      [](BufferTools& t, const Plane<S>& s, Plane<D>& d) {                      \
        return t.Op(s.Data(), d.Data(), s.width, s.height, s.stride, d.stride); \
      },                                                                        \
      lo, hi)
  ZD_CMP_CONVERT(Convert8uTo16u, uint8_t, uint16_t, 0, 255);
  // The source range goes far past 255, so this covers how values that do not fit are narrowed;
  // both variants must do it the same way.
  ZD_CMP_CONVERT(Convert16uTo8u, uint16_t, uint8_t, 0, 65535);
  ZD_CMP_CONVERT(Convert8uTo8s, uint8_t, int8_t, 0, 255);
  ZD_CMP_CONVERT(Convert8sTo8u, int8_t, uint8_t, -128, 127);
  ZD_CMP_CONVERT(Convert16uTo16s, uint16_t, int16_t, 0, 65535);
  ZD_CMP_CONVERT(Convert16sTo16u, int16_t, uint16_t, -32768, 32767);
  ZD_CMP_CONVERT(Convert8uTo32f, uint8_t, float, 0, 255);
  ZD_CMP_CONVERT(Convert16uTo32f, uint16_t, float, 0, 65535);
  ZD_CMP_CONVERT(Convert16sTo32f, int16_t, float, -32768, 32767);
#undef ZD_CMP_CONVERT
  // Float sources with halves, negatives and values past every range.
  auto floats = [](BufferTools& t, const Plane<float>& s, auto& d, auto op) {
    // Works on a copy, since the source is const and is needed unchanged by the second variant.
    // The copy has the same layout, which is why s.stride is valid for it below.
    Plane<float> halves = s;
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x) halves.At(x, y) = s.At(x, y) * 0.5f;
    return (t.*op)(halves.Data(), d.Data(), s.width, s.height, s.stride, d.stride);
  };
  // After halving, the samples run from -50 to 350 and so pass both ends of 0 to 255.
  CompareOneSource<float, uint8_t>(
      "32f->8u",
      [&](BufferTools& t, const Plane<float>& s, Plane<uint8_t>& d) {
        return floats(t, s, d, &BufferTools::Convert32fTo8u);
      },
      -100, 700);
  // Halving gives -50 to 70000, beyond 65535 at the top.
  CompareOneSource<float, uint16_t>(
      "32f->16u",
      [&](BufferTools& t, const Plane<float>& s, Plane<uint16_t>& d) {
        return floats(t, s, d, &BufferTools::Convert32fTo16u);
      },
      -100, 140000);
  // Halving gives -35000 to 35000, beyond both limits of a signed 16-bit sample.
  CompareOneSource<float, int16_t>(
      "32f->16s",
      [&](BufferTools& t, const Plane<float>& s, Plane<int16_t>& d) {
        return floats(t, s, d, &BufferTools::Convert32fTo16s);
      },
      -70000, 70000);
}

// ---- statistics --------------------------------------------------------------------------------

TEST(BufferToolsKitStatistics, SameAsPortable) {
  BufferToolsGeneric& g = V().generic;
  BufferToolsIPP& k = V().kit;
  uint32_t seed = 9;
  for (const auto& size : bttest::ComparisonSizes()) {
    Plane<uint8_t> a(size.width, size.height, size.pad);
    Plane<uint16_t> b(size.width, size.height, size.pad);
    Plane<float> f(size.width, size.height, size.pad);
    a.Randomise(seed++, 0, 255);
    // The 16-bit samples stop at 4095 so that the histogram of 4096 bins further down has a bin
    // for each value.
    b.Randomise(seed++, 0, 4095);
    f.Randomise(seed++, -5000, 5000);
    const int32_t w = size.width, h = size.height;
    // The pairs cover limits wider than the sample type, an ordinary range, a single value and a
    // reversed range.
    for (auto [lo, hi] : {std::pair<int32_t, int32_t>{-5, 300}, {10, 200}, {77, 77}, {9, 3}})
      EXPECT_EQ(g.CountInRange8u(a.Data(), w, h, lo, hi, a.stride),
                k.CountInRange8u(a.Data(), w, h, lo, hi, a.stride));
    EXPECT_FLOAT_EQ(g.PercentInRange8u(a.Data(), w, h, 10, 99, a.stride),
                    k.PercentInRange8u(a.Data(), w, h, 10, 99, a.stride));
    // The means may differ slightly because the variants can sum in a different order or
    // precision; the wider 16-bit values get the wider allowance.
    EXPECT_NEAR(g.Mean8u(a.Data(), w, h, a.stride), k.Mean8u(a.Data(), w, h, a.stride), 1e-3);
    EXPECT_NEAR(g.Mean16u(b.Data(), w, h, b.stride), k.Mean16u(b.Data(), w, h, b.stride), 1e-2);
    float m1 = 0, d1 = 0, m2 = 0, d2 = 0;
    // Besides the numbers, the two answers must agree, so a size that one variant refuses must be
    // refused by the other.
    EXPECT_EQ(g.MeanStdDev16u(b.Data(), w, h, &m1, &d1, b.stride),
              k.MeanStdDev16u(b.Data(), w, h, &m2, &d2, b.stride));
    EXPECT_NEAR(m1, m2, 1e-2);
    EXPECT_NEAR(d1, d2, 1e-2);
    EXPECT_EQ(g.MeanStdDev8u(a.Data(), w, h, &m1, &d1, a.stride),
              k.MeanStdDev8u(a.Data(), w, h, &m2, &d2, a.stride));
    EXPECT_NEAR(m1, m2, 1e-3);
    EXPECT_NEAR(d1, d2, 1e-3);
    // Index 0 holds the portable result and index 1 the kit's.
    uint8_t lo8[2], hi8[2];
    uint16_t lo16[2], hi16[2];
    float lof[2], hif[2];
    EXPECT_TRUE(g.MinMax8u(a.Data(), w, h, &lo8[0], &hi8[0], a.stride));
    EXPECT_TRUE(k.MinMax8u(a.Data(), w, h, &lo8[1], &hi8[1], a.stride));
    EXPECT_TRUE(g.MinMax16u(b.Data(), w, h, &lo16[0], &hi16[0], b.stride));
    EXPECT_TRUE(k.MinMax16u(b.Data(), w, h, &lo16[1], &hi16[1], b.stride));
    EXPECT_TRUE(g.MinMax32f(f.Data(), w, h, &lof[0], &hif[0], f.stride));
    EXPECT_TRUE(k.MinMax32f(f.Data(), w, h, &lof[1], &hif[1], f.stride));
    EXPECT_EQ(lo8[0], lo8[1]);
    EXPECT_EQ(hi8[0], hi8[1]);
    EXPECT_EQ(lo16[0], lo16[1]);
    EXPECT_EQ(hi16[0], hi16[1]);
    // Exact equality is right even for floats: a minimum or maximum is one of the samples and
    // involves no rounding.
    EXPECT_EQ(lof[0], lof[1]);
    EXPECT_EQ(hif[0], hif[1]);
    // The single-result methods overwrite the kit's slots, which are then compared with the
    // portable values again.
    EXPECT_TRUE(k.Min16u(b.Data(), w, h, &lo16[1], b.stride));
    EXPECT_TRUE(k.Max32f(f.Data(), w, h, &hif[1], f.stride));
    EXPECT_EQ(lo16[0], lo16[1]);
    EXPECT_EQ(hif[0], hif[1]);
    // With 100 bins, samples from 100 to 255 have no bin of their own, so both variants must treat
    // them alike.
    for (int32_t bins : {256, 100}) {
      // Starting at -1 exposes a bin that is left unwritten or added to without being cleared, if
      // just one variant does so.
      std::vector<int32_t> h1(bins, -1), h2(bins, -1);
      EXPECT_TRUE(g.Histogram8u(a.Data(), w, h, a.stride, h1.data(), bins));
      EXPECT_TRUE(k.Histogram8u(a.Data(), w, h, a.stride, h2.data(), bins));
      EXPECT_EQ(h1, h2);
    }
    std::vector<int32_t> h1(4096, -1), h2(4096, -1);
    EXPECT_TRUE(g.Histogram16u(b.Data(), w, h, b.stride, h1.data(), 4096));
    EXPECT_TRUE(k.Histogram16u(b.Data(), w, h, b.stride, h2.data(), 4096));
    EXPECT_EQ(h1, h2);
  }
}

TEST(BufferToolsKitStatistics, NullAndEmptyRegions) {
  BufferToolsIPP& k = V().kit;
  const int32_t zero = 0, four = 4, step = 4;
  uint8_t data[16] = {};
  // A count of 0 is a valid result, so invalid input is reported as -1. A reversed range counts as
  // invalid too, as the next check shows.
  EXPECT_EQ(k.CountInRange8u(nullptr, four, four, 0, 9, step), -1);
  EXPECT_EQ(k.CountInRange8u(data, four, four, 9, 3, step), -1);
  EXPECT_EQ(k.Mean8u(nullptr, four, four, step), 0.0f);
  EXPECT_EQ(k.Mean8u(data, zero, four, step), 0.0f);
  // The starting value 7 proves that the outputs are set to 0 even though the call on an empty
  // region answers false.
  float m = 7, d = 7;
  EXPECT_FALSE(k.MeanStdDev8u(data, zero, four, &m, &d, step));
  EXPECT_EQ(m, 0.0f);
  EXPECT_EQ(d, 0.0f);
  uint8_t v = 0;
  EXPECT_FALSE(k.Min8u(nullptr, four, four, &v, step));
  int32_t counters[256];
  EXPECT_FALSE(k.Histogram8u(nullptr, four, four, step, counters, 256));
  EXPECT_FALSE(k.Histogram8u(data, four, four, step, nullptr, 256));
}

// ---- arithmetic
// -----------------------------------------------------------------------------------

TEST(BufferToolsKitArithmetic, SameAsPortable) {
  // Several constants reach past the sample range: 300 and -1000 push every 8-bit sample out of
  // it, and -255 is the first negative value that leaves none above 0.
  for (int32_t value : {0, 1, 77, 300, -5, -255, -1000})
    CompareSame<uint8_t>("addc8 " + std::to_string(value),
                         [&](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
                           return t.AddConstant8u(s.Data(), d.Data(), value, s.width, s.height,
                                                  s.stride, d.stride);
                         });
  // 70000 exceeds the 16-bit range by itself, so it must not be cut down to the sample type before
  // it is added.
  for (int32_t value : {0, 1000, -40000, 70000})
    CompareSame<uint16_t>("addc16 " + std::to_string(value),
                          [&](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
                            return t.AddConstant16u(s.Data(), d.Data(), value, s.width, s.height,
                                                    s.stride, d.stride);
                          });
  // Combines shifts with factors that include 0 and 1, so the results run from all zeros to
  // products that need more than 8 bits.
  for (int32_t shift : {0, 1, 3, 8})
    for (int32_t value : {0, 1, 8, 200}) {
      CompareSame<uint8_t>(
          "mulc8", [&](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
            return t.MultiplyConstant8u(s.Data(), d.Data(), static_cast<uint8_t>(value), shift,
                                        s.width, s.height, s.stride, d.stride);
          });
      CompareSame<uint16_t>(
          "mulc16", [&](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
            // The largest factor is 200 * 300 = 60000, which still fits uint16_t, so the cast
            // loses nothing.
            return t.MultiplyConstant16u(s.Data(), d.Data(), static_cast<uint16_t>(value * 300),
                                         shift, s.width, s.height, s.stride, d.stride);
          });
    }
  // Covers a constant that changes nothing, one that flips just the top bit and one with mixed
  // bits.
  for (uint16_t value : {0, 0x8000, 0x1234})
    CompareSame<uint16_t>(
        "xor16", [&](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
          return t.XorConstant16u(s.Data(), d.Data(), value, s.width, s.height, s.stride, d.stride);
        });
  // 0 for the sum and 1 for the product are the neutral constants, which an implementation may
  // treat as a plain copy. Float results are compared byte for byte here.
  const float two = 2.5f, zero = 0.0f, one = 1.0f;
  for (float c : {two, zero})
    CompareSame<float>(
        "addc32f",
        [&](BufferTools& t, const Plane<float>& s, Plane<float>& d) {
          return t.AddConstant32f(s.Data(), d.Data(), c, s.width, s.height, s.stride, d.stride);
        },
        -1000, 1000);
  for (float c : {two, one})
    CompareSame<float>(
        "mulc32f",
        [&](BufferTools& t, const Plane<float>& s, Plane<float>& d) {
          return t.MultiplyConstant32f(s.Data(), d.Data(), c, s.width, s.height, s.stride,
                                       d.stride);
        },
        -1000, 1000);
}

TEST(BufferToolsKitArithmetic, TwoSourcesSameAsPortable) {
  for (int32_t shift : {0, 1, 4, 9}) {
    // The helper passes each pointer with its stride; the lambda puts them into the order of the
    // method, which takes all strides at the end.
    CompareTwoSources<uint8_t>(
        "mul8", [&](BufferTools& t, const uint8_t* a, int32_t as, const uint8_t* b, int32_t bs,
                    uint8_t* d, int32_t ds, int32_t w,
                    int32_t h) { return t.Multiply8u(a, b, d, shift, w, h, as, bs, ds); });
    // The 16-bit cases use shifts of 8, 9, 12 and 17, because a product of two 16-bit samples can
    // need 32 bits.
    CompareTwoSources<uint16_t>(
        "mul16", [&](BufferTools& t, const uint16_t* a, int32_t as, const uint16_t* b, int32_t bs,
                     uint16_t* d, int32_t ds, int32_t w,
                     int32_t h) { return t.Multiply16u(a, b, d, shift + 8, w, h, as, bs, ds); });
    CompareTwoSources<int16_t>(
        "mul16s", [&](BufferTools& t, const int16_t* a, int32_t as, const int16_t* b, int32_t bs,
                      int16_t* d, int32_t ds, int32_t w,
                      int32_t h) { return t.Multiply16s(a, b, d, shift + 8, w, h, as, bs, ds); });
  }
  CompareTwoSources<uint8_t>(
      "absdiff8", [](BufferTools& t, const uint8_t* a, int32_t as, const uint8_t* b, int32_t bs,
                     uint8_t* d, int32_t ds, int32_t w,
                     int32_t h) { return t.AbsoluteDifference8u(a, b, d, w, h, as, bs, ds); });
  CompareTwoSources<uint16_t>(
      "absdiff16", [](BufferTools& t, const uint16_t* a, int32_t as, const uint16_t* b, int32_t bs,
                      uint16_t* d, int32_t ds, int32_t w,
                      int32_t h) { return t.AbsoluteDifference16u(a, b, d, w, h, as, bs, ds); });
  CompareTwoSources<uint8_t>(
      "max8",
      [](BufferTools& t, const uint8_t* a, int32_t as, const uint8_t* b, int32_t bs, uint8_t* d,
         int32_t ds, int32_t w, int32_t h) { return t.Max2Buffers8u(a, b, d, w, h, as, bs, ds); });
  CompareTwoSources<uint16_t>(
      "min16",
      [](BufferTools& t, const uint16_t* a, int32_t as, const uint16_t* b, int32_t bs, uint16_t* d,
         int32_t ds, int32_t w, int32_t h) { return t.Min2Buffers16u(a, b, d, w, h, as, bs, ds); });
  // Sums reach 2000 in magnitude, where neighbouring floats are about 0.00012 apart, so 0.001
  // permits a few steps.
  CompareTwoSources<float>(
      "add32f",
      [](BufferTools& t, const float* a, int32_t as, const float* b, int32_t bs, float* d,
         int32_t ds, int32_t w, int32_t h) { return t.Add32f(a, b, d, w, h, as, bs, ds); },
      1e-3);
  // Products reach 1,000,000, where neighbouring floats are 0.0625 apart; the tolerance of 0.1
  // permits one such step.
  CompareTwoSources<float>(
      "mul32f",
      [](BufferTools& t, const float* a, int32_t as, const float* b, int32_t bs, float* d,
         int32_t ds, int32_t w, int32_t h) { return t.Multiply32f(a, b, d, w, h, as, bs, ds); },
      1e-1);
}

// ---- look-up
// -----------------------------------------------------------------------------------------

TEST(BufferToolsKitLookUp, SameAsPortableForEveryTableForm) {
  std::vector<uint8_t> t8(256);
  // A falling table, from 255 at index 0 to 128 at index 255, in which two neighbouring indices
  // share a value.
  for (int i = 0; i < 256; ++i) t8[i] = static_cast<uint8_t>(255 - i / 2);
  std::vector<uint16_t> t16(65536);
  // The cast keeps the low 16 bits, which makes the table jump up and down, so reading a
  // neighbouring entry gives a visibly wrong value.
  for (int i = 0; i < 65536; ++i) t16[i] = static_cast<uint16_t>((i * 7) ^ 0x5a5a);
  // Samples are drawn from 0 to length - 1, so shorter tables are tested without an index past
  // their end.
  for (int32_t length : {256, 100, 64}) {
    for (bool inPlace : {false, true})
      CompareSame<uint8_t>(
          "lut8 " + std::to_string(length) + (inPlace ? " in place" : ""),
          [&](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
            if (!inPlace)
              return t.LookUp8u(s.Data(), d.Data(), t8.data(), length, s.width, s.height, s.stride,
                                d.stride);
            // Assigning the plane replaces the destination's stride along with its samples, so
            // d.stride is used for both sides of the in-place call.
            d = s;
            return t.LookUp8u(d.Data(), d.Data(), t8.data(), length, s.width, s.height, d.stride,
                              d.stride);
          },
          0, length - 1);
  }
  // Covers the full table, a shorter power of two and a length that is not a power of two.
  for (int32_t length : {65536, 4096, 3000}) {
    for (bool inPlace : {false, true})
      CompareSame<uint16_t>(
          "lut16 " + std::to_string(length) + (inPlace ? " in place" : ""),
          [&](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
            if (!inPlace)
              return t.LookUp16u(s.Data(), d.Data(), t16.data(), length, s.width, s.height,
                                 s.stride, d.stride);
            d = s;
            return t.LookUp16u(d.Data(), d.Data(), t16.data(), length, s.width, s.height, d.stride,
                               d.stride);
          },
          0, length - 1);
  }
  uint8_t p[4] = {};
  EXPECT_FALSE(V().kit.LookUp8u(p, p, nullptr, 256, 4, 1, 4, 4));
  EXPECT_FALSE(V().kit.LookUp8u(nullptr, p, t8.data(), 256, 4, 1, 4, 4));
}

// ---- geometry
// -------------------------------------------------------------------------------------------

TEST(BufferToolsKitGeometry, RotationsAndFlipsSameAsPortable) {
  // The count 4 is one more than the turns that differ; whatever answer the portable variant
  // gives, the kit must give too.
  for (int32_t turns : {0, 1, 2, 3, 4}) {
    uint32_t seed = 5;
    for (const auto& size : bttest::ComparisonSizes()) {
      Plane<uint16_t> src(size.width, size.height, size.pad);
      src.Randomise(seed++, 0, 65535);
      const bool odd = turns % 2 == 1;
      // A quarter turn swaps width and height, so for turns 1 and 3 the destination of a 5 x 2
      // source is 2 x 5.
      Plane<uint16_t> a(odd ? size.height : size.width, odd ? size.width : size.height, 3);
      Plane<uint16_t> b = a;
      const bool okA = V().generic.RotateQuarter16u(src.Data(), a.Data(), size.width, size.height,
                                                    turns, src.stride, a.stride);
      const bool okB = V().kit.RotateQuarter16u(src.Data(), b.Data(), size.width, size.height,
                                                turns, src.stride, b.stride);
      ASSERT_EQ(okA, okB) << turns;
      // The planes began as copies, so this also compares the padding, and it holds when both
      // variants refused the call.
      ASSERT_EQ(a.bytes, b.bytes) << "turns " << turns << " " << size.width << "x" << size.height;
    }
  }
  // As with the turns, the highest mode is there to compare the answers as well as the samples.
  for (int32_t mode : {0, 1, 2, 3, 4})
    for (bool inPlace : {false, true})
      CompareSame<uint8_t>(
          "flip " + std::to_string(mode),
          [&](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
            if (!inPlace)
              return t.Flip8u(s.Data(), d.Data(), s.width, s.height, mode, s.stride, d.stride);
            d = s;
            return t.Flip8u(d.Data(), d.Data(), s.width, s.height, mode, d.stride, d.stride);
          });
  CompareSame<uint8_t>(
      "half turn in place", [&](BufferTools& t, const Plane<uint8_t>& s, Plane<uint8_t>& d) {
        // The half turn keeps width and height, so it can be done within one plane, unlike a
        // quarter turn of a plane that is not square.
        d = s;
        return t.RotateQuarter8u(d.Data(), d.Data(), s.width, s.height, 2, d.stride, d.stride);
      });
}

TEST(BufferToolsKitGeometry, ResampleFollowsTheKitWithinTheBounds) {
  // A constant stays constant in every mode; a ramp stays within two source samples' slope of
  // the portable result (the kit places samples by its own rule); the bounds are enforced.
  for (int32_t mode : {0, 1, 2}) {
    // 40 x 30 to 23 x 61 shrinks one direction and enlarges the other in a single call.
    Plane<uint16_t> src(40, 30), dst(23, 61), ref(23, 61);
    src.Fill(1234);
    ASSERT_TRUE(V().kit.Resample16u(src.Data(), dst.Data(), 40, 30, 23, 61, mode, src.stride,
                                    dst.stride, 0, 65535));
    // Resampled values are weighted means of equal samples, so weights that do not add up to
    // exactly one would show here.
    for (uint16_t v : dst.Samples()) ASSERT_EQ(v, 1234) << mode;
    Plane<uint8_t> ramp(64, 64), small(32, 32), smallRef(32, 32);
    // The largest value is 63 * 3 + 63 = 252, so the ramp does not wrap around in 8 bits.
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) ramp.At(x, y) = static_cast<uint8_t>(x * 3 + y);
    // The bounds 20 and 200 lie inside the ramp's 0 to 252, so both limits have samples to clip.
    ASSERT_TRUE(V().kit.Resample8u(ramp.Data(), small.Data(), 64, 64, 32, 32, mode, ramp.stride,
                                   small.stride, 20, 200));
    ASSERT_TRUE(V().generic.Resample8u(ramp.Data(), smallRef.Data(), 64, 64, 32, 32, mode,
                                       ramp.stride, smallRef.stride, 20, 200));
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        ASSERT_GE(small.At(x, y), 20);
        ASSERT_LE(small.At(x, y), 200);
        // The ramp rises by 3 per column and 1 per row, so two source samples in both directions
        // come to 2 * (3 + 1) = 8.
        ASSERT_NEAR(small.At(x, y), smallRef.At(x, y), 8) << mode << " " << x << "," << y;
      }
  }
  Plane<uint8_t> p(8, 8), q(4, 4);
  // The three refusals are an in-place call, even at equal sizes, a mode outside 0 to 2, and a
  // null source.
  EXPECT_FALSE(V().kit.Resample8u(p.Data(), p.Data(), 8, 8, 8, 8, 1, 8, 8, 0, 255));
  EXPECT_FALSE(V().kit.Resample8u(p.Data(), q.Data(), 8, 8, 4, 4, 3, 8, 4, 0, 255));
  EXPECT_FALSE(V().kit.Resample8u(nullptr, q.Data(), 8, 8, 4, 4, 1, 8, 4, 0, 255));
}

TEST(BufferToolsKitGeometry, RangeReplacementSameAsPortable) {
  // The limits cover an ordinary range, one that no 16-bit sample can leave, and a reversed one.
  // The two replacement values differ, so mixing them up is visible.
  for (auto [lo, hi] : {std::pair<uint16_t, uint16_t>{100, 60000}, {0, 65535}, {5, 3}})
    for (bool inPlace : {false, true})
      CompareSame<uint16_t>("replace",
                            [&](BufferTools& t, const Plane<uint16_t>& s, Plane<uint16_t>& d) {
                              if (!inPlace)
                                return t.ReplaceOutOfRange16u(s.Data(), d.Data(), s.width, s.height,
                                                              lo, hi, 1, 2, s.stride, d.stride);
                              d = s;
                              return t.ReplaceOutOfRange16u(d.Data(), d.Data(), s.width, s.height,
                                                            lo, hi, 1, 2, d.stride, d.stride);
                            });
  // Samples from -20 to 20 against limits of -10 and 10 put values below, inside and above the
  // range.
  CompareSame<float>(
      "replace32f",
      [&](BufferTools& t, const Plane<float>& s, Plane<float>& d) {
        return t.ReplaceOutOfRange32f(s.Data(), d.Data(), s.width, s.height, -10.0f, 10.0f, -1.0f,
                                      1.0f, s.stride, d.stride);
      },
      -20, 20);
}

// ---- colour
// -------------------------------------------------------------------------------------------

TEST(BufferToolsKitColour, SameAsPortable) {
  for (const auto& size : bttest::ComparisonSizes()) {
    Plane<uint8_t> r(size.width, size.height), g(size.width, size.height),
        b(size.width, size.height);
    // All three planes have the same size and no padding, so r.stride is valid for each of them
    // below.
    r.Randomise(1, 0, 255), g.Randomise(2, 0, 255), b.Randomise(3, 0, 255);
    PlaneTriple src;
    // A PlaneTriple just points at the samples, so the planes must stay alive while it is used.
    src.plane[0] = r.Data(), src.plane[1] = g.Data(), src.plane[2] = b.Data();
    using Fn = bool (BufferTools::*)(const PlaneTriple*, const PlaneTriple*, const int32_t&,
                                     const int32_t&, const int32_t&, const int32_t&);
    // The same random bytes feed all four conversions. The inverse ones therefore also get
    // combinations that no forward conversion need produce, and both variants must clip them
    // alike.
    for (Fn fn : {&BufferTools::RGB2YUV, &BufferTools::YUV2RGB, &BufferTools::RGB2HLS,
                  &BufferTools::HLS2RGB}) {
      // Both sets of outputs start as copies of one plane, so a byte that neither variant writes
      // compares equal.
      Plane<uint8_t> out1[3] = {r, r, r}, out2[3] = {r, r, r};
      PlaneTriple d1, d2;
      for (int i = 0; i < 3; ++i) d1.plane[i] = out1[i].Data(), d2.plane[i] = out2[i].Data();
      ASSERT_TRUE((V().generic.*fn)(&src, &d1, size.width, size.height, r.stride, r.stride));
      ASSERT_TRUE((V().kit.*fn)(&src, &d2, size.width, size.height, r.stride, r.stride));
      // Colour results must match byte for byte; no rounding difference is allowed.
      for (int i = 0; i < 3; ++i) ASSERT_EQ(out1[i].bytes, out2[i].bytes);
    }
    Plane<uint8_t> y1(size.width, size.height), y2(size.width, size.height);
    // This conversion writes one plane instead of a triple, so it is called separately from the
    // member-pointer loop.
    ASSERT_TRUE(V().generic.RGB2Y(&src, y1.Data(), size.width, size.height, r.stride, y1.stride));
    ASSERT_TRUE(V().kit.RGB2Y(&src, y2.Data(), size.width, size.height, r.stride, y2.stride));
    ASSERT_EQ(y1.bytes, y2.bytes);
  }
}

}  // namespace
