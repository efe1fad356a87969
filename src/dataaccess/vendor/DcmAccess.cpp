#include "dataaccess/vendor/DcmAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <new>

#include "dcmtk/dcmdata/dccodec.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcitem.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcpixseq.h"
#include "dcmtk/dcmdata/dcpxitem.h"
#include "dcmtk/dcmdata/dcsequen.h"
#include "dcmtk/dcmdata/dcstack.h"
#include "dcmtk/dcmdata/dcxfer.h"
#include "common/FileReplacement.h"
#include "common/RegularFile.h"
#include "dataaccess/dicom/Inflater.h"
#include "dataaccess/dicom/SequenceNesting.h"
#include "dataaccess/vendor/DcmBoundedRead.h"
#include "dataaccess/vendor/DcmCheckedFile.h"
#include "dcmtk/oflog/appender.h"
#include "dcmtk/oflog/logger.h"
#include "dcmtk/oflog/spi/logevent.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace DcmAcc {

// A data set and the encapsulated Pixel Data elements made for it: their fragments are keyed
// with a stand-in syntax until the save gives them the syntax they are written in.
struct DataSet {
  DcmFileFormat file;
  std::map<DcmPixelData*, DcmOffsetList> freshEncapsulated;
};

namespace {

// The syntax fresh encapsulated Pixel Data is keyed with until it is saved.
constexpr E_TransferSyntax kStandInSyntax = EXS_JPEGProcess14SV1;

struct VRCode {
  DcmEVR evr;
  int32_t vendor;
};

// The vendor VR codes of the toolkit's VRs. Where two toolkit VRs share a code, the first row
// is the one a code is written with.
const VRCode kVRCodes[] = {
    {EVR_UL, 0},  {EVR_UI, 1},  {EVR_CS, 2},  {EVR_US, 3},  {EVR_AE, 4},  {EVR_AT, 5},
    {EVR_LO, 6},  {EVR_SH, 7},  {EVR_IS, 8},  {EVR_OB, 9},  {EVR_SQ, 10}, {EVR_DA, 11},
    {EVR_TM, 12}, {EVR_LT, 13}, {EVR_ST, 14}, {EVR_PN, 15}, {EVR_DS, 16}, {EVR_AS, 17},
    {EVR_SL, 18}, {EVR_FD, 19}, {EVR_ox, 20}, {EVR_SS, 21}, {EVR_OW, 22}, {EVR_FL, 23},
    {EVR_UT, 24}, {EVR_DT, 25}, {EVR_xs, 28}, {EVR_UN, 29}, {EVR_UC, 24}, {EVR_UR, 24},
    {EVR_lt, 22}, {EVR_up, 0},
};

int32_t VendorOf(DcmEVR evr) {
  for (const VRCode& code : kVRCodes)
    if (code.evr == evr) return code.vendor;
  return kVendorVRUnknown;
}

// The VR a vendor code is written with: the ambiguous codes take the form a file can hold.
DcmEVR EvrOf(int32_t vendor) {
  if (vendor == 28) return EVR_US;
  if (vendor == 20) return EVR_OW;
  for (const VRCode& code : kVRCodes)
    if (code.vendor == vendor) return code.evr;
  return EVR_UN;
}

DcmObject* Obj(Node* node) {
  return reinterpret_cast<DcmObject*>(node);
}
Node* AsNode(DcmObject* object) {
  return reinterpret_cast<Node*>(object);
}

// A data set, item or directory record: a container of elements.
DcmItem* AsItem(DcmObject* object) {
  if (object == nullptr) return nullptr;
  switch (object->ident()) {
    case EVR_item:
    case EVR_dataset:
    case EVR_metainfo:
    case EVR_dirRecord:
      return static_cast<DcmItem*>(object);
    default:
      return nullptr;
  }
}

// The file meta information of a data set that belongs to a file: the walk and the finds of
// group 0002 reach it through the data set.
DcmMetaInfo* MetaOf(DcmObject* object) {
  if (object == nullptr || object->ident() != EVR_dataset) return nullptr;
  auto* file = dynamic_cast<DcmFileFormat*>(object->getParent());
  return file != nullptr ? file->getMetaInfo() : nullptr;
}

DcmSequenceOfItems* AsSequence(DcmObject* object) {
  return object != nullptr && object->ident() == EVR_SQ ? static_cast<DcmSequenceOfItems*>(object)
                                                         : nullptr;
}

DcmElement* AsLeaf(DcmObject* object) {
  if (object == nullptr || AsItem(object) != nullptr || AsSequence(object) != nullptr)
    return nullptr;
  return dynamic_cast<DcmElement*>(object);
}

bool IsStringVR(DcmEVR evr) {
  switch (evr) {
    case EVR_AE: case EVR_AS: case EVR_CS: case EVR_DA: case EVR_DS: case EVR_DT:
    case EVR_IS: case EVR_LO: case EVR_LT: case EVR_PN: case EVR_SH: case EVR_ST:
    case EVR_TM: case EVR_UI: case EVR_UT: case EVR_UC: case EVR_UR:
      return true;
    default:
      return false;
  }
}

// The value's bytes in host order, without copying; false for an element without value or
// one whose value cannot be loaded (a file gone since it was opened).
bool UnguardedValueBytes(DcmElement* element, const unsigned char*& bytes, uint32_t& length);

// A long value is read from the file only when asked for, so damaged bytes can still throw here.
bool ValueBytes(DcmElement* element, const unsigned char*& bytes, uint32_t& length) {
  try {
    return UnguardedValueBytes(element, bytes, length);
  } catch (const std::exception& failure) {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOM value not read: %s", failure.what());
    bytes = nullptr;
    length = 0;
    return false;
  }
}

bool UnguardedValueBytes(DcmElement* element, const unsigned char*& bytes, uint32_t& length) {
  bytes = nullptr;
  length = 0;
  if (element->getLength() == 0) return true;
  if (IsStringVR(element->getVR())) {
    char* text = nullptr;
    Uint32 size = 0;
    if (element->getString(text, size).bad()) return false;
    bytes = reinterpret_cast<const unsigned char*>(text);
    length = text != nullptr ? size : 0;
    return true;
  }
  void* data = nullptr;
  Uint8* u8 = nullptr;
  Uint16* u16 = nullptr;
  Sint16* s16 = nullptr;
  Uint32* u32 = nullptr;
  Sint32* s32 = nullptr;
  Float32* f32 = nullptr;
  Float64* f64 = nullptr;
  if (element->getUint8Array(u8).good()) data = u8;
  else if (element->getUint16Array(u16).good()) data = u16;
  else if (element->getSint16Array(s16).good()) data = s16;
  else if (element->getUint32Array(u32).good()) data = u32;
  else if (element->getSint32Array(s32).good()) data = s32;
  else if (element->getFloat32Array(f32).good()) data = f32;
  else if (element->getFloat64Array(f64).good()) data = f64;
  if (data == nullptr) return false;
  bytes = static_cast<const unsigned char*>(data);
  length = element->getLength();
  return true;
}

bool PutBytes(DcmElement* element, DcmEVR evr, const void* data, uint32_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (IsStringVR(evr)) {
    uint32_t size = length;
    // The stored text loses one padding byte the caller put at its end: the toolkit pads on
    // writing. Zero bytes at the end are never part of a text.
    while (size > 0 && bytes[size - 1] == 0) --size;
    if (size == length && size > 0 && size % 2 == 0 && bytes[size - 1] == ' ') --size;
    return element->putString(reinterpret_cast<const char*>(bytes), size).good();
  }
  if (length == 0) return element->putUint8Array(nullptr, 0).good() ||
                           element->putUint16Array(nullptr, 0).good() ||
                           element->putString("").good();
  switch (evr) {
    case EVR_US:
    case EVR_xs:
    case EVR_OW:
    case EVR_lt:
      return element->putUint16Array(reinterpret_cast<const Uint16*>(data), length / 2).good();
    case EVR_SS:
      return element->putSint16Array(reinterpret_cast<const Sint16*>(data), length / 2).good();
    case EVR_UL:
      return element->putUint32Array(reinterpret_cast<const Uint32*>(data), length / 4).good();
    case EVR_SL:
      return element->putSint32Array(reinterpret_cast<const Sint32*>(data), length / 4).good();
    case EVR_FL:
    case EVR_OF:
      return element->putFloat32Array(reinterpret_cast<const Float32*>(data), length / 4).good();
    case EVR_FD:
    case EVR_OD:
      return element->putFloat64Array(reinterpret_cast<const Float64*>(data), length / 8).good();
    case EVR_AT:
      return element->putUint16Array(reinterpret_cast<const Uint16*>(data), length / 4).good();
    default:
      return element->putUint8Array(bytes, length).good();
  }
}

DcmPixelSequence* EncapsulatedSequence(DcmPixelData* pixelData) {
  E_TransferSyntax syntax = EXS_Unknown;
  const DcmRepresentationParameter* parameter = nullptr;
  pixelData->getOriginalRepresentationKey(syntax, parameter);
  if (!DcmXfer(syntax).isEncapsulated()) return nullptr;
  DcmPixelSequence* sequence = nullptr;
  if (pixelData->getEncapsulatedRepresentation(syntax, parameter, sequence).bad()) return nullptr;
  return sequence;
}

bool IsPixelData(DcmObject* object) {
  return object != nullptr && object->ident() == EVR_PixelData;
}

// True when the fragment ends with a JPEG end-of-image marker (after one padding byte at most).
bool EndsWithEndOfImage(DcmPixelItem* fragment) {
  Uint8* bytes = nullptr;
  const Uint32 length = fragment->getLength();
  if (length < 2 || fragment->getUint8Array(bytes).bad() || bytes == nullptr) return false;
  if (bytes[length - 2] == 0xFF && bytes[length - 1] == 0xD9) return true;
  return length >= 3 && bytes[length - 3] == 0xFF && bytes[length - 2] == 0xD9 &&
         bytes[length - 1] == 0x00;
}

uint32_t LittleEndian32(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

// The first fragment (index into the data fragments, the offset table not counted) of every
// frame: from the offset table when it fits the fragments, else one fragment per frame when
// the counts agree, else all fragments for a single frame, else split after each fragment that
// ends a JPEG image.
std::vector<std::size_t> FrameStarts(DcmPixelSequence* sequence, uint32_t frameCount) {
  std::vector<std::size_t> first;
  const unsigned long items = sequence->card();
  if (items < 2) return first;
  const std::size_t fragments = items - 1;
  DcmPixelItem* table = nullptr;
  if (sequence->getItem(table, 0).good() && table != nullptr && table->getLength() >= 4) {
    Uint8* offsets = nullptr;
    if (table->getUint8Array(offsets).good() && offsets != nullptr) {
      // Each offset counts from the first fragment's item tag; a fragment's item is 8 bytes of
      // tag and length and then its value.
      std::vector<uint64_t> positions;
      uint64_t position = 0;
      for (std::size_t k = 0; k < fragments; ++k) {
        DcmPixelItem* fragment = nullptr;
        if (sequence->getItem(fragment, k + 1).bad() || fragment == nullptr) return {};
        positions.push_back(position);
        position += 8 + fragment->getLength();
      }
      for (uint32_t f = 0; f < table->getLength() / 4; ++f) {
        const uint64_t start = LittleEndian32(offsets + f * 4);
        const auto found = std::find(positions.begin(), positions.end(), start);
        const std::size_t k = static_cast<std::size_t>(found - positions.begin());
        if (found == positions.end() || (first.empty() && k != 0) ||
            (!first.empty() && k <= first.back())) {
          first.clear();
          break;
        }
        first.push_back(k);
      }
    }
  }
  if (!first.empty()) return first;
  if (frameCount == fragments) {
    for (std::size_t k = 0; k < fragments; ++k) first.push_back(k);
    return first;
  }
  first.push_back(0);
  if (frameCount == 1) return first;
  for (std::size_t k = 0; k + 1 < fragments; ++k) {
    DcmPixelItem* fragment = nullptr;
    if (sequence->getItem(fragment, k + 1).good() && fragment != nullptr &&
        EndsWithEndOfImage(fragment))
      first.push_back(k + 1);
  }
  return first;
}

// The toolkit's log goes to the debug channel with the toolkit's own source location: its
// warnings about what it corrects while reading, and its errors, which the adapters report by
// their results anyway. Nothing of it reaches standard error unless the channel is switched on.
class DebugChannelAppender final : public dcmtk::log4cplus::Appender {
 public:
  ~DebugChannelAppender() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    ZDDebuggerString(event.getFile().c_str(), event.getLine(), "DCMTK")(
        "%s", event.getMessage().c_str());
  }
};

}  // namespace

