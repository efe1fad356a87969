// The reader of the numbers the program stores: finite decimals in the written form, read to the
// correctly rounded value, and nothing else.
#include "common/DecimalText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

using ZenaraDental::ReadFiniteDecimal;

TEST(DecimalText, WhatIsNoFiniteNumberInTheWrittenFormIsRefusedWithItsReason) {
  // The reason tells where reading stopped: "0x1p3" gives the number 0 with "x1p3" left over, and
  // "1,2,3" ends at its second comma, since the first one counts as a decimal sign, as in "0,25"
  // below.
  const struct {
    const char* text;
    const char* why;
  } refused[] = {
      {"", "is not a number"},          {"abc", "is not a number"},
      {"nan", "is not a number"},       {"-nan", "is not a number"},
      {"NaN", "is not a number"},       {"nan(123)", "is not a number"},
      {"inf", "is not a number"},       {"-inf", "is not a number"},
      {"infinity", "is not a number"},  {"INF", "is not a number"},
      {"0x1p3", "holds more than a number"}, {"0X10", "holds more than a number"},
      {"1e400", "out of the range"},    {"-1e400", "out of the range"},
      {"1.5abc", "holds more than a number"}, {"1 ", "holds more than a number"},
      {" 1", "is not a number"},        {"1e", "exponent without digits"},
      {"1e+", "exponent without digits"}, {".", "is not a number"},
      {"-", "is not a number"},         {"--1", "is not a number"},
      {"+-1", "is not a number"},       {"1.2.3", "holds more than a number"},
      {"1,2,3", "holds more than a number"}, {"1\n", "holds more than a number"},
  };
  for (const auto& c : refused) {
    // No text in the table reads as 42, so a reader that stores a value before it refuses the text
    // shows up here.
    double value = 42.0;
    std::string why;
    EXPECT_FALSE(ReadFiniteDecimal(c.text, value, &why)) << c.text;
    EXPECT_EQ(value, 42.0) << c.text << ": the value was touched";
    // Only a part of the message is compared, so its other wording may change freely.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
  }
  const struct {
    const char* text;
    double value;
  } read[] = {
      {"0", 0.0},         {"-0", -0.0},           {"12", 12.0},        {"+4", 4.0},
      {"0.25", 0.25},     {"0,25", 0.25},         {".5", 0.5},         {"5.", 5.0},
      {"-3.75", -3.75},   {"1e-07", 1e-07},       {"2.5E+3", 2500.0},  {"1e308", 1e308},
      {"123456.789012345", 123456.789012345},     {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const auto& c : read) {
    double value = 42.0;
    EXPECT_TRUE(ReadFiniteDecimal(c.text, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // -0.0 == 0.0 holds, so the comparison above cannot tell "-0" from "0"; the sign bit can.
    EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
  }
}

// What the program writes (the shortest round-trip form) reads back to the bit.
TEST(DecimalText, WrittenNumbersReadBackExactly) {
  // The fixed seed draws the same numbers on each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> spread(-1e6, 1e6);
  for (int i = 0; i < 10000; ++i) {
    // Every third number spans up to a million either way; the others are scaled down to at most
    // 0.006 (1e6 * 1e-9 * 6), where short forms often need an exponent. At i = 7 the factor is 0
    // and a zero is written.
    const double written = i % 3 == 0 ? spread(random) : spread(random) * 1e-9 * (i % 7);
    char buffer[64];
    // to_chars ends its text with no null character, so the string is built from the returned end.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, written).ptr;
    double read = 0.0;
    ASSERT_TRUE(ReadFiniteDecimal(std::string(buffer, end), read)) << std::string(buffer, end);
    EXPECT_EQ(read, written) << std::string(buffer, end);
  }
}

}  // namespace
