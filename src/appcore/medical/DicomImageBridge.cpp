/*
 * Turns one frame of a DICOM file into an unsigned ZDImage and collects the patient, study and
 * display values that go with it. A load starts in ReadDicomFile, which picks an adapter and fills
 * a data set and a row list; the first image row then goes to ExtractImage for the pixels and,
 * when asked, to FillImageInfo for the description. WindowOf and RescaleOf serve both of these, so
 * pixels and record draw on the same window and rescale rules. When extraction or loading fails,
 * the image is released before false is returned, so no half-converted picture stays behind.
 */
#include "appcore/medical/DicomImageBridge.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "appcore/medical/DeviceResolver.h"
#include "common/StringConversionUtils.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/fileadapter/DicomDataAdapter.h"
#include "datamodel/DataRow.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "image/ZDBuffer.h"
#include "image/ZDFileUtf8.h"
#include "processing/BufferTools.h"
#include "processing/ZDLut.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

namespace {

bool IsMonochrome(const ImagePixelDataType& p) {
  const auto pi = p.photometricInterpretation.GetValue();
  return !p.photometricInterpretation.IsUnset() &&
         (pi == PhotometricInterpretation::Monochrome1 || pi == PhotometricInterpretation::Monochrome2);
}

// The window of index `window` as ExtractImage uses it, from the bits of the image `bits`.
struct Window {
  // The offset is what was added to signed samples to make them unsigned; centre and width stay in
  // the units of the stored values, before that shift.
  int offset, centre, width;
  // True only when centre and width both came from a window item of the file, which lets
  // ExtractImage ignore a window that is merely the full-range default.
  bool fromItem;
};
// Works in three layers, each overriding the one before: the full range of `bits`, then the range
// given by the stored bits and sign, then the file's window item. With 12 stored bits, unsigned
// samples get offset 0, centre 2048, width 4096, and signed ones offset 2048, centre 0, width
// 4096.
Window WindowOf(const ImagePixelDataType& p, int bits, int window) {
  Window w{0, static_cast<int>(std::ldexp(1.0, bits) / 2), static_cast<int>(std::ldexp(1.0, bits)),
           false};
  if (!p.bitsStored.IsUnset()) {
    const int s = p.bitsStored.GetValue();
    const bool isSigned = !p.pixelRepresentation.IsUnset() && p.pixelRepresentation.GetValue() == 1;
    w.offset = isSigned ? static_cast<int>(std::ldexp(1.0, s - 1)) : 0;
    w.centre = isSigned ? 0 : static_cast<int>(std::ldexp(1.0, s - 1));
    w.width = static_cast<int>(std::ldexp(1.0, s));
  }
  const auto& items = p.voiLut.windows.GetItems();
  const auto found = items.find(static_cast<unsigned int>(window));
  // An item counts only with both centre and width set; half an item leaves the full-range
  // default. The offset is kept either way, since it depends on the sample format and not on the
  // window.
  if (found != items.end() && !found->second.center.IsUnset() && !found->second.width.IsUnset()) {
    w.centre = static_cast<int>(found->second.center.GetValue());
    w.width = static_cast<int>(found->second.width.GetValue());
    w.fromItem = true;
  }
  return w;
}

// Slope and intercept are taken as a pair and only for monochrome images; in other cases the
// identity (1, 0) stands, so callers can use the results without a check.
void RescaleOf(const ImagePixelDataType& p, double& slope, double& intercept) {
  slope = 1.0;
  intercept = 0.0;
  const RescaleDataType& r = p.modalityLut.rescale;
  if (IsMonochrome(p) && !r.rescaleSlope.IsUnset() && !r.rescaleIntercept.IsUnset()) {
    slope = r.rescaleSlope.GetValue();
    intercept = r.rescaleIntercept.GetValue();
  }
}

// The palette tables into a three-component table; false for tables that do not fit.
bool PaletteLut(const ImagePixelDataType& p, ZDLut& lut) {
  const auto& palettes = p.paletteColorLuts.GetItems();
  // One table is needed for each of the three output components, filled in the order the
  // collection yields them.
  if (palettes.size() != 3) return false;
  const int inputBits = p.bitsStored.GetValue();
  const int outputBits = palettes.begin()->second.bitsStored.GetValue();
  // The look-up table has a single output depth, so palettes of differing depth cannot share it.
  for (const auto& entry : palettes)
    if (entry.second.bitsStored.GetValue() != outputBits) return false;
  // Both depths are raised to at least 8 bits: a 4-bit palette index still gets a table of 256
  // inputs.
  if (!lut.Create(inputBits < 8 ? 8 : inputBits, outputBits < 8 ? 8 : outputBits, 3, false))
    return false;
  const int32_t inputCount = 1 << (inputBits < 8 ? 8 : inputBits);
  int component = 0;
  for (const auto& entry : palettes) {
    const LUTDataType& table = entry.second;
    const int n = table.numberOfEntries.GetValue();
    const int first = table.firstMappedValue.GetValue();
    const int entryBits = table.bitsAllocated.GetValue();
    const unsigned char* data = table.data.GetData();
    if (n < 2 || !data || (entryBits != 8 && entryBits != 16)) return false;
    // The stated entry count is checked against the bytes really held before reading: 256 entries
    // of 16 bits need 512 bytes.
    if (table.data.GetSize() < static_cast<uint32_t>(n * entryBits / 8)) return false;
    // Reads one entry as an integer; memcpy is used for 16-bit entries because the data pointer
    // need not be aligned for uint16_t.
    auto value = [&](int i) -> int32_t {
      if (entryBits == 8) return data[i];
      uint16_t v;
      std::memcpy(&v, data + 2 * i, 2);
      return v;
    };
    // Samples of fewer than 8 bits index the 8-bit table shifted up to its depth (ApplyLut),
    // so the entry at `input` belongs to the stored value input >> (8 - bits).
    const int sampleShift = inputBits < 8 ? 8 - inputBits : 0;
    for (int32_t input = 0; input < inputCount; ++input) {
      const int32_t stored = input >> sampleShift;
      // Values outside the mapped range take the nearest end entry. With first = 10 and n = 4,
      // stored value 5 gives entry 0, 12 gives entry 2 and 20 gives entry 3, so the index stays
      // within 0 to n - 1.
      const int i = stored < first ? 0 : stored - first >= n ? n - 1 : stored - first;
      lut.SetValue(input, value(i), component);
    }
    ++component;
  }
  return true;
}

}  // namespace

