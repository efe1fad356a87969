/*
 * Smooths an unsigned 16-bit volume in place by iterated nonlinear diffusion. Each iteration takes
 * the three gradients, turns their norm into a diffusivity through a table, scales the gradients
 * by it and adds the divergence of the result, times the time step, to the volume. The plain path
 * keeps signed quantities in signed 16-bit volumes, while the BufferTools path stores them
 * unsigned with a bias of 32767, so most steps exist in two forms that must not be mixed.
 * SetParameters has to precede Run, which loads one set of parameters per iteration. With
 * automatic lambdas, the first iteration derives the whole list from the histogram of its gradient
 * norm.
 */
#include "processing/AnisotropicDiffusion3D.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <ostream>

#include "image/ZDVolume.h"
#include "processing/Chrono.h"
#include "processing/Gradient3D.h"
#include "processing/Gradient3DTools.h"
#include "processing/Volume3DDifferences.h"
#include "processing/Volume3DLog.h"
#include "processing/Volume3DParallel.h"
#include "processing/Volume3DSamples.h"

namespace {

using volume3d::LowBits;
using volume3d::Samples;

// Bias of the signed quantities stored in unsigned 16-bit working volumes.
constexpr int kBias = 32767;
// Voxels per work item of the element-wise steps.
constexpr int64_t kGrain = 1 << 16;
// Values of a 12-bit volume.
constexpr float kMaxValue = 4095.0f;
// The diffusivity's fixed-point 1.
constexpr float kFluxScale = 1.0f / 2048.0f;

// The list must not be empty, as its first volume is the size reference. Passing this check is
// what lets the loops use one index i for the same voxel in all the volumes.
bool AllPacked(std::initializer_list<const ZDBuffer3D*> volumes) {
  const ZDBuffer3D* first = *volumes.begin();
  for (const ZDBuffer3D* v : volumes)
    if (!IsPackedVolume(*v) || !SameDimensions(*first, *v)) return false;
  return true;
}

// Tests the storage type only. Whether the samples really carry a bias cannot be seen from the
// volume, so the caller has to know it.
bool IsBiasedKind(const ZDBuffer3D& v) { return v.isUnsigned && sampleKind(v) == 2; }
bool IsSignedKind(const ZDBuffer3D& v, int kind) { return !v.isUnsigned && sampleKind(v) == kind; }

// Calls body(i) for every voxel index, spread over threads.
template <class Body>
void ForEachVoxel(const ZDBuffer3D& volume, Body body) {
  // Ranges run concurrently, so a body may write only voxel i and must not depend on other voxels
  // that the same loop writes. This is also why the in-place steps work.
  ParallelForRange(volume.GetVoxelCount(), kGrain, [&](int64_t begin, int64_t end) {
    for (int64_t i = begin; i < end; ++i) body(i);
  });
}

template <class G, class N>
void Norms(const ZDBuffer3D& gx, const ZDBuffer3D& gy, const ZDBuffer3D& gz, ZDBuffer3D& n) {
  // Squares of 16-bit values sum exactly in 32 unsigned bits, those of 32-bit values in 64.
  using Sum = std::conditional_t<sizeof(G) == 2, uint32_t, uint64_t>;
  const G* x = Samples<G>(gx);
  const G* y = Samples<G>(gy);
  const G* z = Samples<G>(gz);
  N* out = Samples<N>(n);
  ForEachVoxel(n, [=](int64_t i) {
    const int64_t a = x[i], b = y[i], c = z[i];
    // Three gradients of -32768 sum to 3221225472, which is past the signed 32-bit range but fits
    // the unsigned one. The root, 56755 after truncation, still fits an unsigned 16-bit norm.
    const Sum sum = static_cast<Sum>(a * a) + static_cast<Sum>(b * b) + static_cast<Sum>(c * c);
    const double root = std::sqrt(static_cast<double>(sum));
    if constexpr (sizeof(N) == 4) {
      // A 32-bit norm passes through single precision before it is truncated, so large roots lose
      // low bits: 16777217 is stored as 16777216.
      out[i] = LowBits<N>(static_cast<int64_t>(static_cast<float>(root)));
    } else {
      out[i] = LowBits<N>(static_cast<int64_t>(root));
    }
  });
}

template <class G>
bool NormsInto(const ZDBuffer3D& gx, const ZDBuffer3D& gy, const ZDBuffer3D& gz, ZDBuffer3D& n) {
  // The gradient type G is fixed by the caller; the norm's type N is picked here at run time from
  // the sample type of n.
  return volume3d::WithSampleType(n, [&](auto tag) {
    Norms<G, typename decltype(tag)::type>(gx, gy, gz, n);
    return true;
  });
}

template <class N>
void ScaleFluxes(const ZDBuffer3D& n, ZDBuffer3D& g) {
  const N* diffusivity = Samples<N>(n);
  int16_t* flux = Samples<int16_t>(g);
  ForEachVoxel(n, [=](int64_t i) {
    // The product cannot overflow: -32768 * 65535 is still within 32 signed bits. With 2048
    // standing for 1, a flux of 100 and a diffusivity of 1024 give 50.
    const int32_t product = static_cast<int32_t>(flux[i]) * static_cast<int32_t>(diffusivity[i]);
    flux[i] = volume3d::TruncateToLowBits<int16_t>(kFluxScale * static_cast<float>(product));
  });
}

// v <- truncate(clamp(v + timeStep * (d - bias), 0, 4095)), in single precision.
template <class D>
void Update(ZDBuffer3D& volume, const ZDBuffer3D& d, float timeStep, int bias) {
  // Volumes that do not match leave the samples unchanged, and the caller is not told.
  if (!SameDimensions(volume, d) || !IsPackedVolume(volume) || !IsPackedVolume(d) ||
      volume.GetStorageBytes() != 2 || d.GetStorageBytes() != 2)
    return;
  uint16_t* v = Samples<uint16_t>(volume);
  const D* divergence = Samples<D>(d);
  ForEachVoxel(volume, [=](int64_t i) {
    // The bias comes off in integers before scaling. For example, a voxel of 1000, a stored
    // divergence of 33267 with bias 32767 and a time step of 0.25 give 1000 + 0.25 * 500 = 1125.
    const float updated = static_cast<float>(v[i]) +
                          timeStep * static_cast<float>(static_cast<int32_t>(divergence[i]) - bias);
    // Written so that a NaN (from a NaN time step) lands on 0 instead of an undefined conversion.
    const float clamped = updated > 0.0f ? (updated < kMaxValue ? updated : kMaxValue) : 0.0f;
    v[i] = static_cast<uint16_t>(static_cast<int32_t>(clamped));
  });
}

void AsteriskLine() { Volume3DLog() << '\n' << std::string(56, '*') << '\n'; }

}  // namespace

