#pragma once
// One component of a Gaussian-regularised gradient of a volume: the volume is smoothed along the
// two other axes (portable passes), then differentiated along the axis by central differences.
// The output has the input's dimensions and storage size and is signed (it receives signed
// derivatives); the smoothing keeps the input's sample type. False, output untouched, for
// mismatched volumes, an unsigned output, an unsupported sample size or a failed allocation.

class ZDBuffer3D;

bool gradx3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma);
bool grady3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma);
bool gradz3d(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma);