void dcAccInitialize() {
  static const bool routed = [] {
    dcmtk::log4cplus::Logger root = dcmtk::log4cplus::Logger::getRoot();
    root.removeAllAppenders();
    root.addAppender(dcmtk::log4cplus::SharedAppenderPtr(new DebugChannelAppender));
    return true;
  }();
  (void)routed;
  // The toolkit formats a warning for every odd element it reads, and a hostile file holds
  // millions of them (a 22 KB deflated one made a million warnings of repeated empty elements):
  // its warnings are made only while the debug channel they go to is switched on.
  static std::atomic<int> level{-1};
  const int wanted = ZDDebuggerString::IsChannelEnabled() ? dcmtk::log4cplus::WARN_LOG_LEVEL
                                                          : dcmtk::log4cplus::ERROR_LOG_LEVEL;
  if (level.exchange(wanted) != wanted) dcmtk::log4cplus::Logger::getRoot().setLogLevel(wanted);
}

int32_t dcIsDicomFile(const char* path) {
  if (path == nullptr) return 0;
  RegularFile file(path);
  unsigned char head[132] = {};
  // Shorter than a preamble, a data set of at least one element may still be there.
  const int64_t count = file.Read(head, sizeof head);
  if (count >= 132 && std::memcmp(head + 128, "DICM", 4) == 0) return 1;
  if (count < 8) return 0;
  // A data set without preamble: its first tag is of group 0002 or 0008, in little or big
  // endian.
  const uint16_t little = uint16_t(head[0] | head[1] << 8);
  const uint16_t big = uint16_t(head[0] << 8 | head[1]);
  return little == 0x0002 || little == 0x0008 || big == 0x0002 || big == 0x0008 ? 1 : 0;
}

