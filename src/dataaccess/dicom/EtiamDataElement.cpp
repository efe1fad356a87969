/*
 * Binds the program's element interface to nodes of the vendor's DcmAcc library: the element
 * mirrors a node's tag, VR and length, and its codec turns typed values into node bytes and back.
 * Each write picks a text or binary form from the element's VR and, encapsulated frames aside,
 * ends in WriteRawValue, which stores the node the library returns. Reads, except of buffers, copy
 * the bytes into a temporary DicomDataSetElement and let ZediduDataElement convert them. The codec
 * keeps its own copy of the character set, which must follow the element's. Without a node, reads
 * give empty values and writes do nothing.
 */
#include "dataaccess/dicom/EtiamDataElement.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

#include "dataaccess/dicom/DicomVR.h"
#include "dataaccess/dicom/ZediduDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "datamodel/StringUtils.h"
#include "dataaccess/modules/ModuleAttributeIds.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// Ids of attributes that ReadBuffer and WriteBuffer treat as raw bytes. Red and blue are the ends
// of a range in IsBufferAttribute, so 952 between them counts too.
constexpr int32_t kRedPaletteDataId = 951;
constexpr int32_t kBluePaletteDataId = 953;
constexpr int32_t kLUTDataId = 967;
constexpr int32_t kCustomDataValueId = 2156;

// Codes passed explicitly when the value, not the element's VR, decides what is written. They must
// agree with the entries for OB, OW, SS and UN in kVendorCodes.
constexpr int32_t kVendorOB = 9;
constexpr int32_t kVendorOW = 22;
constexpr int32_t kVendorSS = 21;
constexpr int32_t kVendorUN = 29;

// Vendor code of each VR index 0..30.
constexpr int32_t kVendorCodes[] = {
    29,                                      // ??
    4,  17, 5,  2,  11, 16, 25, 23, 19, 8,   // AE AS AT CS DA DS DT FL FD IS
    6,  13, 9,  29, 22, 15, 7,  18, 10, 21,  // LO LT OB OF OW PN SH SL SQ SS
    14, 12, 1,  0,  29, 3,  24, 28, 20, 28,  // ST TM UI UL UN US UT XS OX SW
};

// Picks out lists of plain numbers at compile time and exposes their number type, which
// WriteNumbers needs for its comparisons and casts.
template <class T>
struct NumberListOf : std::false_type {};
template <class X, class K>
struct NumberListOf<MultiCodedStringDataType<NumberDataType<X>, K>> : std::true_type {
  using Number = X;
};

// Separates single coded numbers, which Write turns into an integer by way of their text.
template <class T>
struct IsCodedNumber : std::false_type {};
template <class E>
struct IsCodedNumber<CodedNumberDataType<E>> : std::true_type {};

// The lists whose text joins their values with a separator.
template <class T, class = void>
struct HasSeparatedText : std::false_type {};
// Chosen only when ToString accepts a separator string; for other types the expression fails to
// compile and the false case above stays in force.
template <class T>
struct HasSeparatedText<T, std::void_t<decltype(std::declval<const T&>().ToString(std::string()))>>
    : std::true_type {};

bool IsBufferAttribute(int32_t id) {
  return (id >= kRedPaletteDataId && id <= kBluePaletteDataId) || id == kLUTDataId ||
         id == ModuleAttribute::PixelData || id == kCustomDataValueId;
}

// The value with as many significant digits as fit the 16 bytes of a decimal string.
std::string DecimalText(double value) {
  // Infinity and NaN have no decimal string form, so they are stored as zero.
  if (!std::isfinite(value)) return "0";
  char text[32];
  // Digits are dropped until the text fits, since sign, point and exponent take room too. 1/3
  // needs 18 characters with 16 digits and 17 with 15, so it is stored with 14 as
  // 0.33333333333333. The general format leaves out trailing zeros, so 0.5 fits at the first try.
  for (int precision = 16; precision > 0; --precision) {
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    if (result.ec == std::errc() && result.ptr - text <= 16) return std::string(text, result.ptr);
  }
  return "0";
}

}  // namespace

// ---- element ----

EtiamDataElement::EtiamDataElement() {
  m_codec.BindElement(this);
}

