#include "appcore/medical/loading/DicomVolumeReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/loading/SliceStack.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/modules/DicomModules.h"
#include "dataaccess/modules/ModuleAttributeIds.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "datamodel/DataRow.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SOPClass.h"
#include "datamodel/SeriesRows.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using DicomCodecModule::DicomFileDataAdapter;


namespace {

constexpr int32_t kCtImage = 52, kEnhancedCt = 53, kXRay3D = 87, kSecondaryCapture = 62;

bool IsVolumeClass(int32_t sop) { return sop == kCtImage || sop == kEnhancedCt || sop == kXRay3D; }

template <class List>
std::vector<double> Values(const List& list) {
  std::vector<double> values;
  for (const auto& entry : list.GetItems()) values.push_back(entry.second.GetValue());
  return values;
}

std::string Utf8(const WStringDataType& text) {
  return text.IsUnset() ? std::string() : text.GetEncodedValue(ZenaraDental::TextEncoding::Utf8);
}

// The stored value range of a slice.
struct SampleRange {
  double low, high;
};
SampleRange RangeOf(int bitsStored, bool isSigned) {
  if (isSigned) return {-std::ldexp(1.0, bitsStored - 1), std::ldexp(1.0, bitsStored - 1) - 1};
  return {0.0, std::ldexp(1.0, bitsStored) - 1};
}

// One stored sample as a number: only the bits stored count, taken from their place in the word
// (High Bit), sign-extended for signed data.
struct SampleReader {
  int bytes;
  int bitsStored;
  int shift;  // the lowest stored bit
  bool isSigned;
  int32_t Value(const uint8_t* data, size_t index) const {
    uint32_t raw;
    if (bytes == 1) {
      raw = data[index];
    } else {
      uint16_t v;
      std::memcpy(&v, data + 2 * index, 2);
      raw = v;
    }
    const uint32_t mask = bitsStored >= 32 ? 0xFFFFFFFFu : ((1u << bitsStored) - 1u);
    raw = (raw >> shift) & mask;
    if (isSigned && (raw >> (bitsStored - 1)) & 1u)
      return static_cast<int32_t>(raw) - static_cast<int32_t>(mask) - 1;
    return static_cast<int32_t>(raw);
  }
  double operator()(const uint8_t* data, size_t index) const { return Value(data, index); }
  // The words hold nothing but the sample: they are its value as they are.
  bool WholeWords() const { return shift == 0 && bitsStored == 8 * bytes; }
};

SampleReader ReaderOf(const SliceRecord& slice) {
  return {slice.bitsAllocated / 8, slice.bitsStored, slice.storedShift,
          slice.pixelRepresentation == 1};
}

// The significant bits a volume is created with. Every volume sizes its voxels from them (one
// byte up to 8 bits, two up to 16), while the slices are read into its voxels in their own words:
// samples of 8 bits or fewer stored in 16-bit words are made 16-bit voxels (their values still
// of the bits stored), not the one-byte voxels their Bits Stored alone would give, into which a
// slice of 16-bit words cannot go.
int VolumeBits(int bitsAllocated, int bitsStored) {
  return bitsAllocated > 8 && bitsStored <= 8 ? bitsAllocated : bitsStored;
}

// `value` rounded to the nearest value of `range`, into the sample's word. Clamped before it is
// rounded: a value half a unit past an end (a slice whose intercept lies half a unit off the
// first slice's) is as near that end as the value past it, and lround, which rounds halves away
// from zero, would give the one past it, which a word of the volume's bits stored cannot hold
// (wrapped: 65535 for -1 in an unsigned volume).
void WriteSample(uint8_t* data, size_t index, int bytes, double value, const SampleRange& range) {
  const long rounded = std::lround(std::clamp(value, range.low, range.high));
  if (bytes == 1) {
    data[index] = static_cast<uint8_t>(rounded);
  } else {
    const uint16_t v = static_cast<uint16_t>(rounded);
    std::memcpy(data + 2 * index, &v, 2);
  }
}

// Why the Number of Frames of the file at `path` counts no frame (a text that is no whole number,
// or one below 1), naming it, for the user; empty when it counts some, or the file gives none or
// does not read. Such a file does not read as an image, which was said as its being no volume.
std::string FrameCountFault(const std::string& path) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  if (!file || !file->LoadFile()) return std::string();
  std::unique_ptr<DicomCodecModule::DicomDataElement> count(
      file->FindElement(DicomCodecModule::ModuleAttribute::NumberOfFrames, nullptr, 0));
  const std::string text = count ? count->GetCodec().GetText() : std::string();
  file->CloseFile();
  if (!count) return std::string();
  size_t digits = text.empty() || text[0] != '+' ? 0 : 1;
  const bool whole = digits < text.size() &&
                     text.find_first_not_of("0123456789", digits) == std::string::npos;
  if (whole && text.find_first_not_of("+0") != std::string::npos) return std::string();
  return "The file's Number of Frames (\"" + text + "\") is not a count of its frames.";
}

// The samples of a slice as their values, from `source` into `target` (the same memory or none
// of it): the bits stored moved down to the lowest bit, the others cleared, or for signed
// samples set to their sign. What else a word holds (an overlay, noise) is no part of the value.
void StoreValues(const uint8_t* source, uint8_t* target, size_t count, const SampleReader& read) {
  // One pass of plain word operations (most CT slices hold 12 bits in 16): the sign is extended
  // as (v ^ sign) - sign, which leaves unsigned values as they are with a sign of 0.
  const uint32_t mask = (1u << read.bitsStored) - 1u;
  const uint32_t sign = read.isSigned ? 1u << (read.bitsStored - 1) : 0u;
  const int shift = read.shift;
  if (read.bytes == 1) {
    for (size_t k = 0; k < count; ++k)
      target[k] = static_cast<uint8_t>((((source[k] >> shift) & mask) ^ sign) - sign);
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    uint16_t v;
    std::memcpy(&v, source + 2 * k, 2);
    v = static_cast<uint16_t>((((static_cast<uint32_t>(v) >> shift) & mask) ^ sign) - sign);
    std::memcpy(target + 2 * k, &v, 2);
  }
}

bool ReadsAsDicom(const std::string& path) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  if (!file || !file->LoadFile()) return false;
  file->CloseFile();
  return true;
}

// The high bit of each 16-bit lane of `v` set where that lane is not zero.
uint64_t NonZeroLanes(uint64_t v) {
  constexpr uint64_t kLow = 0x7FFF7FFF7FFF7FFFull, kHigh = 0x8000800080008000ull;
  return (((v & kLow) + kLow) | v) & kHigh;
}

