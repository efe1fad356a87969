/*
 * Maps DICOM character set terms to encodings and uses them to cut and decode raw text. One
 * constant table, kCharSets, feeds the term look-up, the getters and the map of escape sequences.
 * A MultiCharSetDataType holds the sets of one text; from its first set SplitDicomText and
 * DecodeDicomText take their starting state, then follow the escape sequences in the bytes.
 * Splitting finds the delimiters that are not part of a longer character, and decoding yields
 * segments that each carry one encoding.
 */
#include "datamodel/CharSet.h"

#include "datamodel/StringUtils.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

// One row per Specific Character Set term. The Japanese pair of ISO 2022 IR 13 reads its G0
// (ESC ( J) as the Romaji half of JIS X 0201 and its G1 (ESC ) I) as the katakana half: the
// bytes of the upper half are katakana in both ISO_IR 13 and ISO 2022 IR 13.
struct CharSetRow {
  // Equals the row's position in kCharSets; RowOf and the escape texts index by it, so rows can be
  // neither reordered nor left out.
  int32_t value;
  const char* term;
  const char* language;
  const char* description;
  const char* g0Escape;
  const char* g1Escape;
  // For a single-repertoire set such as ISO_IR 100 this encoding covers the whole byte range, and
  // g1Encoding is only a filler Ascii, which InitialG1 replaces.
  int32_t g0Encoding;
  int32_t g1Encoding;
  // The value of the same repertoire's ISO 2022 form, and in the next field that of its plain
  // form: ISO_IR 100 (3) has 15 here, and ISO 2022 IR 100 (15) leads back to 3.
  int32_t codeExtension;
  int32_t baseRepertoire;
};

const char* const kIso8859 = "ISO 646 (G0), ISO 8859 Supplementary Set (G1)";
const char* const kThai = "ISO 646 (G0), TIS 620-2533 (1990) (G1)";
const char* const kJisX0201 = "JIS X 0201: Romaji (G0), JIS X 0201: Katakana (G1)";

using namespace TextEncoding;