// Only keeps the node: tag, VR, length and name are not taken from it until TakeNodeFields is
// called.
EtiamDataElement::EtiamDataElement(DcmAcc::Node* node) : m_node(node) {
  m_codec.BindElement(this);
}

EtiamDataElement::EtiamDataElement(const DicomAttribute& attribute, DcmAcc::Node* node,
                                   const MultiCharSetDataType& characterSet)
    : DicomDataElement(attribute), m_node(node) {
  // Must come before BindElement, which copies the character set into the codec; in the other
  // order the codec would encode text with the default one.
  m_characterSet = characterSet;
  m_codec.BindElement(this);
}

void EtiamDataElement::SetCharacterSet(const MultiCharSetDataType& characterSet) {
  DicomDataElement::SetCharacterSet(characterSet);
  // The codec encodes written text with its own copy, while reads ask the element. Updating just
  // one of the two would make them disagree.
  m_codec.SetCharacterSet(characterSet);
}

void EtiamDataElement::TakeNodeFields() {
  if (m_node == nullptr) return;
  // Group and element are taken first because the dictionary lookup below goes by the element's
  // tag.
  m_group = DcmAcc::dcAccGetGroup(m_node);
  m_element = DcmAcc::dcAccGetElement(m_node);
  m_vrIndex = FromVendorVR(DcmAcc::dcAccGetValueRep(m_node));
  m_valueLength = DcmAcc::dcAccGetLength(m_node);
  const DicomAttribute& entry = DicomDictionary::GetAttributeByTag(GetTag());
  m_attributeId = entry.GetAttributeId();
  m_name = entry.GetName();
  m_vmIndex = entry.GetVMIndex();
  m_retired = entry.IsRetired();
  // The node's VR wins over the dictionary's unless it says nothing useful. A node stored as UN
  // whose attribute the dictionary lists as DS is therefore treated as DS when written, while
  // GetNodeVRIndex still reports UN.
  if (m_vrIndex == VRIndex::Unknown || m_vrIndex == VRIndex::UN) m_vrIndex = entry.GetVRIndex();
  // Node type 1 is a sequence. This comes after the VR choice so that SQ overrides both the node's
  // code and the dictionary, for example for a sequence stored as UN.
  if (DcmAcc::dcAccGetNodeType(m_node) == 1) {
    m_role = DicomElementKind::Sequence;
    m_vrIndex = VRIndex::SQ;
    // The items are counted by walking the sibling chain, so the cost grows with their number. The
    // count is a snapshot and does not follow later changes to the node.
    uint32_t count = 0;
    for (DcmAcc::Node* item = DcmAcc::dcAccGetFirst(m_node); item != nullptr;
         item = DcmAcc::dcAccGetNext(item))
      ++count;
    m_itemCount = count;
  }
}

// The VR the node's bytes are stored in, which can differ from m_vrIndex after TakeNodeFields
// replaced an unknown VR. Reads must use this one to interpret the bytes.
int32_t EtiamDataElement::GetNodeVRIndex() const {
  if (m_node == nullptr) return m_vrIndex;
  return FromVendorVR(DcmAcc::dcAccGetValueRep(m_node));
}

int32_t EtiamDataElement::ToVendorVR(int32_t vrIndex) {
  // An index outside the table is written as UN instead of reading past its end.
  if (vrIndex < 0 || vrIndex >= static_cast<int32_t>(std::size(kVendorCodes))) return kVendorUN;
  return kVendorCodes[vrIndex];
}

int32_t EtiamDataElement::FromVendorVR(int32_t code) {
  // Codes 28 and 29 each stand for several rows of the table, so the answer is fixed here. The way
  // back is not exact: SW becomes 28 and returns as XS, OF becomes 29 and returns as UN.
  if (code == 28) return VRIndex::XS;
  if (code == 29) return VRIndex::UN;
  if (code == 20) return VRIndex::OX;
  // The search starts at 1 because row 0, the unknown VR, shares its code with UN. A code found in
  // no row gives Unknown, for which TakeNodeFields falls back on the dictionary.
  for (int32_t index = 1; index < static_cast<int32_t>(std::size(kVendorCodes)); ++index)
    if (kVendorCodes[index] == code && index != VRIndex::OF && index != VRIndex::SW) return index;
  return VRIndex::Unknown;
}