// The first word of `count` samples that holds set bits outside its sample's stored bits, other
// than the sign extension of a signed sample (which is how such words are written), in `word`;
// false when none does. Those bits are no part of the value: the loads clear them. A word is
// fine when those bits are none, or (signed, its sign set) exactly the bits above the stored
// ones. Most CT slices hold 12 bits in 16 and have no such word: four 16-bit words at a time
// in one 64-bit word (no lane carries into the next) tell, and only a slice that has one is
// searched word by word.
bool FindStrayBits(const uint8_t* data, size_t count, const SampleReader& read, uint32_t& word) {
  const uint32_t wordMask = read.bytes == 1 ? 0xFFu : 0xFFFFu;
  const int top = read.shift + read.bitsStored;  // the lowest bit above the stored ones
  const uint32_t outside = wordMask & ~(((1u << read.bitsStored) - 1u) << read.shift);
  const uint32_t above = wordMask & ~((1u << top) - 1u);
  const auto at = [&](size_t k) -> uint32_t {
    if (read.bytes == 1) return data[k];
    uint16_t v;
    std::memcpy(&v, data + 2 * k, 2);
    return v;
  };
  const auto stray = [&](uint32_t w) -> bool {
    const uint32_t other = w & outside;
    const uint32_t extension = read.isSigned && ((w >> (top - 1)) & 1u) ? above : 0u;
    return other != 0 && other != extension;
  };
  size_t k = 0;
  uint64_t any = 0;
  if (read.bytes == 2) {
    constexpr uint64_t kLanes = 0x0001000100010001ull;
    for (; k + 4 <= count; k += 4) {
      uint64_t w;
      std::memcpy(&w, data + 2 * k, 8);
      const uint64_t other = w & (outside * kLanes);
      const uint64_t extension = read.isSigned ? ((w >> (top - 1)) & kLanes) * above : 0u;
      any |= NonZeroLanes(other) & NonZeroLanes(other ^ extension);
    }
  }
  for (; k < count && any == 0; ++k) any = stray(at(k));
  if (any == 0) return false;
  for (k = 0; k < count; ++k)
    if (stray(at(k))) {
      word = at(k);
      return true;
    }
  return false;
}

// Why pixels stored in `syntax` cannot be read, for the user, when no decoder reads that syntax
// (a retired JPEG process, a private one); empty when one does, and they failed otherwise.
std::string UnsupportedSyntax(const CodedStringDataType<TransferSyntax::Enum>& syntax) {
  if (syntax.IsUnset()) return std::string();
  const std::unique_ptr<DataTransformerModule::DataTransformerDecoder> decoder(
      DataTransformerModule::DataTransformerDecoder::Create(syntax.GetValue(), 1, 0));
  if (decoder) return std::string();
  return "is stored in the transfer syntax " + syntax.Describe() + ", which is not supported";
}

// The decoded frame 0 of a slice file read with its pixel data; null when absent or incomplete.
const FrameDataType* FirstFrame(const ImageDataRow* image) {
  const FrameDataType* frame = image->imagePixel.frames.GetFrame(0);
  if (!frame || frame->IsFrameIncomplete() || !frame->GetFramePixelItem(0)) return nullptr;
  return frame;
}

}  // namespace

bool IsVolumeSopClass(const std::string& path) {
  return IsVolumeClass(VoruzoSimpleVolumeDataSetHelper::DetectSopClass(path));
}

std::vector<std::string> WithVolumeReferenceFirst(const std::vector<std::string>& files) {
  std::vector<std::string> before;  // the files before the reference that may be of its series
  for (size_t i = 0; i < files.size(); ++i) {
    const int32_t sop = VoruzoSimpleVolumeDataSetHelper::DetectSopClass(files[i]);
    if (!IsVolumeClass(sop)) {
      // A file of another image class may still be a slice of the series (the sort reads it as
      // the object's class, as it does such a file among the slices, where it was once dropped
      // unsaid for sorting first), and one that does not read as DICOM at all is said to be
      // damaged wherever it lies: they go after the reference. A directory file, a report, or a
      // file that names no class is no slice of any series: it stays out.
      if (sop != 0 ? !SOPClass::IsNonImage(static_cast<SOPClass::Enum>(sop))
                   : !ReadsAsDicom(files[i]))
        before.push_back(files[i]);
      continue;
    }
    if (i == 0) return files;
    std::vector<std::string> ordered{files[i]};
    ordered.insert(ordered.end(), before.begin(), before.end());
    ordered.insert(ordered.end(), files.begin() + static_cast<std::ptrdiff_t>(i) + 1, files.end());
    return ordered;
  }
  return files;
}

bool FirstWholeWindow(const WindowListDataType& windows, double& center, double& width) {
  for (const auto& entry : windows.GetItems())
    if (!entry.second.center.IsUnset() && !entry.second.width.IsUnset()) {
      center = entry.second.center.GetValue();
      width = entry.second.width.GetValue();
      return true;
    }
  return false;
}

std::string QuoteStrippedText(const std::string& text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return text.substr(1, text.size() - 2);
  return text;
}

// ---------------------------------------------------------------------------------------------

VoruzoSimpleVolumeDataSetHelper::VoruzoSimpleVolumeDataSetHelper(
    const std::string& firstPath, VoruzoMedicalObject3DCallback* callback,
    VolumeLoadControl* control)
    : SimpleVolumeDataSetHelper(false, DetectSopClass(firstPath)),
      m_target(callback ? callback : &m_dummy),
      m_control(control ? control : &m_ownControl) {}

VoruzoSimpleVolumeDataSetHelper::~VoruzoSimpleVolumeDataSetHelper() = default;

int32_t VoruzoSimpleVolumeDataSetHelper::DetectSopClass(const std::string& path) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
  if (!adapter) return 0;
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  DataRowCollection rows;
  const int32_t a = 0, b = 0, c = 1, d = 0, sop = 0;
  if (!adapter->Fill(dataSet, rows, &a, &b, &c, &d, &sop) || rows.Count() < 1) return 0;
  auto* instance = dynamic_cast<InstanceDataRow*>(rows.First());
  if (!instance || instance->sopClass.IsUnset()) return 0;
  const int32_t code = static_cast<int32_t>(instance->sopClass.GetValue());
  if (code != kSecondaryCapture) return code;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  if (!dataSet.GetSeriesOfInstance(instance, series) ||
      !dataSet.GetEquipmentOfSeries(series, equipment) || !equipment)
    return code;
  if (Utf8(equipment->manufacturer) != "Imtec Imaging, LLC." ||
      Utf8(equipment->manufacturerModelName) != "ILUMA CT")
    return code;
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  if (!file || !file->LoadFile()) return 0;
  // KVP, Slice Thickness, Exposure Time, Distance Source to Patient, Slice Location.
  for (int32_t id : {273, 272, 376, 355, 820})
    if (file->HasElement(id, nullptr)) return kCtImage;
  return 0;
}

bool VoruzoSimpleVolumeDataSetHelper::Fail(const std::string& why) {
  if (m_lastError.empty() && !Cancelled()) m_lastError = why;
  if (Cancelled()) m_lastError.clear();
  Invalidate();
  m_doseAreaProduct.Reset();
  OnLoadFailed();
  return false;
}

