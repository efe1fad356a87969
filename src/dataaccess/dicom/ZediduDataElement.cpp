#include "dataaccess/dicom/ZediduDataElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "dataaccess/dicom/DicomDataStream.h"
#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"
#include "datamodel/StringUtils.h"
#include "dataaccess/modules/ModuleAttributeIds.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// Dictionary ids of the attributes whose values only one Get reads.
constexpr int32_t kSpecificCharacterSetId = 57;
constexpr int32_t kImageTypeId = 58;
constexpr int32_t kCollimatorShapeId = 451;
constexpr int32_t kPatientOrientationId = 796;
constexpr int32_t kRedPaletteDataId = 951;
constexpr int32_t kBluePaletteDataId = 953;
constexpr int32_t kLossyImageCompressionMethodId = 962;
constexpr int32_t kLUTDataId = 967;
constexpr int32_t kCustomDataValueId = 2156;

// VRs that leave the choice to the file: the file's VR is the better one when it has one.
bool IsOpenVR(int32_t vr) {
  return vr == VRIndex::Unknown || vr == VRIndex::UN || vr == VRIndex::XS || vr == VRIndex::OX ||
         vr == VRIndex::SW;
}

template <class T>
T ValueAt(const unsigned char* bytes, uint64_t index) {
  T value;
  std::memcpy(&value, bytes + index * sizeof(T), sizeof(T));
  return value;
}

template <class T>
T FromText(const std::string& text) {
  return text.empty() ? EmptyCodecValue<T>() : T(text);
}

// The lists whose text parser decides how many pieces make a value.
template <class List>
List ParsedCodes(const std::string& text, bool keep(int pieces)) {
  List list;
  if (text.empty()) return list;
  const int pieces = list.SetCode(text, std::string(1, GetValueSeparator()));
  if (!keep(pieces)) list.Reset();
  return list;
}

bool KeepAny(int) {
  return true;
}
bool KeepTwoOrMore(int pieces) {
  return pieces >= 2;
}
bool KeepExactlyTwo(int pieces) {
  return pieces == 2;
}

// The fragments of encapsulated pixel data, in stream order, up to the sequence delimitation.
class FragmentCollector : public DicomDataStream::CallbackHandler {
 public:
  struct Fragment {
    int64_t position;
    uint32_t length;
  };

  bool OnElement(DicomDataSetElement& element, DicomDataStream&) override {
    if (element.kind == DicomElementKind::Item) {
      fragments.push_back({element.valuePosition, element.length});
      return true;
    }
    if (element.kind == DicomElementKind::SequenceDelimitation) {
      complete = true;
      return false;
    }
    return element.kind == DicomElementKind::ItemDelimitation;
  }

  std::vector<Fragment> fragments;
  bool complete = false;
};

// The bytes of one sample of native pixel data: 16- and 32-bit samples are reversed whole,
// smaller ones are single bytes; without Bits Allocated, OW's own 16-bit words.
uint32_t SwappedSampleSize(uint32_t bitsAllocated) {
  if (bitsAllocated == 0) return 2;
  if (bitsAllocated <= 8) return 1;
  return bitsAllocated == 32 ? 4 : 2;
}

bool EndsWithEndOfImage(IDataStream& source, const FragmentCollector::Fragment& fragment) {
  if (fragment.length < 2) return false;
  const uint32_t count = fragment.length < 3 ? 2 : 3;
  unsigned char tail[3] = {};
  if (!source.Seek(fragment.position + fragment.length - count) || !source.Read(tail, count))
    return false;
  const unsigned char* end = tail + count;
  if (end[-2] == 0xFF && end[-1] == 0xD9) return true;
  // A fragment has an even length: an odd codestream ends with one padding byte.
  return count == 3 && end[-3] == 0xFF && end[-2] == 0xD9 && end[-1] == 0x00;
}

}  // namespace

// ---- element ----

ZediduDataElement::ZediduDataElement() {
  m_codec.SetElement(this);
}

ZediduDataElement::ZediduDataElement(const DicomDataSetElement* node) {
  SetSource(node, true);
}

ZediduDataElement::ZediduDataElement(const DicomAttribute& attribute,
                                     const DicomDataSetElement* node)
    : DicomDataElement(attribute) {
  SetSource(node, false);
}