const CharSetRow kCharSets[] = {
    {0, "??", "Unknown Character Set", "N/a", "", "", Ascii, Ascii, 0, 0},
    {1, "", "Default Repertoire", "ISO 646 (G0)", "", "", IsoIr6, Ascii, 13, 1},
    {2, "ISO_IR 13", "Japanese", kJisX0201, "", "", JisX0201, Ascii, 14, 2},
    {3, "ISO_IR 100", "Latin alphabet No. 1", kIso8859, "", "", IsoIr100, Ascii, 15, 3},
    {4, "ISO_IR 101", "Latin alphabet No. 2", kIso8859, "", "", IsoIr101, Ascii, 16, 4},
    {5, "ISO_IR 109", "Latin alphabet No. 3", kIso8859, "", "", IsoIr109, Ascii, 17, 5},
    {6, "ISO_IR 110", "Latin alphabet No. 4", kIso8859, "", "", IsoIr110, Ascii, 18, 6},
    {7, "ISO_IR 126", "Greek", kIso8859, "", "", IsoIr126, Ascii, 19, 7},
    {8, "ISO_IR 127", "Arabic", kIso8859, "", "", IsoIr127, Ascii, 20, 8},
    {9, "ISO_IR 138", "Hebrew", kIso8859, "", "", IsoIr138, Ascii, 21, 9},
    {10, "ISO_IR 144", "Cyrillic", kIso8859, "", "", IsoIr144, Ascii, 22, 10},
    {11, "ISO_IR 148", "Latin alphabet No. 5", kIso8859, "", "", IsoIr148, Ascii, 23, 11},
    {12, "ISO_IR 166", "Thai", kThai, "", "", IsoIr166, Ascii, 24, 12},
    {13, "ISO 2022 IR 6", "Default Repertoire", "ISO 646 (G0)", "\x1B(B", "", IsoIr6, Ascii, 13, 1},
    {14, "ISO 2022 IR 13", "Japanese", kJisX0201, "\x1B(J", "\x1B)I", IsoIr14, JisX0201, 14, 2},
    {15, "ISO 2022 IR 100", "Latin alphabet No. 1", kIso8859, "\x1B(B", "\x1B-A", IsoIr6, IsoIr100, 15, 3},
    {16, "ISO 2022 IR 101", "Latin alphabet No. 2", kIso8859, "\x1B(B", "\x1B-B", IsoIr6, IsoIr101, 16, 4},
    {17, "ISO 2022 IR 109", "Latin alphabet No. 3", kIso8859, "\x1B(B", "\x1B-C", IsoIr6, IsoIr109, 17, 5},
    {18, "ISO 2022 IR 110", "Latin alphabet No. 4", kIso8859, "\x1B(B", "\x1B-D", IsoIr6, IsoIr110, 18, 6},
    {19, "ISO 2022 IR 126", "Greek", kIso8859, "\x1B(B", "\x1B-F", IsoIr6, IsoIr126, 19, 7},
    {20, "ISO 2022 IR 127", "Arabic", kIso8859, "\x1B(B", "\x1B-G", IsoIr6, IsoIr127, 20, 8},
    {21, "ISO 2022 IR 138", "Hebrew", kIso8859, "\x1B(B", "\x1B-H", IsoIr6, IsoIr138, 21, 9},
    {22, "ISO 2022 IR 144", "Cyrillic", kIso8859, "\x1B(B", "\x1B-L", IsoIr6, IsoIr144, 22, 10},
    {23, "ISO 2022 IR 148", "Latin alphabet No. 5", kIso8859, "\x1B(B", "\x1B-M", IsoIr6, IsoIr148, 23, 11},
    {24, "ISO 2022 IR 166", "Thai", kThai, "\x1B(B", "\x1B-T", IsoIr6, IsoIr166, 24, 12},
    {25, "ISO 2022 IR 87", "Japanese", "JIS X 0208: Kanji (G0)", "\x1B$B", "", JisX0208, Ascii, 27, 25},
    {26, "ISO 2022 IR 149", "Korean", "KS X 1001: Hangul and Hanja (G1)", "", "\x1B$)C", Ascii, EucKr, 26, 26},
    {27, "ISO 2022 IR 159", "Japanese", "JIS X 0212: Kanji Supplementary Set (G0)", "\x1B$(D", "", IsoIr159, Ascii, 27, 25},
    {28, "ISO_IR 192", "Unicode in UTF-8", "ISO 10646 (UTF-8)", "", "", Utf8, Ascii, 0, 28},
    {29, "GB18030", "GB18030", "GB18030", "", "", Gb18030, Ascii, 0, 29},
};
constexpr int32_t kCharSetCount = static_cast<int32_t>(sizeof kCharSets / sizeof kCharSets[0]);

// Values outside the table behave as the unknown set in every column.
const CharSetRow& RowOf(int32_t value) {
  return kCharSets[value >= 0 && value < kCharSetCount ? value : 0];
}

// Escape texts as strings, built with the table they belong to.
struct EscapeTexts {
  std::string g0[kCharSetCount];
  std::string g1[kCharSetCount];
  EscapeTexts() {
    for (int32_t i = 0; i < kCharSetCount; ++i) {
      g0[i] = kCharSets[i].g0Escape;
      g1[i] = kCharSets[i].g1Escape;
    }
  }
};

const EscapeTexts& Escapes() {
  static const EscapeTexts escapes;
  return escapes;
}

std::string NormaliseTerm(const std::string& text) { return ToUpper(Trim(text, kWhiteSpaces)); }

// Conversion failures of the segment lists end in the debug output, like the data model's own.
void ReportThroughDebugger(const char* component, const std::string& message) {
  ZDDebuggerString(nullptr, -1, component)("%s", message.c_str());
}
// Exists for its initialiser: the comma expression installs the reporter while this unit's globals
// are initialised, with no call needed from elsewhere.
const bool g_reporterInstalled = (SetConversionFailureReporter(&ReportThroughDebugger), true);

}  // namespace

