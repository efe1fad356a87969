/*
 * Turns the private byte record of a TIFF image into a date, a description, a model name and tooth
 * codes, and copies these into data rows. One-sample images use the grey layouts and three-sample
 * images the colour layouts; older layouts are first rewritten into the current one, so the field
 * readers need only one set of offsets. The model name found this way then decides the SOP class,
 * and through it the modality. Decoding must succeed before the results are used: without a valid
 * record the class falls back to secondary capture and no row is touched.
 */
#include "dataaccess/imagefiles/MetadataTiffOvisa6.h"

#include <cmath>
#include <cstring>
#include <iterator>

#include "datamodel/AnatomicCodes.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/StringUtils.h"
#include "image/ZDTiff.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace TiffCodecModule {

namespace {

using Record = std::vector<uint8_t>;

// Sizes of the current layouts. Fields are read at fixed offsets without bounds checks, so a
// record must have reached its full size before any of them is read.
constexpr std::size_t kGreySize = 354;
constexpr std::size_t kColourSize = 289;
constexpr std::size_t kPanoramic = 274;  // the panoramic block of a grey record, 56 bytes

// clang-format off
const char* const kModelNames[40] = {
  "Unknown", "Unknown DX", "Ceph V1", "Ceph V2", "Ceph V3", "Pano V1", "Pano V2", "Pano V3",
  "DX", "Unknown IO",
  "JUX 1 Size 1", "JUX 1 Size 2", "JUX 2 Size 1", "JUX 2 Size 2", "JUX 2 Size 0",
  "JUX 3 Size 1", "JUX 3 Size 2", "JUX 3 Size 0", "JUX 4 Size 1", "JUX 4 Size 2",
  "JUX 4 Size 0", "JUX 5 Size 1", "JUX 5 Size 2", "JUX 5 Size 0",
  "IO", "Unknown VL", "Intra-oral camera", "VL", "Unknown SC", "SC", "Unknown CR", "CRIO",
  "CRPano", "CRCeph", "CR", "Unknown CT", "CT 3D", "CT", "Unknown Craniofacial", "CRANIOFACIAL",
};
// clang-format on

// Pixel spacing of records that do not carry it, by image size.
struct SizeSpacing {
  int32_t width, height;
  float x, y;
};
// Each size appears in both orientations with x and y swapped. Halving the pixel count doubles the
// spacing: 380 pixels at 0.04884 and 190 at 0.09768 both span about 18.56. A size not listed
// leaves the spacing at 0.
const SizeSpacing kSizeSpacings[] = {
    {380, 480, 0.04884f, 0.05828f}, {480, 380, 0.05828f, 0.04884f}, {512, 768, 0.039f, 0.039f},
    {768, 512, 0.039f, 0.039f},     {680, 920, 0.039f, 0.039f},     {920, 680, 0.039f, 0.039f},
    {190, 240, 0.09768f, 0.11656f}, {240, 190, 0.11656f, 0.09768f},
};

uint16_t U16(const Record& r, std::size_t at) {
  // Low byte first: the bytes 09 54 give 0x5409. The caller guarantees that at + 1 is inside the
  // record.
  return static_cast<uint16_t>(r[at] | (r[at + 1] << 8));
}
int16_t S16(const Record& r, std::size_t at) {
  return static_cast<int16_t>(U16(r, at));
}
void PutU16(Record& r, std::size_t at, uint16_t v) {
  r[at] = static_cast<uint8_t>(v & 0xFF);
  r[at + 1] = static_cast<uint8_t>(v >> 8);
}
float F32(const Record& r, std::size_t at) {
  uint32_t bits = static_cast<uint32_t>(r[at]) | (static_cast<uint32_t>(r[at + 1]) << 8) |
                  (static_cast<uint32_t>(r[at + 2]) << 16) |
                  (static_cast<uint32_t>(r[at + 3]) << 24);
  // Copying the bits through memcpy reinterprets them as a float without breaking the aliasing
  // rules.
  float value = 0;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}
void PutF32(Record& r, std::size_t at, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}
void Move(const Record& from, std::size_t fromAt, Record& to, std::size_t toAt, std::size_t n) {
  // No range is checked here; callers rely on the sizes they have just tested or assigned. The two
  // records must be different objects, since memcpy does not allow overlap.
  std::memcpy(&to[toAt], &from[fromAt], n);
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}

// DD?MM?YY at `at` becomes YYYYMMDD there.
void UpgradeDate(Record& r, std::size_t at, bool twentiethOnly) {
  // The digits are copied out first because the result overwrites the same eight bytes.
  const char day[2] = {static_cast<char>(r[at]), static_cast<char>(r[at + 1])};
  const char month[2] = {static_cast<char>(r[at + 3]), static_cast<char>(r[at + 4])};
  const char year[2] = {static_cast<char>(r[at + 6]), static_cast<char>(r[at + 7])};
  // Years starting with 8 or 9 belong to the 1900s, others to the 2000s: 15.03.97 becomes 19970315
  // and 05.11.03 becomes 20031105. The colour layouts pass twentiethOnly, which fixes the century
  // at 19.
  const bool nineteen = twentiethOnly || year[0] == '8' || year[0] == '9';
  const char text[8] = {nineteen ? '1' : '2',
                        nineteen ? '9' : '0',
                        year[0],
                        year[1],
                        month[0],
                        month[1],
                        day[0],
                        day[1]};
  std::memcpy(&r[at], text, 8);
}

std::string FieldText(const Record& r, std::size_t at, std::size_t size) {
  // The text ends at the first zero byte, at the field size or at the end of the record, whichever
  // comes first, so a full field needs no terminator.
  std::size_t end = at;
  while (end < at + size && end < r.size() && r[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(&r[at]), end - at);
}

bool PanoramicValid(const Record& r, int32_t width) {
  if (r[kPanoramic] != 'P') return false;
  const int16_t count = S16(r, kPanoramic + 14);
  // With at most 9 entries of 4 bytes from offset 16, the last one ends at byte 52 of the 56-byte
  // block.
  if (count < 0 || count > 9) return false;
  for (int16_t i = 0; i < count; ++i) {
    const int32_t start = S16(r, kPanoramic + 16 + 4 * i);
    const int32_t span = S16(r, kPanoramic + 18 + 4 * i);
    if (start < 0 || span <= 0) return false;
    // An entry has to lie within the image: with width 1000, start 900 and span 100 pass, while
    // span 101 fails. A width of 0 or less skips this test.
    if (width > 0 && (start >= width || start + span > width)) return false;
  }
  return true;
}

// Each step turns one form into the next newer one; false for a record of no known form.
bool UpgradeGreyStep(Record& r, int32_t width, int32_t height) {
  const std::size_t size = r.size();
  const uint16_t marker = size >= 2 ? U16(r, 0) : 0;
  if (size == 354 && marker == 0x5409) return true;
  Record next;
  if (size == 348 && marker == 0x5408) {
    // This step only appends bytes, so the existing offsets stay valid.
    next = r;
    next.resize(354, 0);
    PutU16(next, 0, 0x5409);
  } else if (size == 343 && marker == 0x5407) {
    // Bytes 334 to 337 stay zero, and these are the two sensor values read later. A record
    // upgraded from this layout or an older one therefore always reports both sensors as 0.
    next.assign(348, 0);
    Move(r, 0, next, 0, 334);
    next[338] = r[334];
    Move(r, 335, next, 340, 4);
    Move(r, 339, next, 344, 4);
    PutU16(next, 0, 0x5408);
  } else if (size == 335 && marker == 0x5406) {
    next.assign(343, 0);
    Move(r, 0, next, 0, 335);
    float x = 0, y = 0;
    for (const SizeSpacing& s : kSizeSpacings)
      if (s.width == width && s.height == height) {
        x = s.x;
        y = s.y;
      }
    // A valid panoramic block overrides the spacing found by size and clears the eight bytes of
    // tooth codes. Otherwise the block is wiped, so that the same check after the upgrade fails as
    // well and the record is read as a sensor image.
    if (PanoramicValid(next, width)) {
      x = y = next[kPanoramic + 1] == 1 ? 0.08f : 0.0f;
      std::memset(&next[266], 0, 8);
    } else {
      std::memset(&next[kPanoramic], 0, 56);
    }
    PutF32(next, 335, x);
    PutF32(next, 339, y);
    PutU16(next, 0, 0x5407);
  } else if (size == 334 && marker >= 0x5403 && marker <= 0x5405) {
    next.assign(335, 0);
    Move(r, 0, next, 0, 334);
    // The date is converted only in this step, which every older layout passes through. The new
    // marker 0x5406 keeps it from being converted twice.
    UpgradeDate(next, 2, false);
    next[330] = next[331] = next[333] = 0;
    next[332] &= 0x07;
    PutU16(next, 0, 0x5406);
  } else if (size == 278 && marker == 0x5402) {
    next.assign(334, 0);
    Move(r, 0, next, 0, 274);
    // Byte 265 is the last of the 256-byte description that starts at 10, so the text is sure to
    // end inside its field.
    next[265] = 0;
    Move(r, 274, next, 330, 4);
    PutU16(next, 0, 0x5403);
  } else if (size == 48 && marker == 0x5401) {
    // The description field grows from 32 to 256 bytes here, which moves the tooth code behind it
    // from 42 to 266.
    next.assign(278, 0);
    Move(r, 0, next, 0, 10);
    Move(r, 10, next, 10, 32);
    Move(r, 42, next, 266, 2);
    Move(r, 44, next, 274, 4);
    PutU16(next, 0, 0x5402);
  } else if ((size == 45 || size == 46) && (IsDigit(r[0]) || IsDigit(r[1]))) {
    // This oldest layout has no marker and is known by its size and a digit in the day of its
    // leading date. All fields shift by two bytes to make room for a marker. A 45-byte record then
    // needs seven steps in all: 48, 278, 334, 335, 343, 348 and 354 bytes.
    next.assign(48, 0);
    Move(r, 0, next, 2, 8);
    Move(r, 8, next, 10, 32);
    Move(r, 40, next, 42, 2);
    Move(r, 42, next, 44, 3);
    PutU16(next, 0, 0x5401);
  } else {
    return false;
  }
  // The new form is built apart and swapped in at the end, so a refused record is left unchanged.
  r.swap(next);
  return true;
}

bool UpgradeColour(Record& r) {
  if (r.size() == kColourSize && U16(r, 0) == 0x5403) return true;
  if (r.size() == 288 && U16(r, 0) == 0x5402) {
    // The date has to be converted before the marker changes, because the marker is what tells
    // later calls that it is already in the new form.
    UpgradeDate(r, 16, true);
    r.push_back(0);
    PutU16(r, 0, 0x5403);
    return true;
  }
  // The 56-byte layout has no marker, so one that starts with a known marker value is refused as
  // inconsistent.
  if (r.size() == 56 && U16(r, 0) != 0x5402 && U16(r, 0) != 0x5403) {
    Record next(kColourSize, 0);
    Move(r, 0, next, 2, 14);
    Move(r, 14, next, 16, 8);
    UpgradeDate(next, 16, true);
    Move(r, 22, next, 24, 2);
    Move(r, 24, next, 32, 32);
    PutU16(next, 0, 0x5403);
    r.swap(next);
    return true;
  }
  return false;
}

// Returns an index into kModelNames. Unequal spacing means a listed sensor with oblong pixels:
// 0.04884 by 0.05828 gives 10, "JUX 1 Size 1". Equal spacing of 0.039 gives 11 when both sensor
// values are 0 and 12 otherwise; a spacing of 0 gives 0, "Unknown".
int32_t GreyModelValue(float x, float y, uint16_t sensorA, uint16_t sensorB) {
  if (x == y) {
    if (x > 0.03f) return sensorA == 0 && sensorB == 0 ? 11 : 12;
    if (x > 0.019f) return 13;
    return 0;
  }
  return x > 0.04f ? 10 : 0;
}

// In FDI numbering quadrants 1 to 4 hold eight permanent teeth and 5 to 8 five primary teeth: 48
// and 85 pass, 19 and 56 do not. A single digit has quadrant 0 and fails.
bool IsFdiNumber(int32_t n) {
  const int32_t quadrant = n / 10, tooth = n % 10;
  if (quadrant >= 1 && quadrant <= 4) return tooth >= 1 && tooth <= 8;
  if (quadrant >= 5 && quadrant <= 8) return tooth >= 1 && tooth <= 5;
  return false;
}

}  // namespace

std::string GetDeviceModelName(int32_t model) {
  if (model < 0 || model >= static_cast<int32_t>(std::size(kModelNames))) model = 0;
  return kModelNames[model];
}

bool MetadataTiffOvisa6::Read(const std::string& path) {
  // Cleared first so that a failed read cannot pass for an earlier success. The other fields are
  // reset only in Decode, so check IsValid before using them.
  m_valid = false;
  ZDDecoderTiff decoder(nullptr);
  if (!decoder.DecodeFile(path, true)) return false;
  // Text 1 is the private record; text 0 is the one the TIFF adapter takes as the image comment.
  const std::string& record = decoder.GetTextByIndex(1);
  if (record.empty()) return false;
  try {
    return Decode(record, decoder.width, decoder.height, decoder.components, decoder.bits);
  } catch (const std::exception&) {
    m_valid = false;
    return false;
  }
}

bool MetadataTiffOvisa6::Decode(const std::string& raw, int32_t width, int32_t height,
                                int32_t samplesPerPixel, int32_t bitsPerSample) {
  m_valid = false;
  m_dateValid = false;
  m_description.clear();
  m_modelName.clear();
  m_teeth.Reset();
  m_teethRecognised = false;
  if (bitsPerSample != 8) return false;
  Record record(raw.begin(), raw.end());
  if (samplesPerPixel == 3)
    m_valid = DecodeColour(std::move(record));
  else if (samplesPerPixel == 1)
    m_valid = DecodeGrey(std::move(record), width, height);
  return m_valid;
}

bool MetadataTiffOvisa6::DecodeGrey(Record r, int32_t width, int32_t height) {
  if (r.size() < 45) return false;
  // Each step grows the record, so the chain ends.
  while (!(r.size() == kGreySize && U16(r, 0) == 0x5409))
    if (!UpgradeGreyStep(r, width, height)) return false;
  m_description = Trim(FieldText(r, 10, 256), kWhiteSpaces);
  ReadDate(r, 2);
  // A panoramic record returns before the teeth are read, so none are recognised for it.
  if (PanoramicValid(r, width)) {
    m_modelName = "Generic panoramic";
    return true;
  }
  ReadTeeth(r, 266, 4);
  const float x = F32(r, 340), y = F32(r, 344);
  m_modelName = GetDeviceModelName(GreyModelValue(x, y, U16(r, 334), U16(r, 336)));
  return true;
}

bool MetadataTiffOvisa6::DecodeColour(Record r) {
  if (r.size() < 56 || !UpgradeColour(r)) return false;
  m_description = Trim(FieldText(r, 32, 256), kWhiteSpaces);
  ReadDate(r, 16);
  ReadTeeth(r, 24, 4);
  m_modelName = m_teethRecognised ? "Frame Grabber" : "";
  return true;
}

void MetadataTiffOvisa6::ReadDate(const Record& r, std::size_t at) {
  const std::string text(reinterpret_cast<const char*>(&r[at]), 8);
  // All eight characters must be digits, which also keeps std::stoi from throwing below. On any
  // failure m_dateValid stays false, as Decode set it, and m_date keeps its old value.
  for (char c : text)
    if (c < '0' || c > '9') return;
  const date_time date(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                       std::stoi(text.substr(6, 2)), 0, 0, 0);
  if (!date.IsDateValid()) return;
  m_date = date;
  m_dateValid = true;
}

void MetadataTiffOvisa6::ReadTeeth(const Record& r, std::size_t at, int32_t fields) {
  m_teeth.Reset();
  m_teethRecognised = false;
  TeethDataType universal, fdi;
  unsigned int universalCount = 0, fdiCount = 0;
  for (int32_t f = 0; f < fields; ++f) {
    std::string text(reinterpret_cast<const char*>(&r[at + 2 * f]), 2);
    for (char& c : text)
      if (c == '\0') c = ' ';
    text = Trim(text, kWhiteSpaces);
    if (text.empty()) continue;
    const ToothNumber::Enum byUniversal = ToothNumber::FromUniversalText(text);
    if (byUniversal != ToothNumber::Unknown) universal[universalCount++].SetValue(byUniversal);
    bool digits = true;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (digits) {
      const int32_t number = std::stoi(text);
      if (IsFdiNumber(number)) {
        const ToothNumber::Enum byFdi = ToothNumber::FromFdiNumber(number);
        if (byFdi != ToothNumber::Unknown) fdi[fdiCount++].SetValue(byFdi);
      }
    }
  }
  // One reading is enough to set the flag, so after a tie it is true while m_teeth stays empty.
  // For colour records the flag also selects the model name.
  m_teethRecognised = universalCount > 0 || fdiCount > 0;
  // Both readings may succeed ("11" is a Universal and an FDI tooth): the reading that
  // recognised fewer teeth is kept, neither when they tie.
  if (universalCount > 0 && (fdiCount == 0 || universalCount < fdiCount))
    m_teeth = universal;
  else if (fdiCount > 0 && (universalCount == 0 || fdiCount < universalCount))
    m_teeth = fdi;
}

SOPClass::Enum MetadataTiffOvisa6::GetSOPClass() const {
  if (!m_valid) return SOPClass::SecondaryCaptureImageStorage;
  // These comparisons depend on the exact names assigned while decoding; renaming a model there
  // changes the class of the image.
  if (m_modelName == "Frame Grabber" || m_modelName == GetDeviceModelName(26))
    return SOPClass::VLPhotographicImageStorage;
  if (m_modelName.find("JUX") != std::string::npos)
    return SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing;
  if (m_modelName == "Generic panoramic") return SOPClass::DigitalXRayImageStorage_ForProcessing;
  return SOPClass::SecondaryCaptureImageStorage;
}

bool MetadataTiffOvisa6::ApplyToRows(PatientDataRow* patient, StudyDataRow* study,
                                     SeriesDataRow* series, EquipmentDataRow* equipment,
                                     InstanceDataRow* instance) const {
  if (!m_valid) return false;
  if (study != nullptr) {
    if (m_dateValid) study->studyDate.SetValue(m_date);
    study->studyDescription.SetValue(m_description);
  }
  if (series != nullptr && GetSOPClass() == SOPClass::DigitalXRayImageStorage_ForProcessing)
    series->modality = Modality::PX;
  if (equipment != nullptr) equipment->manufacturerModelName.SetValue(m_modelName);
  // The cast yields null for a null or non-image instance, and the image fields are then skipped.
  if (auto* image = dynamic_cast<ImageDataRow*>(instance)) {
    image->imageComments.SetValue(m_description);
    if (m_teethRecognised) {
      if (auto* io = dynamic_cast<IoImageDataRow*>(image))
        io->teeth = m_teeth;
      else if (auto* vl = dynamic_cast<VlImageDataRow*>(image))
        vl->teeth = m_teeth;
    }
  }
  // False here can still mean that the rows which were present have been filled.
  return patient != nullptr && study != nullptr && series != nullptr && equipment != nullptr &&
         instance != nullptr;
}

}  // namespace TiffCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
