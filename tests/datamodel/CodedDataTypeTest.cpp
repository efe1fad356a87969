// Coded values over small enumerations shaped like the program's: raw unknown codes, a default
// that is not the unknown value, fixed texts, second spellings and number codes.
#include <gtest/gtest.h>

#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/EnumTable.h"
#include "datamodel/StringUtils.h"

using namespace ZenaraDental::DataModule;

namespace TestColour {
enum Enum : int32_t { Unknown = 0, Red = 1, Green = 2, Blue = 3 };
// The argument names the value used when no other is known; for TestGender below it is Other, so
// an unset holder starts there.
ZD_TEXT_ENUM_FUNCTIONS(Unknown)

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {0, "Unknown", "??", "Unknown Colour", 0},
      {1, "Red", "RED", "Red light", 0},
      {2, "Green", "GREEN", "Green light", 0},
      {3, "Blue", "BLUE", "Blue light", 0},
  };
  // Extra spellings are accepted on reading. "BLUE" is listed for 1 although it is the code of row
  // 3, a conflict which the row has to win.
  static const EnumCode kSecondSpellings[] = {{"R", 1}, {"G", 2}, {"BLUE", 1}};
  static const EnumTable table(kRows, EnumTable::Options().FurtherCodes(kSecondSpellings));
  return table;
}
}  // namespace TestColour

// Default 3, a fixed text for numbers outside, an empty description outside, and a normalised
// look-up.
namespace TestGender {
enum Enum : int32_t { Unknown = 0, Male = 1, Female = 2, Other = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Other)

std::string Normalise(const std::string& text) { return ToUpper(Trim(text, kWhiteSpaces)); }

const EnumTable& Table() {
  // Row 0 has a description but no code, which makes it an entry that exists without having a text
  // to write.
  static const EnumRow kRows[] = {
      {0, nullptr, nullptr, "Unknown", 0},
      {1, nullptr, "M", "Male", 0},
      {2, nullptr, "F", "Female", 0},
      {3, nullptr, "O", "Other", 0},
  };
  // The outside texts apply to numbers without a row, such as 9. The normalising function works on
  // the text being looked up, so " m\r\n" becomes "M" before it is compared.
  static const EnumTable table(
      kRows, EnumTable::Options().OutsideCode("UN").OutsideDescription("").Normalise(&Normalise));
  return table;
}
}  // namespace TestGender

// An empty code that the empty text must not reach (it gives the unknown value first).
namespace TestIntent {
enum Enum : int32_t { Unknown = 0, Default = 1, Presentation = 2 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)

const EnumTable& Table() {
  // Row 1 has an empty code, which is different from the missing code of row 0.
  static const EnumRow kRows[] = {
      {0, nullptr, nullptr, "Unknown Intent", 0},
      {1, nullptr, "", "Default Intent", 0},
      {2, nullptr, "FOR PRESENTATION", "Presentation", 0},
  };
  // Priority codes are tried before the codes of the rows. Without this entry the empty text would
  // match row 1 and give Default.
  static const EnumCode kFirst[] = {{"", 0}};
  static const EnumTable table(kRows, EnumTable::Options().PriorityCodes(kFirst, 1));
  return table;
}
}  // namespace TestIntent

namespace TestSignedness {
// 0 is a real value here, so the unknown value has to be -1.
enum Enum : int32_t { Unknown = -1, Unsigned = 0, Signed = 1 };
ZD_NUMBER_ENUM_FUNCTIONS(Unknown)

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {-1, nullptr, nullptr, "Unknown", 0},
      {0, nullptr, nullptr, "Unsigned Integer", 0},
      {1, nullptr, nullptr, "2's Complement", 0},
  };
  // The table must be told that -1 is the unknown value. Numbers are printed in hexadecimal with
  // at least four digits: 10 becomes "000a", and -1 needs eight digits, "ffffffff".
  static const EnumTable table(
      kRows, EnumTable::Options().UnknownValue(-1).Numbers(NumberForm::PaddedHex4));
  return table;
}
}  // namespace TestSignedness

namespace TestSign {
enum Enum : int32_t { Reverse = -1, Unknown = 0, Normal = 1 };
ZD_NUMBER_ENUM_FUNCTIONS(Unknown)

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {1, nullptr, nullptr, "Normal", 0},
      {-1, nullptr, nullptr, "Reverse", 0},  // out of order on purpose
      {0, nullptr, nullptr, "Unknown", 0},
  };
  // Without options the numbers are printed in plain decimal, sign included.
  static const EnumTable table(kRows);
  return table;
}
}  // namespace TestSign