// ---- codec: raw values ----

void EtiamDataElementCodec::BindElement(EtiamDataElement* element) {
  // Binding null detaches the codec but leaves the last character set in place.
  if (element != nullptr) m_characterSet = element->GetCharacterSet();
  m_element = element;
}

// Copies the whole value of the node. False covers a missing node, an empty value and a failed
// read alike, and the buffer is then empty.
bool EtiamDataElementCodec::ReadRawValue(std::vector<unsigned char>& buffer) const {
  buffer.clear();
  if (m_element == nullptr || m_element->GetNode() == nullptr) return false;
  const uint32_t length = DcmAcc::dcAccGetLength(m_element->GetNode());
  if (length == 0) return false;
  // Two spare zero bytes follow the value while the library fills the buffer; the library is still
  // told the true length, and the resize below drops them.
  buffer.resize(std::size_t(length) + 2, 0);
  if (DcmAcc::dcAccGetValue(m_element->GetNode(), buffer.data(), length) != 1) {
    buffer.clear();
    return false;
  }
  buffer.resize(length);
  return true;
}

bool EtiamDataElementCodec::WriteRawValue(const void* data, uint32_t length, int32_t vendorVR) {
  if (m_element == nullptr || m_element->GetNode() == nullptr) return false;
  // Zero is a real vendor code, that of UL, so a negative number has to mean "use the element's
  // own VR".
  const int32_t code =
      vendorVR >= 0 ? vendorVR : EtiamDataElement::ToVendorVR(m_element->GetVRIndex());
  DcmAcc::Node* node = DcmAcc::dcAccSetValue(m_element->GetNode(), data, length, code);
  if (node == nullptr) return false;
  // The library returns the node that now holds the value, so the element must take it over, and
  // callers must fetch GetNode() again after a write. On failure the element keeps its old node
  // and length.
  m_element->SetNode(node);
  m_element->SetValueLength(length);
  return true;
}

void EtiamDataElementCodec::WriteText(const std::string& text) {
  if (m_element == nullptr) return;
  std::string value = text;
  const int32_t vr = m_element->GetVRIndex();
  // The range is tested first because the padding tables are indexed by VR. An odd length then
  // gets one padding character, so a 5-character text is stored as 6 bytes; VRs that are not
  // padded keep their length.
  if (vr >= 0 && vr < kVrTableSize && IsPaddedVR(vr) && value.size() % 2 != 0)
    value += GetVRPaddingChar(vr);
  WriteRawValue(value.data(), static_cast<uint32_t>(value.size()));
}

// Stores the integer in the form the element's VR asks for: text for IS and DS, otherwise the
// number's bytes as they lie in memory. With a VR not listed here the node stays unchanged.
void EtiamDataElementCodec::WriteInteger(int32_t value) {
  if (m_element == nullptr) return;
  switch (m_element->GetVRIndex()) {
    case VRIndex::IS:
      WriteText(IntToString(value));
      break;
    case VRIndex::SL:
    case VRIndex::UL:
      WriteRawValue(&value, 4);
      break;
    case VRIndex::XS:
    case VRIndex::SW: {
      // US or SS: a negative number can only be signed.
      const uint16_t low = static_cast<uint16_t>(value);
      // Value -5 is stored as 65531 with code SS, so a reader can tell it from the unsigned
      // number; 40000 passes -1 and keeps the ambiguous code of the element's VR.
      WriteRawValue(&low, 2, value < 0 ? kVendorSS : -1);
      break;
    }
    case VRIndex::SS:
    case VRIndex::US: {
      const uint16_t low = static_cast<uint16_t>(value);
      WriteRawValue(&low, 2);
      break;
    }
    case VRIndex::DS:
      WriteText(IntToString(value));
      break;
    case VRIndex::FL: {
      const float number = static_cast<float>(value);
      WriteRawValue(&number, 4);
      break;
    }
    case VRIndex::FD: {
      const double number = value;
      WriteRawValue(&number, 8);
      break;
    }
    default:
      break;
  }
}

