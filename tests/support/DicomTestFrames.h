// Encoded frames and decoded pixels of real DICOM files as DCMTK, an independent reader, gives
// them: the reference side of the codec and pixel-data tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class DcmItem;
class DcmTagKey;

namespace zdtest {

// The compressed stream of every frame of an encapsulated DICOM file, each frame's fragments
// joined: frames found through the basic offset table, else one fragment per frame when the
// counts agree, else a new frame at each fragment that begins as the first one does (the
// codec's start marker). Empty when the file cannot be read or holds no encapsulated data.
std::vector<std::string> EncapsulatedFrames(const std::string& path);
// The first of them, or empty.
std::string FirstFrameStream(const std::string& path);

// The pixels of every frame as DCMTK gives them (decompressed when the file is JPEG), samples
// interleaved unless `planar`.
struct DicomPixels {
  int rows = 0;
  int columns = 0;
  int samples = 0;
  int frames = 0;
  int bitsAllocated = 0;
  bool planar = false;
  std::vector<uint16_t> values;  // every sample widened to 16 bits, frame after frame
  uint32_t At(int c, int x, int y, int frame = 0) const;
};
bool ReadDicomPixels(const std::string& path, DicomPixels& pixels);

// Every value of the element as DCMTK writes it (values joined by backslashes); "" when absent.
std::string TagText(DcmItem& item, const DcmTagKey& tag);

// Writes at `target` a scout of the scan made from the slice `source`, as scanners export one
// beside the slices: a coronal image of a series of its own, of the same patient and study, said
// a localizer by its Image Type when `typed` (else a lone image only). False when a file fails.
bool WriteScoutOf(const std::string& source, const std::string& target, bool typed);

}  // namespace zdtest