bool gradNorm2(const ZDBuffer3D& gx, const ZDBuffer3D& gy, const ZDBuffer3D& gz, ZDBuffer3D& n) {
  if (!AllPacked({&gx, &gy, &gz, &n}) || sampleKind(n) == 0) return false;
  const int kind = sampleKind(gx);
  // Kind 4 covers 32-bit integers of either sign, so the sign of gx is tested on its own; the kind
  // alone would let unsigned gradients through.
  if ((kind != 3 && kind != 4) || !IsSignedKind(gy, kind) || !IsSignedKind(gz, kind) ||
      gx.isUnsigned)
    return false;
  return kind == 3 ? NormsInto<int16_t>(gx, gy, gz, n) : NormsInto<int32_t>(gx, gy, gz, n);
}

bool gradNorm2Tools(const ZDBuffer3D& gx, const ZDBuffer3D& gy, const ZDBuffer3D& gz,
                    ZDBuffer3D& n, int bias) {
  if (!AllPacked({&gx, &gy, &gz, &n})) return false;
  if (!IsBiasedKind(gx) || !IsBiasedKind(gy) || !IsBiasedKind(gz) || !IsBiasedKind(n))
    return false;
  const uint16_t* x = Samples<uint16_t>(gx);
  const uint16_t* y = Samples<uint16_t>(gy);
  const uint16_t* z = Samples<uint16_t>(gz);
  uint16_t* out = Samples<uint16_t>(n);
  ForEachVoxel(n, [=](int64_t i) {
    // Only the gradients are biased; the norm is stored as it is. Samples 32770, 32771 and 32767
    // with bias 32767 become 3, 4 and 0, and the norm is 5.
    const int64_t a = x[i] - bias, b = y[i] - bias, c = z[i] - bias;
    const double root = std::sqrt(static_cast<double>(a * a + b * b + c * c));
    out[i] = LowBits<uint16_t>(static_cast<int64_t>(static_cast<float>(root)));
  });
  return true;
}