// Covers just the decimal, integer string and floating-point VRs; with others the node stays
// unchanged.
void EtiamDataElementCodec::WriteDouble(double value) {
  if (m_element == nullptr) return;
  switch (m_element->GetVRIndex()) {
    case VRIndex::DS:
      WriteText(DecimalText(value));
      break;
    case VRIndex::IS:
      // The fraction is cut off towards zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
      WriteText(IntToString(static_cast<int32_t>(std::trunc(value))));
      break;
    case VRIndex::FL: {
      const float number = static_cast<float>(value);
      WriteRawValue(&number, 4);
      break;
    }
    case VRIndex::FD:
      WriteRawValue(&value, 8);
      break;
    default:
      break;
  }
}

// ---- codec: reads ----
//
// A read copies the node's value into an element of the program's own reader and converts it
// there: files read through either adapter give the same values.

template <class T>
T EtiamDataElementCodec::Read() const {
  if (m_element == nullptr || m_element->GetNode() == nullptr) return EmptyCodecValue<T>();
  DicomDataSetElement node;
  node.group = m_element->GetGroup();
  node.element = m_element->GetElement();
  // The VR comes from the node, not from GetVRIndex(), since the bytes copied below were stored
  // under it.
  node.vrIndex = m_element->GetNodeVRIndex();
  std::vector<unsigned char> bytes;
  // An empty or unreadable value is not an early exit: the conversion still runs on an element
  // without bytes and decides what an empty value of type T looks like.
  if (ReadRawValue(bytes)) {
    unsigned char* data = node.value.Resize(bytes.size());
    if (data == nullptr) return EmptyCodecValue<T>();
    std::memcpy(data, bytes.data(), bytes.size());
    node.length = static_cast<uint32_t>(bytes.size());
  }
  // The shadow element works on the local node, so both live just for this call and the result has
  // to be complete before it returns.
  ZediduDataElement shadow(static_cast<const DicomAttribute&>(*m_element), &node);
  shadow.SetCharacterSet(m_element->GetCharacterSet());
  return shadow.GetCodec().Get(CodecTag<T>());
}

std::string EtiamDataElementCodec::GetText() const {
  if (m_element == nullptr || m_element->GetNode() == nullptr) return std::string();
  DicomDataSetElement node;
  node.group = m_element->GetGroup();
  node.element = m_element->GetElement();
  node.vrIndex = m_element->GetNodeVRIndex();
  std::vector<unsigned char> bytes;
  // Unlike Read, this returns at once when there are no bytes, as empty text needs no conversion.
  if (!ReadRawValue(bytes)) return std::string();
  unsigned char* data = node.value.Resize(bytes.size());
  if (data == nullptr) return std::string();
  std::memcpy(data, bytes.data(), bytes.size());
  node.length = static_cast<uint32_t>(bytes.size());
  ZediduDataElement shadow(static_cast<const DicomAttribute&>(*m_element), &node);
  shadow.SetCharacterSet(m_element->GetCharacterSet());
  return shadow.GetCodec().GetText();
}