ZediduDataElement::ZediduDataElement(const DicomDataSet* item) : m_item(item) {
  m_role = DicomElementKind::Item;
  m_codec.SetElement(this);
}

void ZediduDataElement::SetCharacterSet(const MultiCharSetDataType& characterSet) {
  DicomDataElement::SetCharacterSet(characterSet);
  m_codecCharacterSet = characterSet;
}

void ZediduDataElement::SetSource(const DicomDataSetElement* node, bool copy) {
  m_node = node;
  m_codec.SetElement(this);
  // The length as the file gives it (undefined for encapsulated data), also for an element of
  // a dictionary attribute.
  m_valueLength = node != nullptr ? node->length : 0;
  if (!copy || node == nullptr) return;
  m_role = node->kind;
  m_group = node->group;
  m_element = node->element;
  m_startPosition = node->startPosition;
  m_vrIndex = node->vrIndex;
  const DicomAttribute& entry = DicomDictionary::GetAttributeByTag(node->GetTag());
  m_attributeId = entry.GetAttributeId();
  m_name = entry.GetName();
  m_vmIndex = entry.GetVMIndex();
  m_retired = entry.IsRetired();
  if (m_vrIndex == VRIndex::Unknown || m_vrIndex == VRIndex::UN) m_vrIndex = entry.GetVRIndex();
}

// ---- codec: access to the node ----

const DicomDataSetElement* ZediduDataElementCodec::Node() const {
  if (m_element == nullptr) return nullptr;
  const DicomDataSetElement* node = m_element->GetNode();
  return node != nullptr && node->length != 0 ? node : nullptr;
}

int32_t ZediduDataElementCodec::EffectiveVR() const {
  const int32_t vr = m_element->GetVRIndex();
  const DicomDataSetElement* node = m_element->GetNode();
  if (IsOpenVR(vr) && node != nullptr && !IsOpenVR(node->vrIndex)) return node->vrIndex;
  return vr;
}

bool ZediduDataElementCodec::IsMultiValued() const {
  return IsMultiValuedVM(m_element->GetVMIndex());
}

int32_t ZediduDataElementCodec::AttributeId() const {
  return m_element->GetAttributeId();
}

const unsigned char* ZediduDataElementCodec::Bytes() const {
  return Node()->value.GetData();
}

uint64_t ZediduDataElementCodec::ByteCount() const {
  return Bytes() != nullptr ? Node()->value.GetSize() : 0;
}

std::string ZediduDataElementCodec::RawText() const {
  const unsigned char* bytes = Bytes();
  if (bytes == nullptr) return std::string();
  // The value buffer is always followed by zero bytes.
  return std::string(reinterpret_cast<const char*>(bytes));
}

std::string ZediduDataElementCodec::TrimmedText() const {
  const int32_t vr = EffectiveVR();
  std::string text = RawText();
  return IsPaddedVR(vr) ? TrimChar(text, GetVRPaddingChar(vr)) : text;
}

std::vector<std::string> ZediduDataElementCodec::TextPieces() const {
  std::vector<std::string> pieces;
  SplitString(TrimmedText(), std::string(1, GetValueSeparator()), pieces);
  for (std::string& piece : pieces) piece = TrimChar(piece, ' ');
  return pieces;
}

double ZediduDataElementCodec::ReadDouble() const {
  double value = 0.0;
  switch (EffectiveVR()) {
    case VRIndex::DS:
    case VRIndex::IS:
      StringToDouble(TrimChar(RawText(), ' '), value);
      return value;
    case VRIndex::FL:
      return ByteCount() >= 4 ? ValueAt<float>(Bytes(), 0) : 0.0;
    case VRIndex::FD:
      return ByteCount() >= 8 ? ValueAt<double>(Bytes(), 0) : 0.0;
    default:
      return 0.0;
  }
}

