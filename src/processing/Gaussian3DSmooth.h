#pragma once
// Separable Gaussian smoothing of a volume along one, two or three of its axes: portable loops
// over 8-, 16- and 32-bit samples, or, when a BufferTools instance is handed to the constructor,
// slice by slice through it for unsigned 16-bit volumes (integer kernels, mirrored slice borders).

#include "processing/Algorithm3D.h"

class ZDBuffer3D;

class gaussianSmooth3D : public algorithm3D {
 public:
  explicit gaussianSmooth3D(BufferTools* tools);

  // Null clears valid and answers false.
  bool SetInput(const ZDBuffer3D* input);
  // Sets valid when input and output are present, distinct, of equal dimensions, storage size and
  // signedness with packed rows, sigma > 0 and, through BufferTools, unsigned 16-bit.
  void Validate();
  // Smooths the input into `output` along `axes`; false (output untouched) for a parameter that
  // Validate refuses or an axes code other than 1, 2, 3, 12, 13, 23, 123.
  bool Execute(ZDBuffer3D* output);

  // The axes as decimal digits in pass order: x = 1, y = 2, z = 3 (12 is x then y).
  int axes = 0;
  // Standard deviation in samples.
  float sigma = 0.0f;

 private:
  bool ExecuteGeneric();
  bool ExecuteWithTools();

  const ZDBuffer3D* input_ = nullptr;
  ZDBuffer3D* output_ = nullptr;
};

// One portable pass along x, y or z. The input is read through mirrorIndex at the ends of each
// line, sums are single precision in kernel order and truncated toward zero into the output's
// sample type. False unless the volumes have equal dimensions, storage size and signedness,
// packed rows and a supported sample size.
bool smoothx3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma);
bool smoothy3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma);
bool smoothz3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma);
