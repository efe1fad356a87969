#pragma once
// Convolution of one 2D buffer (in practice a z-slice of a volume) through BufferTools with a
// defined border: the strips the kernel cannot reach are mirror copies of the filtered interior.

#include <cstdint>

class BufferTools;
class ZDBuffer2D;
class ZDConvolutionKernel;

// Every plane of the source convolved into the destination by the BufferTools operation for its
// sample size and signedness (integer weights with divisor; normalised weights for 4-byte
// samples). A null or empty kernel copies. False for null arguments, convolution in place,
// incompatible buffers or a failing operation (earlier planes stay written).
bool ConvolveBufferWithTools(BufferTools* tools, const ZDBuffer2D* source,
                             ZDBuffer2D* destination, const ZDConvolutionKernel* kernel);

// ConvolveBufferWithTools, then fillBorderMirror on the destination's first plane.
bool convolve2dMirrored(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                        const ZDConvolutionKernel* kernel);

// On a plane of w x h samples with packed rows, overwrites the border strips that a kw x kh
// kernel anchored at (ax, ay) cannot reach with reflections about the first and last interior
// column and row (which are not repeated). Images too small for the reflections to stay inside
// are left as they are.
void fillBorderMirror(uint8_t* samples, int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax,
                      int32_t ay);
void fillBorderMirror(uint16_t* samples, int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax,
                      int32_t ay);
void fillBorderMirror(uint32_t* samples, int32_t w, int32_t h, int32_t kw, int32_t kh, int32_t ax,
                      int32_t ay);
