#pragma once
// Central differences of volumes and the divergence of a vector field given as three volumes:
// the derivative steps of the anisotropic diffusion's plain-loop path. Volumes have packed rows
// (linearIndex); source and destination are distinct arrays of the same dimensions.
//
// The difference along an axis is D(p) = truncate((S(p + 1) - S(p - 1)) / 2), toward zero, with
// the neighbours reflected by mirrorIndex at the ends: D is 0 on the first sample of every line
// and half the last step on the last. The destination keeps the low bits of D that fit it.

#include <cstdint>

#include "processing/Algorithm3D.h"

class ZDBuffer3D;

// One member per sample type; an unsigned 16-bit source gives a difference whose 16 bits read
// as the signed value.
void diffx3d(const int8_t* source, int8_t* destination, const VolumeDims& dims);
void diffx3d(const uint8_t* source, uint8_t* destination, const VolumeDims& dims);
void diffx3d(const uint16_t* source, uint16_t* destination, const VolumeDims& dims);
void diffx3d(const int16_t* source, int16_t* destination, const VolumeDims& dims);
void diffx3d(const int32_t* source, int32_t* destination, const VolumeDims& dims);
void diffy3d(const int8_t* source, int8_t* destination, const VolumeDims& dims);
void diffy3d(const uint8_t* source, uint8_t* destination, const VolumeDims& dims);
void diffy3d(const uint16_t* source, uint16_t* destination, const VolumeDims& dims);
void diffy3d(const int16_t* source, int16_t* destination, const VolumeDims& dims);
void diffy3d(const int32_t* source, int32_t* destination, const VolumeDims& dims);
void diffz3d(const int8_t* source, int8_t* destination, const VolumeDims& dims);
void diffz3d(const uint8_t* source, uint8_t* destination, const VolumeDims& dims);
void diffz3d(const uint16_t* source, uint16_t* destination, const VolumeDims& dims);
void diffz3d(const int16_t* source, int16_t* destination, const VolumeDims& dims);
void diffz3d(const int32_t* source, int32_t* destination, const VolumeDims& dims);

// A(p) <- A(p) + D(p), signed 16-bit, wrapping.
void addDiffx3d(const int16_t* source, int16_t* accumulator, const VolumeDims& dims);
void addDiffy3d(const int16_t* source, int16_t* accumulator, const VolumeDims& dims);
void addDiffz3d(const int16_t* source, int16_t* accumulator, const VolumeDims& dims);

// divergence = Dx(fx) + Dy(fy) + Dz(fz), signed 16-bit. False (nothing written) unless the four
// volumes have equal dimensions and packed rows, fx, fy, fz the same sample type, and fx and the
// divergence are signed 16-bit.
bool div3d(const ZDBuffer3D& fx, const ZDBuffer3D& fy, const ZDBuffer3D& fz,
           ZDBuffer3D& divergence);