// Works in two passes, because the number of bins depends on the largest norm. The result has a
// bin for every value from 0 to that maximum, so a volume of zeros gives a single bin.
bool gradientHistogram(const ZDBuffer3D& norm, std::vector<int64_t>& histogram) {
  if (!IsPackedVolume(norm) || !IsBiasedKind(norm)) return false;
  const uint16_t* n = Samples<uint16_t>(norm);
  const int64_t count = norm.GetVoxelCount();
  // The largest norm, kept in full 16 bits.
  std::mutex merge;
  uint16_t largest = 0;
  ParallelForRange(count, kGrain, [&](int64_t begin, int64_t end) {
    uint16_t m = 0;
    for (int64_t i = begin; i < end; ++i) m = std::max(m, n[i]);
    std::lock_guard<std::mutex> lock(merge);
    largest = std::max(largest, m);
  });
  histogram.assign(static_cast<size_t>(largest) + 1, 0);
  ParallelForRange(count, kGrain, [&](int64_t begin, int64_t end) {
    // Each range counts into its own bins and takes the lock once to merge them, which avoids
    // locking per voxel and racing on shared bins.
    std::vector<int64_t> local(histogram.size(), 0);
    for (int64_t i = begin; i < end; ++i) ++local[n[i]];
    std::lock_guard<std::mutex> lock(merge);
    for (size_t k = 0; k < local.size(); ++k) histogram[k] += local[k];
  });
  return true;
}

// Smooths in place with normalised Gaussian weights of radius a. The minimum count of 2 * a + 1
// keeps the reflected reads below inside the array; a shorter one is refused and left unchanged.
bool smoothHistogram(int64_t* values, int a, int count) {
  if (values == nullptr || a <= 0 || count < 2 * a + 1) return false;
  std::vector<double> w(static_cast<size_t>(2 * a + 1));
  double sum = 0.0;
  for (int j = 0; j <= 2 * a; ++j) {
    const double offset = a - j;
    // For a = 2 the raw weights are 0.135, 0.607, 1, 0.607 and 0.135, which after division by
    // their sum become about 0.054, 0.244, 0.403, 0.244 and 0.054.
    w[j] = std::exp(-(offset * offset) / (0.5 * a * a));
    sum += w[j];
  }
  for (double& weight : w) weight /= sum;
  // Reflected ends that repeat the edge value.
  std::vector<int64_t> padded(static_cast<size_t>(count) + 2 * a);
  // The sums read from this copy, since values is overwritten bin by bin while later bins still
  // need the original counts.
  std::copy(values, values + count, padded.begin() + a);
  for (int k = 0; k < a; ++k) {
    padded[a - 1 - k] = values[k];
    padded[a + count + k] = values[count - 1 - k];
  }
  for (int k = 0; k < count; ++k) {
    double s = 0.0;
    for (int j = 0; j <= 2 * a; ++j) s += static_cast<double>(padded[k + j]) * w[j];
    // Fractions are dropped: with a = 2, a lone bin of 10 becomes 4, its direct neighbours 2 and
    // the next ones 0.
    values[k] = static_cast<int64_t>(s);
  }
  return true;
}

int histogramMode(const std::vector<int64_t>& histogram) {
  // Bins below 5 hold the flat regions' noise and never count.
  int mode = 0;
  int64_t best = 0;
  for (size_t k = 5; k < histogram.size(); ++k) {
    // The strict comparison lets the lowest of several equal bins win. If no bin from 5 up has a
    // count, the mode stays 0, which leads to lambdas of 0 and an all-zero diffusivity table.
    if (histogram[k] > best) {
      best = histogram[k];
      mode = static_cast<int>(k);
    }
  }
  return mode;
}

// Climbs evenly from 1.2 to 1.6 times the mode over the first half of the iterations, then stays
// there. Mode 100 with 10 iterations gives 120, 130, 140, 150, 160 and then 160 five more times.
std::vector<float> lambdasForMode(int mode, int iterations) {
  std::vector<float> lambdas(static_cast<size_t>(std::max(iterations, 0)));
  if (lambdas.empty()) return lambdas;
  const int half = iterations / 2;
  const float first = 1.2f * static_cast<float>(mode);
  const float last = 1.6f * static_cast<float>(mode);
  lambdas[0] = first;
  // The body runs only when half is at least 2, so the divisor half - 1 is never 0.
  for (int j = 1; j < half; ++j)
    lambdas[j] = lambdas[j - 1] + (last - first) / static_cast<float>(half - 1);
  // With a single iteration half is 0, and this loop replaces the first value by the last one, 1.6
  // times the mode.
  for (int j = half; j < iterations; ++j) lambdas[j] = last;
  return lambdas;
}

