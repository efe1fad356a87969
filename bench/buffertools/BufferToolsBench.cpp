// The buffer operations of the portable, vectorised and optimised-kit variants, beside
// OpenCV's equivalents, in one run. Each case reports the kit variant's time and the ratios
//   sse_vs_portable = portable time / vectorised time
//   sse_vs_opencv   = OpenCV time / vectorised time (above 1: ours is faster)
//   kit_vs_sse      = vectorised time / kit time (above 1: the kit variant is faster)
//   kit_vs_opencv   = OpenCV time / kit time
// and, from the quickest pass of each variant, kit_best_ms, kit_vs_sse_best and
// kit_vs_opencv_best.
// OpenCV runs single-threaded so that the comparison is per core.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "processing/BufferToolsGeneric.h"
#include "processing/BufferToolsIPP.h"
#include "processing/BufferToolsMMX.h"

#ifdef ZD_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A plane with rows padded to 32 bytes, filled with reproducible noise over a smooth
// ramp (so that medians and look-ups see realistic, not constant, data).
template <class T>
struct Image {
  Image(int32_t w, int32_t h) : width(w), height(h) {
    stride = static_cast<int32_t>((w * sizeof(T) + 31) / 32 * 32);
    data.assign(static_cast<size_t>(stride) * h / sizeof(T) + 32, 0);
    std::mt19937 rng(12345);
    const int64_t top = sizeof(T) == 1 ? 255 : 4095;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int64_t ramp = (static_cast<int64_t>(x + y) * top) / (w + h);
        const int64_t noise = static_cast<int64_t>(rng() % 64) - 32;
        Row(y)[x] = static_cast<T>(std::clamp<int64_t>(ramp + noise, 0, top));
      }
    }
  }
  T* Row(int32_t y) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(data.data()) +
                                static_cast<size_t>(stride) * y);
  }
  T* Data() { return data.data(); }
#ifdef ZD_BENCH_WITH_OPENCV
  cv::Mat Mat() {
    return cv::Mat(height, width, sizeof(T) == 1 ? CV_8UC1 : CV_16UC1, data.data(),
                   static_cast<size_t>(stride));
  }
#endif
  int32_t width, height, stride;
  std::vector<T> data;
};

BufferToolsGeneric g_portable(0);
BufferToolsMMX g_sse(0);
BufferToolsIPP g_kit(0);

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs one case: `ours(tools)` for both variants and `opencv()` when available.
void RunCase(benchmark::State& state, const std::function<bool(BufferTools&)>& ours,
             const std::function<void()>& opencv) {
#ifdef ZD_BENCH_WITH_OPENCV
  cv::setNumThreads(1);
#endif
  // One untimed call each first: scratch buffers and the libraries' own set-up are not what
  // the figures compare.
  bool warm = ours(g_sse) && ours(g_kit);
  if (opencv) opencv();
  if (!warm) state.SkipWithError("operation failed");
  double portable = 0, sse = 0, kit = 0, other = 0;
  // The quickest pass of each: on a machine shared with other work, the ratio of these is
  // the steadier one.
  double bestSse = 1e30, bestKit = 1e30, bestOther = 1e30;
  int64_t pass = 0;
  for (auto _ : state) {
    bool ok = true;
    portable += Seconds([&] { ok = ours(g_portable) && ok; });
    // The vectorised, kit and OpenCV calls take turns at going first: a call straight after
    // one that did the same work over the same planes finds more of them in the caches
    // (on 3000 x 3000 planes a fixed order favoured the last by up to a third).
    double t = 0;
    for (int k = 0; k < 3; ++k) {
      switch ((pass + k) % 3) {
        case 0: {
          const double s = Seconds([&] { ok = ours(g_sse) && ok; });
          sse += s;
          bestSse = std::min(bestSse, s);
          break;
        }
        case 1:
          t = Seconds([&] { ok = ours(g_kit) && ok; });
          kit += t;
          bestKit = std::min(bestKit, t);
          break;
        default:
          if (opencv) {
            const double o = Seconds(opencv);
            other += o;
            bestOther = std::min(bestOther, o);
          }
      }
    }
    ++pass;
    if (!ok) state.SkipWithError("operation failed");
    state.SetIterationTime(t);
  }
  state.counters["kit_best_ms"] = 1e3 * bestKit;
  state.counters["kit_vs_sse_best"] = bestSse / bestKit;
  state.counters["portable_ms"] = 1e3 * portable / state.iterations();
  state.counters["sse_ms"] = 1e3 * sse / state.iterations();
  state.counters["kit_ms"] = 1e3 * kit / state.iterations();
  state.counters["sse_vs_portable"] = portable / sse;
  state.counters["kit_vs_sse"] = sse / kit;
  if (opencv) {
    state.counters["opencv_ms"] = 1e3 * other / state.iterations();
    state.counters["sse_vs_opencv"] = other / sse;
    state.counters["kit_vs_opencv"] = other / kit;
    state.counters["kit_vs_opencv_best"] = bestOther / bestKit;
  }
}

