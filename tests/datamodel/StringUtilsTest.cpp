/*
 * Settles the edge cases of the string helpers: splitting, cutting, trimming, number texts in both
 * directions and a hex dump line. Most tests run a table of inputs and expected results, so a
 * further case is one more row. Reading numbers is lenient: in these cases StringToDouble,
 * StringToInt and StringToUnsigned return true even for text that is no number and then give 0, so
 * the return value does not reveal bad input.
 */
#include <gtest/gtest.h>

#include <locale>
#include <string>
#include <vector>

#include "datamodel/StringUtils.h"

using namespace ZenaraDental::DataModule;

namespace {

struct TokenCase {
  std::string text;
  std::string separator;
  std::vector<std::string> pieces;
};

// The byte that opens an ISO 2022 escape sequence, which is where texts with several character
// sets are split.
const std::string kEscape = "\x1b";

}  // namespace

TEST(StringUtils, SplitStringKeepsEveryEmptyPiece) {
  // An empty text still gives one piece, an empty one. In a=b==c the separator is matched as a
  // whole, so the single = stays inside its piece.
  const TokenCase cases[] = {
      {"", "^", {""}},
      {"a^^b", "^", {"a", "", "b"}},
      {"^a^", "^", {"", "a", ""}},
      {"a=b==c", "==", {"a=b", "c"}},
      {"1.5\\2.5\\3", "\\", {"1.5", "2.5", "3"}},
  };
  for (const TokenCase& c : cases) {
    // The old entry makes the comparison fail if the pieces are appended instead of replacing what
    // the vector held.
    std::vector<std::string> pieces{"stale"};
    EXPECT_EQ(SplitString(c.text, c.separator, pieces), c.pieces.size()) << c.text;
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
}

TEST(StringUtils, SplitBeforeStartsPiecesWithTheSeparator) {
  // The separator stays at the head of the piece it opens. A text that begins with it gets no
  // empty piece in front, and of two in a row the first forms a piece by itself.
  const TokenCase cases[] = {
      {"ab" + kEscape + "$Bcd", kEscape, {"ab", kEscape + "$Bcd"}},
      {kEscape + "(Jab" + kEscape + "$Bcd", kEscape, {kEscape + "(Jab", kEscape + "$Bcd"}},
      {kEscape + kEscape + "x", kEscape, {kEscape, kEscape + "x"}},
      {"plain", kEscape, {"plain"}},
  };
  for (const TokenCase& c : cases) {
    std::vector<std::string> pieces;
    EXPECT_EQ(SplitBefore(c.text, c.separator, pieces), c.pieces.size());
    EXPECT_EQ(pieces, c.pieces);
  }
  std::vector<std::string> pieces;
  EXPECT_EQ(SplitBefore("a,b", ",", pieces), 2u);
  EXPECT_EQ(pieces[1], ",b");
}

TEST(StringUtils, CuttingAndTrimming) {
  EXPECT_EQ(Right("abc", 5), "abc");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Left("abc", 0), "");
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Mid("abcdef", 2, 3), "cde");
  EXPECT_EQ(Mid("abc", 1, 10), "bc");
  EXPECT_EQ(Mid("abc", 7, 1), "");  // out of range gives nothing instead of throwing
  EXPECT_EQ(Trim("   ", kWhiteSpaces), "");
  EXPECT_EQ(Trim(" \tab c\r\n", kWhiteSpaces), "ab c");
  EXPECT_EQ(Trim(" ab ", ""), " ab ");
  EXPECT_EQ(TrimLeft("xxab", 'x'), "ab");
  // A null character set still trims white space, whereas the empty set above trims nothing.
  EXPECT_EQ(TrimRight("ab \n", static_cast<const char*>(nullptr)), "ab");
  // The length 4 keeps both null characters in the string; without it the literal would end before
  // the first and leave nothing to trim.
  EXPECT_EQ(TrimRight(std::string("ab\0\0", 4), '\0'), "ab");
  EXPECT_EQ(TrimChar("__a_b__", '_'), "a_b");
  EXPECT_EQ(RemovePrefix("ISO_IR 100", "ISO_IR "), "100");
  EXPECT_EQ(RemovePrefix("abc", ""), "abc");
  EXPECT_EQ(RemovePrefix("abc", "abcd"), "abc");
  EXPECT_EQ(AppendChars("12", '9', 3), "12999");
  EXPECT_EQ(ReplaceChar("a,b,,c", ',', '.'), "a.b..c");
  EXPECT_EQ(RemoveChar("a^b^c", '^'), "abc");
  // Only ASCII letters change. The byte E9 keeps its value, so a letter outside ASCII is not
  // altered.
  EXPECT_EQ(ToUpper("ab\xe9z1"), "AB\xe9Z1");
  EXPECT_EQ(ToLower("AB\xc9Z1"), "ab\xc9z1");
}

TEST(StringUtils, StartsAndEndsWith) {
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_TRUE(StartsWith("abc", "ab"));
  EXPECT_FALSE(StartsWith("ab", "abc"));
  EXPECT_FALSE(StartsWith("xabc", "abc"));
  // An empty text counts as a prefix of abc but not as its suffix; as a suffix it matches only the
  // empty text here.
  EXPECT_FALSE(EndsWith("abc", ""));
  EXPECT_TRUE(EndsWith("", ""));
  EXPECT_TRUE(EndsWith("abc", "bc"));
  EXPECT_FALSE(EndsWith("bc", "abc"));
  EXPECT_TRUE(StringEquals("a", "a"));
  EXPECT_FALSE(StringEquals("a", "A"));
}