int32_t ZediduDataElementCodec::ReadInt() const {
  int32_t value = 0;
  switch (EffectiveVR()) {
    case VRIndex::IS:
      StringToInt(TrimChar(RawText(), ' '), value);
      return value;
    case VRIndex::SL:
    case VRIndex::UL:
      return ByteCount() >= 4 ? ValueAt<int32_t>(Bytes(), 0) : 0;
    case VRIndex::SS:
      return ByteCount() >= 2 ? ValueAt<int16_t>(Bytes(), 0) : 0;
    case VRIndex::US:
    case VRIndex::XS:
      return ByteCount() >= 2 ? ValueAt<uint16_t>(Bytes(), 0) : 0;
    default:
      return 0;
  }
}

uint32_t ZediduDataElementCodec::ReadUnsigned() const {
  return EffectiveVR() == VRIndex::UL && ByteCount() >= 4 ? ValueAt<uint32_t>(Bytes(), 0) : 0u;
}

// ---- codec: Gets ----

std::string ZediduDataElementCodec::GetText() const {
  if (Node() == nullptr) return std::string();
  const int32_t vr = EffectiveVR();
  if (IsTextVR(vr)) return TrimmedText();
  if (!IsNumericVR(vr)) return std::string();
  const std::string separator(1, GetValueSeparator());
  auto join = [&separator](const auto& list, auto format) {
    std::string text;
    uint32_t previous = 0;
    for (const auto& entry : list.GetItems()) {
      for (uint32_t i = previous; i < entry.first; ++i) text += separator;
      text += format(entry.second.GetValue());
      previous = entry.first;
    }
    return text;
  };
  auto formatDouble = [](double value) { return DoubleToString(value); };
  auto formatInt = [](int value) { return IntToString(value); };
  auto formatUnsigned = [](unsigned int value) { return UIntToString(value); };
  switch (vr) {
    case VRIndex::FL:
    case VRIndex::FD:
      return IsMultiValued() ? join(Get<CodecValue::DoubleList>(), formatDouble)
                             : DoubleToString(ReadDouble());
    case VRIndex::UL:
      return IsMultiValued() ? join(Get<CodecValue::UnsignedList>(), formatUnsigned)
                             : UIntToString(ReadUnsigned());
    case VRIndex::SW:
      return IsMultiValued() ? join(Get<CodecValue::IntList>(), formatInt) : IntToString(0);
    default:
      return IsMultiValued() ? join(Get<CodecValue::IntList>(), formatInt) : IntToString(ReadInt());
  }
}

namespace {

template <class T>
struct IsTextBuilt : std::false_type {};
template <class E>
struct IsTextBuilt<CodedStringDataType<E>> : std::true_type {};
template <>
struct IsTextBuilt<BooleanDataType> : std::true_type {};
template <>
struct IsTextBuilt<StringDataType> : std::true_type {};
template <>
struct IsTextBuilt<UIDDataType> : std::true_type {};

template <class T>
struct IsNumberBuilt : std::false_type {};
template <class E>
struct IsNumberBuilt<CodedNumberDataType<E>> : std::true_type {};

}  // namespace

template <class T>
T ZediduDataElementCodec::Convert(CodecTag<T> tag) const {
  if constexpr (IsTextBuilt<T>::value) {
    return Node() == nullptr ? EmptyCodecValue<T>() : FromText<T>(GetText());
  } else if constexpr (IsNumberBuilt<T>::value) {
    return Node() == nullptr ? EmptyCodecValue<T>() : T(ReadInt());
  } else {
    return DicomDataElementCodec::Get(tag);
  }
}

#define ZD_DEFINE_GET(Type)                                    \
  Type ZediduDataElementCodec::Get(CodecTag<Type> tag) const { \
    return Convert(tag);                                       \
  }
ZD_CODEC_VALUE_TYPES(ZD_DEFINE_GET)
#undef ZD_DEFINE_GET

// A date, a time or a date-time by the element's VR, as the text gives it.
DateTimeDataType ZediduDataElementCodec::Convert(CodecTag<DateTimeDataType>) const {
  DateTimeDataType value;
  if (Node() == nullptr) return value;
  const std::string text = TrimChar(GetText(), ' ');
  switch (EffectiveVR()) {
    case VRIndex::DA:
      value.Parse(text, DateTimeKind::Date);
      break;
    case VRIndex::TM:
      value.Parse(text, DateTimeKind::Time);
      break;
    default:
      value.Parse(text, DateTimeKind::DateTime);
      break;
  }
  return value;
}