void diffusivite_g(int16_t* table, float lambda, int entries) {
  if (table == nullptr || entries <= 0) return;
  // c works out to 4.5 * lambda * lambda. For lambda 100 it is 45000, so entry 0 is 2048, the full
  // diffusivity, and entry 150 is 2048 * exp(-0.5), truncated to 1242.
  const float b = 1.5f * lambda;
  const float c = b * (b + b);
  // No contrast parameter: nothing diffuses (also avoids 0 / 0 for the first entry).
  if (!(c > 0.0f)) {
    // The negated test above also sends a NaN lambda here.
    std::fill(table, table + entries, static_cast<int16_t>(0));
    return;
  }
  for (int k = 0; k < entries; ++k) {
    const double exponent = -static_cast<double>(static_cast<int64_t>(k) * k) / c;
    table[k] = static_cast<int16_t>(static_cast<int32_t>(2048.0 * std::exp(exponent)));
  }
}

// Source and destination may be the same volume, as each voxel is read before it is written;
// Iterate relies on this to turn the norm into the diffusivity.
void applyTable3d(const ZDBuffer3D& source, ZDBuffer3D& destination,
                  const std::vector<int16_t>& table) {
  if (table.empty() || !AllPacked({&source, &destination}) || source.GetStorageBytes() != 2 ||
      destination.GetStorageBytes() != 2)
    return;
  const uint16_t* n = Samples<uint16_t>(source);
  uint16_t* out = Samples<uint16_t>(destination);
  const int16_t* entries = table.data();
  // Norms past the table read its last entry.
  const uint16_t last = static_cast<uint16_t>(std::min<size_t>(table.size() - 1, 65535));
  ForEachVoxel(source, [=](int64_t i) {
    out[i] = static_cast<uint16_t>(entries[std::min(n[i], last)]);
  });
}

bool applyDiffusion(const ZDBuffer3D& n, ZDBuffer3D& gx, ZDBuffer3D& gy, ZDBuffer3D& gz) {
  if (!AllPacked({&n, &gx, &gy, &gz})) return false;
  if (!IsSignedKind(gx, 3) || !IsSignedKind(gy, 3) || !IsSignedKind(gz, 3)) return false;
  const int kind = sampleKind(n);
  if (kind != 2 && kind != 3) return false;
  // All three components are scaled by the same diffusivity, so the gradient keeps its direction
  // apart from truncation.
  for (ZDBuffer3D* g : {&gx, &gy, &gz}) {
    if (kind == 2) {
      ScaleFluxes<uint16_t>(n, *g);
    } else {
      ScaleFluxes<int16_t>(n, *g);
    }
  }
  return true;
}

bool applyDiffusionTools(const ZDBuffer3D& n, ZDBuffer3D& gx, ZDBuffer3D& gy, ZDBuffer3D& gz,
                         int bias) {
  if (!AllPacked({&n, &gx, &gy, &gz})) return false;
  if (!IsBiasedKind(n) || !IsBiasedKind(gx) || !IsBiasedKind(gy) || !IsBiasedKind(gz))
    return false;
  const uint16_t* diffusivity = Samples<uint16_t>(n);
  for (ZDBuffer3D* g : {&gx, &gy, &gz}) {
    uint16_t* flux = Samples<uint16_t>(*g);
    ForEachVoxel(n, [=](int64_t i) {
      // The bias is removed before scaling and put back after, so truncation goes towards a flux
      // of zero, not towards a stored 0. A stored 32666 is a flux of -101; with diffusivity 1024
      // it becomes -50.5, then -50, and is stored as 32717.
      const float scaled = (kFluxScale * static_cast<float>(diffusivity[i])) *
                           static_cast<float>(static_cast<int32_t>(flux[i]) - bias);
      flux[i] = LowBits<uint16_t>(bias + static_cast<int32_t>(scaled));
    });
  }
  return true;
}

void fieldApply(ZDBuffer3D& volume, const ZDBuffer3D& d, float timeStep) {
  Update<int16_t>(volume, d, timeStep, 0);
}

void fieldApplyTools(ZDBuffer3D& volume, const ZDBuffer3D& d, float timeStep) {
  Update<uint16_t>(volume, d, timeStep, kBias);
}

anisotropicDiffusion3DFilter::anisotropicDiffusion3DFilter(BufferTools* instance)
    : algorithm3D(instance) {
  verbose = false;
  valid = false;
}

