#pragma once
// The BufferTools path of the Gaussian smoothing: unsigned 16-bit volumes filtered one plane at a
// time with integer Gaussian kernels and mirrored plane borders: z-slices for x and y, the
// (x, z) planes of each row for z, and the (y, z) planes after exchanging x and y. Input and output have equal dimensions, storage size
// and signedness, packed rows and distinct samples; the output also serves as scratch space.
// Results are close to the portable passes' but not equal (integer weights, their own divisor,
// the slice border rule).

class BufferTools;
class ZDBuffer3D;

// Along x (n x 1 kernel) or y (1 x n). Other sample kinds take the portable pass.
bool smoothx3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools);
bool smoothy3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools);
// Along z (1 x n in the planes of one row y). Other sample kinds take the portable pass.
bool smoothz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools);
// Two axes at once with one n x n kernel; unsigned 16-bit only.
bool smoothxy3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools);
bool smoothxz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools);
bool smoothyz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma, BufferTools* tools);
// smoothxy3dTools, then smoothz3dTools.
bool smoothxyz3dTools(const ZDBuffer3D& input, ZDBuffer3D& output, float sigma,
                      BufferTools* tools);