CodecValue::Double ZediduDataElementCodec::Convert(CodecTag<CodecValue::Double>) const {
  if (Node() == nullptr) return CodecValue::Double();
  const int32_t vr = EffectiveVR();
  if (vr == VRIndex::DS || vr == VRIndex::IS) {
    // A text that is no number ("NaN", "abc") gives no value, the element staying present: read
    // as 0, it was taken for a real 0 (a Slice Thickness of 0 mm, a Rescale Slope of 0). It is
    // marked as no number, unlike a value of blanks only, which is empty as a zero length is. A
    // comma is read as the decimal point it stands for, and marked.
    const std::string text = TrimChar(RawText(), ' ');
    if (text.empty()) return CodecValue::Double();
    const double value = ParserInternal::StringToDouble(ReplaceChar(text, ',', '.'), std::nan(""));
    CodecValue::Double number;
    if (std::isnan(value))
      number.SetNoNumber();
    else if (text.find(',') != std::string::npos)
      number.SetCommaDecimal(value);
    else
      number = value;
    return number;
  }
  return CodecValue::Double(ReadDouble());
}

CodecValue::Int ZediduDataElementCodec::Convert(CodecTag<CodecValue::Int>) const {
  return Node() == nullptr ? CodecValue::Int() : CodecValue::Int(ReadInt());
}

CodecValue::Unsigned ZediduDataElementCodec::Convert(CodecTag<CodecValue::Unsigned>) const {
  return Node() == nullptr ? CodecValue::Unsigned() : CodecValue::Unsigned(ReadUnsigned());
}

CodecValue::DoubleList ZediduDataElementCodec::Convert(CodecTag<CodecValue::DoubleList>) const {
  CodecValue::DoubleList list;
  if (Node() == nullptr || !IsMultiValued()) return list;
  const uint64_t count = ByteCount();
  switch (EffectiveVR()) {
    case VRIndex::DS: {
      const std::vector<std::string> pieces = TextPieces();
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        // StringToDouble's reading (a comma taken as the decimal point), once: a piece that is
        // not a number still gives 0, but only a piece that read is marked as taken from the
        // file, so that a caller placing something by it can tell the two apart.
        const double value =
            ParserInternal::StringToDouble(ReplaceChar(pieces[i], ',', '.'), std::nan(""));
        NumberDataType<double>& item = list[static_cast<unsigned int>(i)];
        item = std::isnan(value) ? 0.0 : value;
        item.SetPresent(!std::isnan(value));
        if (!std::isnan(value) && pieces[i].find(',') != std::string::npos)
          item.SetCommaDecimal(value);
      }
      break;
    }
    case VRIndex::FL:
      for (uint64_t i = 0; i < count / 4; ++i) {
        list[static_cast<unsigned int>(i)] = ValueAt<float>(Bytes(), i);
        list[static_cast<unsigned int>(i)].SetPresent(true);
      }
      break;
    case VRIndex::FD:
      for (uint64_t i = 0; i < count / 8; ++i) {
        list[static_cast<unsigned int>(i)] = ValueAt<double>(Bytes(), i);
        list[static_cast<unsigned int>(i)].SetPresent(true);
      }
      break;
    default:
      break;
  }
  return list;
}

namespace {

// IS text, or the 16-bit values of SS, US and XS; `signedShorts` sign-extends SS.
template <class List, class Number>
List IntegerList(int32_t vr, const std::vector<std::string>& pieces, const unsigned char* bytes,
                 uint64_t count, bool signedShorts) {
  List list;
  switch (vr) {
    case VRIndex::IS:
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        int32_t value = 0;
        StringToInt(pieces[i], value);
        list[static_cast<unsigned int>(i)] = static_cast<Number>(value);
      }
      break;
    case VRIndex::SS:
    case VRIndex::US:
    case VRIndex::XS:
      for (uint64_t i = 0; i < count / 2; ++i) {
        const Number value = vr == VRIndex::SS && signedShorts
                                 ? static_cast<Number>(ValueAt<int16_t>(bytes, i))
                                 : static_cast<Number>(ValueAt<uint16_t>(bytes, i));
        list[static_cast<unsigned int>(i)] = value;
      }
      break;
    default:
      break;
  }
  return list;
}

}  // namespace

