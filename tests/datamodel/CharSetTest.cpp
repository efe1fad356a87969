// Specific Character Set terms, their escape sequences and encodings, the multi-valued set,
// and the cutting of raw DICOM text into segments and delimited pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RowTestSupport.h"
#include "datamodel/CharSet.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using dmtest::kEsc;

namespace {

// Collects the values in the order in which the set lists its items. An unset item can still
// return a default value, so it is checked here before its value could pass for a real term.
std::vector<int32_t> ValuesOf(const MultiCharSetDataType& set) {
  std::vector<int32_t> values;
  for (const auto& entry : set.GetItems()) {
    EXPECT_FALSE(entry.second.IsUnset());
    values.push_back(entry.second.GetValue());
  }
  return values;
}

// Reads a term list as it stands in a data set. The C++ literal "\\" is a single backslash, the
// separator between terms.
std::vector<int32_t> ValuesOf(const std::string& term) {
  MultiCharSetDataType set;
  set.SetCode(term, "\\");
  return ValuesOf(set);
}

TEST(CharSet, TermsAreTrimmedAndUpperCasedAndUnknownTermsKept) {
  struct Case {
    const char* text;
    CharSet::Enum value;
    const char* code;
  };
  // Blank and empty texts both mean the default repertoire, which is a known value with an empty
  // code. A text that matches no term becomes Unknown but is not lost.
  const Case cases[] = {
      {" iso_ir 100 ", CharSet::IsoIr100, "ISO_IR 100"},
      {"ISO_IR 192\r\n", CharSet::IsoIr192, "ISO_IR 192"},
      {"ISO 2022 IR 87", CharSet::Iso2022Ir87, "ISO 2022 IR 87"},
      {"GB18030", CharSet::Gb18030, "GB18030"},
      {"??", CharSet::Unknown, "??"},
      {"", CharSet::DefaultRepertoire, ""},
      {"  ", CharSet::DefaultRepertoire, ""},
      {"ISO_IR 999", CharSet::Unknown, "ISO_IR 999"},
  };
  for (const Case& c : cases) {
    const CodedStringDataType<CharSet::Enum> value(c.text);
    EXPECT_EQ(value.GetValue(), c.value) << c.text;
    // A known term prints its table code, so " iso_ir 100 " comes out as "ISO_IR 100". Unknown has
    // no term to print, hence the original text is expected.
    EXPECT_EQ(value.ToString(), value.GetValue() == CharSet::Unknown ? std::string(c.text) : c.code)
        << c.text;
  }
}

TEST(CharSet, DescriptionsNameLanguageAndRepertoires) {
  // The second argument supplies the term for an unknown set, as in the "ISO_IR 999" case below;
  // known sets are described by their own term.
  EXPECT_EQ(CharSet::Describe(CharSet::Iso2022Ir13, ""),
            "'ISO 2022 IR 13' (Japanese - JIS X 0201: Romaji (G0), JIS X 0201: Katakana (G1))");
  EXPECT_EQ(CharSet::Describe(CharSet::DefaultRepertoire, ""),
            "'' (Default Repertoire - ISO 646 (G0))");
  EXPECT_EQ(CharSet::Describe(CharSet::Unknown, "ISO_IR 999"),
            "'ISO_IR 999' (Unknown Character Set - N/a)");
  EXPECT_EQ(CharSet::Describe(CharSet::Iso2022Ir126, ""),
            "'ISO 2022 IR 126' (Greek - ISO 646 (G0), ISO 8859 Supplementary Set (G1))");
  EXPECT_EQ(CharSet::Describe(CharSet::IsoIr166, ""),
            "'ISO_IR 166' (Thai - ISO 646 (G0), TIS 620-2533 (1990) (G1))");
  EXPECT_EQ(CodedStringDataType<CharSet::Enum>("ISO_IR 144").Describe(),
            "'ISO_IR 144' (Cyrillic - ISO 646 (G0), ISO 8859 Supplementary Set (G1))");
}

TEST(CharSet, ColumnsOfTheTable) {
  // One row holds the two escape sequences, the two encodings, and the results of the two mappings
  // between plain and ISO 2022 terms.
  struct Case {
    int32_t value;
    const char* g0Escape;
    const char* g1Escape;
    int32_t g0Encoding;
    int32_t g1Encoding;
    int32_t codeExtension;
    int32_t base;
  };
  // The last two columns lead in opposite directions: 3 has the code extension 15, and 15 belongs
  // to base 3. For the single-byte terms the distance is 12, as in 19 to 7. The Japanese
  // multi-byte terms 25 and 27 share extension 27 and base 25, 26 maps to itself both ways, and 28
  // and 29 have no extension (0) but are their own base.
  const Case cases[] = {
      {1, "", "", TextEncoding::IsoIr6, 0, 13, 1},
      {2, "", "", TextEncoding::JisX0201, 0, 14, 2},
      {3, "", "", TextEncoding::IsoIr100, 0, 15, 3},
      {13, "\x1B(B", "", TextEncoding::IsoIr6, 0, 13, 1},
      // The katakana of ISO 2022 IR 13 are read as JIS X 0201 katakana, its Romaji as Romaji.
      {14, "\x1B(J", "\x1B)I", TextEncoding::IsoIr14, TextEncoding::JisX0201, 14, 2},
      {19, "\x1B(B", "\x1B-F", TextEncoding::IsoIr6, TextEncoding::IsoIr126, 19, 7},
      {25, "\x1B$B", "", TextEncoding::JisX0208, 0, 27, 25},
      {26, "", "\x1B$)C", 0, TextEncoding::EucKr, 26, 26},
      {27, "\x1B$(D", "", TextEncoding::IsoIr159, 0, 27, 25},
      {28, "", "", TextEncoding::Utf8, 0, 0, 28},
      {29, "", "", TextEncoding::Gb18030, 0, 0, 29},
      {0, "", "", 0, 0, 0, 0},
      {30, "", "", 0, 0, 0, 0},  // outside the table: as the unknown set
      {-1, "", "", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto value = static_cast<CharSet::Enum>(c.value);
    EXPECT_EQ(CharSet::GetG0EscapeSequence(value), c.g0Escape) << c.value;
    EXPECT_EQ(CharSet::GetG1EscapeSequence(value), c.g1Escape) << c.value;
    EXPECT_EQ(CharSet::GetG0Encoding(value), c.g0Encoding) << c.value;
    EXPECT_EQ(CharSet::GetG1Encoding(value), c.g1Encoding) << c.value;
    EXPECT_EQ(CharSet::ToCodeExtension(value), c.codeExtension) << c.value;
    EXPECT_EQ(CharSet::ToBaseRepertoire(value), c.base) << c.value;
  }
  // The two ranges overlap: 25 to 27 are both code extensions and multi-byte, 28 and 29 are
  // multi-byte without being extensions. The loop starts at -1 and ends at 30 to cover one number
  // beyond either end.
  for (int32_t v = -1; v <= 30; ++v) {
    const auto value = static_cast<CharSet::Enum>(v);
    EXPECT_EQ(CharSet::IsCodeExtension(value), v >= 13 && v <= 27) << v;
    EXPECT_EQ(CharSet::IsMultiByte(value), v >= 25 && v <= 29) << v;
  }
}

TEST(CharSetEscapeSequence, HoldsTheSixteenSequencesOfTheIso2022Terms) {
  const CharSetEscapeSequence& table = CharSetEscapeSequence::Instance();
  // Equal addresses show that callers share one table.
  EXPECT_EQ(&table, &CharSetEscapeSequence::Instance());
  const std::pair<const char*, int32_t> expected[] = {
      {"\x1B$(D", 25}, {"\x1B$)C", 20}, {"\x1B$B", 24}, {"\x1B(B", 9},  {"\x1B(J", 23},
      {"\x1B)I", 22},  {"\x1B-A", 10},  {"\x1B-B", 11}, {"\x1B-C", 12}, {"\x1B-D", 13},
      {"\x1B-F", 14},  {"\x1B-G", 15},  {"\x1B-H", 16}, {"\x1B-L", 17}, {"\x1B-M", 18},
      {"\x1B-T", 19},
  };
  ASSERT_EQ(table.GetEntries().size(), 16u);
  // The added "xy" shows that a sequence is recognised at the start of a longer text. The message
  // skips the first byte, the escape character, so that the output stays printable.
  for (const auto& e : expected) EXPECT_EQ(table.Find(std::string(e.first) + "xy").encoding, e.second) << e.first + 1;
  // Three bytes first, then four.
  EXPECT_EQ(table.Find("\x1B$(D0!").escape, "\x1B$(D");
  // The byte after the escape character decides the half: ")" designates G1, "(" designates G0.
  EXPECT_TRUE(table.Find("\x1B)I").designatesG1);
  EXPECT_FALSE(table.Find("\x1B(J").designatesG1);
  // Text without a known sequence at its start gives an entry with an empty escape and encoding 0,
  // so callers test for emptiness. A sequence cut short, as in the last check, counts as not
  // found.
  EXPECT_EQ(table.Find("abc").escape, "");
  EXPECT_EQ(table.Find("abc").encoding, 0);
  EXPECT_EQ(table.Find("\x1B$").escape, "");
}

TEST(MultiCharSetDataType, ConstructionAndTermLists) {
  // A set built without arguments is not empty: it holds the default repertoire, value 1.
  EXPECT_EQ(ValuesOf(MultiCharSetDataType()), std::vector<int32_t>({1}));
  // A multi-byte ISO 2022 term cannot stand alone here, so the constructor puts ISO 2022 IR 6 (13)
  // before it. UTF-8 (28) and Latin-1 (3) remain single.
  EXPECT_EQ(ValuesOf(MultiCharSetDataType(CharSet::Iso2022Ir87)), std::vector<int32_t>({13, 25}));
  EXPECT_EQ(ValuesOf(MultiCharSetDataType(CharSet::Iso2022Ir149)), std::vector<int32_t>({13, 26}));
  EXPECT_EQ(ValuesOf(MultiCharSetDataType(CharSet::IsoIr192)), std::vector<int32_t>({28}));
  EXPECT_EQ(ValuesOf(MultiCharSetDataType(CharSet::IsoIr100)), std::vector<int32_t>({3}));

  MultiCharSetDataType set;
  // An empty text still counts as one term, the default repertoire.
  EXPECT_EQ(set.SetCode("", "\\"), 1);
  EXPECT_EQ(ValuesOf(set), std::vector<int32_t>({1}));
  // The empty first term becomes 13 and not 1, because a second term follows and code extensions
  // are in use. Compare the single empty term above.
  EXPECT_EQ(ValuesOf("\\ISO 2022 IR 149"), std::vector<int32_t>({13, 26}));
  // When the first term is given, nothing is put before it.
  EXPECT_EQ(ValuesOf("ISO 2022 IR 100\\ISO 2022 IR 126"), std::vector<int32_t>({15, 19}));
  EXPECT_EQ(ValuesOf("ISO 2022 IR 13\\ISO 2022 IR 87"), std::vector<int32_t>({14, 25}));

  // The call replaces the term set earlier, so two terms are counted and not three.
  EXPECT_EQ(set.SetCode("\\ISO 2022 IR 87", "\\"), 2);
  // The empty first term is written out in full, so the text differs from the one that was read.
  EXPECT_EQ(set.ToString("\\"), "ISO 2022 IR 6\\ISO 2022 IR 87");
  EXPECT_TRUE(set.UsesCodeExtensions());
  // Both sets hold Latin-1, but only the ISO 2022 spelling of the term announces escape sequences.
  EXPECT_FALSE(MultiCharSetDataType(CharSet::IsoIr100).UsesCodeExtensions());
  EXPECT_TRUE(MultiCharSetDataType(CharSet::Iso2022Ir100).UsesCodeExtensions());
}

TEST(MultiCharSetDataType, EqualityAndWhetherToWriteIt) {
  MultiCharSetDataType a(CharSet::Iso2022Ir87);
  MultiCharSetDataType b;
  // Without a separator argument the list is still cut at the backslash, giving the same two
  // items, 13 and 25, as the constructor.
  b.SetCode("\\ISO 2022 IR 87");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == MultiCharSetDataType(CharSet::Iso2022Ir149));
  EXPECT_FALSE(a == MultiCharSetDataType());
  b[1].Reset();  // an unset item makes them differ
  EXPECT_FALSE(a == b);

  // With true, the default repertoire may be left out; with false it has to be written. Sets with
  // other terms are written even with true.
  EXPECT_FALSE(MultiCharSetDataType().MustBeWritten(true));
  EXPECT_TRUE(MultiCharSetDataType().MustBeWritten(false));
  EXPECT_TRUE(MultiCharSetDataType(CharSet::IsoIr100).MustBeWritten(true));
  EXPECT_TRUE(MultiCharSetDataType(CharSet::Iso2022Ir87).MustBeWritten(true));
  MultiCharSetDataType empty;
  // After Reset the set has no term to write, which differs from holding the default repertoire,
  // though both give false here.
  empty.Reset();
  EXPECT_FALSE(empty.MustBeWritten(true));
}

struct SplitCase {
  const char* term;
  std::string raw;
  char delimiter;
  std::vector<std::string> pieces;
};

TEST(SplitDicomText, FindsDelimitersOnlyWhereTheyAreCharacters) {
  // Pieces keep their escape sequences, since each must be readable by itself, and an empty text
  // gives one empty piece. In the GB18030 rows the bytes are 81 5C, 5C, 61, 81 5E, 5E, 62. The
  // first 5C and the first 5E are second halves of characters, so a cut happens only at the next
  // 5C or 5E.
  const SplitCase cases[] = {
      {"ISO_IR 100", "Buc^J\xE9r\xF4me", '^', {"Buc", "J\xE9r\xF4me"}},
      {"ISO_IR 100", "", '^', {""}},
      // "$^" is one JIS X 0208 character: no cut inside it.
      {"\\ISO 2022 IR 87", kEsc + "$B$d$^$@" + kEsc + "(B^" + kEsc + "$B$?$m$&" + kEsc + "(B", '^',
       {kEsc + "$B$d$^$@" + kEsc + "(B", kEsc + "$B$?$m$&" + kEsc + "(B"}},
      // Korean switches only G1: no escape sequence before the delimiters.
      {"\\ISO 2022 IR 149", "Hong=" + kEsc + "$)C\xFB\xF3^" + kEsc + "$)C\xD1\xCE", '=',
       {"Hong", kEsc + "$)C\xFB\xF3^" + kEsc + "$)C\xD1\xCE"}},
      {"\\ISO 2022 IR 149", kEsc + "$)C\xFB\xF3^" + kEsc + "$)C\xD1\xCE", '^',
       {kEsc + "$)C\xFB\xF3", kEsc + "$)C\xD1\xCE"}},
      // GB18030 characters whose second byte is "\" or "^".
      {"GB18030", "\x81\x5C\\a\x81^^b", '\\', {"\x81\x5C", "a\x81^^b"}},
      {"GB18030", "\x81\x5C\\a\x81^^b", '^', {"\x81\x5C\\a\x81^", "b"}},
  };
  for (const SplitCase& c : cases) {
    std::vector<std::string> pieces;
    // The return value is the number of pieces and has to agree with the vector that is filled.
    EXPECT_EQ(SplitDicomText(dmtest::CharSets(c.term), c.raw, c.delimiter, pieces), c.pieces.size())
        << c.term;
    EXPECT_EQ(pieces, c.pieces) << c.term;
  }
}

// Decodes the raw text under the given terms and reduces the segments to pairs of text and
// encoding, so that one comparison checks both where the text was cut and how each part is to be
// read.
std::vector<std::pair<std::string, int32_t>> SegmentsOf(const std::string& term,
                                                        const std::string& raw) {
  EncodedStringList list;
  DecodeDicomText(dmtest::CharSets(term), raw, list);
  std::vector<std::pair<std::string, int32_t>> segments;
  for (const EncodedString& s : list.GetSegments()) segments.emplace_back(s.GetText(), s.GetEncoding());
  return segments;
}

using Segments = std::vector<std::pair<std::string, int32_t>>;

// The known escape sequences are consumed: they choose the encoding of what follows and do not
// appear in a segment. Some literals below are written in two parts, such as "\xD4\xCF" "ab",
// because a hexadecimal escape takes in all hexadecimal digits after it and would swallow the
// letters a and b.
TEST(DecodeDicomText, CutsAtEscapeSequencesIntoSegmentsOfOneEncoding) {
  // Six letters, two kanji and the return to ASCII, which adds no text.
  EXPECT_EQ(SegmentsOf("\\ISO 2022 IR 87", "ABCDEF" + kEsc + "$B;3ED" + kEsc + "(B"),
            Segments({{"ABCDEF", TextEncoding::IsoIr6}, {";3ED", TextEncoding::JisX0208}}));
  // A single-repertoire set: one segment.
  EXPECT_EQ(SegmentsOf("ISO_IR 100", "J\xE9r\xF4me"),
            Segments({{"J\xE9r\xF4me", TextEncoding::IsoIr100}}));
  // Both bytes are above 7F, yet no escape sequence is needed, because the single term fixes the
  // encoding of the whole text.
  EXPECT_EQ(SegmentsOf("ISO_IR 13", "\xD4\xCF"), Segments({{"\xD4\xCF", TextEncoding::JisX0201}}));
  // Katakana before any escape sequence: ISO 2022 IR 13 starts with them in G1.
  EXPECT_EQ(SegmentsOf("ISO 2022 IR 13\\ISO 2022 IR 87", "\xD4\xCF" "ab"),
            Segments({{"\xD4\xCF" "ab", TextEncoding::JisX0201}}));
  // A single ISO 2022 term starts with its G1 set designated.
  EXPECT_EQ(SegmentsOf("ISO 2022 IR 100", "J\xE9r\xF4me"),
            Segments({{"J\xE9r\xF4me", TextEncoding::IsoIr100}}));
  // Katakana designated to G1 beside ASCII in G0: the halves are read apart.
  EXPECT_EQ(SegmentsOf("\\ISO 2022 IR 13", "ab" + kEsc + ")I" + "cd\xB1\xB2"),
            Segments({{"ab", TextEncoding::IsoIr6},
                      {"cd", TextEncoding::IsoIr6},
                      {"\xB1\xB2", TextEncoding::JisX0201}}));
  // G1 designations stay when G0 changes.
  EXPECT_EQ(SegmentsOf("ISO 2022 IR 100\\ISO 2022 IR 126",
                       kEsc + "-F\xC4" + kEsc + "(B" + "a\xE9"),
            Segments({{"\xC4", TextEncoding::IsoIr126}, {"a\xE9", TextEncoding::IsoIr126}}));
  // An escape sequence we do not know is kept with its bytes.
  EXPECT_EQ(SegmentsOf("\\ISO 2022 IR 87", "a" + kEsc + "$@xy"),
            Segments({{"a", TextEncoding::IsoIr6}, {kEsc + "$@xy", TextEncoding::Ascii}}));
}

TEST(MediaApplicationProfile, Texts) {
  EXPECT_EQ(MediaApplicationProfile::ToCode(MediaApplicationProfile::StdGenCd, "x"), "STD-GEN-CD");
  EXPECT_EQ(MediaApplicationProfile::ToCode(MediaApplicationProfile::StdGenDvdRam, "x"),
            "STD-GEN-DVD-RAM");
  EXPECT_EQ(MediaApplicationProfile::ToCode(MediaApplicationProfile::StdDenCd, "x"), "STD-DEN-CD");
  // NoProfile has an empty code of its own, so the fallback "x" is not used. The number 9 has no
  // code and gives back the caller's text.
  EXPECT_EQ(MediaApplicationProfile::ToCode(MediaApplicationProfile::NoProfile, "x"), "");
  EXPECT_EQ(MediaApplicationProfile::ToCode(static_cast<MediaApplicationProfile::Enum>(9), "RAW"),
            "RAW");
}

}  // namespace