namespace CharSet {

const EnumTable& Table() {
  // Members are initialised in declaration order, and the order is needed: the rows point into the
  // strings of descriptions, and the table is made from the rows. Keeping all three in one static
  // object keeps those pointers valid.
  struct Built {
    std::vector<std::string> descriptions;
    std::vector<EnumRow> rows;
    EnumTable table;
    Built() : descriptions(MakeDescriptions()), rows(MakeRows(descriptions)),
              table(rows.data(), rows.size(), EnumTable::Options().Normalise(&NormaliseTerm)) {}
    static std::vector<std::string> MakeDescriptions() {
      std::vector<std::string> result;
      for (const CharSetRow& row : kCharSets)
        result.push_back(std::string(row.language) + " - " + row.description);
      return result;
    }
    static std::vector<EnumRow> MakeRows(const std::vector<std::string>& descriptions) {
      std::vector<EnumRow> result;
      for (int32_t i = 0; i < kCharSetCount; ++i)
        result.push_back(EnumRow{kCharSets[i].value, nullptr, kCharSets[i].term,
                                 descriptions[i].c_str(), 0});
      return result;
    }
  };
  static const Built built;
  return built.table;
}

// Both tests are ranges over the table's values: 13 to 27 for code extensions, 25 to 29 for
// multi-byte sets. The sets 25 to 27 pass both.
bool IsCodeExtension(Enum value) { return value >= Iso2022Ir6 && value <= Iso2022Ir159; }
bool IsMultiByte(Enum value) { return value >= Iso2022Ir87 && value <= Gb18030; }

const std::string& GetG0EscapeSequence(Enum value) { return Escapes().g0[RowOf(value).value]; }
const std::string& GetG1EscapeSequence(Enum value) { return Escapes().g1[RowOf(value).value]; }
int32_t GetG0Encoding(Enum value) { return RowOf(value).g0Encoding; }
int32_t GetG1Encoding(Enum value) { return RowOf(value).g1Encoding; }
Enum ToCodeExtension(Enum value) { return static_cast<Enum>(RowOf(value).codeExtension); }
Enum ToBaseRepertoire(Enum value) { return static_cast<Enum>(RowOf(value).baseRepertoire); }

}  // namespace CharSet

MultiCharSetDataType::MultiCharSetDataType(CharSet::Enum value) {
  // UTF-8 and GB18030 stand alone; the other multi-byte sets extend the default repertoire.
  if (CharSet::IsMultiByte(value) && value != CharSet::IsoIr192 && value != CharSet::Gb18030) {
    (*this)[0] = CharSet::Iso2022Ir6;
    (*this)[1] = value;
  } else {
    (*this)[0] = value;
  }
}

int MultiCharSetDataType::SetCode(const std::string& text, const std::string& separator) {
  MultiCodedStringDataType::SetCode(text, separator);
  // Empty text becomes the default repertoire, whose term is empty. When entries exist but the
  // first is unset, ISO 2022 IR 6 takes its place, since the further sets are reached through code
  // extensions.
  if (GetCount() == 0) {
    (*this)[0].SetCode("");
  } else if (Get(0).IsUnset()) {
    (*this)[0].SetCode("ISO 2022 IR 6");
  }
  return static_cast<int>(GetCount());
}

CharSet::Enum MultiCharSetDataType::GetValueAt(unsigned int position,
                                               CharSet::Enum fallback) const {
  const auto found = GetItems().find(position);
  if (found == GetItems().end() || found->second.IsUnset()) return fallback;
  return found->second.GetValue();
}

std::vector<CharSet::Enum> MultiCharSetDataType::GetValues() const {
  std::vector<CharSet::Enum> values;
  for (const auto& entry : GetItems())
    if (!entry.second.IsUnset()) values.push_back(entry.second.GetValue());
  return values;
}

bool MultiCharSetDataType::UsesCodeExtensions() const {
  return GetValues().size() > 1 || CharSet::IsCodeExtension(GetFirst());
}

bool MultiCharSetDataType::operator==(const MultiCharSetDataType& other) const {
  if (GetCount() != other.GetCount()) return false;
  auto mine = GetItems().begin();
  for (const auto& theirs : other.GetItems()) {
    if (mine->first != theirs.first || mine->second.IsUnset() || theirs.second.IsUnset() ||
        mine->second.GetValue() != theirs.second.GetValue())
      return false;
    ++mine;
  }
  return true;
}

bool MultiCharSetDataType::MustBeWritten(bool check) const {
  if (!check) return true;
  if (IsNull()) return false;
  // The default repertoire alone is left out, because in DICOM an absent Specific Character Set
  // means the same.
  return !(GetCount() == 1 && !Get(0).IsUnset() && Get(0).GetValue() == CharSet::DefaultRepertoire);
}

const CharSetEscapeSequence& CharSetEscapeSequence::Instance() {
  static const CharSetEscapeSequence instance;
  return instance;
}

CharSetEscapeSequence::CharSetEscapeSequence() { Fill(); }

