/*
 * Checks code sequence items, which hold a code value, coding scheme, scheme version and meaning
 * as separate texts. Items are filled either from an enumeration value, which supplies the texts,
 * or from raw DICOM text with its character set. The tests then follow these texts, their unset
 * and present states and the modifiers of anatomic elements through copying, assignment and the
 * different kinds of reset. The last test treats teeth as a multi-valued list.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/CodeSequence.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

namespace {

// Converts to UTF-8 so that texts can be compared with plain literals whatever character set they
// came from.
std::string Text(const WStringDataType& value) {
  return value.GetEncodedValue(TextEncoding::Utf8);
}

}  // namespace

TEST(CodeSequence, SetValueFillsTheTexts) {
  struct Case {
    std::string describe;
    std::string code, scheme, meaning;
    // A reference to the common base class lets items of three different enumerations share one
    // table without being cut down to their base part.
    const CodeSequenceDataType& item;
  };
  const CodeSequenceEnumeratedDataType<AnatomicModifier::Enum> left(
      static_cast<AnatomicModifier::Enum>(2));
  // 60 is beyond the modifiers, so the item ends up with the unknown value and its texts, as
  // checked at the end of this test.
  const CodeSequenceEnumeratedDataType<AnatomicModifier::Enum> beyond(
      static_cast<AnatomicModifier::Enum>(60));
  const CodeSequenceEnumeratedDataType<AnatomicRegion::Enum> jaw(
      static_cast<AnatomicRegion::Enum>(42));
  const CodeSequenceEnumeratedDataType<AnatomicRegion::Enum> unknownRegion(AnatomicRegion::Unknown);
  const CodeSequenceEnumeratedDataType<AnatomicRegion::Enum> noRegion(
      static_cast<AnatomicRegion::Enum>(122));
  const CodeSequenceEnumeratedDataType<ToothNumber::Enum> tooth(ToothNumber::T_36);
  const CodeSequenceEnumeratedDataType<ToothNumber::Enum> unknownTooth(ToothNumber::Unknown);
  const Case cases[] = {
      {"'G-A101' (Left [SRT])", "G-A101", "SRT", "Left", left},
      {"'' (Unknown [])", "", "", "Unknown", beyond},
      {"'T-D1213' (Jaw region [SRT])", "T-D1213", "SRT", "Jaw region", jaw},
      {"'' (Unknown [])", "", "", "Unknown", unknownRegion},
      {"'' (??? [???])", "", "???", "???", noRegion},
      {"'T-54390' (Mandibular left first molar tooth [SRT])", "T-54390", "SRT",
       "Mandibular left first molar tooth", tooth},
      // The unknown tooth's "??" is never written as a code.
      {"'' (Unknown [])", "", "", "Unknown", unknownTooth},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item.Describe(), c.describe);
    EXPECT_EQ(Text(c.item.codeValue), c.code) << c.describe;
    EXPECT_EQ(Text(c.item.codingSchemeDesignator), c.scheme) << c.describe;
    EXPECT_EQ(Text(c.item.codeMeaning), c.meaning) << c.describe;
    // The enumeration supplies no scheme version, so that text stays unset.
    EXPECT_TRUE(c.item.codingSchemeVersion.IsUnset());
    // This holds for the rows with an empty code as well: a text that was set to empty is not the
    // same as an unset one.
    EXPECT_FALSE(c.item.IsCodeValueUnset());
  }
  EXPECT_EQ(left.GetValue(), 2);
  EXPECT_EQ(beyond.GetValue(), AnatomicModifier::Unknown);
  EXPECT_EQ(tooth.GetValue(), ToothNumber::T_36);
}

TEST(CodeSequence, ReadTextsAndFlags) {
  CodeSequenceDataType item;
  EXPECT_TRUE(item.IsCodeValueUnset());
  EXPECT_EQ(item.Describe(), "'' ( [])");

  const MultiCharSetDataType latin1(CharSet::FromCode("ISO_IR 100"));
  item.codeValue.SetDicomValue(latin1, "X-1");
  // The literal is split because the letter c is a hexadecimal digit and would otherwise become
  // part of the escape before it.
  item.codeMeaning.SetDicomValue(latin1,
                                 "M\xE2"
                                 "choire");  // Latin-1 a with circumflex
  item.codingSchemeDesignator.SetDicomValue(latin1, "99LOCAL");
  item.SetPresent(true);
  // Descriptions are in UTF-8: the single Latin-1 byte E2 appears as the two bytes C3 A2.
  EXPECT_EQ(item.Describe(),
            "'X-1' (M\xC3\xA2"
            "choire [99LOCAL])");
  EXPECT_TRUE(item.IsCodeValuePresent());
  // The flag set on the item reaches its parts, including the version, which was given no text.
  EXPECT_TRUE(item.codingSchemeVersion.IsPresent());

  CodeSequenceDataType copy;
  copy = item;
  // GetCodeMeaning adds the scheme in brackets, while the codeMeaning member checked below holds
  // the bare text in its original Latin-1 bytes.
  EXPECT_EQ(copy.GetCodeMeaning(),
            "M\xC3\xA2"
            "choire [99LOCAL]");
  EXPECT_TRUE(copy.codeMeaning.IsPresent());
  EXPECT_EQ(copy.codeMeaning.ToString(),
            "M\xE2"
            "choire");

  item.Clear();
  EXPECT_TRUE(item.IsCodeValueUnset());
  EXPECT_TRUE(item.IsCodeValuePresent());  // the present flags stay
  EXPECT_EQ(item.GetCodeValue(), "");
}

TEST(CodeSequence, OnlyAFullResetEmptiesAnEnumeratedItem) {
  CodeSequenceEnumeratedDataType<AnatomicModifier::Enum> item(
      static_cast<AnatomicModifier::Enum>(1));
  CodeSequenceDataType& base = item;
  // Passing false asks for a partial reset, which leaves the texts of the enumerated item in
  // place; Clear then empties them.
  base.Reset(false);
  EXPECT_EQ(item.GetCodeValue(), "G-A100");
  item.Clear();
  EXPECT_TRUE(item.IsCodeValueUnset());
}

TEST(AnatomicElement, ModifiersFollowTheElement) {
  AnatomicElementDataType<AnatomicRegion::Enum> region;
  region.SetValue(static_cast<AnatomicRegion::Enum>(121));
  region.modifiers[0].SetValue(static_cast<AnatomicModifier::Enum>(1));
  region.modifiers[1].SetValue(static_cast<AnatomicModifier::Enum>(54));
  EXPECT_EQ(region.modifiers.Describe(", "), "'G-A100' (Right [SRT]), 'T-5100D' (Occlusal [SRT])");

  AnatomicElementDataType<AnatomicRegion::Enum> copy(region);
  EXPECT_EQ(copy.modifiers.GetCount(), 2u);
  AnatomicElementDataType<AnatomicRegion::Enum> assigned;
  // Gives the target a modifier at index 5 beforehand. The count of 2 after the assignment shows
  // that the old modifiers are replaced and not merged.
  assigned.modifiers[5].SetValue(static_cast<AnatomicModifier::Enum>(3));
  assigned = region;
  EXPECT_EQ(assigned.modifiers.GetCount(), 2u);
  EXPECT_EQ(assigned.modifiers.Get(1).GetValue(), 54);
  EXPECT_EQ(assigned.GetCodeValue(), "T-D1217");

  // A partial reset keeps the texts but still drops the modifiers.
  CodeSequenceDataType& base = region;
  // Called through the base class on purpose of the check: the modifiers belong to the derived
  // class, so dropping them requires the call to reach it.
  base.Reset(false);
  EXPECT_EQ(region.GetCodeValue(), "T-D1217");
  EXPECT_EQ(region.modifiers.GetCount(), 0u);
  assigned.Clear();
  EXPECT_TRUE(assigned.IsCodeValueUnset());
  EXPECT_EQ(assigned.modifiers.GetCount(), 0u);
}

TEST(AnatomicElement, TeethAsAList) {
  CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber::Enum>, unsigned int> teeth;
  teeth[0].SetValue(ToothNumber::T_11);
  teeth[2].SetValue(ToothNumber::T_21);
  teeth[1];  // an item without a code is an empty value
  // The two texts treat the empty item differently. ToString skips it and writes one separator
  // between the codes, while Describe keeps its place and writes two.
  EXPECT_EQ(teeth.ToString("\\"), "T-54280\\T-54290");
  EXPECT_EQ(teeth.Describe("\\"),
            "'T-54280' (Maxillary right central incisor tooth [SRT])\\\\'T-54290' (Maxillary left "
            "central incisor tooth [SRT])");

  AnatomicElementDataType<ToothNumber::Enum> out;
  // GetFirst copies the item into the caller's object and reports whether there was one.
  ASSERT_TRUE(teeth.GetFirst(out));
  EXPECT_EQ(out.GetValue(), ToothNumber::T_11);
  teeth.Reset();
  EXPECT_TRUE(teeth.IsNull());
}