// Decodes one sequence per turn: the lead byte tells how many continuation bytes follow, and each
// of those adds six bits. An error gives up the whole text, not just the bad character, so an
// empty result stands for either empty or invalid input.
std::wstring Utf8ToWide(const std::string& text) {
  std::wstring wide;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The top bits of the lead byte select the length: 0xxxxxxx has no continuation byte, 110xxxxx
    // one, 1110xxxx two, 11110xxx three. Anything else, such as a stray continuation byte, gives
    // -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also stops a sequence cut off by the end of the text, so that the loop below never reads
    // past it.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return std::wstring();
    // The mask keeps the payload of the lead byte. For C3 A9, C3 & 1F is 3, and the next byte
    // makes it (3 << 6) | 29 = E9, all in hexadecimal.
    uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::wstring();
      code = (code << 6) | (next & 0x3F);
    }
    wide.push_back(static_cast<wchar_t>(code));
    i += extra + 1;
  }
  return wide;
}

// Tries the adapter chosen from the file first and falls back to the ZediduFile one in two cases:
// no adapter was made for a file detected as EtiamFile, or the EtiamFile adapter failed to fill.
bool ReadDicomFile(PatientDataSet& dataSet, int32_t flags, const std::string& path, int frame,
                   bool reset, DataRowCollection& rows, std::string* warning) {
  if (warning) warning->clear();
  // Done before the file is examined, so with `reset` the earlier content is gone even if the read
  // then fails.
  if (reset) {
    dataSet.DeleteRows();
    rows.Clear();
  }
  std::unique_ptr<DataAdapter> adapter(DataAdapter::CreateForFile(path));
  if (!adapter) {
    if (DetectFileAdapterKind(path) != DataAdapterKind::EtiamFile) return false;
    adapter.reset(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
    if (!adapter) return false;
  }
  // A directory fills the data set only; `rows` gets nothing, and the frame and flags play no
  // part.
  if (adapter->GetKind() == DataAdapterKind::EtiamDir) {
    const bool filled = adapter->Fill(dataSet);
    const auto* directory = dynamic_cast<const DicomCodecModule::DicomDirDataAdapter*>(adapter.get());
    if (warning && directory) *warning = directory->GetWarning();
    return filled;
  }
  const int32_t b = frame, c = 1, d = 0, sop = 0;
  bool read = adapter->Fill(dataSet, rows, &flags, &b, &c, &d, &sop);
  if (!read && adapter->GetKind() == DataAdapterKind::EtiamFile) {
    // Rows the failed attempt may have added are dropped, otherwise they would be mixed with those
    // of the second reader.
    rows.Clear();
    adapter.reset(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
    read = adapter && adapter->Fill(dataSet, rows, &flags, &b, &c, &d, &sop);
  }
  return read;
}

bool ReadDicomDataSet(PatientDataSet& dataSet, const std::string& path, bool reset,
                      std::string* warning) {
  if (warning) warning->clear();
  // A file of no detectable kind is refused early, but `reset` is still honoured so that the data
  // set ends up empty as it does on other failures.
  if (DetectFileAdapterKind(path) < 0) {
    if (reset) dataSet.DeleteRows();
    return false;
  }
  // The caller wants the data set alone, so the row list ReadDicomFile requires is local and
  // discarded.
  DataRowCollection scratch;
  return ReadDicomFile(dataSet, 0, path, 0, reset, scratch, warning);
}

// Copies the samples as unsigned values, expands a palette, and last applies rescale, window and
// inversion. The later steps work in place on the image, so their order is fixed.
bool ExtractImage(const ImagePixelDataType& p, ZDImage& image, int frameIndex, int window,
                  bool applyLut) {
  const FrameDataType* frame = p.frames.GetFrame(static_cast<uint32_t>(frameIndex));
  // A negative index turns into a huge unsigned number in the call above; it is rejected here
  // together with missing and incomplete frames.
  if (frameIndex < 0 || !frame || frame->IsFrameIncomplete()) {
    image.Release();
    return false;
  }
  const int columns = static_cast<int>(frame->GetFrameColumns().GetValue());
  const int rows = static_cast<int>(frame->GetFrameRows().GetValue());
  const int samples = static_cast<int>(frame->GetFrameSamplesPerPixel().GetValue());
  const int stride = frame->GetFrameRowStride().GetValue();
  const int bitsAllocated = static_cast<int>(frame->GetFrameBitsAllocated().GetValue());
  const int bits = p.bitsStored.IsUnset() ? bitsAllocated : p.bitsStored.GetValue();
  const bool palette = !p.photometricInterpretation.IsUnset() &&
                       p.photometricInterpretation.GetValue() == PhotometricInterpretation::PaletteColor;
  // A palette image has one sample per pixel in the file but needs three planes in the result, so
  // they are allocated from the start.
  const int components = palette ? 3 : samples;
  const bool isSigned = !p.pixelRepresentation.IsUnset() && p.pixelRepresentation.GetValue() == 1;
  if (columns <= 0 || rows <= 0 || samples <= 0 || samples > 4 || bits <= 0 || bits > 16 ||
      (bitsAllocated != 8 && bitsAllocated != 16) || stride <= 0 ||
      !image.AllocateImage(columns, rows, components, bits, 0)) {
    image.Release();
    return false;
  }
  // Plane by plane; signed samples moved up by half the range so that the image is unsigned.
  const int offset = isSigned ? 1 << (bits - 1) : 0;
  // Keeps the stored bits only, since a 16-bit cell may hold other data above them: for 12 bits
  // the mask is 0xFFF.
  const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
  for (int plane = 0; plane < samples; ++plane) {
    const unsigned char* source = frame->GetFramePixelItem(static_cast<uint32_t>(plane));
    if (!source) {
      image.Release();
      return false;
    }
    for (int y = 0; y < rows; ++y) {
      // The source stride is in bytes and may exceed the visible row; the product is formed as
      // ptrdiff_t so that large frames do not overflow int.
      const unsigned char* row = source + static_cast<ptrdiff_t>(y) * stride;
      uint8_t* out = image.planes[plane] + image.RowOffset(y);
      for (int x = 0; x < columns; ++x) {
        uint32_t raw;
        if (bitsAllocated == 8) {
          raw = row[x];
        } else {
          uint16_t v;
          std::memcpy(&v, row + 2 * x, 2);
          raw = v;
        }
        raw &= mask;
        int32_t value = static_cast<int32_t>(raw);
        // Sign extension by hand, followed by the shift. For 12 signed bits, 0xFFF becomes -1 and
        // then 2047, while 0x800 becomes -2048 and then 0.
        if (isSigned && (raw >> (bits - 1)) & 1u) value -= 1 << bits;
        value += offset;
        if (image.GetStorageBytes() == 1)
          out[x] = static_cast<uint8_t>(value);
        else
          reinterpret_cast<uint16_t*>(out)[x] = static_cast<uint16_t>(value);
      }
    }
  }
  uint8_t option = 0;
  BufferTools* tools = BufferTools::GetInstance(3, option);
  // Each plane has to hold the palette index before the table runs, because the table replaces
  // each component from its own plane.
  if (palette && samples < components) {
    // Expand from plane 0 through the palettes.
    for (int c = 1; c < components; ++c)
      std::memcpy(image.planes[c], image.planes[0], static_cast<size_t>(image.stride) * rows);
    ZDLut lut;
    if (!PaletteLut(p, lut) || !ApplyLut(tools, &image, &image, &lut)) {
      image.Release();
      return false;
    }
  }
  // Without `applyLut` the caller gets the unsigned, palette-expanded samples, with no rescale,
  // window or inversion.
  if (!applyLut) return true;
  const bool invert = !p.photometricInterpretation.IsUnset() &&
                      p.photometricInterpretation.GetValue() == PhotometricInterpretation::Monochrome1;
  double slope, intercept;
  RescaleOf(p, slope, intercept);
  bool changed = invert || slope != 1.0 || intercept != 0.0;
  const int b = image.bits;
  const Window w = WindowOf(p, b, window);
  // Only a window from the file can force a table. At 12 bits, an unsigned 2048/4096 window
  // changes nothing and the pass is saved, whereas 600/1600 needs it.
  if (w.fromItem)
    changed = changed || w.width != (1 << b) || w.centre != (1 << b) / 2 || w.offset != 0;
  if (!changed) return true;
  ZDLut lut;
  // The pixels were moved up but the window centre was not, so the filler receives the offset
  // along with both.
  const ZDLutModalityLutAndWindowCenterWindowWidthFiller filler(slope, intercept, w.centre, w.width,
                                                               w.offset, b, invert);
  if (!lut.Create(b < 8 ? 8 : b, b < 8 ? 8 : b, 1, false) || !lut.FillComponent(filler, 0) ||
      !ApplyLut(tools, &image, &image, &lut)) {
    image.Release();
    return false;
  }
  return true;
}

// Replaces some classifier results by another type number and passes the rest through: 9 becomes
// 24, while 24 stays 24. No replacement is itself a key in the table, so one pass is enough.
int DeviceModelOf(const ImageDataRow* image) {
  static const std::pair<int, int> kRemapped[] = {{1, 8},   {9, 24},  {25, 27},
                                                  {28, 29}, {30, 34}, {35, 37}};
  const int model = ClassifyAcquisitionDevice(image);
  for (const auto& r : kRemapped)
    if (r.first == model) return r.second;
  return model;
}

bool FillImageInfo(const ImageDataRow* image, int frameIndex, DicomImageInfo& info) {
  // The record is reset before the checks, so a failed call leaves defaults and not the values of
  // an earlier image.
  info = DicomImageInfo();
  if (!image || !GetPatientDataSetOfRow(image)) return false;
  const ImagePixelDataType& p = image->imagePixel;
  info.deviceModel = DeviceModelOf(image);
  if (!image->filePath.IsUnset()) info.filePath = image->filePath.GetValue();
  if (!image->sopInstanceUID.IsUnset()) info.sopInstanceUid = image->sopInstanceUID.GetValue();
  if (!image->imageComments.IsUnset())
    info.imageComments = image->imageComments.GetEncodedValue(ZenaraDental::TextEncoding::Utf8);
  info.numberOfFrames = image->numberOfFrames.GetValue();
  const FrameDataType* frame = p.frames.GetFrame(static_cast<uint32_t>(frameIndex));
  // The frame's own dimensions win; the image-level attributes serve when that frame is not
  // loaded.
  if (frame) {
    info.columns = static_cast<int>(frame->GetFrameColumns().GetValue());
    info.rows = static_cast<int>(frame->GetFrameRows().GetValue());
    info.samplesPerPixel = static_cast<int>(frame->GetFrameSamplesPerPixel().GetValue());
    info.bits = static_cast<int>(frame->GetFrameBitsStored().GetValue());
  } else {
    info.columns = p.columns.GetValue();
    info.rows = p.rows.GetValue();
    info.samplesPerPixel = p.samplesPerPixel.GetValue();
    info.bits = p.bitsStored.GetValue();
  }
  const auto& items = p.voiLut.windows.GetItems();
  Window w{};
  // Windows are taken by consecutive index from 0 and end at the first gap: items 0, 1 and 3 give
  // two windows.
  for (int index = 0; items.count(static_cast<unsigned int>(index)); ++index) {
    w = WindowOf(p, info.bits, index);
    info.display.windows.emplace_back(w.centre, w.width);
  }
  if (info.display.windows.empty()) {
    info.display.windows.emplace_back((1 << info.bits) / 2, 1 << info.bits);
  } else {
    // The last window's offset stands for all, as it depends only on stored bits and sign.
    info.display.pixelOffset = w.offset;
  }
  info.display.invert = !p.photometricInterpretation.IsUnset() &&
                        p.photometricInterpretation.GetValue() == PhotometricInterpretation::Monochrome1;
  RescaleOf(p, info.display.rescaleSlope, info.display.rescaleIntercept);
  CorePatientDataSet* owner = GetPatientDataSetOfRow(image);
  auto* instance = const_cast<ImageDataRow*>(image);
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  // Patient and study are optional: if either is not found, its fields keep their placeholder
  // texts and the call still succeeds.
  if (owner->GetPatientOfInstance(instance, patient) && patient) {
    if (!patient->patientName.IsEmpty())
      info.patientName = patient->patientName.ToString(" ", " ", ZenaraDental::TextEncoding::Utf8);
    if (!patient->patientID.IsUnset())
      info.patientId = patient->patientID.GetEncodedValue(ZenaraDental::TextEncoding::Utf8);
  }
  if (owner->GetStudyOfInstance(instance, study) && study) {
    if (!study->studyDate.IsUnset()) {
      info.studyDateTimeText = study->studyDate.FormatWith("%Y-%m-%d @ %H:%M:%S");
      info.studyDate = study->studyDate.FormatWith("%Y%m%d");
      info.studyTime = study->studyDate.FormatWith("%H%M%S");
      info.studyDateAndTime = study->studyDate.FormatWith("%Y%m%d%H%M%S");
    }
    if (!study->studyID.IsUnset())
      info.studyId = study->studyID.GetEncodedValue(ZenaraDental::TextEncoding::Utf8);
  }
  return true;
}

// With a caller's data set the rows outlive the call and can be used further, after its former
// content has been cleared; without one, a private set is freed on return, which is fine for the
// image and record because the pixels and texts were copied out.
bool LoadDicomImageInto(const std::string& path, ZDImage& image, int frame, int window,
                        bool applyLut, DicomImageInfo* info, PatientDataSet* given) {
  std::unique_ptr<PatientDataSet> own;
  PatientDataSet* dataSet = given;
  if (!dataSet) {
    own = std::make_unique<PatientDataSet>();
    dataSet = own.get();
  }
  DataRowCollection rows;
  ImageDataRow* row = nullptr;
  if (ReadDicomFile(*dataSet, 0x100, path, frame, true, rows))
    for (DataRow* candidate : rows)
      if (candidate && candidate->IsOfFamily(DataRowFamily::Image)) {
        // The family check above is what makes this static_cast valid; the first image row wins.
        row = static_cast<ImageDataRow*>(candidate);
        break;
      }
  // A requested record is part of the result: if it cannot be filled, the image is given up too.
  if (!row || !ExtractImage(row->imagePixel, image, frame, window, applyLut) ||
      (info && !FillImageInfo(row, frame, *info))) {
    image.Release();
    return false;
  }
  return true;
}

bool LoadDicomImage(const std::string& path, ZDImage& image, int frame, int window, bool applyLut,
                    DicomImageInfo* info) {
  return LoadDicomImageInto(path, image, frame, window, applyLut, info, nullptr);
}