void CharSetEscapeSequence::Fill() {
  m_entries.clear();
  for (const CharSetRow& row : kCharSets) {
    if (!CharSet::IsCodeExtension(static_cast<CharSet::Enum>(row.value))) continue;
    // The first set to name an escape sequence keeps it (ESC ( B of ISO 2022 IR 6).
    if (row.g0Escape[0] != '\0')
      m_entries.emplace(row.g0Escape, Entry{row.g0Escape, row.g0Encoding, false});
    if (row.g1Escape[0] != '\0')
      m_entries.emplace(row.g1Escape, Entry{row.g1Escape, row.g1Encoding, true});
  }
}

const CharSetEscapeSequence::Entry& CharSetEscapeSequence::Find(const std::string& text) const {
  static const Entry kNone;
  // The known sequences have three bytes (ESC $ B) or four (ESC $ ) C). No three-byte one begins a
  // four-byte one, so trying the shorter length first is unambiguous.
  for (const std::size_t length : {std::size_t(3), std::size_t(4)}) {
    if (text.size() < length) break;
    const auto found = m_entries.find(text.substr(0, length));
    if (found != m_entries.end()) return found->second;
  }
  return kNone;
}

namespace {

// Where the set has no G1 part, the single-repertoire sets still read their whole byte range.
int32_t InitialG1(CharSet::Enum first) {
  const int32_t g1 = CharSet::GetG1Encoding(first);
  if (g1 != TextEncoding::Ascii) return g1;
  // ISO_IR 100 as the first of several sets gives IsoIr100, so its upper half is readable before
  // an escape sequence appears; ISO 2022 IR 6 stays at Ascii until one designates G1.
  return CharSet::IsCodeExtension(first) ? TextEncoding::Ascii : CharSet::GetG0Encoding(first);
}

// Adds a text free of known escape sequences in as few segments as the encodings allow: one if it
// has only low or only high bytes, or if g1 reads the low bytes as g0 does, else one per run.
void AddText(const std::string& text, int32_t g0, int32_t g1, EncodedStringList& segments) {
  if (text.empty()) return;
  bool high = false;
  bool low = false;
  for (const char c : text) (static_cast<unsigned char>(c) >= 0x80 ? high : low) = true;
  if (!high) return segments.Add(EncodedString(text, g0));
  if (!low || SharesLowerHalf(g0, g1)) return segments.Add(EncodedString(text, g1));
  std::size_t start = 0;
  // i runs one past the last byte so that the final run is closed too. With g0 JisX0208 and g1
  // JisX0201 the bytes 30 21 B1 are cut at i = 2 into 30 21 for g0 and at i = 3 into B1 for g1.
  for (std::size_t i = 1; i <= text.size(); ++i) {
    const bool previousHigh = static_cast<unsigned char>(text[i - 1]) >= 0x80;
    if (i == text.size() || (static_cast<unsigned char>(text[i]) >= 0x80) != previousHigh) {
      segments.Add(EncodedString(text.substr(start, i - start), previousHigh ? g1 : g0));
      start = i;
    }
  }
}

}  // namespace

// True when a converter for g1 can also read the bytes below 0x80 that belong to g0, which lets
// AddText keep mixed text whole. The arguments are not interchangeable, and the range test depends
// on the numeric order of the TextEncoding values.
bool SharesLowerHalf(int32_t g0, int32_t g1) {
  if (g0 == g1) return true;
  if (g0 == TextEncoding::Ascii || g0 == TextEncoding::IsoIr6)
    return g1 == TextEncoding::Utf8 || g1 == TextEncoding::Cp1252 ||
           (g1 >= TextEncoding::IsoIr6 && g1 <= TextEncoding::Gb18030);
  return g0 == TextEncoding::IsoIr14 && g1 == TextEncoding::JisX0201;
}

