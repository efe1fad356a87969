#pragma once
// The typed portable Gaussian passes behind smoothx3d, smoothy3d and smoothz3d, on bare samples
// of one type, for callers that keep one sample type through several passes.

#include <vector>

#include "processing/Algorithm3D.h"
#include "processing/Volume3DSamples.h"

namespace volume3d {

// out = in smoothed along `axis` with the normalised `weights` (odd count). in and out are
// distinct packed volumes of dimensions `dims`. Instantiated for int8_t, uint8_t, uint16_t,
// int16_t and int32_t.
template <class T>
void SmoothPass(const T* in, T* out, const VolumeDims& dims, Axis axis,
                const std::vector<float>& weights);

// Volume-level check and dispatch shared by the three public passes.
bool SmoothVolume(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, Axis axis);

}  // namespace volume3d