int32_t VoruzoSimpleVolumeDataSetHelper::ReadFirstInstance(const std::string& path) {
  if (!IsVolumeClass(m_sopClass)) {
    m_instance = nullptr;
    // A file that does not open may be a sound volume: the system's reason is what the user can
    // act on.
    m_lastError = UnopenedFileRefusal(path);
    if (m_lastError.empty()) m_lastError = FrameCountFault(path);
    if (m_lastError.empty()) m_lastError = "The file is not a CT or cone-beam volume.";
    return 0;
  }
  m_dataSet.DeleteRows();
  ImageDataRow* image = ReadImageFile(path, m_dataSet, false, 0);
  if (!image) {
    m_lastError = FrameCountFault(path);
    if (m_lastError.empty()) m_lastError = "The file cannot be read as a DICOM image.";
    return 0;
  }
  m_instance = image;
  return image->numberOfFrames.IsUnset() ? 1 : std::max(image->numberOfFrames.GetValue(), 0);
}

// ---------------------------------------------------------------------------------------------
// Hooks

// `bitsStored` is what the loads give: the slices' Bits Stored, or their Bits Allocated where the
// bits stored alone would size voxels too small for the slices' words (VolumeBits).
bool VoruzoSimpleVolumeDataSetHelper::CreateVolume(int32_t columns, int32_t rows,
                                                   int32_t frameCount, int32_t bitsStored,
                                                   const NumberDataType<int>& pixelRepresentation) {
  Post("Creating volume", -1);
  const bool isSigned = !pixelRepresentation.IsUnset() && pixelRepresentation.GetValue() == 1;
  const bool created = m_target->CreateVolume(columns, rows, frameCount, bitsStored, isSigned);
  m_sliceCount = frameCount;
  m_slicesSet = 0;
  Post("Ready", -1);
  return created;
}

bool VoruzoSimpleVolumeDataSetHelper::SetSlice(int32_t index, const void* data, size_t length) {
  if (Cancelled()) return false;
  const bool set = m_target->SetSlice(index, data, length);
  // Progress counts the slices given, which need not come in their order.
  ++m_slicesSet;
  if (m_slicesSet >= static_cast<int32_t>(m_sliceCount))
    Post("Ready", -1);
  else
    Post("Reading dicom frames", m_slicesSet / m_sliceCount);
  return set;
}

bool VoruzoSimpleVolumeDataSetHelper::ReportFilterProgress(int32_t examined, int32_t count) {
  if (!Cancelled()) {
    if (examined == count)
      Post("Ready", -1);
    else
      Post("Filtering dicom frames", static_cast<double>(examined) / count);
  }
  return !Cancelled();
}

void VoruzoSimpleVolumeDataSetHelper::OnLoadCompleted() {
  VolumeInformation information;
  BuildInformation(information);
  m_target->SetInformation(information);
  Post("Ready", -1);
}

void VoruzoSimpleVolumeDataSetHelper::OnLoadFailed() { m_target->Reset(); }

// ---------------------------------------------------------------------------------------------
// Series

bool VoruzoSimpleVolumeDataSetHelper::LoadSeries(const std::vector<std::string>& files) {
  m_lastError.clear();
  m_geometryNotes.clear();
  m_hasStackSpacing = false;
  m_hasStackRescale = false;
  m_frames.reset();
  std::vector<std::string> sorted;
  SortInstances(files, sorted, true);
  m_doseAreaProduct.Reset();
  if (Cancelled()) return Fail(std::string());
  if (sorted.empty() || !IsVolumeClass(m_sopClass))
    return Fail(m_lastError.empty() ? "No CT slice of the series could be read." : m_lastError);

  Plan plan;
  plan.slices = SortedSlices();
  plan.stack = PlanSliceStack(plan.slices);
  // A file of several frames left out beside slices that give no volume would load alone.
  if (!plan.stack.ok) return Fail(plan.stack.error + VolumesBesideSaid(m_volumesBeside));
  m_geometryNotes = plan.stack.notes + SortNotes();
  m_stackSpacing = plan.stack.spacing;
  m_hasStackSpacing = plan.stack.spacing > 0.0;

  m_dataSet.DeleteRows();
  // The first slice's rows give the volume its patient, study and series, and the volume's
  // values their scale (its rescale): the record of that reading stands for the first slice from
  // here on, so that the scale the slices are brought to is the one the volume is said to have.
  SliceRecord firstRead;
  std::unique_ptr<DataAdapter> firstFile;
  ImageDataRow* first =
      RereadSlice(plan.slices, 0, m_dataSet, false, nullptr, 0, firstRead, &firstFile);
  if (!first) return Fail(m_lastError);
  if (firstRead.rescaleSlope != plan.slices.front().rescaleSlope ||
      firstRead.rescaleIntercept != plan.slices.front().rescaleIntercept)
    plan.scaleChangedBy = SliceLabel(firstRead, false);
  plan.slices.front() = std::move(firstRead);
  KeepStackRescale(plan.slices.front());
  if (!CreateVolume(plan.slices.front().columns, plan.slices.front().rows, plan.stack.depth,
                    VolumeBits(plan.slices.front().bitsAllocated, plan.slices.front().bitsStored),
                    NumberDataType<int>(plan.slices.front().pixelRepresentation)))
    return Fail("The volume could not be created (not enough memory?).");
  if (!TakeRowChain(first)) return Fail("The first slice has no patient, study or series.");

  // Each slice file is read with its pixels into a data set of its own, which goes before the
  // next file is read (it may refer to the volume's memory).
  std::unique_ptr<PatientDataSet> held;
  SliceRecord reread;
  const ReadSource readFile = [&](const SliceRecord& slice, void* memory, size_t bytes,
                                  const SliceRecord*& values) -> const uint8_t* {
    held = std::make_unique<PatientDataSet>();
    held->SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
    const auto index = static_cast<size_t>(&slice - plan.slices.data());
    ImageDataRow* image = RereadSlice(plan.slices, index, *held, true, memory, bytes, reread);
    if (!image) return nullptr;
    values = &reread;
    const FrameDataType* frame = FirstFrame(image);
    if (!frame || frame->GetFramePixelSize() != bytes) {
      m_lastError = "A slice has no pixel data of the expected size: " + slice.path;
      return nullptr;
    }
    if (image->GetRowKind() == DataRowKind::CtImage) {
      const auto* ct = static_cast<const CtImageDataRow*>(image);
      if (!ct->imageAreaDoseProduct.IsUnset()) {
        m_doseAreaProduct = m_doseAreaProduct.GetValue() + ct->imageAreaDoseProduct.GetValue();
        m_doseAreaProduct.SetPresent(true);
      }
    }
    return frame->GetFramePixelItem(0);
  };
  const bool delivered = Deliver(plan, readFile);
  held.reset();
  if (!delivered) return Fail(m_lastError);
  KeepGroupPlan(std::move(plan), first, dynamic_cast<DicomFileDataAdapter*>(firstFile.get()));
  OnLoadCompleted();
  return true;
}