// Values with gaps, as identifier ranges have.
namespace TestRanges {
enum Enum : int32_t { Invalid = 0 };
ZD_TEXT_ENUM_FUNCTIONS(Invalid)

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {0, nullptr, nullptr, "Invalid", 0},
      {10001, nullptr, "SMOOTH", "Smoothing", 0},
      {20001, nullptr, "GAMMA", "Gamma", 0},
  };
  // Numbers between the rows, such as 10002, have no entry and take this description.
  static const EnumTable table(kRows, EnumTable::Options().OutsideDescription("Invalid"));
  return table;
}
}  // namespace TestRanges

TEST(CodedStringDataType, KnownAndUnknownCodes) {
  CodedStringDataType<TestColour::Enum> known("RED");
  EXPECT_EQ(known.GetValue(), TestColour::Red);
  EXPECT_EQ(known.ToString(), "RED");
  EXPECT_EQ(known.Describe(), "'RED' (Red light)");

  // Exact matching: lower case and padding are unknown, and the text survives.
  for (const char* text : {"PURPLE", "red", "RED ", " RED", "", "??"}) {
    CodedStringDataType<TestColour::Enum> unknown{std::string(text)};
    EXPECT_EQ(unknown.GetValue(), TestColour::Unknown) << text;
    // A text that was read but not recognised still counts as set; unset means that nothing was
    // read or assigned.
    EXPECT_FALSE(unknown.IsUnset()) << text;
    EXPECT_EQ(unknown.ToString(), text);
    EXPECT_EQ(unknown.Describe(), "'" + std::string(text) + "' (Unknown Colour)");
  }
}

TEST(CodedStringDataType, FurtherCodesReadButWriteThePrimaryCode) {
  // Reading "G" finds Green through the extra spellings, but writing uses the row's code, so the
  // text changes to "GREEN".
  CodedStringDataType<TestColour::Enum> colour("G");
  EXPECT_EQ(colour.GetValue(), TestColour::Green);
  EXPECT_EQ(colour.ToString(), "GREEN");
  // A further code never takes a row's own code away.
  EXPECT_EQ(TestColour::FromCode("BLUE"), TestColour::Blue);
}

TEST(CodedStringDataType, ResetCopyAndAssignment) {
  CodedStringDataType<TestGender::Enum> never;
  // The holder reports its default value and prints that value's code while it is still unset, so
  // a caller who needs to tell the two apart must ask IsUnset.
  EXPECT_EQ(never.GetValue(), TestGender::Other);
  EXPECT_TRUE(never.IsUnset());
  EXPECT_EQ(never.ToString(), "O");
  EXPECT_EQ(never.Describe(), "'O' (Other)");

  CodedStringDataType<TestColour::Enum> colour("PURPLE");
  colour.SetPresent(true);
  CodedStringDataType<TestColour::Enum> copy(colour);
  EXPECT_EQ(copy.ToString(), "PURPLE");
  EXPECT_TRUE(copy.IsPresent());

  // Assigning a value keeps the stale text but prints the value's own code.
  colour = TestColour::Blue;
  // GetCode returns the text last read, ToString the text to write. The two differ after an
  // assignment by value, so GetCode does not tell the current value.
  EXPECT_EQ(colour.GetCode(), "PURPLE");
  EXPECT_EQ(colour.ToString(), "BLUE");

  colour.Reset();
  EXPECT_TRUE(colour.IsUnset());
  // Reset clears the value and text but leaves the present flag, which was set separately above.
  EXPECT_TRUE(colour.IsPresent());
  EXPECT_EQ(colour.GetCode(), "");

  // Reset empties the text of a value that was never set as well.
  CodedStringDataType<TestColour::Enum> target;
  target = copy;
  EXPECT_EQ(target.GetCode(), "PURPLE");
  target.Reset();
  // The second call meets a holder that is already unset and must leave it empty.
  target.Reset();
  EXPECT_EQ(target.GetCode(), "");
  EXPECT_EQ(target.ToString(), "");
}