template <class T>
Image<T>& Source(int32_t size) {
  static std::map<int32_t, Image<T>> images;
  auto it = images.find(size);
  if (it == images.end()) it = images.emplace(size, Image<T>(size, size)).first;
  return it->second;
}

template <class T>
using WindowOperation = bool (BufferTools::*)(const T*, T*, const int32_t&, const int32_t&,
                                              const int32_t&, const int32_t&, const int32_t&);

enum class Window { kMedian, kBox, kErode, kDilate };

template <class T>
WindowOperation<T> OperationOf(Window w) {
  if constexpr (sizeof(T) == 1) {
    switch (w) {
      case Window::kMedian:
        return &BufferTools::FilterMedian8u;
      case Window::kBox:
        return &BufferTools::FilterBox8u;
      case Window::kErode:
        return &BufferTools::Erode8u;
      case Window::kDilate:
        return &BufferTools::Dilate8u;
    }
  } else {
    switch (w) {
      case Window::kMedian:
        return &BufferTools::FilterMedian16u;
      case Window::kBox:
        return &BufferTools::FilterBox16u;
      case Window::kErode:
        return &BufferTools::Erode16u;
      case Window::kDilate:
        return &BufferTools::Dilate16u;
    }
  }
  return nullptr;
}

// Arguments: image size, window size.
template <class T, Window kWindow>
void BM_Window(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const int32_t n = static_cast<int32_t>(state.range(1));
  Image<T>& src = Source<T>(size);
  Image<T> dst(size, size);
  const WindowOperation<T> op = OperationOf<T>(kWindow);
  std::function<void()> opencv;
#ifdef ZD_BENCH_WITH_OPENCV
  cv::Mat in = src.Mat(), out = dst.Mat();
  const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(n, n));
  switch (kWindow) {
    case Window::kMedian:
      opencv = [&] { cv::medianBlur(in, out, n); };
      break;
    case Window::kBox:
      opencv = [&] { cv::blur(in, out, cv::Size(n, n)); };
      break;
    case Window::kErode:
      opencv = [&] { cv::erode(in, out, element); };
      break;
    case Window::kDilate:
      opencv = [&] { cv::dilate(in, out, element); };
      break;
  }
#endif
  RunCase(
      state,
      [&](BufferTools& tools) {
        return (tools.*op)(src.Data(), dst.Data(), size, size, n, src.stride, dst.stride);
      },
      opencv);
}

template <class T>
void BM_LookUp(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  Image<T>& src = Source<T>(size);
  Image<T> dst(size, size);
  const int32_t length = sizeof(T) == 1 ? 256 : 65536;
  std::vector<T> table(length);
  for (int32_t v = 0; v < length; ++v) table[v] = static_cast<T>(length - 1 - v);
  std::function<void()> opencv;
#ifdef ZD_BENCH_WITH_OPENCV
  // OpenCV's look-up takes 8-bit sources only.
  cv::Mat in = src.Mat(), out = dst.Mat(), lut(1, 256, CV_8UC1, table.data());
  if (sizeof(T) == 1) opencv = [&] { cv::LUT(in, lut, out); };
#endif
  RunCase(
      state,
      [&](BufferTools& tools) {
        if constexpr (sizeof(T) == 1) {
          return tools.LookUp8u(src.Data(), dst.Data(), table.data(), length, size, size,
                                src.stride, dst.stride);
        } else {
          return tools.LookUp16u(src.Data(), dst.Data(), table.data(), length, size, size,
                                 src.stride, dst.stride);
        }
      },
      opencv);
}