// Keeps only a pointer to the volume, which must stay alive through Run and receives the result.
// One value of each parameter is repeated for all iterations.
bool anisotropicDiffusion3DFilter::SetParameters(ZDBuffer3D* volume, int iterations, float sigma,
                                                 float reserved, float lambda, float timeStep) {
  if (volume == nullptr) return false;
  volume_ = volume;
  iterationCount_ = iterations;
  currentSigma_ = sigma;
  currentReserved_ = reserved;
  currentLambda_ = lambda;
  currentTimeStep_ = timeStep;
  // Automatic lambdas are switched off by each call, so they have to be requested after it.
  automaticLambda = false;
  const size_t count = static_cast<size_t>(std::max(iterations, 0));
  sigmas_.assign(count, sigma);
  reservedValues_.assign(count, reserved);
  lambdas.assign(count, lambda);
  timeSteps_.assign(count, timeStep);
  return true;
}

bool anisotropicDiffusion3DFilter::CheckParameters() {
  const size_t count = static_cast<size_t>(std::max(iterationCount_, 0));
  // The list sizes matter because LoadIteration indexes them unchecked. The type and packing are
  // what the update step needs, and a NaN sigma fails the last comparison. Zero iterations are
  // valid and leave the volume as it is.
  valid = volume_ != nullptr && iterationCount_ >= 0 && sigmas_.size() == count &&
          reservedValues_.size() == count && lambdas.size() == count &&
          timeSteps_.size() == count && volume_->isUnsigned &&
          volume_->GetStorageBits() == 16 && IsPackedVolume(*volume_) && currentSigma_ >= 0.0f;
  return valid;
}

void anisotropicDiffusion3DFilter::LoadIteration() {
  const size_t i = static_cast<size_t>(currentIteration_);
  currentSigma_ = sigmas_[i];
  currentReserved_ = reservedValues_[i];
  // The factor goes into the loaded copy, so the list itself keeps its unscaled values.
  currentLambda_ = lambdas[i] * lambdaFactor;
  currentTimeStep_ = timeSteps_[i];
}

bool anisotropicDiffusion3DFilter::Run(ProgressFunction progress) {
  if (!CheckParameters()) return false;
  for (currentIteration_ = 0; currentIteration_ < iterationCount_; ++currentIteration_) {
    LoadIteration();
    Chrono chrono;
    chrono.Start();
    const bool estimate = currentIteration_ == 0 && automaticLambda;
    // A cancelled iteration ends the run like a failed one. The volume keeps the effect of the
    // iterations already completed; nothing is rolled back.
    if (!Iterate(estimate, progress)) {
      if (verbose) {
        Volume3DLog() << "Iteration " << (estimate ? 0 : currentIteration_) << " n'a pas aboutie"
                      << std::endl;
      }
      return false;
    }
    if (verbose) chrono.StopAndReport("Iteration complete");
  }
  return true;
}

float anisotropicDiffusion3DFilter::EstimateLambdas(const ZDBuffer3D& norm) {
  std::vector<int64_t> histogram;
  gradientHistogram(norm, histogram);
  // Fewer than 5 bins are left unsmoothed, which does no harm: the mode search starts at bin 5 and
  // gives 0 for them anyway.
  smoothHistogram(histogram.data(), 2, static_cast<int>(histogram.size()));
  // Replaces the list for the whole run with one of the same length, so later calls of
  // LoadIteration find an entry for each iteration.
  lambdas = lambdasForMode(histogramMode(histogram), iterationCount_);
  std::ostream& log = Volume3DLog();
  log << '\n' << "Calcul des lambdas: " << std::flush;
  for (float lambda : lambdas) log << lambda << " ";
  log << std::endl;
  return lambdas.empty() ? 0.0f : lambdas[0];
}