PointerDataType EtiamDataElementCodec::ReadBuffer() const {
  PointerDataType pointer;
  if (m_element == nullptr || m_element->GetNode() == nullptr) return pointer;
  const int32_t id = m_element->GetAttributeId();
  // Other attributes give an empty pointer, even if their value is binary.
  if (!IsBufferAttribute(id)) return pointer;
  DcmAcc::Node* node = m_element->GetNode();
  const bool words = m_element->GetNodeVRIndex() == VRIndex::OW;
  if (id == ModuleAttribute::PixelData) {
    // Encapsulated pixel data has no fixed frame size, so the library is asked for the frame by
    // index and frame count. The result is marked as bytes, not words, whatever the node's VR.
    if (DcmAcc::dcAccIsEncodedPixelData(node) == 1) {
      std::vector<unsigned char> bytes;
      if (DcmAcc::dcAccGetEncodedFrame(node, m_element->GetFrameIndex(),
                                       m_element->GetFrameCount(), bytes) != 1 ||
          bytes.size() > std::numeric_limits<uint32_t>::max())
        return pointer;
      auto* copy = new unsigned char[bytes.size()];
      std::memcpy(copy, bytes.data(), bytes.size());
      pointer.SetBufferWithSize(copy, static_cast<uint32_t>(bytes.size()));
      pointer.SetIsBuffer(false);
      pointer.SetIsWords(false);
      return pointer;
    }
    // Native frames lie one after another, so frame 3 of 524288 bytes each needs a value of at
    // least 2097152 bytes. The product is taken in 64 bits: frame 8191 of that size ends at
    // 4294967296, which would wrap to 0 in 32 bits and pass the test.
    const uint32_t size = m_element->GetFrameSize();
    // A frame the value does not hold gets no memory for it.
    if (size == 0 ||
        (uint64_t(m_element->GetFrameIndex()) + 1) * size > DcmAcc::dcAccGetLength(node))
      return pointer;
    // The unique_ptr frees the array if the library cannot deliver the frame; release() gives it
    // up once the result takes the pointer.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    if (DcmAcc::dcAccGetPixelData(node, m_element->GetFrameIndex(), size, bytes.get()) == 0)
      return pointer;
    pointer.SetBufferWithSize(bytes.release(), size);
    pointer.SetIsBuffer(false);
    pointer.SetIsWords(words);
    return pointer;
  }
  std::vector<unsigned char> bytes;
  if (!ReadRawValue(bytes)) return pointer;
  auto* copy = new unsigned char[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  pointer.SetBufferWithSize(copy, static_cast<uint32_t>(bytes.size()));
  // Marks a whole value, where the frame branches above set false.
  pointer.SetIsBuffer(true);
  pointer.SetIsWords(id != kCustomDataValueId && words);
  return pointer;
}

// ---- codec: writes ----

template <class List>
void EtiamDataElementCodec::WriteNumbers(const List& list) {
  using Number = typename NumberListOf<List>::Number;
  // m_element is used unchecked here; Write, the caller, has already made sure that it and its
  // node exist.
  const int32_t vr = m_element->GetVRIndex();
  const auto& items = list.GetItems();
  if (vr == VRIndex::DS || vr == VRIndex::IS) {
    // Positions without a value stay empty between their separators.
    std::string text;
    // Holds the position of the last value written, so the loop adds one separator for each step
    // to the next. Values at positions 0 and 2 are joined by two separators, and a first value at
    // position 1 gets one in front of it.
    uint32_t previous = 0;
    for (const auto& entry : items) {
      const uint32_t position = static_cast<uint32_t>(entry.first);
      if (entry.second.IsUnset()) continue;
      for (uint32_t i = previous; i < position; ++i) text += GetValueSeparator();
      previous = position;
      const double value = static_cast<double>(entry.second.GetValue());
      text += vr == VRIndex::DS ? DecimalText(value)
                                : IntToString(static_cast<int32_t>(std::trunc(value)));
    }
    WriteText(text);
    return;
  }
  // Binary numbers have no mark for a missing value: unset entries are left out and the following
  // ones close up.
  std::vector<unsigned char> bytes;
  auto append = [&bytes](const auto& value) {
    const auto* raw = reinterpret_cast<const unsigned char*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof value);
  };
  bool negative = false;
  for (const auto& entry : items) {
    if (entry.second.IsUnset()) continue;
    const Number value = entry.second.GetValue();
    switch (vr) {
      case VRIndex::FL:
        append(static_cast<float>(value));
        break;
      case VRIndex::FD:
        append(static_cast<double>(value));
        break;
      case VRIndex::SL:
        append(static_cast<int32_t>(value));
        break;
      case VRIndex::UL:
        append(static_cast<uint32_t>(value));
        break;
      case VRIndex::SS:
      case VRIndex::US:
      case VRIndex::XS:
      case VRIndex::SW:
        // One negative number is enough to mark the whole value as signed, because a value has a
        // single VR. The list -1, 5 under XS is stored as 65535, 5 with code SS.
        if (value < 0) negative = true;
        // The step through int32_t is needed for floating-point lists: converting a negative one
        // straight to uint16_t is undefined, while an int32_t wraps to its low 16 bits.
        append(static_cast<uint16_t>(static_cast<int32_t>(value)));
        break;
      default:
        // A VR that holds no numbers leaves the node as it was, since nothing is written before
        // the loop ends.
        return;
    }
  }
  const bool ambiguous = vr == VRIndex::XS || vr == VRIndex::SW;
  WriteRawValue(bytes.data(), static_cast<uint32_t>(bytes.size()),
                ambiguous && negative ? kVendorSS : -1);
}

