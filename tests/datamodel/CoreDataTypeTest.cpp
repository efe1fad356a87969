/*
 * Checks the unset and present flags of the value classes, the default that Reset returns to, what
 * copying carries over, and the texts made from numbers, strings and booleans. Each test builds
 * its own values, so the tests can run in any order. Two string subclasses reach protected parts
 * of StringDataType: one plants a non-empty default, the other counts calls of the reset hook.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/BooleanDataType.h"
#include "datamodel/CoreDataType.h"

using namespace ZenaraDental::DataModule;

namespace {

// A text value with a non-empty default, as a generated UID has.
class DefaultedString : public StringDataType {
 public:
  explicit DefaultedString(const std::string& generated) {
    // Writing both members directly, not through Assign, gives the value its text while it still
    // counts as unset.
    m_default = generated;
    m_value = generated;
  }
};

// Counts the hook so tests can see whether Reset reached it.
class CountingString : public StringDataType {
 public:
  int resets = 0;

 protected:
  void OnReset() override {
    ++resets;
    // Passing the call on keeps the base's reset behaviour, so the override adds nothing but the
    // count.
    StringDataType::OnReset();
  }
};

}  // namespace

TEST(CoreDataType, FlagsFollowTheAdapterProtocol) {
  NumberDataType<int> number;
  EXPECT_TRUE(number.IsUnset());
  EXPECT_FALSE(number.IsPresent());
  EXPECT_EQ(number.GetValue(), 0);

  // Assigning ends the unset state but leaves the present flag alone; the two are independent.
  number = 7;
  EXPECT_FALSE(number.IsUnset());
  EXPECT_FALSE(number.IsPresent());

  // Read as present, then reset: present without a value, i.e. written as an empty attribute.
  number.SetPresent(true);
  number.Reset();
  EXPECT_TRUE(number.IsUnset());
  EXPECT_TRUE(number.IsPresent());
  EXPECT_EQ(number.GetValue(), 0);

  NumberDataType<double> fromValue(2.5);
  EXPECT_FALSE(fromValue.IsUnset());
  EXPECT_FALSE(fromValue.IsPresent());
}

TEST(CoreDataType, CopiesTakeStateButKeepTheirOwnDefault) {
  CoreDataType<int> bare(5);
  bare = 9;
  bare.SetPresent(true);
  CoreDataType<int> target(3);
  target = bare;
  EXPECT_EQ(target.GetValue(), 9);
  EXPECT_TRUE(target.IsPresent());
  // The value 9 came over from bare but the default did not, so Reset gives 3, not bare's 5.
  target.Reset();
  EXPECT_EQ(target.GetValue(), 3);

  DefaultedString generated("1.2.3.4");
  EXPECT_TRUE(generated.IsUnset());
  EXPECT_EQ(generated.GetLength(), 7u);
  StringDataType copy(generated);
  // The copy's default is "", so while unset it counts as empty despite its value text.
  EXPECT_TRUE(copy.IsUnset());
  EXPECT_EQ(copy.ToString(), "1.2.3.4");
  EXPECT_EQ(copy.GetLength(), 0u);
  EXPECT_TRUE(copy.IsEmpty());
  copy.Reset();  // unset already: nothing happens
  EXPECT_EQ(copy.ToString(), "1.2.3.4");

  // Assign makes the value set, so this Reset takes effect and brings the planted default back.
  generated.Assign("9.9");
  generated.Reset();
  EXPECT_EQ(generated.ToString(), "1.2.3.4");
}

TEST(CoreDataType, ResetCallsTheHookOnlyForASetValue) {
  CountingString text;
  text.Reset();
  EXPECT_EQ(text.resets, 0);
  text.Assign("abc");
  text.Append("def");
  EXPECT_EQ(text.ToString(), "abcdef");
  text.Reset();
  EXPECT_EQ(text.resets, 1);
  EXPECT_EQ(text.ToString(), "");
  EXPECT_TRUE(text.IsUnset());
}

TEST(CoreDataType, NumberTexts) {
  NumberDataType<int> i(-12);
  // 4000000000 is above the largest signed 32-bit value, 2147483647, so a detour through int would
  // show in the text.
  NumberDataType<unsigned int> u(4000000000u);
  // Streamed as a character, 200 would not print as digits; the text must be the number.
  NumberDataType<unsigned char> c(200);
  NumberDataType<double> d(1.5);
  // Without a format argument numbers give an empty text, even when set.
  EXPECT_EQ(i.ToString(), "");
  EXPECT_EQ(i.Describe(), "");
  EXPECT_EQ(d.ToString(), "");
  // The hex flag does not change the base: -12 stays decimal.
  EXPECT_EQ(i.ToString(std::ios_base::hex), "-12");
  EXPECT_EQ(u.ToString(std::ios_base::scientific), "4000000000");
  EXPECT_EQ(c.ToString(std::ios_base::scientific), "200");
  EXPECT_EQ(d.ToString(std::ios_base::scientific), "1.50000000E+00");
}

TEST(CoreDataType, StringComparisons) {
  StringDataType a, b;
  EXPECT_FALSE(a.Equals(b));  // both unset, texts equal
  a = "x";
  b = std::string("x");
  EXPECT_TRUE(a.Equals(b));
  EXPECT_TRUE(std::string("x") == a);
  EXPECT_TRUE(a != std::string("y"));
  EXPECT_EQ(a.Describe(), "'x'");
  EXPECT_STREQ(a.GetCString(), "x");

  EXPECT_TRUE(a == std::string("x"));
  EXPECT_TRUE(std::string("y") != a);

  StringDataType unset;
  EXPECT_FALSE(unset.EqualsValue(""));
  // An unset value equals no text, not even the empty one, from either side.
  EXPECT_FALSE(unset == std::string());
  EXPECT_FALSE(std::string() == unset);
  EXPECT_TRUE(unset != std::string());
  EXPECT_TRUE(std::string() != unset);
  // An unset source changes nothing; a set one, as below, hands over its text and its present
  // flag.
  unset.AssignIfSet(StringDataType());
  EXPECT_TRUE(unset.IsUnset());
  StringDataType source("y");
  source.SetPresent(true);
  unset.AssignIfSet(source);
  EXPECT_EQ(unset.ToString(), "y");
  EXPECT_TRUE(unset.IsPresent());
}

TEST(BooleanDataType, TextFormsFromText) {
  struct Case {
    const char* text;
    int form;
    bool value;
    const char* printed;
  };
  // Matching ignores case but does not trim. Text that fits no form ends as form 2 with false, so
  // "1" and " TRUE" both print FALSE.
  const Case cases[] = {
      {"Yes", 0, true, "YES"},    {"no", 0, false, "NO"},      {"01", 1, true, "01"},
      {"00", 1, false, "00"},     {"true", 2, true, "TRUE"},   {"TrUe", 2, true, "TRUE"},
      {"1", 2, false, "FALSE"},   {"Y", 2, false, "FALSE"},    {" TRUE", 2, false, "FALSE"},
      {"FALSE", 2, false, "FALSE"}, {"", 2, false, "FALSE"},
  };
  for (const Case& c : cases) {
    BooleanDataType b{std::string(c.text)};
    EXPECT_EQ(b.GetTextForm(), c.form) << c.text;
    EXPECT_EQ(b.GetValue(), c.value) << c.text;
    EXPECT_FALSE(b.IsUnset()) << c.text;
    EXPECT_EQ(b.ToString(), c.printed) << c.text;
  }
}

TEST(BooleanDataType, DescribeSetCodeAndCopy) {
  BooleanDataType flag(true, BooleanDataType::ZeroOne);
  EXPECT_EQ(flag.Describe(), "'01' (True)");
  BooleanDataType unset(BooleanDataType::YesNo);
  EXPECT_TRUE(unset.IsUnset());
  EXPECT_EQ(unset.Describe(), "'NO' (False)");
  unset.SetCode("yes");
  EXPECT_TRUE(unset.GetValue());
  EXPECT_EQ(unset.GetCode(), "");

  BooleanDataType other(7);
  other = flag;
  EXPECT_EQ(other.GetTextForm(), BooleanDataType::ZeroOne);
  EXPECT_EQ(other.ToString(), "01");
  // Reset clears the value but keeps the copied form, hence "00" and not "NO" or "FALSE".
  other.Reset();
  EXPECT_TRUE(other.IsUnset());
  EXPECT_EQ(other.ToString(), "00");
}
