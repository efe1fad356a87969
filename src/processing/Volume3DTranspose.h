#pragma once
// Exchanging two axes of a volume, so that slice-by-slice operations can reach the third axis,
// and clearing a volume before results are accumulated into it. Volumes have one component and
// packed rows; source and destination are distinct memory. Samples are moved, not interpreted.

#include <cstdint>

class ZDBuffer3D;

// destination (H, W, D): destination(y, x, z) = source(x, y, z).
bool transposeXY3d(const ZDBuffer3D& source, ZDBuffer3D& destination);
// destination (W, D, H): destination(x, z, y) = source(x, y, z).
bool transposeYZ3d(const ZDBuffer3D& source, ZDBuffer3D& destination);
// destination (D, H, W): destination(z, y, x) = source(x, y, z).
bool transposeXZ3d(const ZDBuffer3D& source, ZDBuffer3D& destination);

// The workers by sample size, on bare samples; (w, h, d) are the source's dimensions.
void transposeXY3d(const uint8_t* source, uint8_t* destination, int32_t w, int32_t h, int32_t d);
void transposeXY3d(const uint16_t* source, uint16_t* destination, int32_t w, int32_t h,
                   int32_t d);
void transposeXY3d(const uint32_t* source, uint32_t* destination, int32_t w, int32_t h,
                   int32_t d);
void transposeYZ3d(const uint8_t* source, uint8_t* destination, int32_t w, int32_t h, int32_t d);
void transposeYZ3d(const uint16_t* source, uint16_t* destination, int32_t w, int32_t h,
                   int32_t d);
void transposeYZ3d(const uint32_t* source, uint32_t* destination, int32_t w, int32_t h,
                   int32_t d);
void transposeXZ3d(const uint8_t* source, uint8_t* destination, int32_t w, int32_t h, int32_t d);
void transposeXZ3d(const uint16_t* source, uint16_t* destination, int32_t w, int32_t h,
                   int32_t d);
void transposeXZ3d(const uint32_t* source, uint32_t* destination, int32_t w, int32_t h,
                   int32_t d);

// Sets every sample to zero; false for sample kind 0 or a volume without packed voxels.
bool clearVolume3d(ZDBuffer3D& volume);