void EtiamDataElementCodec::WriteBuffer(const PointerDataType& value) {
  if (m_element == nullptr) return;
  const int32_t id = m_element->GetAttributeId();
  // An empty buffer does not clear the node; its old value stays.
  if (!IsBufferAttribute(id) || value.GetSize() == 0) return;
  // The VR follows the value's own words flag, not the element's VR, so the flag ReadBuffer sets
  // decides between OW and OB when its result is written back. The custom data value is stored as
  // UN.
  const int32_t vr =
      id == kCustomDataValueId ? kVendorUN : (value.IsWords() ? kVendorOW : kVendorOB);
  WriteRawValue(value.GetData(), value.GetSize(), vr);
}

template <class T>
void EtiamDataElementCodec::Write(const T& value) {
  // This check covers all branches below. They pick the stored form by the C++ type first, and the
  // helpers they call then look at the VR.
  if (m_element == nullptr || m_element->GetNode() == nullptr) return;
  const int32_t vr = m_element->GetVRIndex();
  const std::string separator(1, GetValueSeparator());
  if constexpr (std::is_same<T, DateTimeDataType>::value) {
    // VRs other than DA and TM get the full date and time form.
    const int32_t kind = vr == VRIndex::DA   ? DateTimeKind::Date
                         : vr == VRIndex::TM ? DateTimeKind::Time
                                             : DateTimeKind::DateTime;
    WriteText(value.Format(kind));
  } else if constexpr (std::is_same<T, NumberDataType<double>>::value) {
    WriteDouble(value.GetValue());
  } else if constexpr (std::is_same<T, NumberDataType<int>>::value) {
    WriteInteger(value.GetValue());
  } else if constexpr (std::is_same<T, NumberDataType<unsigned int>>::value) {
    if (vr == VRIndex::UL) {
      const uint32_t number = value.GetValue();
      WriteRawValue(&number, 4);
    } else {
      WriteInteger(static_cast<int32_t>(value.GetValue()));
    }
  } else if constexpr (IsCodedNumber<T>::value) {
    // Zero is stored if StringToInt leaves the number untouched.
    int32_t number = 0;
    StringToInt(value.ToString(), number);
    WriteInteger(number);
  } else if constexpr (NumberListOf<T>::value) {
    WriteNumbers(value);
  } else if constexpr (std::is_same<T, WStringDataType>::value) {
    WriteText(value.GetDicomValue(m_characterSet));
  } else if constexpr (std::is_same<T, CodecValue::WStringList>::value) {
    WriteText(value.GetDicomValue(m_characterSet, separator));
  } else if constexpr (std::is_same<T, PersonNameDataType>::value) {
    WriteText(value.GetDicomValue(m_characterSet));
  } else if constexpr (std::is_same<T, CodecValue::PersonNameList>::value) {
    std::string text;
    // Names keep their positions: entries at 0 and 2 have two separators between them, the empty
    // one for position 1 included. Each name also adds a separator after itself, so those at the
    // end are removed afterwards.
    uint32_t next = 0;
    for (const auto& entry : value.GetItems()) {
      for (; next < entry.first; ++next) text += separator;
      text += entry.second.GetDicomValue(m_characterSet) + separator;
      next = entry.first + 1;
    }
    while (!text.empty() && text.back() == GetValueSeparator()) text.pop_back();
    WriteText(text);
  } else if constexpr (std::is_same<T, CodecValue::ByteList>::value) {
    std::string bytes;
    for (const auto& entry : value.GetItems())
      if (!entry.second.IsUnset()) bytes += static_cast<char>(entry.second.GetValue());
    // Going through WriteText adds the padding byte when the VR asks for it and the count is odd.
    WriteText(bytes);
  } else if constexpr (std::is_same<T, CodecValue::ImageZoneList>::value) {
    // Each zone becomes two 16-bit words, position then width, so 2 zones make a value of 8 bytes.
    std::vector<uint16_t> words;
    for (const auto& entry : value.GetItems()) {
      words.push_back(static_cast<uint16_t>(entry.second.position.GetValue()));
      words.push_back(static_cast<uint16_t>(entry.second.width.GetValue()));
    }
    WriteRawValue(words.data(), static_cast<uint32_t>(words.size() * 2));
  } else if constexpr (std::is_same<T, PointerDataType>::value) {
    WriteBuffer(value);
  } else if constexpr (HasSeparatedText<T>::value) {
    // Tested near the end because it accepts any type with such a ToString; placed earlier, it
    // could take over lists that need one of the forms above.
    WriteText(value.ToString(separator));
  } else {
    WriteText(value.ToString());
  }
}