int32_t dcIsNestedTooDeeply(const char* path, std::string* error) {
  if (path == nullptr) return 0;
  const DataSetWalk walk = WalkDataSet(path, kMaxSequenceNesting);
  std::string reason;
  if (walk.deepestNesting > kMaxSequenceNesting)
    reason = "its sequences are nested more than " + std::to_string(kMaxSequenceNesting) +
             " levels deep";
  else if (walk.inflatesPastLimit)
    reason = "its deflated data set inflates to more than " +
             std::to_string(kMaxInflatedDataSet >> 20) + " MiB";
  else if (walk.tooManyElements)
    reason = "it holds more than " + std::to_string(kMaxDataSetElements) + " elements and items";
  else if (walk.tooManyCreators)
    reason = "one of its data sets or items holds more than " +
             std::to_string(kMaxPrivateCreators) + " private creators";
  else if (walk.elementsOutOfOrder > kMaxElementsOutOfOrder)
    reason = "more than " + std::to_string(kMaxElementsOutOfOrder) +
             " of its elements are out of tag order";
  else if (walk.deflatedValuePastEnd)
    reason = "a value of its deflated data set is longer than the data left";
  else if (!walk.unclassifiable.empty())
    reason = walk.unclassifiable + ", which the nesting check cannot read as the toolkit would";
  else
    return 0;
  ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOM file '%s' refused: %s", path,
                                                    reason.c_str());
  if (error != nullptr) *error = reason;
  return 1;
}

