/*
 * Checks the coded terms for body regions, their modifiers and teeth: the code, coding scheme and
 * meaning of chosen values, then the way back from text or number to value. Chosen values run
 * through tables of expected texts, while loops over the numbered ranges show that codes are
 * distinct or lead back to the value they came from. Plain numbers are cast to the enumerations,
 * so values beyond the tables can be tried as well.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "datamodel/AnatomicCodes.h"

using namespace ZenaraDental::DataModule;

namespace {

AnatomicRegion::Enum Region(int32_t v) {
  return static_cast<AnatomicRegion::Enum>(v);
}
AnatomicModifier::Enum Modifier(int32_t v) {
  return static_cast<AnatomicModifier::Enum>(v);
}
ToothNumber::Enum Tooth(int32_t v) {
  return static_cast<ToothNumber::Enum>(v);
}

struct ConceptCase {
  int32_t value;
  const char* code;  // given the raw code "raw"
  const char* scheme;
  const char* meaning;
};

// The three functions are called without a namespace and are found through the type of the
// argument, so one template serves both enumerations. The number is added to each check because
// the failing row would otherwise be hard to find.
template <class E>
void CheckConcepts(const std::vector<ConceptCase>& cases) {
  for (const ConceptCase& c : cases) {
    const E value = static_cast<E>(c.value);
    // The second argument is a fallback: value 1 of the regions gives "T-D4000", while 0, which
    // has no code, gives back "raw".
    EXPECT_EQ(ToCode(value, "raw"), c.code) << c.value;
    EXPECT_EQ(GetCodingScheme(value), c.scheme) << c.value;
    EXPECT_EQ(ToMeaning(value), c.meaning) << c.value;
  }
}

}  // namespace

TEST(AnatomicRegion, CodesMeaningsAndSchemes) {
  CheckConcepts<AnatomicRegion::Enum>({
      {0, "raw", "", "Unknown"},
      {1, "T-D4000", "SRT", "Abdomen"},
      {42, "T-D1213", "SRT", "Jaw region"},
      {66, "R-FAB58", "SRT", "Pelvis and lower extremeties"},
      {120, "T-54000", "SRT", "Teeth, gums and supporting structures"},
      {121, "T-D1217", "SRT", "Maxilla and mandible"},
      {122, "raw", "???", "???"},
      {-1, "raw", "???", "???"},
  });
  // insert() reports false for a text already in the set, so two regions that share a code fail
  // here. The empty fallback makes a second region without a code fail too.
  std::set<std::string> codes;
  for (int32_t v = 1; v <= 121; ++v)
    EXPECT_TRUE(codes.insert(AnatomicRegion::ToCode(Region(v), "")).second) << v;
}

TEST(AnatomicModifier, CodesMeaningsAndSchemes) {
  CheckConcepts<AnatomicModifier::Enum>({
      {0, "raw", "", "Unknown"},
      {2, "G-A101", "SRT", "Left"},
      {44, "G-A15A", "SRT", "Intra-articular"},
      {54, "T-5100D", "SRT", "Occlusal"},
      {55, "raw", "", "Unknown"},
      {60, "raw", "", "Unknown"},
  });
  // The round trip also proves the codes distinct, as a shared code could lead back to one value
  // at most. A missing code would become "", which looks up as 0 and fails.
  for (int32_t v = 1; v <= 54; ++v)
    EXPECT_EQ(AnatomicModifier::FromCode(AnatomicModifier::ToCode(Modifier(v), "")), v);
  EXPECT_EQ(AnatomicModifier::FromCode("??"), 0);
  // Look-up is case sensitive: "G-A101" is value 2, but its lower-case form is not found and gives
  // 0.
  EXPECT_EQ(AnatomicModifier::FromCode("g-a101"), 0);
  EXPECT_EQ(AnatomicModifier::FromCode(""), 0);
}

TEST(ToothNumber, TextsOfEveryTooth) {
  // 52 teeth and the entry for the unknown tooth.
  ASSERT_EQ(ToothNumber::Table().GetCount(), 53u);
  std::set<std::string> codes, fdi, universal;
  for (int32_t v = 1; v <= 52; ++v) {
    const ToothNumber::Enum tooth = Tooth(v);
    EXPECT_TRUE(codes.insert(ToothNumber::ToCode(tooth)).second) << v;
    EXPECT_TRUE(fdi.insert(ToothNumber::ToFdiText(tooth)).second) << v;
    EXPECT_TRUE(universal.insert(ToothNumber::ToUniversalText(tooth)).second) << v;
    EXPECT_EQ(ToothNumber::FromCode(ToothNumber::ToCode(tooth)), v);
    // std::stoi throws on an empty text, so a tooth without an FDI number fails the test here.
    EXPECT_EQ(ToothNumber::FromFdiNumber(std::stoi(ToothNumber::ToFdiText(tooth))), v);
    EXPECT_EQ(ToothNumber::FromUniversalText(ToothNumber::ToUniversalText(tooth)), v);
    EXPECT_EQ(ToothNumber::GetCodingScheme(tooth), "SRT");
    // The enumerator's name is the FDI number.
    EXPECT_EQ(ToothNumber::GetEntry(tooth)->identifier, "T_" + ToothNumber::ToFdiText(tooth));
  }

  struct Case {
    int32_t value;
    const char* code;
    const char* meaning;
    const char* fdi;
    const char* universal;
  };
  const Case cases[] = {
      {ToothNumber::T_18, "T-54210", "Maxillary right third molar tooth", "18", "1"},
      {ToothNumber::T_32, "T-54430", "Mandibular left lateral tooth", "32", "23"},
      {ToothNumber::T_48, "T-54520", "Mandibular right third molar tooth", "48", "32"},
      {ToothNumber::T_55, "T-54650", "Deciduous maxillary right second molar tooth", "55", "A"},
      {ToothNumber::T_85, "T-54750", "Deciduous mandibular right second molar tooth", "85", "T"},
      {0, "??", "Unknown", "", ""},
      {53, "??", "Unknown", "", ""},
      {-2, "??", "Unknown", "", ""},
  };
  for (const Case& c : cases) {
    const ToothNumber::Enum tooth = Tooth(c.value);
    EXPECT_EQ(ToothNumber::ToCode(tooth), c.code) << c.value;
    EXPECT_EQ(ToothNumber::ToMeaning(tooth), c.meaning) << c.value;
    EXPECT_EQ(ToothNumber::ToFdiText(tooth), c.fdi) << c.value;
    EXPECT_EQ(ToothNumber::ToUniversalText(tooth), c.universal) << c.value;
  }
  EXPECT_EQ(ToothNumber::GetCodingScheme(ToothNumber::Unknown), "");
  EXPECT_EQ(ToothNumber::ToCodeIfKnown(ToothNumber::Unknown, "raw"), "raw");
  EXPECT_EQ(ToothNumber::ToCodeIfKnown(Tooth(60), "raw"), "raw");
  EXPECT_EQ(ToothNumber::ToCodeIfKnown(ToothNumber::T_11, "raw"), "T-54280");
}

TEST(ToothNumber, LookUps) {
  EXPECT_EQ(ToothNumber::FromCode("T-54210"), 1);
  EXPECT_EQ(ToothNumber::FromCode("t-54210"), 0);
  EXPECT_EQ(ToothNumber::FromCode(""), 0);
  EXPECT_EQ(ToothNumber::FromCode("??"), 0);

  // Blanks, tabs and line ends around the text are dropped before the look-up.
  EXPECT_EQ(ToothNumber::FromUniversalText(" 17\r\n"), 17);
  EXPECT_EQ(ToothNumber::FromUniversalText("\t17"), 17);
  // Letters match in either case. They follow the 32 numbered teeth, so "K", the eleventh letter,
  // is 32 + 11 = 43.
  EXPECT_EQ(ToothNumber::FromUniversalText("k"), 43);
  EXPECT_EQ(ToothNumber::FromUniversalText("K"), 43);
  EXPECT_EQ(ToothNumber::FromUniversalText("a"), 33);
  EXPECT_EQ(ToothNumber::FromUniversalText("   "), 0);
  EXPECT_EQ(ToothNumber::FromUniversalText(""), 0);
  // Value 33 exists but is written "A", so the number "33" finds nothing. "U" is one letter past
  // the last tooth, "T".
  EXPECT_EQ(ToothNumber::FromUniversalText("33"), 0);
  EXPECT_EQ(ToothNumber::FromUniversalText("U"), 0);

  EXPECT_EQ(ToothNumber::FromFdiNumber(11), ToothNumber::T_11);
  // 19 lies between two valid numbers, 18 and 21, and must not be rounded to a neighbour. The sign
  // counts too: -18 is not tooth 18.
  EXPECT_EQ(ToothNumber::FromFdiNumber(19), 0);
  EXPECT_EQ(ToothNumber::FromFdiNumber(0), 0);
  EXPECT_EQ(ToothNumber::FromFdiNumber(-18), 0);
}
