// Helpers of the coder tests: test pictures, sample access, and real compressed streams with
// their decoded pixels taken from DICOM files through DCMTK (an independent reader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CodecReference.h"
#include "DicomTestFrames.h"
#include "image/ZDBuffer.h"

namespace codectest {

// Allocates the image and fills it with a smooth pattern plus a little texture, within `bits`.
void FillPattern(ZDImage& image, int width, int height, int components, int bits);
using zdtest::SampleAt;
// Largest absolute difference of two images of the same size and components; -1 when their
// descriptions differ.
int MaxDifference(const ZDBuffer2D& a, const ZDBuffer2D& b);

// Real compressed streams and DCMTK's pixels of DICOM files (shared with the pixel-data tests).
using zdtest::DicomPixels;
using zdtest::FirstFrameStream;
using zdtest::ReadDicomPixels;

// Largest absolute difference of an image and DICOM pixels; -1 when the sizes differ.
int MaxDifference(const ZDBuffer2D& image, const DicomPixels& pixels);

}  // namespace codectest