// The pointer slot reads buffers itself: frames and lookup tables come from the library.
template <>
PointerDataType EtiamDataElementCodec::Read<PointerDataType>() const {
  return ReadBuffer();
}

// The tag parameter selects the Get overload, as C++ cannot overload on the return type alone. Set
// returns the codec even when nothing was written, so a caller cannot see a failed write from it.
// The Read specialization for pointers has to stay above the expansion, which would otherwise
// instantiate the general template first.
#define ZD_DEFINE_ETIAM_SLOTS(Type)                                          \
  Type EtiamDataElementCodec::Get(CodecTag<Type>) const {                    \
    return Read<Type>();                                                     \
  }                                                                          \
  DicomDataElementCodec& EtiamDataElementCodec::Set(const Type& value) {     \
    Write(value);                                                            \
    return *this;                                                            \
  }
ZD_CODEC_VALUE_TYPES(ZD_DEFINE_ETIAM_SLOTS)
#undef ZD_DEFINE_ETIAM_SLOTS

DicomDataElementCodec& EtiamDataElementCodec::Set(const FrameDataType& frame) {
  // Frames go into Pixel Data only; for other attributes the call changes nothing.
  if (m_element == nullptr || m_element->GetNode() == nullptr ||
      m_element->GetAttributeId() != ModuleAttribute::PixelData)
    return *this;
  const FrameContainerDataType* container = frame.GetContainer();
  // A frame laid out by planes holds one item per plane: the value is the items in order.
  std::vector<unsigned char> joined;
  const unsigned char* data = frame.GetFramePixelItem(0);
  uint64_t size = frame.GetFramePixelItemSize(0);
  if (frame.GetFramePixelItemCount() > 1) {
    // The items are joined in index order, so three planes of 262144 bytes give one value of
    // 786432 bytes. A missing item ends the call before the node is touched, so no partial frame
    // is stored. The joined vector is declared outside this block because data points into it
    // until the write below.
    for (uint32_t item = 0; item < frame.GetFramePixelItemCount(); ++item) {
      const unsigned char* bytes = frame.GetFramePixelItem(item);
      if (bytes == nullptr) return *this;
      joined.insert(joined.end(), bytes, bytes + frame.GetFramePixelItemSize(item));
    }
    data = joined.data();
    size = joined.size();
  }
  // The library takes 32-bit lengths, so a larger frame is refused rather than cut by the cast.
  if (data == nullptr || size == 0 || size > std::numeric_limits<uint32_t>::max()) return *this;
  if (container != nullptr && container->GetEncapsulated().GetValue()) {
    // A compressed frame is stored under its frame number by the library, through the data set and
    // not through WriteRawValue, so the element's node and value length are not updated here.
    DcmAcc::dcAccSetEncodedPixelData(m_element->GetDataSet(), m_element->GetNode(),
                                     frame.GetNumber(), static_cast<uint32_t>(size), data);
    return *this;
  }
  // Samples of up to 8 bits are stored as OB and wider ones as OW. Without a container the depth
  // is unknown and OW is used.
  const bool bytes = container != nullptr && container->GetBitsAllocated().GetValue() <= 8;
  WriteRawValue(data, static_cast<uint32_t>(size), bytes ? kVendorOB : kVendorOW);
  return *this;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