// A 5 x 5 binomial kernel divided by 256.
template <class T>
void BM_Convolve5x5(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  Image<T>& src = Source<T>(size);
  Image<T> dst(size, size);
  const int32_t row[5] = {1, 4, 6, 4, 1};
  int32_t kernel[25];
  float kernelF[25];
  for (int i = 0; i < 25; ++i) {
    kernel[i] = row[i / 5] * row[i % 5];
    kernelF[i] = kernel[i] / 256.0f;
  }
  std::function<void()> opencv;
#ifdef ZD_BENCH_WITH_OPENCV
  cv::Mat in = src.Mat(), out = dst.Mat(), k(5, 5, CV_32FC1, kernelF);
  opencv = [&] { cv::filter2D(in, out, -1, k); };
#endif
  RunCase(
      state,
      [&](BufferTools& tools) {
        const int32_t five = 5, divisor = 256, anchor = 2;
        if constexpr (sizeof(T) == 1) {
          return tools.Convolve8u(src.Data(), dst.Data(), size, size, kernel, five, five, divisor,
                                  anchor, anchor, src.stride, dst.stride);
        } else {
          return tools.Convolve16u(src.Data(), dst.Data(), size, size, kernel, five, five, divisor,
                                   anchor, anchor, src.stride, dst.stride);
        }
      },
      opencv);
}

template <class T>
void BM_ResampleHalf(benchmark::State& state) {
  const int32_t size = static_cast<int32_t>(state.range(0));
  const int32_t half = size / 2;
  Image<T>& src = Source<T>(size);
  Image<T> dst(half, half);
  std::function<void()> opencv;
#ifdef ZD_BENCH_WITH_OPENCV
  cv::Mat in = src.Mat(), out = dst.Mat();
  opencv = [&] { cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR); };
#endif
  RunCase(
      state,
      [&](BufferTools& tools) {
        const int32_t bilinear = 1;
        const T lo = 0, hi = static_cast<T>(~T(0));
        if constexpr (sizeof(T) == 1) {
          return tools.Resample8u(src.Data(), dst.Data(), size, size, half, half, bilinear,
                                  src.stride, dst.stride, lo, hi);
        } else {
          return tools.Resample16u(src.Data(), dst.Data(), size, size, half, half, bilinear,
                                   src.stride, dst.stride, lo, hi);
        }
      },
      opencv);
}

void WindowArgs(benchmark::internal::Benchmark* b) {
  for (int64_t size : {512, 3000})
    for (int64_t n : {3, 5}) b->Args({size, n});
  b->ArgNames({"size", "n"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

void SizeArgs(benchmark::internal::Benchmark* b) {
  b->Arg(512)->Arg(3000)->ArgName("size")->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Window<uint8_t, Window::kMedian>)->Apply(WindowArgs);
BENCHMARK(BM_Window<uint16_t, Window::kMedian>)->Apply(WindowArgs);
BENCHMARK(BM_Window<uint8_t, Window::kBox>)->Apply(WindowArgs);
BENCHMARK(BM_Window<uint16_t, Window::kBox>)->Apply(WindowArgs);
BENCHMARK(BM_Window<uint8_t, Window::kErode>)->Apply(WindowArgs);
BENCHMARK(BM_Window<uint16_t, Window::kErode>)->Apply(WindowArgs);
BENCHMARK(BM_Window<uint8_t, Window::kDilate>)->Apply(WindowArgs);
BENCHMARK(BM_Window<uint16_t, Window::kDilate>)->Apply(WindowArgs);
BENCHMARK(BM_LookUp<uint8_t>)->Apply(SizeArgs);
BENCHMARK(BM_LookUp<uint16_t>)->Apply(SizeArgs);
BENCHMARK(BM_Convolve5x5<uint8_t>)->Apply(SizeArgs);
BENCHMARK(BM_Convolve5x5<uint16_t>)->Apply(SizeArgs);
BENCHMARK(BM_ResampleHalf<uint8_t>)->Apply(SizeArgs);
BENCHMARK(BM_ResampleHalf<uint16_t>)->Apply(SizeArgs);

}  // namespace

BENCHMARK_MAIN();