ImageDataRow* VoruzoSimpleVolumeDataSetHelper::RereadSlice(const std::vector<SliceRecord>& stack,
                                                           size_t index, PatientDataSet& dataSet,
                                                           bool withPixels, void* memory,
                                                           size_t bytes, SliceRecord& read,
                                                           std::unique_ptr<DataAdapter>* parsed) {
  const SliceRecord& planned = stack[index];
  // The sort read the file's record from one opening of it, and this reads it again from
  // another: a file renamed into its place meanwhile (a series received again into its folder, a
  // sync tool) is another file. The pixels are taken only with the record of their own reading,
  // never with the sort's of another file. Keeping every slice's file open from the sort to its
  // pixels would take a descriptor a slice, past what a process may hold for a long series.
  std::unique_ptr<DataAdapter> adapter;
  ImageDataRow* image =
      ReadImageFile(planned.path, dataSet, withPixels, 0, memory, bytes, nullptr, &adapter);
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  std::optional<SliceRecord> own;
  if (image && file) own = TakeSliceRecord(*file, *image, planned.path);
  if (!own) {
    const std::string syntax = withPixels ? UnsupportedSyntax(planned.transferSyntax) : "";
    m_lastError = syntax.empty() ? "A slice cannot be read: " + planned.path
                                 : SliceLabel(planned) + " " + syntax + ".";
    return nullptr;
  }
  // A rescale value this reading of the file leaves empty or out takes the value the stack gives
  // it, as the plan does for a file that leaves it so, and never the default unsaid: a file put in
  // the slice's place that leaves out the value the planned one gave is read on the series' value
  // (said), or refused where the series has several.
  std::string filled, fault;
  if (!FillRescaleOfReread(stack, index, *own, filled, fault)) {
    m_lastError = SliceLabel(planned) + " changed while the series was read. " + fault +
                  "; nothing tells which value is its. Load the series again.";
    return nullptr;
  }
  if (m_geometryNotes.find(filled) == std::string::npos) m_geometryNotes += filled;
  const SliceReread match = CompareReread(planned, *own);
  if (match == SliceReread::Other) {
    m_lastError = SliceLabel(planned) + " changed while the series was read: it now lies " +
                  "elsewhere or holds other samples. Load the series again.";
    return nullptr;
  }
  if (match == SliceReread::OtherValues) {
    const std::string rescale = RescaleFault(own->rescaleSlope, own->rescaleIntercept,
                                             own->bitsStored, own->pixelRepresentation == 1);
    if (!rescale.empty()) {
      m_lastError = SliceLabel(planned) + " changed while the series was read; as it is now, it " +
                    rescale + ".";
      return nullptr;
    }
    // Said whichever reading met the new file: the first slice's reading without its pixels gives
    // the volume its scale, which every other slice is then brought to.
    const std::string note = SliceLabel(planned) +
                             " changed while the series was read (a file put in its place); it " +
                             "was read whole as it is now, with its new rescale" +
                             (withPixels ? "" : ", which the volume's values are on") + ".\n";
    if (m_geometryNotes.find(note) == std::string::npos) m_geometryNotes += note;
  }
  read = std::move(*own);
  if (parsed) *parsed = std::move(adapter);
  return image;
}

bool VoruzoSimpleVolumeDataSetHelper::Deliver(const Plan& plan, const ReadSource& read) {
  // Every path below reads only the stored bits of a word; where a word holds other bits than a
  // sign extension (an overlay, noise, a value past the bits stored), the value shown is not the
  // word's, and that is said.
  std::vector<std::pair<size_t, uint32_t>> stray;  // slice index, its first such word
  const ReadSource checked = [&](const SliceRecord& slice, void* memory, size_t bytes,
                                 const SliceRecord*& values) -> const uint8_t* {
    const uint8_t* source = read(slice, memory, bytes, values);
    const SampleReader reader = ReaderOf(*values);
    // Both paths below read the plan's own records.
    const auto index = static_cast<size_t>(&slice - plan.slices.data());
    uint32_t word = 0;
    if (source && !reader.WholeWords() &&
        std::none_of(stray.begin(), stray.end(), [&](const auto& s) { return s.first == index; }) &&
        FindStrayBits(source, bytes / static_cast<size_t>(reader.bytes), reader, word))
      stray.emplace_back(index, word);
    return source;
  };
  const bool delivered = plan.stack.resample ? DeliverResampledSlices(plan, checked)
                                             : DeliverPlainSlices(plan, checked);
  if (delivered && !stray.empty()) {
    std::sort(stray.begin(), stray.end());
    std::vector<size_t> which;
    for (const auto& entry : stray) which.push_back(entry.first);
    const SliceRecord& first = plan.slices[which.front()];
    const uint32_t word = stray.front().second;
    const uint8_t bytes[2] = {static_cast<uint8_t>(word & 0xFFu), static_cast<uint8_t>(word >> 8)};
    m_geometryNotes += "The samples of " + SlicesNamed(plan.slices, which) +
                       Printed(" have bits set outside their %g bits stored (a word of %g reads as "
                               "%g); those bits were cleared.\n",
                               first.bitsStored, word, ReaderOf(first).Value(bytes, 0));
  }
  return delivered;
}

bool VoruzoSimpleVolumeDataSetHelper::DeliverPlainSlices(const Plan& plan, const ReadSource& readSource) {
  const std::vector<SliceRecord>& slices = plan.slices;
  const SliceRecord& first = slices.front();
  const int bytes = first.bitsAllocated / 8;
  const size_t sliceBytes = static_cast<size_t>(first.rows) * first.columns * bytes;
  const size_t count = sliceBytes / bytes;
  const bool isSigned = first.pixelRepresentation == 1;
  const SampleRange range = RangeOf(first.bitsStored, isSigned);
  std::vector<uint8_t> scratch;
  for (size_t i = 0; i < slices.size(); ++i) {
    if (Cancelled()) return false;
    const SliceRecord& slice = slices[i];
    // The volume's slice only when it is the size of this one; else a slice of our own.
    auto* target =
        static_cast<uint8_t*>(m_target->GetSliceMemory(static_cast<int32_t>(i), sliceBytes));
    if (!target) {
      scratch.resize(sliceBytes);
      target = scratch.data();
    }
    // A native slice is read straight into its place in the volume.
    const SliceRecord* values = &slice;
    const uint8_t* source = readSource(slice, target, sliceBytes, values);
    if (!source) return false;
    const SampleReader read = ReaderOf(*values);
    if (values->rescaleSlope == first.rescaleSlope &&
        values->rescaleIntercept == first.rescaleIntercept) {
      // Compressed slices, and any the reader could not put in place, come in bytes of their own.
      if (!read.WholeWords())
        StoreValues(source, target, count, read);
      else if (source != target)
        std::memcpy(target, source, sliceBytes);
    } else {
      // The slice's values on the first slice's scale (in place when read into the volume: each
      // sample is read before it is written).
      for (size_t k = 0; k < count; ++k) {
        const double value = (read(source, k) * values->rescaleSlope + values->rescaleIntercept -
                              first.rescaleIntercept) /
                             first.rescaleSlope;
        // A value within half a unit of the range rounds to its nearest end, as any value rounds
        // to its nearest stored one; one further off would be cut to the end, a value the slice
        // does not give.
        if (value < range.low - 0.5 || value > range.high + 0.5) {
          if (plan.scaleChangedBy.empty())
            m_lastError = SliceLabel(slice) +
                          " has another rescale than the first slice, and its values cannot be "
                          "stored on the first slice's scale.";
          else
            m_lastError = "The values of " + SliceLabel(slice, false) +
                          " cannot be stored on the rescale of " + plan.scaleChangedBy +
                          ", which changed while the series was read (a file put in its place). "
                          "Load the series again.";
          return false;
        }
        WriteSample(target, k, bytes, value, range);
      }
    }
    if (!SetSlice(static_cast<int32_t>(i), target, sliceBytes)) {
      if (!Cancelled()) m_lastError = "The volume refused a slice.";
      return false;
    }
  }
  return true;
}

