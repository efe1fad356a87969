#include "CodecTestData.h"

#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmjpeg/djdecode.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace codectest {

void FillPattern(ZDImage& image, int width, int height, int components, int bits) {
  ASSERT_TRUE(image.AllocateImage(width, height, components, bits, 0));
  const uint32_t max = (1u << bits) - 1;
  uint32_t noise = 12345;
  for (int c = 0; c < components; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        noise = noise * 1103515245u + 12345u;
        const double smooth = (x + 2.0 * y + 40.0 * c) / (width + 2.0 * height + 120.0);
        uint32_t v = static_cast<uint32_t>(smooth * max) + ((noise >> 16) & 3);
        v = std::min(v, max);
        if (image.GetStorageBytes() == 1)
          image.planes[c][image.RowOffset(y) + x] = static_cast<uint8_t>(v);
        else
          reinterpret_cast<uint16_t*>(image.planes[c] + image.RowOffset(y))[x] =
              static_cast<uint16_t>(v);
      }
}

uint32_t SampleAt(const ZDBuffer2D& image, int c, int x, int y) {
  const uint8_t* row = image.planes[c] + image.RowOffset(y);
  if (image.GetStorageBytes() == 1) return row[x];
  return reinterpret_cast<const uint16_t*>(row)[x];
}

int MaxDifference(const ZDBuffer2D& a, const ZDBuffer2D& b) {
  if (a.width != b.width || a.height != b.height || a.components != b.components) return -1;
  int worst = 0;
  for (int c = 0; c < a.components; ++c)
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        worst = std::max(worst, std::abs(static_cast<int>(SampleAt(a, c, x, y)) -
                                         static_cast<int>(SampleAt(b, c, x, y))));
  return worst;
}

std::string FirstFrameStream(const std::string& path) {
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return std::string();
  DcmDataset* dataset = file.getDataset();
  DcmElement* element = nullptr;
  if (dataset->findAndGetElement(DCM_PixelData, element).bad() || element == nullptr)
    return std::string();
  auto* pixelData = static_cast<DcmPixelData*>(element);
  const DcmRepresentationParameter* parameter = nullptr;
  DcmPixelSequence* sequence = nullptr;
  if (pixelData->getEncapsulatedRepresentation(dataset->getOriginalXfer(), parameter, sequence)
          .bad() ||
      sequence == nullptr)
    return std::string();
  Sint32 frames = 1;
  dataset->findAndGetSint32(DCM_NumberOfFrames, frames);
  const unsigned long last = frames > 1 ? std::min(2ul, sequence->card()) : sequence->card();
  std::string stream;
  for (unsigned long i = 1; i < last; ++i) {  // item 0 is the offset table
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    if (sequence->getItem(item, i).bad() || item->getUint8Array(bytes).bad() || bytes == nullptr)
      return std::string();
    stream.append(reinterpret_cast<const char*>(bytes), item->getLength());
  }
  return stream;
}

uint32_t DicomPixels::At(int c, int x, int y) const {
  const size_t plane = static_cast<size_t>(rows) * columns;
  const size_t pixel = static_cast<size_t>(y) * columns + x;
  return planar ? values[c * plane + pixel] : values[pixel * samples + c];
}

bool ReadDicomPixels(const std::string& path, DicomPixels& pixels) {
  static std::once_flag registered;
  std::call_once(registered, [] { DJDecoderRegistration::registerCodecs(); });
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return false;
  DcmDataset* dataset = file.getDataset();
  if (dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) return false;
  Uint16 rows = 0, columns = 0, samples = 0, bitsAllocated = 0, planar = 0;
  dataset->findAndGetUint16(DCM_Rows, rows);
  dataset->findAndGetUint16(DCM_Columns, columns);
  dataset->findAndGetUint16(DCM_SamplesPerPixel, samples);
  dataset->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
  dataset->findAndGetUint16(DCM_PlanarConfiguration, planar);
  pixels.rows = rows;
  pixels.columns = columns;
  pixels.samples = samples;
  pixels.bitsAllocated = bitsAllocated;
  pixels.planar = planar == 1;
  const size_t count = static_cast<size_t>(rows) * columns * samples;
  pixels.values.assign(count, 0);
  if (bitsAllocated == 8) {
    const Uint8* data = nullptr;
    unsigned long length = 0;
    if (dataset->findAndGetUint8Array(DCM_PixelData, data, &length).bad() || length < count)
      return false;
    std::copy(data, data + count, pixels.values.begin());
  } else {
    const Uint16* data = nullptr;
    unsigned long length = 0;
    if (dataset->findAndGetUint16Array(DCM_PixelData, data, &length).bad() || length < count)
      return false;
    std::copy(data, data + count, pixels.values.begin());
  }
  return count > 0;
}

int MaxDifference(const ZDBuffer2D& image, const DicomPixels& pixels) {
  if (image.width != pixels.columns || image.height != pixels.rows ||
      image.components != pixels.samples)
    return -1;
  int worst = 0;
  for (int c = 0; c < image.components; ++c)
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        worst = std::max(worst, std::abs(static_cast<int>(SampleAt(image, c, x, y)) -
                                         static_cast<int>(pixels.At(c, x, y))));
  return worst;
}

}  // namespace codectest