CodecValue::IntList ZediduDataElementCodec::Convert(CodecTag<CodecValue::IntList>) const {
  if (Node() == nullptr || !IsMultiValued() || !IsNumericVR(EffectiveVR())) return {};
  const int32_t vr = EffectiveVR();
  return IntegerList<CodecValue::IntList, int>(
      vr, vr == VRIndex::IS ? TextPieces() : std::vector<std::string>(), Bytes(), ByteCount(),
      true);
}

CodecValue::UnsignedList ZediduDataElementCodec::Convert(CodecTag<CodecValue::UnsignedList>) const {
  if (Node() == nullptr || !IsMultiValued() || !IsNumericVR(EffectiveVR())) return {};
  const int32_t vr = EffectiveVR();
  return IntegerList<CodecValue::UnsignedList, unsigned int>(
      vr, vr == VRIndex::IS ? TextPieces() : std::vector<std::string>(), Bytes(), ByteCount(),
      false);
}

CodecValue::ImageTypeList ZediduDataElementCodec::Convert(
    CodecTag<CodecValue::ImageTypeList>) const {
  if (Node() == nullptr || AttributeId() != kImageTypeId) return {};
  return ParsedCodes<CodecValue::ImageTypeList>(TrimmedText(), KeepTwoOrMore);
}

CodecValue::CollimatorShapeList ZediduDataElementCodec::Convert(
    CodecTag<CodecValue::CollimatorShapeList>) const {
  if (Node() == nullptr || AttributeId() != kCollimatorShapeId) return {};
  return ParsedCodes<CodecValue::CollimatorShapeList>(TrimmedText(), KeepAny);
}

CodecValue::LossyCompressionMethodList ZediduDataElementCodec::Convert(
    CodecTag<CodecValue::LossyCompressionMethodList>) const {
  if (Node() == nullptr || AttributeId() != kLossyImageCompressionMethodId) return {};
  return ParsedCodes<CodecValue::LossyCompressionMethodList>(TrimmedText(), KeepAny);
}

CodecValue::PatientOrientationList ZediduDataElementCodec::Convert(
    CodecTag<CodecValue::PatientOrientationList>) const {
  if (Node() == nullptr || AttributeId() != kPatientOrientationId) return {};
  return ParsedCodes<CodecValue::PatientOrientationList>(TrimmedText(), KeepExactlyTwo);
}

CodecValue::CharSetList ZediduDataElementCodec::Convert(CodecTag<CodecValue::CharSetList>) const {
  CodecValue::CharSetList set;
  if (m_element == nullptr || AttributeId() != kSpecificCharacterSetId) {
    set.Reset();
    return set;
  }
  // An empty value is the default repertoire; an empty first value among several, ISO 2022 IR 6.
  if (Node() != nullptr) set.SetCode(TrimmedText(), std::string(1, GetValueSeparator()));
  return set;
}

CodecValue::ByteList ZediduDataElementCodec::Convert(CodecTag<CodecValue::ByteList>) const {
  CodecValue::ByteList list;
  if (Node() == nullptr || EffectiveVR() != VRIndex::OB) return list;
  const unsigned char* bytes = Bytes();
  for (uint64_t i = 0; i < ByteCount(); ++i) list[static_cast<unsigned int>(i)] = bytes[i];
  return list;
}

CodecValue::ImageZoneList ZediduDataElementCodec::Convert(
    CodecTag<CodecValue::ImageZoneList>) const {
  CodecValue::ImageZoneList zones;
  if (Node() == nullptr) return zones;
  for (uint64_t i = 0; i < ByteCount() / 4; ++i) {
    ImageZoneDataType& zone = zones[static_cast<unsigned int>(i)];
    zone.position = ValueAt<int16_t>(Bytes(), i * 2);
    zone.width = ValueAt<int16_t>(Bytes(), i * 2 + 1);
  }
  return zones;
}

