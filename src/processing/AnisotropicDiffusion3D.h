#pragma once
// Edge-preserving smoothing of a 12-bit volume in place: explicit iterations of Perona-Malik
// diffusion with the exponential diffusivity, on gradients regularised by a Gaussian. The
// contrast parameter (lambda) of each iteration is given or estimated once from the histogram of
// gradient norms. Through BufferTools (an instance handed to the constructor) the working volumes
// are unsigned 16-bit biased by 32767 and progress is reported; otherwise plain loops run on
// signed working volumes and each step is timed on the volume log.

#include <cstdint>
#include <vector>

#include "processing/Algorithm3D.h"

class ZDBuffer3D;

// (done, total, cancel flag): the callee sets the flag to stop the iteration.
typedef void (*ProgressFunction)(int done, int total, bool* cancel);

class anisotropicDiffusion3DFilter : public algorithm3D {
 public:
  // Progress units one iteration reports (through BufferTools only).
  static constexpr int kProgressPerIteration = 320;
  // Entries of the diffusivity table: norms 0 .. 4999; larger norms read the last entry.
  static constexpr int kDiffusivityEntries = 5000;

  explicit anisotropicDiffusion3DFilter(BufferTools* tools);

  bool FirstFlag() override { return true; }
  bool SecondFlag() override { return true; }

  // Binds the volume (one unsigned 16-bit sample per voxel, 12-bit values, packed rows; not
  // owned) and sets every iteration to the same values. Clears automaticLambda. False for a null
  // volume, nothing changed.
  bool SetParameters(ZDBuffer3D* volume, int iterations, float sigma, float reserved, float lambda,
                     float timeStep);
  // Runs every iteration on the bound volume. False when the parameters are not valid (volume
  // untouched), or when an iteration fails or is cancelled (earlier iterations stay applied).
  bool Run(ProgressFunction progress);
  // Sets valid: lists of iterationCount entries, an unsigned 16-bit volume, sigma not negative.
  bool CheckParameters();

  bool automaticLambda = false;
  // Multiplies the lambda of every iteration that does not estimate it.
  float lambdaFactor = 1.0f;
  // Per-iteration contrast parameter; the estimate overwrites it during the first iteration.
  std::vector<float> lambdas;

  int GetIterationCount() const { return iterationCount_; }
  int GetCurrentIteration() const { return currentIteration_; }

 private:
  void LoadIteration();
  bool Iterate(bool estimate, ProgressFunction progress);
  // Fills lambdas from the norms' histogram and lists them on the log; answers lambdas[0].
  float EstimateLambdas(const ZDBuffer3D& norm);

  int iterationCount_ = 0;
  ZDBuffer3D* volume_ = nullptr;
  std::vector<float> sigmas_;
  std::vector<float> reservedValues_;  // carried for the caller; no step reads it
  std::vector<float> timeSteps_;
  int currentIteration_ = 0;
  float currentSigma_ = 1.0f;
  float currentReserved_ = 8.0f;
  float currentLambda_ = 10.0f;
  float currentTimeStep_ = 1.0f;
};

// The steps of one iteration. Volumes of one step have equal dimensions and packed rows; a step
// that answers false computes nothing. "Tools" steps work on unsigned 16-bit volumes biased by
// `bias` (32767 in the filter).

// n = truncate(sqrt(gx^2 + gy^2 + gz^2)); signed 16- or 32-bit gradients, norm of any kind.
bool gradNorm2(const ZDBuffer3D& gx, const ZDBuffer3D& gy, const ZDBuffer3D& gz, ZDBuffer3D& n);
bool gradNorm2Tools(const ZDBuffer3D& gx, const ZDBuffer3D& gy, const ZDBuffer3D& gz,
                    ZDBuffer3D& n, int bias);
// Histogram of the unsigned 16-bit norms: bin k counts the voxels of norm k, up to the largest.
bool gradientHistogram(const ZDBuffer3D& norm, std::vector<int64_t>& histogram);
// Gaussian smoothing of `count` values with half width `a` and reflected ends. False (values
// unchanged) for null values, a <= 0 or count < 2a + 1.
bool smoothHistogram(int64_t* values, int a, int count);
// The first bin from 5 on holding the largest count (0 when none is positive).
int histogramMode(const std::vector<int64_t>& histogram);
// The lambdas of `iterations` iterations for a histogram mode: from 1.2 mode rising to 1.6 mode
// over the first half, then 1.6 mode.
std::vector<float> lambdasForMode(int mode, int iterations);
// entry k = truncate(2048 exp(-k^2 / (2 (1.5 lambda)^2))); a lambda of 0 gives zeros.
void diffusivite_g(int16_t* table, float lambda, int entries);
// destination <- table[source] on unsigned 16-bit norms, the index clamped to the table.
void applyTable3d(const ZDBuffer3D& source, ZDBuffer3D& destination,
                  const std::vector<int16_t>& table);
// g <- truncate(g * n / 2048) on signed 16-bit gradients.
bool applyDiffusion(const ZDBuffer3D& n, ZDBuffer3D& gx, ZDBuffer3D& gy, ZDBuffer3D& gz);
bool applyDiffusionTools(const ZDBuffer3D& n, ZDBuffer3D& gx, ZDBuffer3D& gy, ZDBuffer3D& gz,
                         int bias);
// v <- truncate(clamp(v + timeStep * d, 0, 4095)); d signed, or biased by 32767.
void fieldApply(ZDBuffer3D& volume, const ZDBuffer3D& d, float timeStep);
void fieldApplyTools(ZDBuffer3D& volume, const ZDBuffer3D& d, float timeStep);
