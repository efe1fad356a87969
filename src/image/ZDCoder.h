// What the row-streaming encoders and decoders share: the picture's description, the progress
// receiver and the driver that walks the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class ZDCodecProgress;

class ZDCoder {
 public:
  explicit ZDCoder(ZDCodecProgress* progress) : progress(progress) {}
  virtual ~ZDCoder() = default;
  ZDCoder(const ZDCoder&) = delete;
  ZDCoder& operator=(const ZDCoder&) = delete;

  // True without a receiver; otherwise the receiver's answer for the percentage clamped to
  // 0..100.
  bool ReportProgress(int percent);

  int width = 0;
  int height = 0;
  int components = 0;  // samples per pixel of the interleaved rows
  int bits = 0;        // significant bits per sample
  int storageBits = 0;  // bits one sample occupies in a row
  ZDCodecProgress* progress;  // not owned; may be null

 protected:
  // A row length as an int; 0 (which fails the row loop) when it does not fit or is negative.
  static int RowBytes(int64_t bytes) {
    return bytes < 0 || bytes > INT32_MAX ? 0 : static_cast<int>(bytes);
  }

  // Runs `step(row, buffer, length)` for every row with one row buffer of `rowBytes` bytes,
  // reporting the rounded share of the rows done before each. False when the buffer cannot be
  // had, the receiver stops, a step fails or there are no rows.
  template <typename Step>
  bool StreamRows(int rowBytes, Step step) {
    if (height <= 0 || rowBytes <= 0) return false;
    uint8_t* buffer = new (std::nothrow) uint8_t[static_cast<size_t>(rowBytes)];
    if (buffer == nullptr) return false;
    bool result = true;
    int64_t accumulator = height / 2;
    for (int row = 0; row < height && result; ++row, accumulator += 100)
      result = ReportProgress(static_cast<int>(accumulator / height)) &&
               step(row, buffer, rowBytes);
    delete[] buffer;
    return result;
  }

  // The common flow of one run: `begin` fails -> false at once; else the rows run between the
  // opening and closing of the row source or target, `end` always runs (its failure counts when
  // `endCounts`), and `onFailure` runs when the result is false.
  template <typename Begin, typename Open, typename Rows, typename Close, typename End,
            typename Failure>
  static bool RunFlow(bool endCounts, Begin begin, Open open, Rows rows, Close close, End end,
                      Failure onFailure) {
    if (!begin()) return false;
    bool result = false;
    if (open()) {
      result = rows();
      const bool closed = close();
      if (result) result = closed;
    }
    const bool ended = end();
    if (endCounts && !ended) result = false;
    if (!result) onFailure();
    return result;
  }
};