DataSet* dcAccOpenDataSetFile(const char* path, int32_t, std::string* error) {
  dcAccInitialize();
  if (path == nullptr || dcIsDicomFile(path) == 0) return nullptr;
  // A file nested deeper than any real one, or too large in the other ways the walk measures,
  // never reaches the toolkit; the toolkit's own reading is bounded all the same.
  if (dcIsNestedTooDeeply(path, error) != 0) return nullptr;
  std::unique_ptr<DataSet> dataSet(new (std::nothrow) DataSet);
  if (!dataSet) return nullptr;
  OFCondition status = EC_IllegalCall;
  // The toolkit throws on some damaged files (a cut record type of a directory record among
  // them): such a file is refused like any other it cannot read.
  std::string refusal;
  try {
    status = LoadFileBounded(dataSet->file, path, &refusal);
  } catch (const std::exception& failure) {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOM file '%s' not loaded: %s", path,
                                                        failure.what());
    return nullptr;
  }
  if (!refusal.empty()) {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOM file '%s' refused: %s", path,
                                                      refusal.c_str());
    if (error != nullptr) *error = refusal;
    return nullptr;
  }
  if (status.bad()) {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOM file '%s' not loaded: %s", path,
                                                        status.text());
    return nullptr;
  }
  return dataSet.release();
}

