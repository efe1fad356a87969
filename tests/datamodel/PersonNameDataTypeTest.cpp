// Person names: their DICOM text forms, and the real names of pydicom's character-set files
// decoded from their raw bytes and written back.
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RowTestSupport.h"
#include "TestData.h"
#include "datamodel/PersonNameDataType.h"
#include "datamodel/StringUtils.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using dmtest::kEsc;

namespace {

// Gives the name in UTF-8 with its three groups, the form in which the tests compare names. Unlike
// the DICOM form it keeps a group that repeats an earlier one.
std::string Utf8(const PersonNameDataType& name) {
  return name.ToString("^", "=", TextEncoding::Utf8);
}

TEST(PersonNameDataType, GroupsAndComponentsOfTheText) {
  PersonNameDataType name;
  EXPECT_TRUE(name.IsEmpty());
  // The empty third component is not stored and the trailing blanks are cut, which leaves Family,
  // Given and Prefix: a count of 3, though the prefix stands at position four.
  name.SetDicomValue(MultiCharSetDataType(), "Family^Given^^Prefix  ");
  const PersonNameDataType::Group& alphabetic = name.GetGroup(0);
  EXPECT_EQ(alphabetic.GetCount(), 3u);
  EXPECT_EQ(name.GetComponent(PersonNameComponent::FamilyName).ToString(), "Family");
  EXPECT_EQ(name.GetComponent(PersonNameComponent::GivenName).ToString(), "Given");
  EXPECT_TRUE(name.GetComponent(PersonNameComponent::MiddleName).IsUnset());
  EXPECT_EQ(name.GetComponent(PersonNameComponent::NamePrefix).ToString(), "Prefix");
  EXPECT_EQ(alphabetic.GetCount(), 3u);  // reading a missing component adds none
  EXPECT_TRUE(name.GetGroup(1).IsNull());
  EXPECT_TRUE(name.GetGroup(2).IsNull());

  // The two equals signs leave the middle group empty; the last text must land in group 2 rather
  // than move up to group 1.
  name.SetDicomValue(MultiCharSetDataType(), "Yamada^Tarou==Yamada^Tarou");
  EXPECT_EQ(name.GetGroup(0).GetCount(), 2u);
  EXPECT_TRUE(name.GetGroup(1).IsNull());
  EXPECT_EQ(name.GetGroup(2).GetEncodedValue("^", TextEncoding::Utf8), "Yamada^Tarou");

  // More than three groups is no name: only the first group is kept.
  name.SetDicomValue(MultiCharSetDataType(), "A=B=C=D");
  EXPECT_EQ(Utf8(name), "A");
}

TEST(PersonNameDataType, TextForms) {
  struct Case {
    const char* alphabetic;
    const char* ideographic;
    const char* phonetic;
    const char* dicom;
    const char* text;
  };
  // In the DICOM form a group that equals an earlier one is dropped: the fifth case has B^P as
  // second and third group and writes it once. An empty middle group keeps its equals sign when a
  // different third group follows, and leading empty components keep their carets, as position
  // tells which component a text is.
  const Case cases[] = {
      {"Buc^Paul", "", "", "Buc^Paul", "Buc^Paul"},
      {"Buc^Paul", "Buc^Paul", "", "Buc^Paul", "Buc^Paul=Buc^Paul"},
      {"Buc^Paul", "", "Buc^Paul", "Buc^Paul", "Buc^Paul==Buc^Paul"},
      {"Buc^Paul", "", "Bukk^Pol", "Buc^Paul==Bukk^Pol", "Buc^Paul==Bukk^Pol"},
      {"Buc^Paul", "B^P", "B^P", "Buc^Paul=B^P", "Buc^Paul=B^P=B^P"},
      {"^^^Dr", "", "", "^^^Dr", "^^^Dr"},
  };
  for (const Case& c : cases) {
    PersonNameDataType name;
    const MultiCharSetDataType set;
    name.GetGroup(0).SetDicomValue(set, c.alphabetic, "^");
    name.GetGroup(1).SetDicomValue(set, c.ideographic, "^");
    name.GetGroup(2).SetDicomValue(set, c.phonetic, "^");
    EXPECT_EQ(name.GetDicomValue(set), c.dicom) << c.dicom;
    EXPECT_EQ(Utf8(name), c.text) << c.text;
  }
}

TEST(PersonNameDataType, ComponentsCopiesAndClearing) {
  PersonNameDataType name;
  name.Component(PersonNameComponent::FamilyName).SetValue("Buc");
  name.Component(PersonNameComponent::GivenName).SetValue("J\xC3\xA9r\xC3\xB4me");
  name.SetPresent(true);
  // Components hold text apart from any character set; encoding happens on writing. In ISO_IR 100
  // é is the single byte E9 and ô is F4, against two bytes each in the UTF-8 given above.
  EXPECT_EQ(name.GetDicomValue(dmtest::CharSets("ISO_IR 100")), "Buc^J\xE9r\xF4me");

  PersonNameDataType copy(name);
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_EQ(Utf8(copy), "Buc^J\xC3\xA9r\xC3\xB4me");
  // Clearing removes the text but leaves the present flag up, and the copy made before keeps its
  // own components.
  name.Clear();
  EXPECT_TRUE(name.IsEmpty());
  EXPECT_TRUE(name.IsPresent());
  EXPECT_FALSE(copy.IsEmpty());
  copy = name;
  EXPECT_TRUE(copy.IsEmpty());

  // Names in containers describe themselves in UTF-8.
  CoreMultiDataType<PersonNameDataType, unsigned int> names;
  names[0].SetDicomValue(dmtest::CharSets("ISO_IR 100"), "Buc^J\xE9r\xF4me");
  // Index 1 is skipped, and the description shows the gap as an empty entry: the delimiter appears
  // twice in a row, four backslashes in the source text.
  names[2].SetDicomValue(dmtest::CharSets("ISO_IR 100"), "A==B");
  EXPECT_EQ(names.Describe("\\"), "Buc^J\xC3\xA9r\xC3\xB4me\\\\A==B");
}

TEST(PersonNameDataType, NameTheSetCannotHoldIsReported) {
  PersonNameDataType name;
  name.Component(PersonNameComponent::FamilyName).SetValue("\xE5\xB1\xB1\xE7\x94\xB0");
  std::string out;
  // Latin-1 has no code for these two kanji, so the call returns false and leaves the output empty
  // instead of writing part of the name.
  EXPECT_FALSE(name.TryGetDicomValue(dmtest::CharSets("ISO_IR 100"), out));
  EXPECT_EQ(out, "");
  // A set that holds it.
  EXPECT_TRUE(name.TryGetDicomValue(dmtest::CharSets("\\ISO 2022 IR 87"), out));
  // ESC $ B switches to the two-byte JIS X 0208 set, where ;3 and ED are the codes of the two
  // characters, and ESC ( B switches back to ASCII.
  EXPECT_EQ(out, kEsc + "$B;3ED" + kEsc + "(B");
  EXPECT_TRUE(name.TryGetDicomValue(dmtest::CharSets("ISO_IR 192"), out));
  EXPECT_EQ(out, "\xE5\xB1\xB1\xE7\x94\xB0");
}

// The raw text of an element, bytes as stored (trailing padding removed).
std::string RawText(DcmDataset& dataset, const DcmTagKey& tag) {
  OFString value;
  // A missing element reads as empty text, not as a failure.
  if (dataset.findAndGetOFStringArray(tag, value).bad()) return std::string();
  return std::string(value.c_str(), value.length());
}

// The Specific Character Set and the raw text of one element of a character-set file; false
// when the file cannot be read.
bool ReadCharsetFile(const std::string& name, const DcmTagKey& tag, MultiCharSetDataType& set,
                     std::string& raw) {
  DcmFileFormat file;
  if (file.loadFile((zdtest::PydicomDir() + "/../charset_files/" + name).c_str()).bad())
    return false;
  set = dmtest::CharSets(RawText(*file.getDataset(), DCM_SpecificCharacterSet));
  // An absent element still returns true with empty text; callers that need a value must check raw
  // themselves.
  raw = RawText(*file.getDataset(), tag);
  return true;
}

struct NameFile {
  const char* file;
  DcmTagKey tag;
  const char* utf8;
  bool sameBytes;  // written back exactly as stored
};

TEST(PersonNameDataType, RealNamesOfEveryCharacterSetDecodeAndRoundTrip) {
  ZD_REQUIRE_PYDICOM();
  const NameFile files[] = {
      {"chrArab.dcm", DCM_PatientName, "قباني^لنزار", true},
      {"chrFren.dcm", DCM_PatientName, "Buc^Jérôme", true},
      {"chrFrenMulti.dcm", DCM_PatientName, "Buc^Jérôme", true},
      {"chrGerm.dcm", DCM_PatientName, "Äneas^Rüdiger", true},
      {"chrGreek.dcm", DCM_PatientName, "Διονυσιος", true},
      {"chrH31.dcm", DCM_PatientName, "Yamada^Tarou=山田^太郎=やまだ^たろう", true},
      {"chrH32.dcm", DCM_PatientName, "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎=やまだ^たろう", true},
      {"chrHbrw.dcm", DCM_PatientName, "שרון^דבורה", true},
      {"chrI2.dcm", DCM_PatientName, "Hong^Gildong=洪^吉洞=홍^길동", true},
      {"chrJapMulti.dcm", DCM_PatientName, "やまだ^たろう", true},
      {"chrJapMultiExplicitIR6.dcm", DCM_PatientName, "やまだ^たろう", true},
      // Hangul in the first group; the set is not switched back to ASCII at the end.
      {"chrKoreanMulti.dcm", DCM_PatientName, "김희중", false},
      {"chrRuss.dcm", DCM_PatientName, "Люкceмбypг", true},
      {"chrX1.dcm", DCM_PatientName, "Wang^XiaoDong=王^小東", true},
      {"chrX2.dcm", DCM_PatientName, "Wang^XiaoDong=王^小东", true},
      {"chrSQEncoding.dcm", DCM_RequestingPhysician, "Doctor^Who^^MD", true},
      {"chrSQEncoding1.dcm", DCM_RequestingPhysician, "Doctor^Who^^MD", true},
  };
  for (const NameFile& f : files) {
    MultiCharSetDataType set;
    std::string raw;
    // Both assertions end the test at the first bad file, as the steps after them would compare
    // empty texts.
    ASSERT_TRUE(ReadCharsetFile(f.file, f.tag, set, raw)) << f.file;
    ASSERT_FALSE(raw.empty()) << f.file;

    PersonNameDataType name;
    name.SetDicomValue(set, raw);
    EXPECT_EQ(Utf8(name), f.utf8) << f.file;

    std::string written;
    EXPECT_TRUE(name.TryGetDicomValue(set, written)) << f.file;
    // An empty trailing group is not written again.
    if (f.sameBytes) {
      EXPECT_EQ(written, TrimRight(raw, '=')) << f.file;
    }
    // Reading the written bytes once more covers the file whose bytes may differ: the Korean name
    // need not match byte for byte but must give the same text.
    PersonNameDataType again;
    again.SetDicomValue(set, written);
    EXPECT_EQ(Utf8(again), f.utf8) << f.file;

    // And through UTF-8.
    std::string utf8;
    EXPECT_TRUE(name.TryGetDicomValue(dmtest::CharSets("ISO_IR 192"), utf8)) << f.file;
    // ISO_IR 192 is UTF-8, so the DICOM form matches the expected text directly; this holds as no
    // name in the table repeats a group.
    EXPECT_EQ(utf8, f.utf8) << f.file;
  }
}

struct TextFile {
  const char* file;
  DcmTagKey tag;
  std::vector<std::string> utf8;
};

TEST(PersonNameDataType, RealMultiValuedTextsSplitWhereTheDelimiterIsACharacter) {
  ZD_REQUIRE_PYDICOM();
  const TextFile files[] = {
      {"chrFrenMulti.dcm", DCM_RETIRED_OtherPatientIDs, {"eggs", "spam"}},
      {"chrFrenMulti.dcm", DCM_OtherPatientNames, {"Buc^Jérôme", "Buc^Jérôme"}},
      // JIS X 0208 codes may hold the byte of "\".
      {"chrJapMulti.dcm", DCM_OtherPatientNames, {"やまだ^たろう", "やまだ^たろう"}},
      {"chrKoreanMulti.dcm", DCM_StudyDescription, {"Chest"}},
  };
  for (const TextFile& f : files) {
    MultiCharSetDataType set;
    std::string raw;
    ASSERT_TRUE(ReadCharsetFile(f.file, f.tag, set, raw)) << f.file;

    std::vector<std::string> pieces;
    // The number of pieces is asserted because the loop below uses the piece index on the expected
    // list.
    ASSERT_EQ(SplitDicomText(set, raw, '\\', pieces), f.utf8.size()) << f.file;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      PersonNameDataType name;
      name.SetDicomValue(set, pieces[i]);
      EXPECT_EQ(Utf8(name), f.utf8[i]) << f.file << " " << i;
    }
    // Plain texts read as a multi-valued text, and written back as read.
    MultiCodedWStringDataType<unsigned int> texts;
    // The second road takes the whole raw text and splits it inside the container. It must find
    // the same number of values and join them again to the very bytes read, escape sequences
    // included.
    texts.SetDicomValue(set, raw, "\\");
    EXPECT_EQ(texts.GetCount(), f.utf8.size()) << f.file;
    std::string written;
    EXPECT_TRUE(texts.TryGetDicomValue(set, "\\", written)) << f.file;
    EXPECT_EQ(written, raw) << f.file;
  }
}

}  // namespace
