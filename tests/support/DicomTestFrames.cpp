/*
 * Uses DCMTK to take reference data out of DICOM files, either as compressed frame streams or as
 * decoded samples, and to derive a scout file from a slice. EncapsulatedFrames walks the stored
 * fragments, decides where each frame starts and joins them without decoding, while
 * ReadDicomPixels decodes first and fills a DicomPixels for At to index. Each function loads or
 * receives its own data, and the only shared state is the one-time registration of the JPEG
 * decoders. Failures are reported as an empty result or false.
 */
#include "DicomTestFrames.h"

#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dctk.h>
#include <dcmtk/dcmjpeg/djdecode.h>

#include <algorithm>
#include <mutex>

namespace zdtest {

namespace {

// Keeps where a fragment lay in the stored sequence, so that entries of the offset table can be
// matched to it.
struct Fragment {
  uint64_t position = 0;  // of the item tag, counted from the first fragment's
  std::string bytes;
};

}  // namespace

std::vector<std::string> EncapsulatedFrames(const std::string& path) {
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return {};
  DcmDataset* dataset = file.getDataset();
  DcmElement* element = nullptr;
  if (dataset->findAndGetElement(DCM_PixelData, element).bad() || element == nullptr) return {};
  auto* pixelData = static_cast<DcmPixelData*>(element);
  const DcmRepresentationParameter* parameter = nullptr;
  DcmPixelSequence* sequence = nullptr;
  // Asking for the original transfer syntax gives the stored fragments with no decoding. Item 0 of
  // the sequence is the offset table, so fewer than two items means there is no frame data.
  if (pixelData->getEncapsulatedRepresentation(dataset->getOriginalXfer(), parameter, sequence)
          .bad() ||
      sequence == nullptr || sequence->card() < 2)
    return {};
  // A missing frame count leaves the 1 in place, and zero or negative counts are raised to 1
  // below.
  Sint32 frameCount = 1;
  dataset->findAndGetSint32(DCM_NumberOfFrames, frameCount);
  const size_t frames = static_cast<size_t>(std::max<Sint32>(frameCount, 1));

  std::vector<uint32_t> offsets;
  std::vector<Fragment> fragments;
  uint64_t position = 0;
  for (unsigned long i = 0; i < sequence->card(); ++i) {
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    if (sequence->getItem(item, i).bad()) return {};
    const Uint32 length = item->getLength();
    if (length > 0 && (item->getUint8Array(bytes).bad() || bytes == nullptr)) return {};
    if (i == 0) {
      // Offsets are 32-bit little endian, and an incomplete group at the end is ignored. The top
      // byte is widened to unsigned before the shift, as a value of 0x80 or more would not fit a
      // signed int.
      for (Uint32 k = 0; k + 4 <= length; k += 4)
        offsets.push_back(bytes[k] | bytes[k + 1] << 8 | bytes[k + 2] << 16 |
                          static_cast<uint32_t>(bytes[k + 3]) << 24);
      continue;
    }
    fragments.push_back({position, std::string(reinterpret_cast<const char*>(bytes), length)});
    // Each item has an 8-byte header of tag and length before its data. Fragments of 100 and 50
    // bytes put the next ones at 108 and 166.
    position += 8 + length;
  }

  std::vector<size_t> starts;  // the first fragment of each frame
  // The table is trusted only when it has one entry per frame. An entry that points at no fragment
  // start fails the whole read instead of falling back to guessing.
  if (offsets.size() == frames) {
    for (uint32_t offset : offsets) {
      const auto found = std::find_if(fragments.begin(), fragments.end(),
                                      [&](const Fragment& f) { return f.position == offset; });
      if (found == fragments.end()) return {};
      starts.push_back(static_cast<size_t>(found - fragments.begin()));
    }
  } else if (fragments.size() == frames) {
    for (size_t i = 0; i < frames; ++i) starts.push_back(i);
  } else if (frames == 1) {
    starts.push_back(0);
  } else {
    // A continuation fragment could happen to begin with the same two bytes, so the result is kept
    // only if the number of starts equals the number of frames.
    const std::string marker = fragments[0].bytes.substr(0, 2);
    for (size_t i = 0; i < fragments.size(); ++i)
      if (fragments[i].bytes.compare(0, 2, marker) == 0) starts.push_back(i);
    if (starts.size() != frames) return {};
  }
  std::vector<std::string> streams;
  for (size_t f = 0; f < starts.size(); ++f) {
    // A frame runs up to the next start, or to the last fragment: starts 0 and 2 among five
    // fragments give 0-1 and 2-4.
    const size_t end = f + 1 < starts.size() ? starts[f + 1] : fragments.size();
    std::string stream;
    for (size_t i = starts[f]; i < end; ++i) stream += fragments[i].bytes;
    streams.push_back(stream);
  }
  return streams;
}

std::string FirstFrameStream(const std::string& path) {
  const std::vector<std::string> frames = EncapsulatedFrames(path);
  return frames.empty() ? std::string() : frames.front();
}

// With 2 rows, 3 columns and 3 samples, c = 1, x = 2, y = 1 is pixel 5: index 6 + 5 = 11 when
// planar and 5 * 3 + 1 = 16 when interleaved. The caller must keep the arguments in range.
uint32_t DicomPixels::At(int c, int x, int y, int frame) const {
  const size_t plane = static_cast<size_t>(rows) * columns;
  const size_t first = static_cast<size_t>(frame) * plane * samples;
  const size_t pixel = static_cast<size_t>(y) * columns + x;
  return planar ? values[first + c * plane + pixel] : values[first + pixel * samples + c];
}

bool ReadDicomPixels(const std::string& path, DicomPixels& pixels) {
  // Codec registration is global to the process, so it is done once even if several threads arrive
  // together.
  static std::once_flag registered;
  std::call_once(registered, [] { DJDecoderRegistration::registerCodecs(); });
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return false;
  DcmDataset* dataset = file.getDataset();
  if (dataset->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad()) return false;
  // The zeros stand for missing elements: without rows, columns or samples the count becomes 0 and
  // the function returns false.
  Uint16 rows = 0, columns = 0, samples = 0, bitsAllocated = 0, planar = 0;
  Sint32 frames = 1;
  dataset->findAndGetUint16(DCM_Rows, rows);
  dataset->findAndGetUint16(DCM_Columns, columns);
  dataset->findAndGetUint16(DCM_SamplesPerPixel, samples);
  dataset->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
  dataset->findAndGetUint16(DCM_PlanarConfiguration, planar);
  dataset->findAndGetSint32(DCM_NumberOfFrames, frames);
  // The description is filled in before the samples are read, so after a false result pixels may
  // be partly set and must not be used.
  pixels.rows = rows;
  pixels.columns = columns;
  pixels.samples = samples;
  pixels.frames = std::max<Sint32>(frames, 1);
  pixels.bitsAllocated = bitsAllocated;
  pixels.planar = planar == 1;
  const size_t count = static_cast<size_t>(rows) * columns * samples * pixels.frames;
  pixels.values.assign(count, 0);
  if (bitsAllocated == 8) {
    const Uint8* data = nullptr;
    unsigned long length = 0;
    // The length may exceed the count, for instance by a pad byte, and only the first count
    // samples are copied.
    if (dataset->findAndGetUint8Array(DCM_PixelData, data, &length).bad() || length < count)
      return false;
    std::copy(data, data + count, pixels.values.begin());
  } else {
    // Every depth other than 8 is read as 16-bit words, and the length then counts words, not
    // bytes.
    const Uint16* data = nullptr;
    unsigned long length = 0;
    if (dataset->findAndGetUint16Array(DCM_PixelData, data, &length).bad() || length < count)
      return false;
    std::copy(data, data + count, pixels.values.begin());
  }
  return count > 0;
}

std::string TagText(DcmItem& item, const DcmTagKey& tag) {
  OFString value;
  item.findAndGetOFStringArray(tag, value);
  return value.c_str();
}

bool WriteScoutOf(const std::string& source, const std::string& target, bool typed) {
  DcmFileFormat scout;
  if (scout.loadFile(source.c_str()).bad()) return false;
  DcmDataset& set = *scout.getDataset();
  char uid[100];
  // New series and instance UIDs make the scout a separate image, while the patient and study
  // elements stay as loaded. The buffer can be reused because the data set stores its own copy.
  set.putAndInsertString(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT));
  set.putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
  // Rows run along x and columns along negative z, which makes the plane coronal. Each doubled
  // backslash is one separator between values.
  set.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\0\\-1");
  // Otherwise the image type of the source slice stays, and only the orientation and the new
  // series tell the scout apart.
  if (typed) set.putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\LOCALIZER");
  return scout.saveFile(target.c_str(), EXS_LittleEndianExplicit).good();
}

}  // namespace zdtest