DataSet* dcAccNewDataSet() {
  dcAccInitialize();
  return new (std::nothrow) DataSet;
}

Node* dcAccAllocateDataSetNode() {
  return AsNode(new (std::nothrow) DcmItem());
}

void dcAccFreeNode(Node* item) {
  delete Obj(item);
}

Node* dcAccGetDataSetNode(DataSet* dataSet) {
  return dataSet != nullptr ? AsNode(dataSet->file.getDataset()) : nullptr;
}

void dcAccCloseDataSet(DataSet* dataSet) {
  delete dataSet;
}

int32_t dcAccSaveDataSetAs(DataSet* dataSet, const char* path, int32_t, std::string* error) {
  auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = reason;
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOM file '%s' not saved: %s",
                                                      path ? path : "", reason.c_str());
    return 0;
  };
  if (dataSet == nullptr || path == nullptr || *path == 0) return fail("no data set or path");
  DcmDataset* data = dataSet->file.getDataset();
  DcmMetaInfo* meta = dataSet->file.getMetaInfo();

  // File meta elements written into the data set belong to the meta information.
  for (unsigned long i = data->card(); i-- > 0;) {
    DcmElement* element = data->getElement(i);
    if (element == nullptr || element->getGTag() != 0x0002) continue;
    data->remove(element);
    if (element->getETag() == 0x0000 || meta->insert(element, true).bad()) delete element;
  }
  OFString syntaxUID;
  E_TransferSyntax syntax = EXS_LittleEndianExplicit;
  if (meta->findAndGetOFString(DCM_TransferSyntaxUID, syntaxUID).good() && !syntaxUID.empty()) {
    syntax = DcmXfer(syntaxUID.c_str()).getXfer();
    if (syntax == EXS_Unknown) return fail("unknown transfer syntax " + std::string(syntaxUID.c_str()));
  } else {
    meta->putAndInsertString(DCM_TransferSyntaxUID, DcmXfer(syntax).getXferID());
  }
  const DcmXfer target(syntax);
  // The group length of the meta information is computed on writing; it must be there.
  if (!meta->tagExists(DCM_FileMetaInformationGroupLength))
    meta->putAndInsertUint32(DCM_FileMetaInformationGroupLength, 0);
  if (meta->computeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, EXS_LittleEndianExplicit,
                                         EET_ExplicitLength, 0, 0, 0)
          .bad())
    return fail("the meta information's length cannot be computed");

  // Frames encoded for the file keep their bytes: they are keyed with the file's syntax, which
  // must be an encapsulated one.
  for (auto& fresh : dataSet->freshEncapsulated) {
    DcmPixelSequence* sequence = nullptr;
    if (fresh.first->getEncapsulatedRepresentation(kStandInSyntax, nullptr, sequence).bad())
      continue;
    if (!target.isEncapsulated())
      return fail("encoded frames cannot be stored as " + std::string(target.getXferName()));
    if (syntax == kStandInSyntax) continue;
    auto* copy = new (std::nothrow) DcmPixelSequence(*sequence);
    if (copy == nullptr) return fail("out of memory");
    fresh.first->putOriginalRepresentation(syntax, nullptr, copy);
  }
  dataSet->freshEncapsulated.clear();
  // Encoded frames read from a file are written as they are, in the syntax they were read in;
  // the toolkit finds them under that syntax only when they are keyed as fresh ones are.
  DcmStack found;
  while (data->search(DCM_PixelData, found, ESM_afterStackTop, OFTrue).good()) {
    if (!IsPixelData(found.top())) continue;
    auto* pixelData = static_cast<DcmPixelData*>(found.top());
    E_TransferSyntax original = EXS_Unknown;
    const DcmRepresentationParameter* parameter = nullptr;
    pixelData->getOriginalRepresentationKey(original, parameter);
    if (!DcmXfer(original).isEncapsulated()) continue;
    if (original != syntax)
      return fail("frames encoded as " + std::string(DcmXfer(original).getXferName()) +
                  " cannot be stored as " + target.getXferName());
    DcmPixelSequence* sequence = nullptr;
    if (pixelData->getEncapsulatedRepresentation(original, parameter, sequence).bad() ||
        sequence == nullptr)
      return fail("the encoded frames cannot be read");
    auto* copy = new (std::nothrow) DcmPixelSequence(*sequence);
    if (copy == nullptr) return fail("out of memory");
    pixelData->putOriginalRepresentation(syntax, nullptr, copy);
  }
  // Values left in the source file are read now: the source may be the file being replaced.
  if (data->loadAllDataIntoMemory().bad()) return fail("the source file's values cannot be read");

  // The meta information is the writer's own (its implementation names among it): the toolkit
  // only computes its group length. The file takes the old one's place only once written whole.
  std::string reason;
  // Every write and the close are checked: a full disk fails the save, never cuts the file.
  std::string replacing;
  const bool saved = ZenaraDental::ReplaceFile(
      path,
      [&](const std::string& temporary) {
        return WriteFileFormatChecked(dataSet->file, temporary, syntax, reason);
      },
      &replacing);
  if (!saved)
    return fail(!reason.empty() ? reason
                : !replacing.empty() ? replacing
                                     : "cannot write or replace the file");
  return 1;
}