TEST(CodedStringDataType, FixedTextsAndNormalisedLookUp) {
  EXPECT_EQ(TestGender::FromCode(" m\r\n"), TestGender::Male);
  CodedStringDataType<TestGender::Enum> padded(" f ");
  // The padded text was recognised, so the row's code is written and not the text as read.
  EXPECT_EQ(padded.ToString(), "F");

  // 9 has no row. The holder therefore uses the fixed outside texts, GetEntry gives a null
  // pointer, and GetEntryOrDefault falls back to the unknown row instead.
  CodedStringDataType<TestGender::Enum> outside(static_cast<TestGender::Enum>(9));
  EXPECT_EQ(outside.ToString(), "UN");
  EXPECT_EQ(outside.Describe(), "'UN' ()");
  EXPECT_EQ(TestGender::GetEntry(static_cast<TestGender::Enum>(9)), nullptr);
  EXPECT_EQ(TestGender::GetEntryOrDefault(static_cast<TestGender::Enum>(9)).description, "Unknown");
  // IsKnown accepts a number that has a row; IsValid also rules out the unknown value, which has
  // one.
  EXPECT_FALSE(TestGender::IsValid(TestGender::Unknown));
  EXPECT_TRUE(TestGender::IsKnown(TestGender::Unknown));

  CodedStringDataType<TestIntent::Enum> empty("");
  // The priority code gives Unknown for the empty text, yet Default, set by value below, also
  // prints as an empty text. Writing and reading Default back therefore does not restore it.
  EXPECT_EQ(empty.GetValue(), TestIntent::Unknown);
  EXPECT_EQ(empty.Describe(), "'' (Unknown Intent)");
  CodedStringDataType<TestIntent::Enum> byDefault(TestIntent::Default);
  EXPECT_EQ(byDefault.Describe(), "'' (Default Intent)");
}

TEST(CodedStringDataType, ValuesWithGaps) {
  EXPECT_EQ(TestRanges::FromCode("GAMMA"), 20001);
  EXPECT_EQ(TestRanges::ToDescription(static_cast<TestRanges::Enum>(10001)), "Smoothing");
  // 10002 follows directly on the row for 10001, but the look-up needs an exact match and must not
  // settle on a neighbour.
  EXPECT_EQ(TestRanges::GetEntry(static_cast<TestRanges::Enum>(10002)), nullptr);
  EXPECT_EQ(TestRanges::ToDescription(static_cast<TestRanges::Enum>(10002)), "Invalid");
  // No outside code was set for this table, so the caller's fallback is returned.
  EXPECT_EQ(TestRanges::ToCode(static_cast<TestRanges::Enum>(10002), "X"), "X");
}

TEST(CodedNumberDataType, NumberTextsAndUnknownNumbers) {
  struct Case {
    int32_t number;
    int32_t value;
    const char* text;
    const char* description;
  };
  // Unknown numbers lose their value but keep their text: 7 gives the value -1 and still prints
  // "0007". The last row is the unknown value itself given as a number.
  const Case signedness[] = {
      {1, 1, "0001", "2's Complement"},
      {0, 0, "0000", "Unsigned Integer"},
      {7, -1, "0007", "Unknown"},
      {10, -1, "000a", "Unknown"},
      {-1, -1, "ffffffff", "Unknown"},
  };
  for (const Case& c : signedness) {
    CodedNumberDataType<TestSignedness::Enum> v(c.number);
    EXPECT_EQ(v.GetValue(), c.value) << c.number;
    EXPECT_EQ(v.ToString(), c.text);
    EXPECT_EQ(v.Describe(), "'" + std::string(c.text) + "' (" + c.description + ")");
  }
  // The rows of this table are not in ascending order, and the look-up of -1, 0 and 1 has to work
  // all the same. An unlisted 5 becomes value 0 but still prints "5".
  const Case sign[] = {
      {-1, -1, "-1", "Reverse"},
      {1, 1, "1", "Normal"},
      {0, 0, "0", "Unknown"},
      {5, 0, "5", "Unknown"},
  };
  for (const Case& c : sign) {
    CodedNumberDataType<TestSign::Enum> v(c.number);
    EXPECT_EQ(v.GetValue(), c.value) << c.number;
    EXPECT_EQ(v.Describe(), "'" + std::string(c.text) + "' (" + c.description + ")");
  }
}

TEST(CodedNumberDataType, DefaultAndReset) {
  CodedNumberDataType<TestSignedness::Enum> v;
  EXPECT_EQ(v.GetValue(), -1);
  // Before a number is set, the raw number equals the unknown value, -1 here and not 0, which
  // would mean Unsigned.
  EXPECT_EQ(v.GetNumber(), -1);
  v.SetNumber(7);
  CodedNumberDataType<TestSignedness::Enum> copy(v);
  EXPECT_EQ(copy.ToString(), "0007");
  v.Reset();
  EXPECT_TRUE(v.IsUnset());
  EXPECT_EQ(v.GetValue(), -1);
  // Reset drops the raw number 7 as well as the value, while the copy taken before keeps its own.
  EXPECT_EQ(v.GetNumber(), -1);
}
