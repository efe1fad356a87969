#pragma once
// Whole-buffer forms of the BufferTools operations: they check that the buffers fit together,
// pick the operation for the sample storage size (1, 2 or 4 bytes) and run it once per
// component plane, over the first source's width x height. Also the float accumulator images
// (32 bits a sample, holding floats) of the summing algorithms.
//
// Every function answers false for a null argument, buffers that do not fit or a failing plane,
// and stops at the first failing plane (earlier planes stay written). "a fits b" means
// a.IsCompatible(b): same bits and signedness, b at least as many components and as large.

#include <cstdint>

class BufferTools;
class ZDBuffer2D;
class ZDBufferInfo;
class ZDImageMemory;
class ZDPixelType;

// Source plane i mod source components into destination plane i mod destination components, for
// every destination plane when `byDestination` is set (one gray plane into three), else for
// every source plane. The same buffer as both answers true at once.
bool CopyBufferWithTools(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                         bool byDestination);

// destination = source1 + source2 (+ constant), saturated.
bool AddBuffersWithTools(BufferTools* tools, const ZDBuffer2D* source1, const ZDBuffer2D* source2,
                         ZDBuffer2D* destination, int32_t constant);
// destination = source1 - source2 (+ constant), saturated; without a constant negative results
// are 0. The same buffer as both sources gives 0 everywhere.
bool SubtractBuffersWithTools(BufferTools* tools, const ZDBuffer2D* source1,
                              const ZDBuffer2D* source2, ZDBuffer2D* destination,
                              int32_t constant);
// destination = source XOR value; the value must lie in the source's sample range.
bool XorWithTools(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                  int32_t value);
// Samples below lo become loValue, above hi become hiValue (a negative replacement means the
// bound itself); bounds and replacements are clamped to the source's range.
bool ThresholdWithTools(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                        int32_t lo, int32_t hi, int32_t loValue, int32_t hiValue);
// Samples in [lo, hi] become inside, all others outside. Fails when hi < lo or inside < outside
// (after clamping lo and hi to the source's range, outside and inside to the destination's).
bool BinarizeRange(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                   int32_t lo, int32_t hi, int32_t outside, int32_t inside);
// One plane (plane 0 of each view), 8-bit and 16-bit samples.
bool BinarizeRangePlane8(const ZDBuffer2D& source, ZDBuffer2D& destination, int32_t lo,
                         int32_t hi, int32_t outside, int32_t inside);
bool BinarizeRangePlane16(const ZDBuffer2D& source, ZDBuffer2D& destination, int32_t lo,
                          int32_t hi, int32_t outside, int32_t inside);

// The value at `index` shifted by `shift` (ShiftValue) and clamped to the type; the index then
// moves on, wrapping to 0 at count. A null list or a count of 0 gives 0.
int32_t NextCyclicValue(const int32_t* values, int32_t& index, int32_t count,
                        const ZDPixelType& type, int shift);
// Plane i is filled with the i-th value of the list taken cyclically.
bool FillPlanesCyclic(BufferTools* tools, ZDBuffer2D* image, const int32_t* values, int32_t count,
                      int shift);
bool FillWithValue(BufferTools* tools, ZDBuffer2D* image, int32_t value, int shift);
bool MinMaxOfComponent(BufferTools* tools, const ZDBuffer2D* image, int32_t* minimum,
                       int32_t* maximum, int component);

// Float accumulator images.
bool IsImage32(const ZDBufferInfo& info);
bool AllocateImage32(ZDImageMemory* image, int32_t width, int32_t height, int32_t components,
                     int alignment);
// 8-bit, unsigned or signed 16-bit samples into floats.
bool ConvertTo32(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination);
// Floats into 8-bit, unsigned or signed 16-bit samples, rounded to nearest and saturated; with
// `clamp`, a destination of fewer bits than its storage is then clamped to its own range.
bool ConvertFrom32(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                   bool clamp);
bool Add32(BufferTools* tools, const ZDBuffer2D* source1, const ZDBuffer2D* source2,
           ZDBuffer2D* destination);
// destination = source * scale + offset.
bool ScaleAdd32(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                float scale, float offset);
bool MinMax32Plane(BufferTools* tools, const ZDBuffer2D* image, float* minimum, float* maximum,
                   int component);
// Over all components.
bool MinMax32(BufferTools* tools, const ZDBuffer2D* image, float* minimum, float* maximum);

// BufferTools::Morphology8u / 16u with `code` as mode and `parameter` as window size (mode 6
// with 5 is the 5 x 5 median) on every plane.
bool ApplyPairOperation(const ZDBuffer2D* source, BufferTools* tools, ZDBuffer2D* destination,
                        int32_t code, int32_t parameter);