// Performs one diffusion step. Volume is written only by the update at the end, so a failure or a
// cancellation before that leaves it as the previous iteration did.
bool anisotropicDiffusion3DFilter::Iterate(bool estimate, ProgressFunction progress) {
  ZDBuffer3D& volume = *volume_;
  // Plain loops time their steps on the log; the BufferTools path reports progress instead.
  const bool timed = !toolsPath;
  const bool timedInDetail = timed && estimate;
  bool cancel = false;
  // Answers whether to go on. Without a progress function, or on the plain path, there is nobody
  // to cancel and it is always true.
  auto report = [&](int done) {
    if (!toolsPath || progress == nullptr) return true;
    progress(done, kProgressPerIteration, &cancel);
    return !cancel;
  };
  auto stepDone = [&](Chrono& chrono, const char* label, bool asterisks) {
    if (!timedInDetail) return;
    chrono.StopAndReport(label);
    if (asterisks) AsteriskLine();
  };
  if (estimate) AsteriskLine();

  // Working volumes: signed on the plain path, biased unsigned through BufferTools.
  const bool biased = toolsPath;
  // The sign chosen here has to match the step functions picked by toolsPath below, because they
  // refuse volumes of the other kind.
  auto allocate = [&](ZDVolume& v) {
    return v.Allocate(volume.width, volume.height, volume.depth, 16, biased);
  };
  ZDVolume gradients[3];
  Chrono allGradients;
  allGradients.Start();
  static const char* const kGradientNames[3] = {"gradx3d", "grady3d", "gradz3d"};
  for (int axis = 0; axis < 3; ++axis) {
    Chrono chrono;
    chrono.Start();
    if (!allocate(gradients[axis])) return false;
    static bool (*const kGradients[3])(const ZDBuffer3D&, ZDBuffer3D&, float) = {gradx3d, grady3d,
                                                                               gradz3d};
    static bool (*const kGradientsTools[3])(const ZDBuffer3D&, ZDBuffer3D&, float, BufferTools*) =
        {gradx3dTools, grady3dTools, gradz3dTools};
    const bool ok = toolsPath ? kGradientsTools[axis](volume, gradients[axis], currentSigma_, tools)
                              : kGradients[axis](volume, gradients[axis], currentSigma_);
    if (!ok) return false;
    if (timed) {
      chrono.StopAndReport(kGradientNames[axis]);
      if (estimate && axis == 2) AsteriskLine();
    }
    if (!report(40 * axis)) return false;
  }
  if (timedInDetail) {
    allGradients.StopAndReport("Total gradients");
    AsteriskLine();
  } else if (timed) {
    allGradients.total += static_cast<uint32_t>(allGradients.ElapsedMs());
    allGradients.ReportTotal();
  }
  ZDBuffer3D& gx = gradients[0];
  ZDBuffer3D& gy = gradients[1];
  ZDBuffer3D& gz = gradients[2];

  // One timer for the later steps, reset before each.
  Chrono chrono;
  auto restart = [&chrono] {
    chrono.total = 0;
    chrono.Start();
  };
  restart();
  ZDVolume norm;
  // Unsigned on both paths: a norm can exceed 32767, and the histogram and the biased steps accept
  // only unsigned 16-bit samples.
  if (!norm.Allocate(volume.width, volume.height, volume.depth, 16, true)) return false;
  if (!(toolsPath ? gradNorm2Tools(gx, gy, gz, norm, kBias) : gradNorm2(gx, gy, gz, norm)))
    return false;
  stepDone(chrono, "gradNorm2", true);
  if (!report(120)) return false;

  // The value loaded before this iteration serves unless the lambdas are being estimated; the
  // estimate needs the norm and so cannot be made any earlier.
  float lambda = currentLambda_;
  if (estimate) {
    restart();
    lambda = EstimateLambdas(norm);
    stepDone(chrono, "Parameters computing", true);
  }

  restart();
  std::vector<int16_t> table(kDiffusivityEntries);
  diffusivite_g(table.data(), lambda, kDiffusivityEntries);
  // From here on norm holds diffusivities and the gradient norms are gone, so the histogram has to
  // be taken before this line.
  applyTable3d(norm, norm, table);
  stepDone(chrono, "diffusivite_g", false);
  if (!report(160)) return false;

  restart();
  // Overwrites the gradients with the fluxes whose divergence is taken next.
  if (!(toolsPath ? applyDiffusionTools(norm, gx, gy, gz, kBias) : applyDiffusion(norm, gx, gy, gz)))
    return false;
  stepDone(chrono, "applyDiffusion", true);
  if (!report(200)) return false;

  restart();
  // The divergence takes the norm's place: at most four working volumes at once.
  norm.Release();
  ZDVolume divergence;
  if (!allocate(divergence)) return false;
  if (!(toolsPath ? div3dTools(gx, gy, gz, divergence, tools) : div3d(gx, gy, gz, divergence)))
    return false;
  stepDone(chrono, "div3d", true);
  if (!report(240)) return false;

  restart();
  if (toolsPath) {
    fieldApplyTools(volume, divergence, currentTimeStep_);
  } else {
    fieldApply(volume, divergence, currentTimeStep_);
  }
  stepDone(chrono, "fieldApply", true);
  // A cancellation at this last report still returns false, although the volume has already been
  // updated.
  return report(280);
}