Node* dcAccGetFirst(Node* node) {
  DcmObject* object = Obj(node);
  if (DcmMetaInfo* meta = MetaOf(object))
    if (meta->card() > 0) return AsNode(meta->getElement(0));
  if (DcmItem* item = AsItem(object)) return AsNode(item->card() > 0 ? item->getElement(0) : nullptr);
  if (DcmSequenceOfItems* sequence = AsSequence(object))
    return AsNode(sequence->card() > 0 ? sequence->getItem(0) : nullptr);
  return nullptr;
}

Node* dcAccGetNext(Node* node) {
  DcmObject* object = Obj(node);
  if (object == nullptr || object->getParent() == nullptr) return nullptr;
  DcmObject* parent = object->getParent();
  DcmObject* next = parent->nextInContainer(object);
  if (next == nullptr && parent->ident() == EVR_metainfo) {
    // After the meta information comes the data set of the same file.
    auto* file = dynamic_cast<DcmFileFormat*>(parent->getParent());
    DcmDataset* data = file != nullptr ? file->getDataset() : nullptr;
    if (data != nullptr && data->card() > 0) next = data->getElement(0);
  }
  return AsNode(next);
}

Node* dcAccFindNodeWithGroupElement(Node* parent, uint16_t group, uint16_t element) {
  DcmItem* item = AsItem(Obj(parent));
  if (item == nullptr) return nullptr;
  DcmElement* found = nullptr;
  if (item->findAndGetElement(DcmTagKey(group, element), found, OFFalse).good())
    return AsNode(found);
  DcmMetaInfo* meta = group == 0x0002 ? MetaOf(item) : nullptr;
  if (meta == nullptr || meta->findAndGetElement(DcmTagKey(group, element), found, OFFalse).bad())
    return nullptr;
  return AsNode(found);
}

Node* dcAccInsertNodeWithGroupElement(Node* parent, uint16_t group, uint16_t element,
                                      int32_t vendorVR) {
  DcmItem* item = AsItem(Obj(parent));
  if (item == nullptr) return nullptr;
  DcmTag tag(group, element, DcmVR(vendorVR == kVendorVRSequence ? EVR_SQ : EvrOf(vendorVR)));
  DcmElement* created = nullptr;
  if (group == 0x7FE0 && element == 0x0010) {
    created = new (std::nothrow) DcmPixelData(tag);
  } else if (DcmItem::newDicomElementWithVR(created, tag).bad()) {
    created = nullptr;
  }
  if (created == nullptr) return nullptr;
  if (item->insert(created, false).bad()) {
    delete created;
    return nullptr;
  }
  return AsNode(created);
}

int32_t dcAccRemoveNode(DataSet* dataSet, Node* node) {
  DcmObject* object = Obj(node);
  if (dataSet == nullptr || object == nullptr) return 0;
  DcmItem* parent = AsItem(object->getParent());
  if (parent == nullptr) return 0;
  DcmElement* removed = parent->remove(object);
  if (removed == nullptr) return 0;
  if (IsPixelData(removed)) dataSet->freshEncapsulated.erase(static_cast<DcmPixelData*>(removed));
  delete removed;
  return 1;
}

