/*
 * Keeps a text twice, as the stored string and as segments tagged with their encoding, and
 * converts the segments on demand. The setters replace both together, since the getters for a
 * given encoding read only the segments while comparison and a null target use the stored string.
 * For a target set without code extensions the whole text must convert to one encoding. With code
 * extensions a callback handler receives the segments in order, writes escape sequences as needed,
 * and has to be closed with Finish before its result counts.
 */
#include "datamodel/WStringDataType.h"

#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

bool HasLowerHalf(const std::string& bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) < 0x80) return true;
  return false;
}

}  // namespace

WStringDataType::WStringDataType(const std::string& utf8) { SetValue(utf8); }

WStringDataType::WStringDataType(const WStringDataType& other)
    : StringDataType(other), m_segments(other.m_segments), m_charSet(other.m_charSet) {}

WStringDataType& WStringDataType::operator=(const WStringDataType& other) {
  // Without this test a self-assignment would clear the segments before they are copied from the
  // same list.
  if (this == &other) return *this;
  StringDataType::operator=(other);
  m_segments.Clear();
  other.m_segments.AppendTo(m_segments);
  m_charSet = other.m_charSet;
  return *this;
}

void WStringDataType::SetEncodedValue(const std::string& text, int32_t encoding) {
  Assign(text);
  m_segments.Clear();
  m_segments.Add(EncodedString(text, encoding));
}

void WStringDataType::SetDicomValue(const MultiCharSetDataType& charSet, const std::string& raw) {
  Assign(raw);
  m_charSet = charSet;
  m_segments.Clear();
  DecodeDicomText(charSet, raw, m_segments);
}

std::string WStringDataType::GetEncodedValue(int32_t encoding) const {
  return m_segments.Join(EncodedString(), encoding).GetText();
}

bool WStringDataType::TryGetEncodedValue(std::string& out, int32_t encoding) const {
  // A value without segments counts as a failure here, which is why TryGetDicomValue handles that
  // case before it calls this method.
  if (m_segments.GetCount() == 0) return false;
  EncodedString joined;
  if (!m_segments.JoinTo(joined, EncodedString(), encoding)) return false;
  out = joined.GetText();
  return true;
}

std::string WStringDataType::GetDicomValue(const MultiCharSetDataType& target) const {
  std::string out;
  TryGetDicomValue(target, out);
  return out;
}

bool WStringDataType::TryGetDicomValue(const MultiCharSetDataType& target,
                                       std::string& out) const {
  out.clear();
  if (target.IsNull()) {
    out = m_value;
    return true;
  }
  if (m_segments.GetCount() == 0) return true;  // no text, nothing lost
  MultiCharSetDataType charSet(target);
  // An empty first value stands for the default repertoire in DICOM, so it is filled in on the
  // copy; the caller's set stays as it was.
  if (charSet.Get(0).IsUnset()) charSet[0] = CharSet::DefaultRepertoire;
  bool complete = false;
  if (!charSet.UsesCodeExtensions()) {
    complete = TryGetEncodedValue(out, CharSet::GetG0Encoding(charSet.GetFirst()));
    if (!complete) out.clear();
  } else {
    if (charSet.GetValueAt(1, CharSet::Unknown) == CharSet::Iso2022Ir149)
      charSet[0] = CharSet::ToCodeExtension(charSet.GetFirst());
    WStringDataTypeCallbackHandler handler(out, charSet);
    m_segments.ForEach(handler);
    handler.Finish();
    complete = handler.IsComplete();
  }
  if (!complete)
    ZDDebuggerString(__FILE__, __LINE__, "WStringDataType")(
        "Cannot write '%s' in the character set '%s'", GetEncodedValue(TextEncoding::Utf8).c_str(),
        charSet.ToString("\\").c_str());
  return complete;
}

bool WStringDataType::operator==(const WStringDataType& other) const {
  // An unset value equals nothing, itself included, so != gives true for two unset values.
  return !IsUnset() && other.EqualsValue(m_value) && m_charSet == other.m_charSet;
}

void WStringDataType::OnReset() {
  StringDataType::OnReset();
  m_segments.Clear();
  m_charSet.Reset();
}

