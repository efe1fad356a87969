#pragma once
// Gradients and divergence of unsigned 16-bit volumes slice by slice through BufferTools, for the
// diffusion's BufferTools path. Signed quantities are stored with a bias: a stored v means
// v - 32767. Volumes of one call have equal dimensions, storage size and signedness and packed
// rows; each operation answers false (destination unspecified) for mismatched volumes, a first
// volume that is not unsigned 16-bit, a null instance or a failing library operation.

class BufferTools;
class ZDBuffer3D;

// floor((S(p + 1) - S(p - 1)) / 2) + 32767 along the axis; the first and last sample of each
// line take the values of the third and the third last (the difference mirrored about the first
// and last interior sample). Differences beyond -32767 .. 32768 saturate first.
bool diffx3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools);
bool diffy3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools);
bool diffz3dTools(const ZDBuffer3D& source, ZDBuffer3D& destination, BufferTools* tools);

// The biased difference of the volume smoothed (through BufferTools) along the two other axes.
bool gradx3dTools(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma, BufferTools* tools);
bool grady3dTools(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma, BufferTools* tools);
bool gradz3dTools(const ZDBuffer3D& volume, ZDBuffer3D& gradient, float sigma, BufferTools* tools);

// destination = clamp(first + second + offset, 0, 65535), slice by slice. Other 1-, 2- or 4-byte
// sample kinds answer true without writing.
bool addBiased3dTools(const ZDBuffer3D& first, const ZDBuffer3D& second, ZDBuffer3D& destination,
                      int offset, BufferTools* tools);

// 32767 + the sum of the halved central differences of the three biased fluxes, clamped to
// 0 .. 65535 after each sum.
bool div3dTools(const ZDBuffer3D& fx, const ZDBuffer3D& fy, const ZDBuffer3D& fz,
                ZDBuffer3D& divergence, BufferTools* tools);
