#pragma once
// Separable integer Gaussian smoothing of 8- and 16-bit images, edges mirrored.

#include <cstdint>

#include "processing/Algorithm.h"

class BufferTools;
class ZDBuffer2D;
class ZDConvolutionKernel;

class Algorithm_Gaussian : public AlgorithmFilter {
 public:
  // sigma in hundredths of a pixel.
  Algorithm_Gaussian(BufferTools* tools, uint32_t sigmaHundredths);

  // GaussianFilter2D of the kept input into `output`, which must fit the description.
  bool Execute(ZDBuffer2D* output) override;

  uint32_t GetSigma() const { return sigma_; }

 private:
  uint32_t sigma_;
};

// Smooths source into destination with the Gaussian of sigma hundredths / 100, cut where it
// falls below half a grey level of the source's largest value.
bool GaussianFilter2D(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                      uint32_t sigmaHundredths);
// The kernel's 1-D weights along x, then along y, through a temporary image like the source.
bool SeparableConvolve2D(BufferTools* tools, const ZDBuffer2D* source, ZDBuffer2D* destination,
                         const ZDConvolutionKernel& kernel);
// As above with the caller's temporary, which must hold width x height samples in one plane.
// An identity kernel copies.
bool SeparableConvolvePlanes(BufferTools* tools, const ZDBuffer2D* source,
                             ZDBuffer2D* destination, ZDBuffer2D* temporary,
                             const ZDConvolutionKernel& kernel);