WStringDataTypeCallbackHandler::WStringDataTypeCallbackHandler(std::string& out,
                                                               const MultiCharSetDataType& target)
    : m_out(out), m_values(target.GetValues()) {
  // The front value is read right below, so the list must hold at least one.
  if (m_values.empty()) m_values.push_back(CharSet::DefaultRepertoire);
  // The designations of the first value count as in force from the start, so text that fits it is
  // written without an escape sequence.
  m_g0 = CharSet::GetG0EscapeSequence(m_values.front());
  m_g1 = CharSet::GetG1EscapeSequence(m_values.front());
  m_initialG0 = m_g0;
  m_g0Encoding = CharSet::GetG0Encoding(m_values.front());
}

// Tries the values in their order and, within each, G0 before G1, so the same text leads to the
// same choice while the G0 set in force does not change. The value, part and bytes may be used
// only after true; after false `bytes` can hold the rest of a rejected attempt.
bool WStringDataTypeCallbackHandler::FindSet(const EncodedString& text, std::size_t& value,
                                             bool& g1, std::string& bytes) const {
  for (std::size_t i = 0; i < m_values.size(); ++i) {
    for (const bool part : {false, true}) {
      const int32_t encoding =
          part ? CharSet::GetG1Encoding(m_values[i]) : CharSet::GetG0Encoding(m_values[i]);
      if (!TryEncodingString(encoding, bytes, text.GetText(), text.GetEncoding())) continue;
      // Bytes below 80 hexadecimal written through G1 are read in the G0 set in force.
      if (part && !SharesLowerHalf(m_g0Encoding, encoding) && HasLowerHalf(bytes)) continue;
      value = i;
      g1 = part;
      return true;
    }
  }
  return false;
}

void WStringDataTypeCallbackHandler::Write(std::size_t value, bool g1, const std::string& bytes) {
  const CharSet::Enum set = m_values[value];
  const std::string& escape =
      g1 ? CharSet::GetG1EscapeSequence(set) : CharSet::GetG0EscapeSequence(set);
  std::string& inForce = g1 ? m_g1 : m_g0;
  // The escape sequence is written only on a change: two stretches in a row for the same set and
  // part get one escape between them. A set without an escape sequence for this part leaves the
  // designation as it is. Only a G0 change moves m_g0Encoding, because FindSet uses it to judge
  // bytes below 80 hexadecimal.
  if (!escape.empty() && escape != inForce) {
    m_out += escape;
    inForce = escape;
    if (!g1) m_g0Encoding = CharSet::GetG0Encoding(set);
    m_escaped = true;
  }
  m_out += bytes;
}

bool WStringDataTypeCallbackHandler::OnSegment(const EncodedString& segment) {
  std::size_t value = 0;
  bool g1 = false;
  std::string bytes;
  if (FindSet(segment, value, g1, bytes))
    Write(value, g1, bytes);
  else
    WriteByCharacters(segment);
  return true;
}

void WStringDataTypeCallbackHandler::WriteByCharacters(const EncodedString& segment) {
  // Text given as one piece (UTF-8 from the database, say) may mix scripts that only
  // several sets of the target hold together.
  std::string utf8;
  if (!TryEncodingString(TextEncoding::Utf8, utf8, segment.GetText(), segment.GetEncoding())) {
    m_complete = false;
    return;
  }
  std::size_t value = 0;
  bool g1 = false;
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character. For an "a" followed by the euro sign
    // (E2 82 AC) the first round takes one byte and the second takes three.
    std::size_t length = 1;
    while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80)
      ++length;
    if (FindSet(EncodedString(utf8.substr(i, length), TextEncoding::Utf8), value, g1, bytes))
      Write(value, g1, bytes);
    else
      m_complete = false;
    i += length;
  }
}

void WStringDataTypeCallbackHandler::Finish() {
  // Belongs after the last segment, since a stretch written later could change G0 again. An empty
  // output or a first value without a G0 escape sequence gets nothing appended, and G1 keeps its
  // last designation.
  if (!m_out.empty() && !m_initialG0.empty() && m_g0 != m_initialG0) {
    m_out += m_initialG0;
    m_g0 = m_initialG0;
    m_g0Encoding = CharSet::GetG0Encoding(m_values.front());
  }
}

}  // namespace DataModule
}  // namespace ZenaraDental