bool VoruzoSimpleVolumeDataSetHelper::DeliverResampledSlices(const Plan& plan,
                                                             const ReadSource& readSource) {
  const std::vector<SliceRecord>& slices = plan.slices;
  const SliceStackPlan& stack = plan.stack;
  const SliceRecord& first = slices.front();
  const int bytes = first.bitsAllocated / 8;
  const int32_t width = first.columns, height = first.rows;
  const size_t pixels = static_cast<size_t>(width) * height;
  const size_t sliceBytes = pixels * bytes;
  const bool isSigned = first.pixelRepresentation == 1;
  const SampleRange range = RangeOf(first.bitsStored, isSigned);

  // Two neighbouring source slices on the first slice's scale, each sampled at its own shift.
  std::vector<float> lower(pixels), upper(pixels);
  int loaded[2] = {-1, -1};  // source index held by lower, upper
  float fill = static_cast<float>(range.low);
  std::vector<uint8_t> frameBytes(sliceBytes);  // each native source slice is read into it
  auto loadSource = [&](int index, std::vector<float>& into) -> bool {
    const SliceRecord& slice = slices[static_cast<size_t>(index)];
    const SliceRecord* values = &slice;
    const uint8_t* source = readSource(slice, frameBytes.data(), frameBytes.size(), values);
    if (!source) return false;
    const SampleReader read = ReaderOf(*values);
    for (size_t k = 0; k < pixels; ++k)
      into[k] = static_cast<float>((read(source, k) * values->rescaleSlope +
                                    values->rescaleIntercept - first.rescaleIntercept) /
                                   first.rescaleSlope);
    // Where the grid reaches past the slices it shows the first slice's lowest value (air): on
    // the scale of a negative slope, that is its highest sample.
    if (index == 0)
      fill = first.rescaleSlope < 0 ? *std::max_element(into.begin(), into.end())
                                    : *std::min_element(into.begin(), into.end());
    return true;
  };
  // Bilinear sample of a source slice at (x - shift) in its own pixel grid.
  auto sample = [&](const std::vector<float>& plane, double x, double y) -> float {
    if (x < 0 || y < 0 || x > width - 1 || y > height - 1) return fill;
    const int x0 = std::min(static_cast<int>(x), width - 2 < 0 ? 0 : width - 2);
    const int y0 = std::min(static_cast<int>(y), height - 2 < 0 ? 0 : height - 2);
    const int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    const double fx = x - x0, fy = y - y0;
    const float* row0 = plane.data() + static_cast<size_t>(y0) * width;
    const float* row1 = plane.data() + static_cast<size_t>(y1) * width;
    return static_cast<float>((row0[x0] * (1 - fx) + row0[x1] * fx) * (1 - fy) +
                              (row1[x0] * (1 - fx) + row1[x1] * fx) * fy);
  };

  std::vector<uint8_t> scratch;
  size_t segment = 0;  // grid slice lies between source `segment` and `segment + 1`
  for (int32_t k = 0; k < stack.depth; ++k) {
    if (Cancelled()) return false;
    const double t = stack.firstDistance + k * stack.spacing;
    while (segment + 2 < slices.size() && slices[segment + 1].distance < t - 1e-9) ++segment;
    const size_t a = segment, b = std::min(segment + 1, slices.size() - 1);
    if (loaded[0] != static_cast<int>(a)) {
      if (loaded[1] == static_cast<int>(a)) {
        lower.swap(upper);
        loaded[0] = loaded[1];
        loaded[1] = -1;
      } else if (!loadSource(static_cast<int>(a), lower)) {
        return false;
      }
      loaded[0] = static_cast<int>(a);
    }
    if (loaded[1] != static_cast<int>(b)) {
      if (!loadSource(static_cast<int>(b), upper)) return false;
      loaded[1] = static_cast<int>(b);
    }
    const double gap = slices[b].distance - slices[a].distance;
    const double w = gap > 0 ? std::clamp((t - slices[a].distance) / gap, 0.0, 1.0) : 0.0;
    const double ax = stack.shiftColumns[a], ay = stack.shiftRows[a];
    const double bx = stack.shiftColumns[b], by = stack.shiftRows[b];
    auto* target = static_cast<uint8_t*>(m_target->GetSliceMemory(k, sliceBytes));
    if (!target) {
      scratch.resize(sliceBytes);
      target = scratch.data();
    }
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const double value =
            (1 - w) * sample(lower, x - ax, y - ay) + w * sample(upper, x - bx, y - by);
        WriteSample(target, static_cast<size_t>(y) * width + x, bytes, value, range);
      }
    if (!SetSlice(k, target, sliceBytes)) {
      if (!Cancelled()) m_lastError = "The volume refused a slice.";
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Multi-frame

namespace {

using FunctionalGroups = XRay3DCraniofacialFunctionalGroupsDataType;

// The first whole window of the shared Frame VOI LUT.
bool SharedWindow(const FunctionalGroups& shared, double& center, double& width) {
  return FirstWholeWindow(shared.frameVOILUT[0].windows, center, width);
}

// What the native Pixel Data of a file holds past its `frames` frames, said for the user (those
// bytes are not read: a count cut short, or frames the file does not describe); empty when it
// holds no more (or is encapsulated, or cannot be looked at).
std::string SurplusPixelDataNote(DicomFileDataAdapter& file, const ImageDataRow& image,
                                 int32_t frames) {
  const ImagePixelDataType& pixel = image.imagePixel;
  const int samples = pixel.samplesPerPixel.IsUnset() ? 1 : pixel.samplesPerPixel.GetValue();
  const int64_t frameBytes = static_cast<int64_t>(pixel.rows.GetValue()) *
                             pixel.columns.GetValue() * samples * (pixel.bitsAllocated.GetValue() / 8);
  if (frameBytes <= 0 || frames <= 0 || !file.BeginRead()) return std::string();
  std::unique_ptr<DicomCodecModule::DicomDataElement> data(
      file.FindElement(DicomCodecModule::ModuleAttribute::PixelData, nullptr, 0));
  const uint32_t length = data ? data->GetValueLength() : 0;
  file.EndRead();
  constexpr uint32_t kUndefinedLength = 0xFFFFFFFFu;
  const int64_t held = frameBytes * frames;
  // An odd length is padded to an even one.
  const int64_t surplus = static_cast<int64_t>(length) - (held + (held & 1));
  if (length == kUndefinedLength || surplus <= 0) return std::string();
  return Printed("The Pixel Data holds %.0f bytes more than its %.0f frame(s) take; they were not "
                 "read.\n",
                 static_cast<double>(surplus), frames);
}

}  // namespace

ImageDataRow* VoruzoSimpleVolumeDataSetHelper::OpenMultiFrame(const std::string& path,
                                                             std::unique_ptr<DataAdapter>& adapter) {
  adapter.reset(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
  auto* file = dynamic_cast<DicomFileDataAdapter*>(adapter.get());
  if (!file) {
    m_lastError = "The file cannot be opened: " + path;
    return nullptr;
  }
  m_dataSet.DeleteRows();
  // The file is parsed once for its rows, its groups and every one of its frames.
  file->HoldLoaded(true);
  DataRowCollection rows;
  const int32_t a = 0, b = 0, c = 1, d = 0, sop = m_sopClass;
  if (!file->Fill(m_dataSet, rows, &a, &b, &c, &d, &sop) || rows.Count() != 1 ||
      !rows.First()->IsOfFamily(DataRowFamily::Image)) {
    m_lastError = "The file cannot be read as one DICOM image: " + path;
    return nullptr;
  }
  auto* image = static_cast<ImageDataRow*>(rows.First());
  if (!TakeRowChain(image)) {
    m_lastError = "The file has no patient, study or series.";
    return nullptr;
  }
  if (image->GetRowKind() == DataRowKind::XRay3DCraniofacialImage) {
    const auto* xray = static_cast<const XRay3DCraniofacialImageDataRow*>(image);
    const auto& items = xray->xRay3DAcquisitions.GetItems();
    if (!items.empty() && !items.begin()->second.imageAreaDoseProduct.IsUnset()) {
      m_doseAreaProduct = items.begin()->second.imageAreaDoseProduct.GetValue();
      m_doseAreaProduct.SetPresent(true);
    }
  }
  return image;
}

bool VoruzoSimpleVolumeDataSetHelper::PlanFrames(DicomFileDataAdapter& file,
                                                 ImageDataRow& image) {
  m_frames.reset();
  m_geometryNotes.clear();
  m_hasStackSpacing = false;
  m_hasStackRescale = false;
  const int32_t frames = image.numberOfFrames.IsUnset() ? 1 : image.numberOfFrames.GetValue();
  // Number of Frames is the file's word only: a count whose last frame is not in the Pixel Data
  // is damaged, and no frame of it is planned (nor a record made for each of that many).
  if (frames > 1) {
    const auto last = static_cast<uint32_t>(frames - 1);
    const bool held =
        file.ReadFrames(&image, DicomCodecModule::DicomFillOption::SelectedFrame, last, 1, 0);
    image.imagePixel.frames.RemoveFrame(last);
    const std::string syntax = held ? "" : UnsupportedSyntax(image.fileMetaInformation.transferSyntax);
    if (!syntax.empty()) {
      m_lastError = "The file " + syntax + ".";
      return false;
    }
    if (!held) {
      m_lastError = "The Pixel Data of the file does not hold its " + std::to_string(frames) +
                    " frames.";
      return false;
    }
  }
  const std::string pixelNote = SurplusPixelDataNote(file, image, frames);
  FrameGroupSet groups;
  if (!ReadFrameGroups(file, image, groups)) {
    m_lastError = "The functional groups of the file cannot be read.";
    return false;
  }
  const FunctionalGroups& shared = (*groups.shared)[0];
  const auto& items = groups.perFrame->GetItems();
  if (!items.empty() && items.size() != static_cast<size_t>(frames)) {
    m_lastError = "The file describes " + std::to_string(items.size()) + " frame(s) (items of its "
                  "Per-frame Functional Groups) for its " + std::to_string(frames) + " frames.";
    return false;
  }
  // A Plane Position in the shared groups is every frame's, as any shared group is: frames all
  // at that one place are duplicates of each other, as frames given one position each are.
  const bool sharedPosition = !shared.planePosition[0].IsEmpty();
  bool positioned = sharedPosition, oriented = !shared.planeOrientation[0].IsEmpty();
  for (const auto& entry : items) {
    positioned = positioned || !entry.second.planePosition[0].IsEmpty();
    oriented = oriented || !entry.second.planeOrientation[0].IsEmpty();
  }

  auto plan = std::make_unique<Plan>();
  SlicePlacer placer;
  const ImagePositionDataType noPosition;
  double step = 0.0;  // between frames placed in their file's order
  for (int32_t i = 0; i < frames; ++i) {
    const FunctionalGroups* own = groups.Own(i);
    SliceRecord record;
    record.path = image.filePath.GetValue();
    record.frame = i;
    const bool ownPosition = own && !own->planePosition[0].IsEmpty();
    TakeFrameRecord(image, groups, i,
                    ownPosition     ? own->planePosition[0].imagePositionPatient
                    : positioned    ? shared.planePosition[0].imagePositionPatient
                                    : noPosition,
                    record);
    if (!oriented) {
      // Nothing in the file orients its frames: they are taken as axial slices (and said to be).
      const double axial[6] = {1, 0, 0, 0, 1, 0};
      std::copy(axial, axial + 6, record.orientation);
      record.seriesFault.clear();
    }
    if (!positioned) {
      // Frames that nothing in the file places lie in their file's order a Slice Thickness apart
      // (1 mm when it gives none that can be right), from the patient's origin: both are made
      // up, and said to be.
      if (i == 0) {
        step = record.hasSliceThickness && record.sliceThickness >= kSmallestVoxelMm &&
                       record.sliceThickness <= kLargestVoxelMm
                   ? record.sliceThickness
                   : 0.0;
        plan->depthUnknown = !(step > 0.0);
        // The spacing used is a length of the volume, in the user's unit where the note is
        // shown; a value that cannot be right is quoted as the file gives it, in millimetres.
        if (!plan->depthUnknown)
          plan->depthNote = "The frames have no positions; they are shown in their file's "
                            "order, " + MarkedLength(step) + " apart (their Slice Thickness)";
        else if (record.hasSliceThickness)
          plan->depthNote = Printed("The frames have no positions, and their Slice Thickness of "
                                    "%.3g mm lies outside ",
                                    record.sliceThickness) +
                            Printed("%.3g to %.3g mm, which cannot be right", kSmallestVoxelMm,
                                    kLargestVoxelMm);
        else if (record.sliceThicknessUnreadable)
          plan->depthNote =
              "The frames have no positions, and their Slice Thickness gives no number";
        else
          plan->depthNote = "The frames have no positions and no Slice Thickness";
        if (plan->depthUnknown) {
          plan->depthNote += "; they are shown " + MarkedLength(1.0) +
                             " apart, and lengths across the frames are not true lengths";
          step = 1.0;
        }
        plan->depthNote += "; where the volume lies in the patient is not known.\n";
      }
      const double* r = record.orientation;
      const double* c = record.orientation + 3;
      const double n[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2],
                           r[0] * c[1] - r[1] * c[0]};
      for (int k = 0; k < 3; ++k) record.position[k] = i * step * n[k];
      record.hasPosition = true;
      record.positionFault.clear();
    }
    PlaceOnNormal(record);
    placer.Add(std::move(record));
  }
  // The frames go into the volume in their order along the normal, not in the file's: frames
  // given in another order, or against their normal, were otherwise shown folded or mirrored.
  PlacedSlices placed = placer.Finish();
  if (!placed.error.empty()) {
    m_lastError = placed.error;
    return false;
  }
  m_duplicatesNote = placed.duplicatesNote;
  m_sortNotes = placed.notes;
  plan->slices = std::move(placed.slices);
  plan->stack = PlanSliceStack(plan->slices);
  if (!plan->stack.ok) {
    m_lastError = plan->stack.error;
    return false;
  }
  plan->orientationAssumed = !oriented;
  m_geometryNotes = plan->stack.notes + SortNotes() + plan->depthNote + pixelNote;
  if (plan->orientationAssumed)
    m_geometryNotes += "The file gives no orientation of its frames; they are shown as axial "
                       "slices, and the patient's directions in the views may be wrong.\n";
  m_stackSpacing = plan->stack.spacing;
  m_hasStackSpacing = plan->stack.spacing > 0.0 && !plan->depthUnknown;
  plan->hasWindow = SharedWindow(shared, plan->windowCenter, plan->windowWidth);
  m_frames = std::move(plan);
  return true;
}

void VoruzoSimpleVolumeDataSetHelper::KeepGroupPlan(Plan plan, const ImageDataRow* firstImage,
                                                    DicomFileDataAdapter* firstFile) {
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  std::unique_ptr<DataAdapter> parsed;
  const ImageDataRow* image = firstImage;
  DicomFileDataAdapter* file = firstFile;
  if (!image) {
    image =
        ReadImageFile(plan.slices.front().path, dataSet, false, 0, nullptr, 0, nullptr, &parsed);
    file = dynamic_cast<DicomFileDataAdapter*>(parsed.get());
  }
  if (image && image->GetRowKind() == DataRowKind::CtImage) return;
  // The window of the groups of the same reading as the image.
  FrameGroupSet groups;
  if (image && file && ReadFrameGroups(*file, *image, groups))
    plan.hasWindow = SharedWindow((*groups.shared)[0], plan.windowCenter, plan.windowWidth);
  m_frames = std::make_unique<Plan>(std::move(plan));
}

bool VoruzoSimpleVolumeDataSetHelper::IsMultiFrameFile(int32_t frames, size_t files) const {
  return frames >= 2 || (frames == 1 && files == 1 && m_instance &&
                         m_instance->GetRowKind() != DataRowKind::CtImage);
}

bool VoruzoSimpleVolumeDataSetHelper::ReadsAsMultiFrame(int32_t frames,
                                                        const std::vector<std::string>& files) {
  m_besideNotes.clear();
  if (!IsMultiFrameFile(frames, files.size())) return false;
  if (files.size() == 1) return true;
  // Listed first, it is the volume only where its series has no slice: beside slices it is left
  // out with a note, as wherever else it is listed, and the slices are never dropped unsaid for
  // its name sorting first.
  std::vector<std::string> sorted;
  if (!SortInstances(files, sorted, true) || !m_lastError.empty()) return false;
  if (!sorted.empty()) {
    // The slices are the volume: they are read as the class of their first, as they are when
    // that slice is listed first, and not as the file of frames' (a slice of another class,
    // read as an Enhanced CT image, has no groups to place it).
    const int32_t sliceClass = DetectSopClass(sorted.front());
    if (IsVolumeClass(sliceClass)) m_sopClass = sliceClass;
    return false;
  }
  m_besideNotes = SortNotes();
  return true;
}

bool VoruzoSimpleVolumeDataSetHelper::LoadMultiFrame(const std::string& path) {
  m_lastError.clear();
  m_geometryNotes.clear();
  m_hasStackSpacing = false;
  m_hasStackRescale = false;
  m_frames.reset();
  m_doseAreaProduct.Reset();
  if (!IsVolumeClass(m_sopClass)) return Fail("The file is not a CT or cone-beam volume.");
  std::unique_ptr<DataAdapter> adapter;
  ImageDataRow* image = OpenMultiFrame(path, adapter);
  if (!image) return Fail(m_lastError);
  auto* file = static_cast<DicomFileDataAdapter*>(adapter.get());
  const ImagePixelDataType& pixel = image->imagePixel;
  const int frames = image->numberOfFrames.IsUnset() ? 1 : image->numberOfFrames.GetValue();
  if (frames <= 0) {
    const int bitsAllocated = pixel.bitsAllocated.GetValue();
    NumberDataType<int> representation;
    if (!pixel.pixelRepresentation.IsUnset())
      representation = static_cast<int>(pixel.pixelRepresentation.GetValue());
    if (!CreateVolume(pixel.columns.GetValue(), pixel.rows.GetValue(), 0,
                      VolumeBits(bitsAllocated, pixel.bitsStored.IsUnset()
                                                    ? bitsAllocated
                                                    : pixel.bitsStored.GetValue()),
                      representation))
      return Fail("The volume could not be created (not enough memory?).");
    OnLoadCompleted();
    return true;
  }
  if (!PlanFrames(*file, *image)) return Fail(m_lastError);
  m_geometryNotes += m_besideNotes;
  const Plan& plan = *m_frames;
  const SliceRecord& first = plan.slices.front();
  if (!CreateVolume(first.columns, first.rows, plan.stack.depth,
                    VolumeBits(first.bitsAllocated, first.bitsStored),
                    NumberDataType<int>(first.pixelRepresentation)))
    return Fail("The volume could not be created (not enough memory?).");

  // One frame is held at a time; it goes before the next is read, and after the last, so that
  // the row never refers to the volume's memory once the frame is delivered.
  int32_t held = -1;
  auto release = [&] {
    if (held >= 0) image->imagePixel.frames.RemoveFrame(static_cast<uint32_t>(held));
    held = -1;
  };
  // The frames' records are of the one reading of the file that every frame is read from.
  const ReadSource readFrame = [&](const SliceRecord& slice, void* memory, size_t bytes,
                                   const SliceRecord*&) -> const uint8_t* {
    release();
    const auto index = static_cast<uint32_t>(slice.frame);
    file->SetFrameMemory(memory, memory != nullptr ? bytes : 0);
    const bool read =
        file->ReadFrames(image, DicomCodecModule::DicomFillOption::SelectedFrame, index, 1, 0);
    file->SetFrameMemory(nullptr, 0);
    held = slice.frame;
    const FrameDataType* frame = read ? image->imagePixel.frames.GetFrame(index) : nullptr;
    if (!read) {
      const std::string syntax = UnsupportedSyntax(image->fileMetaInformation.transferSyntax);
      m_lastError = syntax.empty() ? SliceLabel(slice) + " cannot be read." : "The file " + syntax + ".";
      return nullptr;
    }
    if (!frame || frame->IsFrameIncomplete() || frame->GetFramePixelSize() != bytes ||
        !frame->GetFramePixelItem(0)) {
      m_lastError = SliceLabel(slice) + " has no pixel data of the expected size.";
      return nullptr;
    }
    return frame->GetFramePixelItem(0);
  };
  const bool delivered = Deliver(plan, readFrame);
  release();
  if (!delivered) return Fail(m_lastError);
  OnLoadCompleted();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Information only

bool VoruzoSimpleVolumeDataSetHelper::ReadSeriesInformation(const std::vector<std::string>& files,
                                                            bool readEveryFile) {
  m_doseAreaProduct.Reset();
  m_geometryNotes.clear();
  m_hasStackSpacing = false;
  m_hasStackRescale = false;
  m_frames.reset();
  if (files.empty() || !IsVolumeClass(m_sopClass)) {
    Invalidate();
    return false;
  }
  if (!readEveryFile) {
    m_dataSet.DeleteRows();
    return TakeRowChain(ReadImageFile(files.front(), m_dataSet, false, 0));
  }
  // The slices as the load will take them, and what it will have to change: the user reads the
  // notes before trusting a measurement.
  std::vector<std::string> sorted;
  if (!SortInstances(files, sorted, true) || sorted.empty()) sorted = {files.front()};
  std::vector<SliceRecord> slices = SortedSlices();
  Plan plan;
  if (!slices.empty()) {
    plan.slices = slices;
    plan.stack = PlanSliceStack(plan.slices);
    if (plan.stack.ok) {
      m_geometryNotes = plan.stack.notes + SortNotes();
      m_stackSpacing = plan.stack.spacing;
      m_hasStackSpacing = plan.stack.spacing > 0.0;
      KeepStackRescale(plan.slices.front());
    }
  }
  // The rows and geometry of the slice the load begins with, as the load takes them: the file
  // listed first may lie anywhere along the stack, or be none of it.
  m_dataSet.DeleteRows();
  std::unique_ptr<DataAdapter> frontFile;
  ImageDataRow* front = plan.stack.ok ? ReadImageFile(plan.slices.front().path, m_dataSet, false, 0,
                                                      nullptr, 0, nullptr, &frontFile)
                                      : nullptr;
  const bool stackFirst = front != nullptr;
  if (!stackFirst) {
    m_dataSet.DeleteRows();
    front = ReadImageFile(files.front(), m_dataSet, false, 0);
  }
  if (!TakeRowChain(front)) return false;
  if (plan.stack.ok)
    KeepGroupPlan(std::move(plan), stackFirst ? front : nullptr,
                  stackFirst ? dynamic_cast<DicomFileDataAdapter*>(frontFile.get()) : nullptr);
  // The sort read every slice's header: the dose of the series is summed from its records (from
  // the first file's when the sort kept none).
  if (slices.empty() && front->GetRowKind() == DataRowKind::CtImage) {
    SliceRecord record;
    const auto* ct = static_cast<const CtImageDataRow*>(front);
    record.hasDoseAreaProduct = !ct->imageAreaDoseProduct.IsUnset();
    record.doseAreaProduct = ct->imageAreaDoseProduct.GetValue();
    slices.push_back(record);
  }
  for (const SliceRecord& slice : slices) {
    if (!slice.hasDoseAreaProduct) continue;
    m_doseAreaProduct = m_doseAreaProduct.GetValue() + slice.doseAreaProduct;
    m_doseAreaProduct.SetPresent(true);
  }
  return true;
}

bool VoruzoSimpleVolumeDataSetHelper::ReadSeriesInformationAndComplete(
    const std::vector<std::string>& files, bool readEveryFile) {
  if (!ReadSeriesInformation(files, readEveryFile)) return false;
  OnLoadCompleted();
  return true;
}

bool VoruzoSimpleVolumeDataSetHelper::ReadMultiFrameInformation(const std::string& path) {
  m_doseAreaProduct.Reset();
  m_frames.reset();
  m_geometryNotes.clear();
  m_hasStackSpacing = false;
  m_hasStackRescale = false;
  Invalidate();
  if (!IsVolumeClass(m_sopClass)) return false;
  std::unique_ptr<DataAdapter> adapter;
  ImageDataRow* image = OpenMultiFrame(path, adapter);
  if (!image) return false;
  // The geometry the load will give, with its notes; a file the load will refuse still shows
  // its information.
  const int frames = image->numberOfFrames.IsUnset() ? 1 : image->numberOfFrames.GetValue();
  if (!IsMultiFrameFile(frames, 1)) return true;
  if (PlanFrames(*static_cast<DicomFileDataAdapter*>(adapter.get()), *image)) {
    m_geometryNotes += m_besideNotes;
  } else {
    m_frames.reset();
    m_geometryNotes.clear();
    m_hasStackSpacing = false;
  }
  return true;
}

bool VoruzoSimpleVolumeDataSetHelper::ReadMultiFrameInformationAndComplete(
    const std::string& path) {
  if (!ReadMultiFrameInformation(path)) return false;
  OnLoadCompleted();
  return true;
}

bool VoruzoSimpleVolumeDataSetHelper::GetFrameOfReferenceUid(std::string& uid) const {
  return m_valid && FrameOfReferenceUidOf(m_series, uid);
}

bool VoruzoSimpleVolumeDataSetHelper::FrameOfReferenceUidOf(const SeriesDataRow* series,
                                                            std::string& uid) {
  if (!series) return false;
  if (series->GetRowKind() == DataRowKind::CtSeries) {
    uid = static_cast<const CtSeriesDataRow*>(series)->frameOfReferenceUID.GetValue();
    return true;
  }
  if (series->GetRowKind() == DataRowKind::XRay3DCraniofacialSeries) {
    uid = static_cast<const XRay3DCraniofacialSeriesDataRow*>(series)
              ->frameOfReferenceUID.GetValue();
    return true;
  }
  return false;
}