int32_t dcAccSeqAddTail(Node* sequence, Node* item) {
  DcmSequenceOfItems* target = AsSequence(Obj(sequence));
  DcmObject* object = Obj(item);
  if (target == nullptr || object == nullptr || object->ident() != EVR_item) return 0;
  return target->append(static_cast<DcmItem*>(object)).good() ? 1 : 0;
}

int32_t dcAccGetNodeType(Node* node) {
  DcmObject* object = Obj(node);
  if (AsSequence(object) != nullptr) return 1;
  if (AsItem(object) != nullptr) return 2;
  return 0;
}

uint16_t dcAccGetGroup(Node* node) {
  DcmObject* object = Obj(node);
  return object != nullptr ? object->getGTag() : 0;
}

uint16_t dcAccGetElement(Node* node) {
  DcmObject* object = Obj(node);
  return object != nullptr ? object->getETag() : 0;
}

int32_t dcAccGetValueRep(Node* node) {
  DcmObject* object = Obj(node);
  if (object == nullptr) return kVendorVRUnknown;
  if (AsSequence(object) != nullptr) return kVendorVRSequence;
  return VendorOf(object->getVR());
}

uint32_t dcAccGetLength(Node* node) {
  DcmElement* element = AsLeaf(Obj(node));
  if (element == nullptr) return 0;
  if (IsStringVR(element->getVR())) {
    const unsigned char* bytes = nullptr;
    uint32_t length = 0;
    return ValueBytes(element, bytes, length) ? length : 0;
  }
  return element->getLength();
}

int32_t dcAccGetValue(Node* node, void* buffer, uint32_t size) {
  DcmElement* element = AsLeaf(Obj(node));
  if (element == nullptr || buffer == nullptr) return 0;
  const unsigned char* bytes = nullptr;
  uint32_t length = 0;
  if (!ValueBytes(element, bytes, length)) return 0;
  const uint32_t count = std::min(size, length);
  if (count > 0) std::memcpy(buffer, bytes, count);
  if (size > count) std::memset(static_cast<unsigned char*>(buffer) + count, 0, size - count);
  return 1;
}

Node* dcAccSetValue(Node* node, const void* data, uint32_t length, int32_t vendorVR) {
  DcmElement* element = AsLeaf(Obj(node));
  if (element == nullptr || (data == nullptr && length != 0)) return nullptr;
  const DcmEVR evr = EvrOf(vendorVR);
  if (IsPixelData(element)) {
    // Native pixel data: the frames as one value of bytes or words.
    auto* pixelData = static_cast<DcmPixelData*>(element);
    if (evr != EVR_OB && evr != EVR_OW) return nullptr;
    pixelData->setVR(evr);
    const bool stored =
        evr == EVR_OW
            ? pixelData->putUint16Array(static_cast<const Uint16*>(data), length / 2).good()
            : pixelData->putUint8Array(static_cast<const Uint8*>(data), length).good();
    return stored ? node : nullptr;
  }
  if (element->getVR() != evr) {
    // Another VR needs an element of its own kind in the same place.
    DcmItem* parent = AsItem(element->getParent());
    if (parent == nullptr) return nullptr;
    DcmTag tag(element->getTag());
    tag.setVR(DcmVR(evr));
    DcmElement* replacement = nullptr;
    if (DcmItem::newDicomElementWithVR(replacement, tag).bad() || replacement == nullptr)
      return nullptr;
    if (!PutBytes(replacement, evr, data, length) || parent->insert(replacement, true).bad()) {
      delete replacement;
      return nullptr;
    }
    return AsNode(replacement);
  }
  return PutBytes(element, evr, data, length) ? node : nullptr;
}

int32_t dcAccIsEncodedPixelData(Node* pixelData) {
  DcmObject* object = Obj(pixelData);
  if (!IsPixelData(object)) return 0;
  return EncapsulatedSequence(static_cast<DcmPixelData*>(object)) != nullptr ? 1 : 0;
}

static int32_t GetEncodedFrame(Node* pixelData, uint32_t frameIndex, uint32_t frameCount,
                               std::vector<unsigned char>& bytes);

int32_t dcAccGetEncodedFrame(Node* pixelData, uint32_t frameIndex, uint32_t frameCount,
                             std::vector<unsigned char>& bytes) {
  try {
    return GetEncodedFrame(pixelData, frameIndex, frameCount, bytes);
  } catch (const std::exception& failure) {
    ZDDebuggerString(__FILE__, __LINE__, "DcmAccess")("DICOM frame not read: %s", failure.what());
    bytes.clear();
    return 0;
  }
}

