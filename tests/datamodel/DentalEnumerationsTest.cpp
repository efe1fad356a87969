/*
 * Checks the code tables of the dental enumerations, the algorithm ids and the processing steps. A
 * text goes into a CodedStringDataType holder, which looks up its number and then prints the code
 * and description of that number. Where a number has no entry, the holder falls back to the raw
 * text it was given. The later tests cover the edges: numbers outside a table, two id ranges
 * sharing one enumeration, and an enumeration in which 0 is a regular value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodedCases.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/DentalEnumerations.h"

using namespace ZenaraDental::DataModule;
using zdtest::CheckCodes;

namespace {

// Both spellings of every value read to it, and the long one is written.
struct Spelling {
  int32_t value;
  const char* primary;
  const char* shortForm;
};

// Builds a holder from each spelling and expects the same number and the same printed text from
// both: FP and FULL each give 1 and print FULL.
template <class E>
void CheckSpellings(const EnumTable& table, const std::vector<Spelling>& spellings) {
  // The lists start at 1, and the table holds one entry more than they do, so 13 spellings mean a
  // count of 14. A value added to a table without a row here fails this check.
  EXPECT_EQ(table.GetCount(), spellings.size() + 1);
  for (const Spelling& s : spellings) {
    for (const char* text : {s.primary, s.shortForm}) {
      CodedStringDataType<E> holder{std::string(text)};
      EXPECT_EQ(holder.GetValue(), s.value) << text;
      EXPECT_EQ(holder.ToString(), s.primary) << text;
    }
  }
}

}  // namespace

TEST(DentalEnumerations, LongAndShortSpellings) {
  CheckSpellings<PanoramicImageType::Enum>(PanoramicImageType::Table(),
                                           {{1, "FULL", "FP"},
                                            {2, "REDUCED", "RP"},
                                            {3, "MOLAR_L", "MLB"},
                                            {4, "MOLAR_R", "MRB"},
                                            {5, "MOLAR", "MLRB"},
                                            {6, "INCISOR", "IB"},
                                            {7, "INCISOR_MOLAR_L", "IB-MLB"},
                                            {8, "INCISOR_MOLAR_R", "IB-MRB"},
                                            {9, "SINUS", "S"},
                                            {10, "TMJ_L", "TMJ-LA"},
                                            {11, "TMJ_PA", "TMJ-PA"},
                                            {12, "TMJ_LPA", "TMJ-LA-PA"},
                                            {13, "TP_DMI", "TP-DMI"}});
  CheckSpellings<PanoramicAcquisitionMode::Enum>(PanoramicAcquisitionMode::Table(),
                                                 {{1, "OPTIMIZED", "OA"},
                                                  {2, "CONSTANT", "CM"},
                                                  {3, "WIDE", "WIL"},
                                                  {4, "REGULAR", "X2"},
                                                  {5, "EXTENDED", "X4"}});
  CheckSpellings<ImageLayerPosition::Enum>(
      ImageLayerPosition::Table(),
      {{1, "LINGUAL", "L"}, {2, "AXIAL", "A"}, {3, "VESTIBULAR", "V"}});
  CheckSpellings<DentalArchType::Enum>(DentalArchType::Table(), {{1, "EXTRA_SMALL", "XS"},
                                                                 {2, "SMALL", "S"},
                                                                 {3, "MEDIUM", "M"},
                                                                 {4, "LARGE", "L"},
                                                                 {5, "USER_DEFINED", "UD"}});
  CheckSpellings<DentalArchShape::Enum>(
      DentalArchShape::Table(),
      {{1, "ELLIPTICAL", "E"}, {2, "PARABOLIC", "P"}, {3, "UPSILOID", "U"}});
}

// Each row gives the text read, its number, the text printed back and the description. Matching is
// exact, so lower case or a trailing space makes a code unknown, and such a text is printed back
// unchanged.
TEST(DentalEnumerations, CodesAndDescriptions) {
  CheckCodes<PanoramicImageType::Enum>(
      {{"TMJ-LA", 10, "TMJ_L", "Lateral Temporomandibular Joint"},
       {"FP", 1, "FULL", "Full Panoramic"},
       {"TMJ-LA-PA", 12, "TMJ_LPA", "Lateral and Posterior/Anterior Temporomandibular Joint"},
       {"full", 0, "full", "Unknown"},
       {"FULL ", 0, "FULL ", "Unknown"},
       {"??", 0, "??", "Unknown"}});
  CheckCodes<PanoramicAcquisitionMode::Enum>({{"X4", 5, "EXTENDED", "Extended TMJ Mode (x4)"}});
  CheckCodes<ImageLayerPosition::Enum>({{"V", 3, "VESTIBULAR", "Vestibular Image Layer"}});
  CheckCodes<DentalArchType::Enum>(
      {{"UD", 5, "USER_DEFINED", "User defined Darizi Arch Size"}, {"XL", 0, "XL", "Unknown"}});
  CheckCodes<DentalArchShape::Enum>({{"P", 2, "PARABOLIC", "Parabolic Darizi Arch"}});

  // One short letter, different values in different enumerations.
  EXPECT_EQ(PanoramicImageType::FromCode("S"), 9);
  // A short code means nothing without its enumeration: L is LARGE for the arch type but LINGUAL
  // for the layer position.
  EXPECT_EQ(DentalArchType::FromCode("S"), 2);
  EXPECT_EQ(DentalArchType::FromCode("L"), 4);
  EXPECT_EQ(ImageLayerPosition::FromCode("L"), 1);
  EXPECT_EQ(DentalArchShape::FromCode("U"), 3);
}

// Assigning a number does not replace the raw text from construction, and that text is what gets
// printed when the number has no entry.
TEST(DentalEnumerations, NumbersBeyondTheTablePrintTheRawCode) {
  CodedStringDataType<PanoramicImageType::Enum> type("CUSTOM");
  // 14 is the first number past the last entry, 13. Its description is empty, unlike that of value
  // 0, which is Unknown.
  type = static_cast<PanoramicImageType::Enum>(14);
  EXPECT_EQ(type.ToString(), "CUSTOM");
  EXPECT_EQ(type.Describe(), "'CUSTOM' ()");
  // Negative numbers must count as outside the table too, not only those past its end.
  type = static_cast<PanoramicImageType::Enum>(-3);
  EXPECT_EQ(type.Describe(), "'CUSTOM' ()");

  // A holder that was given neither text nor number describes itself as the unknown value with an
  // empty code.
  CodedStringDataType<DentalArchShape::Enum> never;
  EXPECT_EQ(never.Describe(), "'' (Unknown)");
}

// The ids lie in two separate ranges, filters from 10001 to 10014 and lookup tables from 20001 to
// 20052. Texts that match neither range give 0 and are kept as read.
TEST(AlgorithmId, FiltersAndLuts) {
  CheckCodes<AlgorithmId::Enum>(
      {{"GAUSSIAN_200", 10005, "GAUSSIAN_200", "Gaussian 200"},
       {"ENHANCEFILTERJUX5HS", 10014, "ENHANCEFILTERJUX5HS", "JUX5HS Enhanced filter"},
       {"JUX8DEJ", 20012, "JUX8DEJ", "Jux8 dej LUT"},
       {"PANOLINEAR", 20016, "PANOLINEAR", "Pano linear lUT"},
       {"PANOV3LINEAR", 20022, "PANOV3LINEAR", "Pano-V3 linear lUT"},
       {"CRPANOBEST", 20026, "CRPANOBEST", "CR Panoramic best "},
       {"CRPANOHIGH", 20027, "CRPANOHIGH", "CR Panoramic High"},
       {"CRCEPHBONE", 20042, "CRCEPHBONE", "CR Ceph bone density LUT"},
       {"COLOR2", 20052, "COLOR2", "Color filter #2"},
       {"SHARPEN", 0, "SHARPEN", "Invalid AlgorithmId"},
       {"gamma", 0, "gamma", "Invalid AlgorithmId"}});
  // One entry besides the 14 filters and 52 lookup tables, 67 in all. A new id changes this sum
  // and also moves the range edges tested below.
  EXPECT_EQ(AlgorithmId::Table().GetCount(), 1u + 14u + 52u);

  // The numbers directly before and after each range, and one in the gap between them. Here a
  // number without an entry is described as invalid instead of with an empty text.
  for (int32_t outside : {10000, 10015, 20000, 20053, 15000}) {
    CodedStringDataType<AlgorithmId::Enum> id("RAW");
    id = static_cast<AlgorithmId::Enum>(outside);
    EXPECT_EQ(id.Describe(), "'RAW' (Invalid AlgorithmId)") << outside;
  }
}

// AlgorithmFilterId and AlgorithmLutId use the numbers of AlgorithmId but each accepts only its
// own range. An id from the other range is treated like an unknown one, in both directions.
TEST(AlgorithmId, EachRangeOnItsOwn) {
  const AlgorithmId::Enum gaussian = AlgorithmId::Gaussian100;
  const AlgorithmId::Enum negative = AlgorithmId::Negative;
  EXPECT_EQ(gaussian, 10004);
  EXPECT_EQ(negative, 20048);

  EXPECT_EQ(AlgorithmFilterId::FromCode("GAUSSIAN_100"), gaussian);
  EXPECT_EQ(AlgorithmFilterId::FromCode("NEGATIVE"), 0);
  EXPECT_EQ(AlgorithmFilterId::ToCode(gaussian, "raw"), "GAUSSIAN_100");
  // 20048 is a valid algorithm id but not a filter, so the fallback text passed as second argument
  // comes back.
  EXPECT_EQ(AlgorithmFilterId::ToCode(negative, "raw"), "raw");
  EXPECT_EQ(AlgorithmFilterId::ToDescription(negative), "Invalid AlgorithmFilterId");
  EXPECT_EQ(AlgorithmFilterId::ToDescription(AlgorithmId::Unknown), "Invalid AlgorithmFilterId");

  EXPECT_EQ(AlgorithmLutId::FromCode("NEGATIVE"), negative);
  EXPECT_EQ(AlgorithmLutId::FromCode("GAUSSIAN_100"), 0);
  EXPECT_EQ(AlgorithmLutId::ToCode(gaussian, "raw"), "raw");
  EXPECT_EQ(AlgorithmLutId::ToDescription(negative), "Negative");
  EXPECT_EQ(AlgorithmLutId::ToDescription(gaussian), "Invalid AlgorithmLutId");
}

// Since 0 stands for PREPROCESSING, the invalid value is -1. Code that takes 0 for "not set" would
// mistake the first step for a missing one.
TEST(ProcessingStepId, ZeroIsARegularStep) {
  CodedStringDataType<ProcessingStepId::Enum> never;
  EXPECT_EQ(never.GetValue(), -1);
  EXPECT_EQ(never.ToString(), "");
  EXPECT_EQ(never.Describe(), "'' (Invalid ProcessingStepId)");

  CheckCodes<ProcessingStepId::Enum>(
      {{"PREPROCESSING", 0, "PREPROCESSING", "Pre-processing step"},
       {"LOGOOVERLAY", 6, "LOGOOVERLAY", "Logo addition in overlay step"},
       {"POSTPROCESSING", -1, "POSTPROCESSING", "Invalid ProcessingStepId"}});

  CodedStringDataType<ProcessingStepId::Enum> step("STEP");
  // 7 directly follows LOGOOVERLAY, 6, and is already outside the steps.
  step = static_cast<ProcessingStepId::Enum>(7);
  EXPECT_EQ(step.Describe(), "'STEP' (Invalid ProcessingStepId)");
  // Reset must go to -1, because 0 would silently select the first step.
  step.Reset();
  EXPECT_EQ(step.GetValue(), -1);
}