void DecodeDicomText(const MultiCharSetDataType& charSet, const std::string& raw,
                     EncodedStringList& segments) {
  const CharSet::Enum first = charSet.GetFirst();
  if (!charSet.UsesCodeExtensions()) {
    segments.Add(EncodedString(raw, CharSet::GetG0Encoding(first)));
    return;
  }
  // Both stay in force from piece to piece until an escape sequence changes one of them. For ISO
  // 2022 IR 6 with ISO 2022 IR 87, "A", ESC $ B, two bytes, ESC ( B gives "A" in IsoIr6 and the
  // two bytes in JisX0208; the last piece is empty after its escape and adds nothing.
  int32_t g0 = CharSet::GetG0Encoding(first);
  int32_t g1 = InitialG1(first);
  const CharSetEscapeSequence& escapes = CharSetEscapeSequence::Instance();
  std::vector<std::string> pieces;
  SplitBefore(raw, "\x1B", pieces);
  for (const std::string& piece : pieces) {
    if (piece.empty() || piece[0] != '\x1B') {
      AddText(piece, g0, g1, segments);
      continue;
    }
    const CharSetEscapeSequence::Entry& entry = escapes.Find(piece);
    if (entry.escape.empty()) {
      // A sequence we do not know: its bytes are kept as they are.
      segments.Add(EncodedString(piece, TextEncoding::Ascii));
      continue;
    }
    (entry.designatesG1 ? g1 : g0) = entry.encoding;
    AddText(piece.substr(entry.escape.size()), g0, g1, segments);
  }
}

std::size_t SplitDicomText(const MultiCharSetDataType& charSet, const std::string& raw,
                           char delimiter, std::vector<std::string>& pieces) {
  const CharSet::Enum first = charSet.GetFirst();
  const bool iso2022 = charSet.UsesCodeExtensions();
  const bool gb18030 = !iso2022 && first == CharSet::Gb18030;
  // Plain splitting is enough for the remaining sets; in UTF-8, for example, the bytes of longer
  // characters are 0x80 or above and cannot equal an ASCII delimiter.
  if (!iso2022 && !gb18030) return SplitString(raw, std::string(1, delimiter), pieces);

  pieces.clear();
  // While G0 holds a two-byte set, a byte equal to the delimiter is half of a character: 0x5C, the
  // backslash, occurs in JIS X 0208.
  bool g0MultiByte = iso2022 && (first == CharSet::Iso2022Ir87 || first == CharSet::Iso2022Ir159);
  std::string current;
  for (std::size_t i = 0; i < raw.size();) {
    const unsigned char byte = static_cast<unsigned char>(raw[i]);
    std::size_t length = 1;
    if (iso2022 && byte == 0x1B) {
      // ESC, intermediate bytes, one final byte. "(" designates a one-byte G0 set, "$" or
      // "$(" a two-byte one; the others designate G1 to G3, which leave G0 alone.
      std::size_t end = i + 1;
      while (end < raw.size() && raw[end] >= 0x20 && raw[end] <= 0x2F) ++end;
      // ESC $ B gives "$" and turns the delimiter test off, ESC ( B gives "(" and turns it on
      // again; ESC $ ) C gives "$)" and changes nothing.
      const std::string intermediates = raw.substr(i + 1, end - i - 1);
      if (intermediates == "(")
        g0MultiByte = false;
      else if (intermediates == "$" || intermediates == "$(")
        g0MultiByte = true;
      if (end < raw.size()) ++end;  // the final byte
      length = end - i;
    } else if (gb18030 && byte >= 0x81 && byte <= 0xFE && i + 1 < raw.size()) {
      // A digit as second byte marks a four-byte character, so 81 30 81 30 is taken as four bytes;
      // 81 5C is taken as two, and its 5C is not read as a backslash.
      length = (raw[i + 1] >= '0' && raw[i + 1] <= '9') ? 4 : 2;
      if (length > raw.size() - i) length = raw.size() - i;
    } else if (raw[i] == delimiter && !g0MultiByte) {
      pieces.push_back(current);
      current.clear();
      ++i;
      continue;
    }
    current.append(raw, i, length);
    i += length;
  }
  // Pushed even when empty: a text ending in a recognised delimiter yields a last empty piece, and
  // an empty text yields one.
  pieces.push_back(current);
  return pieces.size();
}

namespace MediaApplicationProfile {

std::string ToCode(Enum value, const std::string& raw) {
  switch (value) {
    case StdGenCd:
      return "STD-GEN-CD";
    case StdGenDvdRam:
      return "STD-GEN-DVD-RAM";
    case StdDenCd:
      return "STD-DEN-CD";
    case NoProfile:
      return "";
  }
  // Reached by values without a case, whose raw text is kept; NoProfile gives the empty text
  // whatever raw holds.
  return raw;
}

}  // namespace MediaApplicationProfile

}  // namespace DataModule
}  // namespace ZenaraDental