CodecValue::PersonName ZediduDataElementCodec::Convert(CodecTag<CodecValue::PersonName>) const {
  CodecValue::PersonName name;
  if (Node() == nullptr || EffectiveVR() != VRIndex::PN || IsMultiValued()) return name;
  name.SetDicomValue(m_element->GetCodecCharacterSet(), RawText());
  return name;
}

CodecValue::PersonNameList ZediduDataElementCodec::Convert(
    CodecTag<CodecValue::PersonNameList>) const {
  CodecValue::PersonNameList names;
  if (Node() == nullptr || EffectiveVR() != VRIndex::PN) return names;
  const MultiCharSetDataType& characterSet = m_element->GetCodecCharacterSet();
  // A backslash byte inside a two-byte character is no separator.
  std::vector<std::string> pieces;
  SplitDicomText(characterSet, RawText(), GetValueSeparator(), pieces);
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (!pieces[i].empty())
      names[static_cast<unsigned int>(i)].SetDicomValue(characterSet, pieces[i]);
  return names;
}

namespace {

// LO and SH lose their padding at both ends, the texts only at the end.
bool WideText(int32_t vr, const std::string& raw, std::string& text) {
  switch (vr) {
    case VRIndex::LO:
    case VRIndex::SH:
      text = TrimChar(raw, ' ');
      return true;
    case VRIndex::LT:
    case VRIndex::ST:
    case VRIndex::UT:
      text = TrimRight(raw, ' ');
      return true;
    default:
      return false;
  }
}

}  // namespace

CodecValue::WString ZediduDataElementCodec::Convert(CodecTag<CodecValue::WString>) const {
  CodecValue::WString value;
  std::string text;
  if (Node() == nullptr || !WideText(EffectiveVR(), RawText(), text)) return value;
  value.SetDicomValue(m_element->GetCodecCharacterSet(), text);
  return value;
}

// Also an attribute the dictionary gives one value is read as the list the row holds it in
// (Patient's Address): its values are split at the separator as any list's.
CodecValue::WStringList ZediduDataElementCodec::Convert(CodecTag<CodecValue::WStringList>) const {
  CodecValue::WStringList list;
  std::string text;
  if (Node() == nullptr || !WideText(EffectiveVR(), RawText(), text)) return list;
  list.SetDicomValue(m_element->GetCodecCharacterSet(), text, std::string(1, GetValueSeparator()));
  return list;
}

CodecValue::Pointer ZediduDataElementCodec::Convert(CodecTag<CodecValue::Pointer>) const {
  CodecValue::Pointer pointer;
  if (Node() == nullptr) return pointer;
  const int32_t id = AttributeId();
  const bool lookUpTable =
      (id >= kRedPaletteDataId && id <= kBluePaletteDataId) || id == kLUTDataId;
  if (lookUpTable || id == kCustomDataValueId) {
    const uint64_t size = ByteCount();
    if (size == 0 || size > UINT32_MAX) return pointer;
    auto* copy = new unsigned char[size];
    std::memcpy(copy, Bytes(), static_cast<std::size_t>(size));
    pointer.SetBufferWithSize(copy, static_cast<uint32_t>(size));
    pointer.SetIsBuffer(true);
    pointer.SetIsWords(lookUpTable && EffectiveVR() == VRIndex::OW);
    return pointer;
  }
  if (id == ModuleAttribute::PixelData) return ReadPixelFrame();
  return pointer;
}