int32_t GetEncodedFrame(Node* pixelData, uint32_t frameIndex, uint32_t frameCount,
                        std::vector<unsigned char>& bytes) {
  bytes.clear();
  DcmObject* object = Obj(pixelData);
  if (!IsPixelData(object)) return 0;
  DcmPixelSequence* sequence = EncapsulatedSequence(static_cast<DcmPixelData*>(object));
  if (sequence == nullptr) return 0;
  const std::vector<std::size_t> first = FrameStarts(sequence, frameCount);
  if (frameIndex >= first.size()) return 0;
  const std::size_t end =
      frameIndex + 1 < first.size() ? first[frameIndex + 1] : sequence->card() - 1;
  for (std::size_t k = first[frameIndex]; k < end; ++k) {
    DcmPixelItem* fragment = nullptr;
    Uint8* data = nullptr;
    if (sequence->getItem(fragment, k + 1).bad() || fragment == nullptr) return 0;
    const Uint32 length = fragment->getLength();
    if (length == 0) continue;
    if (fragment->getUint8Array(data).bad() || data == nullptr) return 0;
    bytes.insert(bytes.end(), data, data + length);
  }
  return bytes.empty() ? 0 : 1;
}

int32_t dcAccGetPixelData(Node* pixelData, uint32_t frameIndex, uint32_t size, void* buffer) {
  DcmObject* object = Obj(pixelData);
  if (!IsPixelData(object) || buffer == nullptr || size == 0) return 0;
  auto* element = static_cast<DcmPixelData*>(object);
  if (EncapsulatedSequence(element) != nullptr) return 0;
  const unsigned char* bytes = nullptr;
  uint32_t length = 0;
  if (!ValueBytes(element, bytes, length)) return 0;
  const uint64_t offset = uint64_t(frameIndex) * size;
  if (bytes == nullptr || offset + size > length) return 0;
  std::memcpy(buffer, bytes + offset, size);
  return 1;
}

Node* dcAccInsertEncodedPixelDataNode(DataSet* dataSet, Node* parent, uint32_t) {
  DcmItem* item = AsItem(Obj(parent));
  if (dataSet == nullptr || item == nullptr) return nullptr;
  auto* pixelData = new (std::nothrow) DcmPixelData(DcmTag(DCM_PixelData, EVR_OB));
  auto* sequence = new (std::nothrow) DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
  auto* table = new (std::nothrow) DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
  if (pixelData == nullptr || sequence == nullptr || table == nullptr ||
      sequence->insert(table).bad()) {
    delete pixelData;
    delete sequence;
    delete table;
    return nullptr;
  }
  pixelData->putOriginalRepresentation(kStandInSyntax, nullptr, sequence);
  if (item->insert(pixelData, true).bad()) {
    delete pixelData;
    return nullptr;
  }
  dataSet->freshEncapsulated[pixelData];
  return AsNode(pixelData);
}

int32_t dcAccSetEncodedPixelData(DataSet* dataSet, Node* pixelData, uint32_t, uint32_t length,
                                 const void* data) {
  DcmObject* object = Obj(pixelData);
  if (dataSet == nullptr || !IsPixelData(object) || data == nullptr || length == 0) return 0;
  auto* element = static_cast<DcmPixelData*>(object);
  const auto fresh = dataSet->freshEncapsulated.find(element);
  if (fresh == dataSet->freshEncapsulated.end()) return 0;
  DcmPixelSequence* sequence = nullptr;
  if (element->getEncapsulatedRepresentation(kStandInSyntax, nullptr, sequence).bad()) return 0;
  // One fragment per frame; an odd codestream gets its padding byte.
  std::vector<Uint8> padded(static_cast<const Uint8*>(data),
                            static_cast<const Uint8*>(data) + length);
  if (padded.size() % 2 != 0) padded.push_back(0);
  if (sequence
          ->storeCompressedFrame(fresh->second, padded.data(), static_cast<Uint32>(padded.size()),
                                 0)
          .bad())
    return 0;
  DcmPixelItem* table = nullptr;
  if (sequence->getItem(table, 0).bad() || table == nullptr) return 0;
  return table->createOffsetTable(fresh->second).good() ? 1 : 0;
}

}  // namespace DcmAcc
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
