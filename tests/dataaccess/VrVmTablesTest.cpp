/*
 * Checks the value representation and value multiplicity tables against the lookups built on them:
 * text code to row index, and row index to flags, padding character and value width. The tests
 * walk the real tables row by row and compare by code, so a row whose flags change shows up as a
 * difference between two sets of codes. Indexes outside a table are probed apart from that,
 * because the accessors answer them with a default and not with an error.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "DictionaryTestSupport.h"

using namespace dictionarytest;

namespace {

// Exact search, kept apart from GetVRIndex so that the tests don't lean on the lookup they check.
// A code not in the table gives -1, for which GetVRValueWidth answers 1, so a code expected to
// have width 1 must be spelt as in the table.
std::int32_t VrIndexOf(const std::string& code) {
  for (std::int32_t i = 0; i < kVrTableSize; ++i)
    if (code == VrTable[i].code) return i;
  return -1;
}

TEST(VrTable, CodesMapToTheirRows) {
  for (std::int32_t i = 0; i < kVrTableSize; ++i) EXPECT_EQ(GetVRIndex(VrTable[i].code), i);
  // Equal sizes show that no two rows share a code, since a repeated one would leave the map
  // smaller than the table.
  EXPECT_EQ(BuildVRCodeMap().size(), static_cast<std::size_t>(kVrTableSize));

  // Case and surrounding white space don't count: " ob\r\n" finds row 13 just as "OB" does. A
  // blank inside the code or a third letter isn't dropped, so "O B" and "OBX" end at 0 like an
  // unknown code.
  const struct {
    const char* text;
    std::int32_t index;
  } cases[] = {
      {"OB", 13}, {" ob\r\n", 13}, {"\txs", 28}, {"UN", 25}, {"??", 0},
      {"", 0},    {"QQ", 0},       {"O B", 0},   {" \t", 0}, {"OBX", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetVRIndex(c.text), c.index) << '"' << c.text << '"';
}

TEST(VrTable, AccessorsFollowTheRowsAndDefaultOutsideTheTable) {
  std::set<std::string> padded, numeric, text, spacePadded, zeroPadded;
  for (std::int32_t i = 0; i < kVrTableSize; ++i) {
    const std::string code = VrTable[i].code;
    if (IsPaddedVR(i)) padded.insert(code);
    if (IsNumericVR(i)) numeric.insert(code);
    if (IsTextVR(i)) text.insert(code);
    if (GetVRPaddingChar(i) == ' ') spacePadded.insert(code);
    // The zero byte needs the padded flag beside it, because GetVRPaddingChar also answers '\0'
    // for an index outside the table.
    if (IsPaddedVR(i) && GetVRPaddingChar(i) == '\0') zeroPadded.insert(code);
  }
  EXPECT_EQ(padded, (std::set<std::string>{"AE", "CS", "DS", "IS", "LO", "LT", "OB", "PN", "SH",
                                           "ST", "TM", "UI", "UT", "OX"}));
  EXPECT_EQ(numeric,
            (std::set<std::string>{"DS", "FL", "FD", "IS", "SL", "SS", "UL", "US", "XS", "SW"}));
  EXPECT_EQ(text, (std::set<std::string>{"AE", "AS", "CS", "DA", "DS", "DT", "IS", "LO", "LT", "PN",
                                         "SH", "ST", "TM", "UI", "UT"}));
  EXPECT_EQ(spacePadded, (std::set<std::string>{"AE", "CS", "DS", "IS", "LO", "LT", "PN", "SH",
                                                "ST", "TM", "UT"}));
  EXPECT_EQ(zeroPadded, (std::set<std::string>{"OB", "UI", "OX"}));
  EXPECT_EQ(GetVRPaddingChar(VrIndexOf("US")), '#');

  const struct {
    const char* code;
    std::int32_t width;
  } widths[] = {{"AT", 2}, {"OW", 2}, {"SS", 2}, {"US", 2}, {"XS", 2}, {"SW", 2}, {"FL", 4},
                {"OF", 4}, {"SL", 4}, {"UL", 4}, {"FD", 8}, {"OB", 1}, {"DS", 1}, {"SQ", 1}};
  for (const auto& w : widths) EXPECT_EQ(GetVRValueWidth(VrIndexOf(w.code)), w.width) << w.code;

  for (std::int32_t outside : {-1, 31, 99}) {
    EXPECT_FALSE(IsPaddedVR(outside));
    EXPECT_FALSE(IsNumericVR(outside));
    EXPECT_FALSE(IsTextVR(outside));
    EXPECT_EQ(GetVRPaddingChar(outside), '\0');
    EXPECT_EQ(GetVRValueWidth(outside), 1);
    // Comparing addresses shows that an outside index is given the very element of the default
    // row, not just an equal value.
    EXPECT_EQ(&IsPaddedVR(outside), &IsPaddedVR(DefaultVRIndex));
  }
  EXPECT_EQ(GetValueSeparator(), '\\');
}

TEST(VmTable, MultiValuedWhenTheMaximumIsNotOne) {
  // Only the exact text "1" counts as single-valued; a range such as "2-2n" in row 9 is
  // multi-valued. Indexes outside the table count as single-valued.
  for (std::int32_t i = 0; i < kVmTableSize; ++i)
    EXPECT_EQ(IsMultiValuedVM(i), std::string(VmTable[i].text) != "1") << VmTable[i].text;
  EXPECT_TRUE(IsMultiValuedVM(9));  // "2-2n"
  for (std::int32_t outside : {-1, 17, 1000}) EXPECT_FALSE(IsMultiValuedVM(outside));
}

}  // namespace