// One frame of Pixel Data, read from the file. Native data: frame index x frame size from the
// value's start, never past the value. Encapsulated data: every fragment of the frame, the frames
// found by the offset table, by one fragment per frame when the counts agree, or by the
// end-of-image marker that closes each frame's last fragment. A native frame of exactly the size
// of the element's frame memory is read straight into that memory, which stays the caller's.
PointerDataType ZediduDataElementCodec::ReadPixelFrame() const {
  PointerDataType pointer;
  const DicomDataSetElement* node = Node();
  IDataStream* source = m_element->GetPixelSource();
  if (source == nullptr || node->valuePosition < 0) return pointer;
  const uint32_t index = m_element->GetFrameIndex();
  const bool words = EffectiveVR() == VRIndex::OW;

  std::vector<FragmentCollector::Fragment> parts;
  if (!node->HasUndefinedLength()) {
    const uint64_t size = m_element->GetFrameSize();
    const uint64_t offset = uint64_t(index) * size;
    if (size == 0 || offset + size > node->length) return pointer;
    parts.push_back(
        {node->valuePosition + static_cast<int64_t>(offset), static_cast<uint32_t>(size)});
  } else {
    FragmentCollector collector;
    DicomFileDataStream fragments(source, DicomEncoding::ExplicitLittleEndian, true);
    if (!source->Seek(node->valuePosition)) return pointer;
    fragments.ReadElements(collector);
    if (!collector.complete || collector.fragments.empty()) return pointer;
    const FragmentCollector::Fragment table = collector.fragments.front();
    std::vector<FragmentCollector::Fragment> data(collector.fragments.begin() + 1,
                                                  collector.fragments.end());
    // Frame f is data[first[f]] up to data[first[f + 1]] (or the end).
    std::vector<std::size_t> first;
    if (table.length >= 4) {
      std::vector<unsigned char> offsets(table.length);
      if (!source->Seek(table.position) || !source->Read(offsets.data(), table.length))
        return pointer;
      // Offsets count from the first fragment's item tag, 8 bytes before its value. A table
      // that does not fit the fragments (an offset between or past them, or out of order) is
      // damaged: it is ignored and the frames are split as if it were absent.
      const int64_t base = data.empty() ? 0 : data.front().position - 8;
      for (uint32_t f = 0; f < table.length / 4; ++f) {
        const int64_t start = base + ReadUInt32(offsets.data() + f * 4, true);
        std::size_t k = 0;
        while (k < data.size() && data[k].position - 8 != start) ++k;
        if (k == data.size() || (first.empty() && k != 0) || (!first.empty() && k <= first.back())) {
          first.clear();
          break;
        }
        first.push_back(k);
      }
    }
    if (!first.empty()) {
      // The table's frames.
    } else if (m_element->GetFrameCount() == data.size()) {
      for (std::size_t k = 0; k < data.size(); ++k) first.push_back(k);
    } else if (m_element->GetFrameCount() == 1) {
      first.push_back(0);
    } else {
      first.push_back(0);
      for (std::size_t k = 0; k + 1 < data.size(); ++k)
        if (EndsWithEndOfImage(*source, data[k])) first.push_back(k + 1);
      // Data without markers (RLE) has one fragment per frame.
      if (first.size() == 1 && m_element->GetFrameCount() == 0 &&
          !EndsWithEndOfImage(*source, data.back()))
        for (std::size_t k = 1; k < data.size(); ++k) first.push_back(k);
    }
    if (index >= first.size()) return pointer;
    const std::size_t end = index + 1 < first.size() ? first[index + 1] : data.size();
    parts.assign(data.begin() + first[index], data.begin() + end);
  }

  uint64_t total = 0;
  for (const auto& part : parts) total += part.length;
  if (total == 0 || total > UINT32_MAX) return pointer;
  unsigned char* const callerMemory =
      !node->HasUndefinedLength() && m_element->GetFrameMemorySize() == total
          ? m_element->GetFrameMemory()
          : nullptr;
  std::unique_ptr<unsigned char[]> own;
  if (callerMemory == nullptr) own.reset(new unsigned char[total]);
  unsigned char* const bytes = callerMemory != nullptr ? callerMemory : own.get();
  uint64_t done = 0;
  for (const auto& part : parts) {
    if (!source->Seek(part.position) || !source->Read(bytes + done, part.length))
      return pointer;
    done += part.length;
  }
  // Big-endian OW data is stored sample by sample in the file's byte order.
  if (node->bigEndian && words && !node->HasUndefinedLength()) {
    const uint32_t sample = SwappedSampleSize(m_element->GetBitsAllocated());
    for (uint64_t i = 0; i + sample <= total; i += sample)
      std::reverse(bytes + i, bytes + i + sample);
  }
  if (callerMemory != nullptr) {
    pointer.SetBufferWithSize(callerMemory, static_cast<uint32_t>(total));
    pointer.SetOwnership(false);
  } else {
    pointer.SetBufferWithSize(own.release(), static_cast<uint32_t>(total));
  }
  pointer.SetIsBuffer(false);
  pointer.SetIsWords(words);
  return pointer;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
