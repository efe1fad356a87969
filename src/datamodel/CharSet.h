// The DICOM Specific Character Sets: the defined terms with their ISO 2022 escape sequences
// and text encodings, the multi-valued Specific Character Set of a data set or text value, the
// process-wide table of escape sequences, and the reading and splitting of raw DICOM text that
// may switch sets inside one value.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/StringConversionUtils.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/EnumTable.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

namespace CharSet {
enum Enum : int32_t {
  Unknown = 0,
  DefaultRepertoire = 1,
  IsoIr13 = 2,
  IsoIr100 = 3,
  IsoIr101 = 4,
  IsoIr109 = 5,
  IsoIr110 = 6,
  IsoIr126 = 7,
  IsoIr127 = 8,
  IsoIr138 = 9,
  IsoIr144 = 10,
  IsoIr148 = 11,
  IsoIr166 = 12,
  Iso2022Ir6 = 13,
  Iso2022Ir13 = 14,
  Iso2022Ir100 = 15,
  Iso2022Ir101 = 16,
  Iso2022Ir109 = 17,
  Iso2022Ir110 = 18,
  Iso2022Ir126 = 19,
  Iso2022Ir127 = 20,
  Iso2022Ir138 = 21,
  Iso2022Ir144 = 22,
  Iso2022Ir148 = 23,
  Iso2022Ir166 = 24,
  Iso2022Ir87 = 25,
  Iso2022Ir149 = 26,
  Iso2022Ir159 = 27,
  IsoIr192 = 28,
  Gb18030 = 29,
};
// FromCode trims blanks and line ends and upper-cases the term before the look-up.
ZD_TEXT_ENUM_FUNCTIONS(DefaultRepertoire)

// Values 13 to 27: the sets that are switched by escape sequences.
bool IsCodeExtension(Enum value);
// Values 25 to 29.
bool IsMultiByte(Enum value);
// The escape sequence that designates the set's G0 (or G1) part; "" when it has none.
const std::string& GetG0EscapeSequence(Enum value);
const std::string& GetG1EscapeSequence(Enum value);
// The encodings of the G0 and G1 bytes (TextEncoding::Ascii where the set has no such part).
int32_t GetG0Encoding(Enum value);
int32_t GetG1Encoding(Enum value);
// The ISO 2022 form of a single-repertoire set, and the other way round.
Enum ToCodeExtension(Enum value);
Enum ToBaseRepertoire(Enum value);
}  // namespace CharSet

// The Specific Character Set: one value per position. The first is the initial set of every
// text; the others are the sets escape sequences may switch to.
class MultiCharSetDataType
    : public MultiCodedStringDataType<CodedStringDataType<CharSet::Enum>, unsigned int> {
 public:
  // ISO_IR 192 and GB18030 stand alone; the other multi-byte sets are preceded by
  // ISO 2022 IR 6, as DICOM writes them.
  MultiCharSetDataType(CharSet::Enum value = CharSet::DefaultRepertoire);

  // An empty first term reads as ISO 2022 IR 6; an empty text as the default repertoire.
  using MultiCodedStringDataType::SetCode;
  int SetCode(const std::string& text, const std::string& separator) override;

  // The set value at a position, or `fallback` where there is none.
  CharSet::Enum GetValueAt(unsigned int position, CharSet::Enum fallback) const;
  // The initial set: the first value, the default repertoire when it is missing.
  CharSet::Enum GetFirst() const { return GetValueAt(0, CharSet::DefaultRepertoire); }
  // The set values in position order, missing and unset positions left out.
  std::vector<CharSet::Enum> GetValues() const;
  // Text of this set switches sets by escape sequences (several values, or an ISO 2022 term).
  bool UsesCodeExtensions() const;

  // Same values at the same positions, all set.
  bool operator==(const MultiCharSetDataType& other) const;
  bool operator!=(const MultiCharSetDataType& other) const { return !(*this == other); }

  // Whether the writer must write the attribute: not for a null set nor for the default
  // repertoire alone (unless `check` is false).
  bool MustBeWritten(bool check) const;
};

// The process-wide table of the escape sequences DICOM uses, from the ISO 2022 terms.
class CharSetEscapeSequence {
 public:
  struct Entry {
    std::string escape;
    int32_t encoding = TextEncoding::Ascii;
    bool designatesG1 = false;  // ESC ) I, ESC - x and ESC $ ) C designate G1, the others G0
  };

  static const CharSetEscapeSequence& Instance();
  virtual ~CharSetEscapeSequence() = default;

  // The entry of the escape sequence the text begins with (three bytes, else four), or an
  // empty entry.
  const Entry& Find(const std::string& text) const;
  const std::map<std::string, Entry>& GetEntries() const { return m_entries; }

 private:
  CharSetEscapeSequence();
  void Fill();

  std::map<std::string, Entry> m_entries;
};

// Raw DICOM text of a character set cut into segments of one encoding each. Text of a set
// with code extensions starts in the designations of its first value, and every escape
// sequence changes the G0 or G1 designation it names; bytes below 80 hexadecimal are read in
// the G0 set and the others in the G1 set. Text of a single-repertoire set is one segment.
void DecodeDicomText(const MultiCharSetDataType& charSet, const std::string& raw,
                     EncodedStringList& segments);

// Whether the G1 encoding reads bytes below 80 hexadecimal exactly as the G0 encoding does,
// so that a stretch mixing both halves is one text of the G1 encoding.
bool SharesLowerHalf(int32_t g0, int32_t g1);

// Splits raw DICOM text at a one-byte delimiter ("\", "^", "="), but only where that byte is a
// character of its own: not inside a two-byte character of a set designated by an escape
// sequence (JIS X 0208 codes hold such bytes), nor as a trailing byte of a GB18030 character.
// Returns the number of pieces, as SplitString does.
std::size_t SplitDicomText(const MultiCharSetDataType& charSet, const std::string& raw,
                           char delimiter, std::vector<std::string>& pieces);

namespace MediaApplicationProfile {
enum Enum : int32_t { StdGenCd = 1, StdGenDvdRam = 2, StdDenCd = 3, NoProfile = 4 };
// The profile text, "" for 4 (no profile), the raw text for any other value.
std::string ToCode(Enum value, const std::string& raw);
}  // namespace MediaApplicationProfile

}  // namespace DataModule
}  // namespace ZenaraDental