TEST(StringUtils, IntegerTexts) {
  struct Case {
    std::string actual;
    std::string expected;
  };
  // The flags select hexadecimal and then the 0x prefix, which stands outside the width: 255 at
  // width 4 becomes 0x00ff. In padded decimal texts the second flag writes a plus sign instead.
  // Signs count towards the width, so -5 at width 3 becomes 0-5, and a longer number such as 12345
  // is not cut. The lowest int is written as a subtraction because 2147483648 does not fit an int
  // literal.
  const Case cases[] = {
      {IntToString(255, true, true), "0xff"},
      {IntToString(255, false, true), "255"},
      {IntToString(-1, true, false), "ffffffff"},
      {IntToString(-2147483647 - 1), "-2147483648"},
      {UIntToString(4294967295u), "4294967295"},
      {UIntToString(4096u, true, true), "0x1000"},
      {ToDecimalString(-42), "-42"},
      {IntToPaddedString(255, 4, true, false), "00ff"},
      {IntToPaddedString(255, 4, true, true), "0x00ff"},
      {IntToPaddedString(7, 6, false, false), "000007"},
      {IntToPaddedString(-5, 3, false, false), "0-5"},
      {IntToPaddedString(30, 4, false, true), "0+30"},
      {IntToPaddedString(12345, 3, false, false), "12345"},
      {IntToPaddedString(-1, 4, true, false), "ffffffff"},
      {IntToPaddedString(10, 4, true, false), "000a"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(StringUtils, DoubleTextsIgnoreTheUserLocale) {
  // A global locale with a decimal comma and digit grouping must change nothing.
  struct GroupingComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // New streams take over the global locale, so a helper that relied on it would write 0,5. The
  // locale owns the facet and deletes it. The previous locale is kept and put back at the end,
  // because the setting applies to the whole process and would reach later tests.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new GroupingComma));

  EXPECT_EQ(DoubleToString(0.5), "0.5");
  // Eight significant digits are kept, so nine digits are rounded and need an exponent, while
  // 1234.5678 just fits. With scientific or fixed, the eight digits are those after the point.
  EXPECT_EQ(DoubleToString(123456789.0), "1.2345679E+08");
  EXPECT_EQ(DoubleToString(0.00001234), "1.234E-05");
  EXPECT_EQ(DoubleToString(1234.5678), "1234.5678");
  EXPECT_EQ(DoubleToString(1.5, std::ios_base::scientific), "1.50000000E+00");
  EXPECT_EQ(DoubleToString(-0.25, std::ios_base::fixed), "-0.25000000");

  double out = -1;
  // A comma is read as the decimal point, whatever the locale.
  EXPECT_TRUE(StringToDouble("1,5", out));
  EXPECT_DOUBLE_EQ(out, 1.5);
  EXPECT_TRUE(StringToDouble("  -2.25e1", out));
  EXPECT_DOUBLE_EQ(out, -22.5);

  std::locale::global(previous);
}

TEST(StringUtils, StringToDoubleGivesZeroForWhatIsNoWholeNumber) {
  // Leading blanks are accepted above, but anything left over behind the number, even one blank,
  // turns the result into 0.
  for (const char* text : {"abc", "1.5 ", "", "1.5x", "1.2.3", "1,5,0"}) {
    double out = 99;
    EXPECT_TRUE(StringToDouble(text, out)) << text;
    EXPECT_EQ(out, 0.0) << text;
  }
  // This variant returns the given fallback on failure, so a failure can be told from a 0 that was
  // read. 1e999 is too large for a double and counts as a failure.
  EXPECT_DOUBLE_EQ(ParserInternal::StringToDouble("2,75", 7.0), 2.75);
  EXPECT_DOUBLE_EQ(ParserInternal::StringToDouble("2.75", 7.0), 2.75);
  EXPECT_DOUBLE_EQ(ParserInternal::StringToDouble("2.75;", 7.0), 7.0);
  EXPECT_DOUBLE_EQ(ParserInternal::StringToDouble("1e999", 7.0), 7.0);
}

TEST(StringUtils, StringToIntReadsALeadingNumber) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Reading stops at the first character that does not fit, so 3.9 gives 3 without rounding.
  // 99999999999 exceeds 32 bits and gives 0, not the largest int.
  const Case cases[] = {{"42", 42},   {"  -17", -17}, {"12abc", 12}, {"3.9", 3},
                        {"abc", 0},   {"", 0},        {"+5", 5},     {"99999999999", 0}};
  for (const Case& c : cases) {
    int32_t out = 123;
    EXPECT_TRUE(StringToInt(c.text, out));
    EXPECT_EQ(out, c.value) << c.text;
  }
  uint32_t u = 1;
  // 4000000000 lies above the signed limit but fits 32 unsigned bits, and the trailing blank is
  // ignored.
  EXPECT_TRUE(StringToUnsigned("4000000000 ", u));
  EXPECT_EQ(u, 4000000000u);
  EXPECT_TRUE(StringToUnsigned("x1", u));
  EXPECT_EQ(u, 0u);
}

TEST(StringUtils, HexDumpLine) {
  unsigned char bytes[20];
  for (int i = 0; i < 20; ++i) bytes[i] = static_cast<unsigned char>(0xa0 + i);
  EXPECT_EQ(HexDumpLine(1, bytes, 20, ""), "00000010  b0 b1 b2 b3 ");
  EXPECT_EQ(HexDumpLine(0, bytes, 20, "> "),
            "> 00000000  a0 a1 a2 a3 a4 a5 a6 a7  a8 a9 aa ab ac ad ae af ");
  EXPECT_EQ(HexDumpLine(2, bytes, 20, ""), "00000020  ");
}
