// Landmarks of a volume's intensity histogram on the 0..4096 scale: the main tissue peak, the
// knee above it and the top of the occupied range, from a 4095-bin histogram of a halved,
// 12-bit copy of the volume that is masked, smoothed and differentiated.
#pragma once

#include <cstdint>
#include <vector>

#include "presets/ManufacturerThresholds.h"

namespace R3D {

constexpr int kHistogramBins = 4095;

// Sample kinds of BuildHistogram and AnalyseHistogram.
enum HistogramSampleKind : int32_t {
  kSamplesInt8 = 1,    // counts 1..127
  kSamplesUInt16 = 2,  // counts 1..4094
  kSamplesInt16 = 3,   // counts 1..4095
  kSamplesInt32 = 4,   // counts 1..4095
};

// Bin k counts the value k + 1; the bins are divided by their sum. False for no samples, a count
// <= 0 or an unknown kind.
bool BuildHistogram(std::vector<double>& bins, const void* samples, int64_t count, int32_t kind);
// Gaussian smoothing with half-width a and mirrored ends, in place.
bool SmoothHistogram(double* values, int a, int count);
// x[j] = x[j + 1] - x[j - 1]; both ends 0.
bool DifferentiateHistogram(double* values, int count);

// The analysis of the histogram of nx * ny * nz samples of `kind`. Landmarks (0, 0, 0) for no
// samples or an empty dimension; unchanged (false) when the histogram is empty or degenerate.
bool AnalyseHistogram(const void* samples, int nx, int ny, int nz, int32_t kind, double maskRadius,
                      HistogramLandmarks& landmarks, bool diagnostics = false);
// The same analysis on a built, normalised histogram of kHistogramBins bins.
bool AnalyseHistogramBins(std::vector<double> h, double maskRadius, HistogramLandmarks& landmarks,
                          bool diagnostics = false);

// The halved copy of the analysis: dimensions (nx / 2, ny / 2, nz / 2), sample
// (i * (ny / 2) + j) * (nz / 2) + k taken from sample 2 * (i * ny * nz + j * nz + k).
std::vector<int32_t> HalveVolume(const int16_t* samples, int nx, int ny, int nz);
// Brings samples to 12 bits: stretched (v - min) * 4095 / (max - min + 1), or clamped to 0..4095.
void NormalizeTo12Bits(std::vector<int32_t>& samples, bool rescale);

// Voxel types of the images the landmarks are computed on (the toolkit's scalar type codes).
enum ImageSampleType : int32_t {
  kImageBit = 1,
  kImageChar = 2,
  kImageUnsignedChar = 3,
  kImageShort = 4,
  kImageUnsignedShort = 5,
  kImageInt = 6,
};

// Halves, brings to 12 bits and analyses a volume of nx * ny * nz voxels (the first axis varies
// slowest in the halving formula) in one fused pass: the same landmarks as HalveVolume,
// NormalizeTo12Bits and AnalyseHistogram (kind 2, mask radius 50). Samples of every type are
// read with their own width. False (nothing analysed) for unsigned 8-bit and unknown types.
bool AnalyseVolumeSamples(const void* samples, int32_t type, int nx, int ny, int nz, bool rescale,
                          HistogramLandmarks& landmarks);

}  // namespace R3D
