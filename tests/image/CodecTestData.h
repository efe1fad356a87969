// Helpers of the coder tests: test pictures, sample access, and real compressed streams with
// their decoded pixels taken from DICOM files through DCMTK (an independent reader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/ZDBuffer.h"

namespace codectest {

// Allocates the image and fills it with a smooth pattern plus a little texture, within `bits`.
void FillPattern(ZDImage& image, int width, int height, int components, int bits);
uint32_t SampleAt(const ZDBuffer2D& image, int c, int x, int y);
// Largest absolute difference of two images of the same size and components; -1 when their
// descriptions differ.
int MaxDifference(const ZDBuffer2D& a, const ZDBuffer2D& b);

// The compressed bytes of the first frame of an encapsulated DICOM file (all fragments of a
// single-frame file joined); empty when the file cannot be read.
std::string FirstFrameStream(const std::string& path);

// Pixels of the first frame as DCMTK gives them (decompressed when the file is JPEG), samples
// interleaved unless `planar`.
struct DicomPixels {
  int rows = 0;
  int columns = 0;
  int samples = 0;
  int bitsAllocated = 0;
  bool planar = false;
  std::vector<uint16_t> values;  // every sample widened to 16 bits
  uint32_t At(int c, int x, int y) const;
};
bool ReadDicomPixels(const std::string& path, DicomPixels& pixels);

// Largest absolute difference of an image and DICOM pixels; -1 when the sizes differ.
int MaxDifference(const ZDBuffer2D& image, const DicomPixels& pixels);

}  // namespace codectest
