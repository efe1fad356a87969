/*
 * Checks that DICOM code texts for patient orientation and image type turn into the right enum
 * values, print back and describe themselves. The cases feed a text through a constructor or
 * SetCode, then compare the value, the printed text and the description with the expected ones.
 * The orientation tests build up from one letter, to a set of ranked letters, to a row and column
 * pair split by a backslash. The image type tests go from single codes, through the code table, to
 * one attribute with several values.
 */
#include <gtest/gtest.h>

#include <string>

#include "datamodel/ImageType.h"
#include "datamodel/Orientation.h"

using namespace ZenaraDental::DataModule;

TEST(PatientOrientation, Letters) {
  struct Case {
    const char* text;
    int32_t value;
    const char* description;
  };
  const Case cases[] = {
      {"A", 1, "Anterior"}, {"P", 2, "Posterior"}, {"R", 3, "Right"},   {"L", 4, "Left"},
      {"H", 5, "Head"},     {"F", 6, "Foot"},      {"X", 0, "Unknown"}, {"a", 0, "Unknown"},
  };
  for (const Case& c : cases) {
    // An unlisted letter keeps its text although its value is 0, so "a" is described as 'a'
    // (Unknown). Matching is case-sensitive.
    PatientOrientationSetDataType::Letter letter{std::string(c.text)};
    EXPECT_EQ(letter.GetValue(), c.value) << c.text;
    EXPECT_EQ(letter.Describe(), "'" + std::string(c.text) + "' (" + c.description + ")");
  }
  // 7 is one past the highest letter value, F = 6. ToCode then returns an empty text, not the
  // "raw" passed with it.
  EXPECT_EQ(PatientOrientation::ToCode(static_cast<PatientOrientation::Enum>(7), "raw"), "");
  EXPECT_EQ(PatientOrientation::ToDescription(static_cast<PatientOrientation::Enum>(7)), "Unknown");
}

TEST(PatientOrientationSet, ReadPrintAndDescribe) {
  struct Case {
    const char* text;
    const char* printed;
    const char* description;
  };
  // A set holds three letters at most: "AFRL" loses its L. An unknown letter such as q still takes
  // up a rank and is printed.
  const Case cases[] = {
      {"AF", "AF", "'AF' ('A' (Anterior), 'F' (Foot))"},
      {"AFRL", "AFR", "'AFR' ('A' (Anterior), 'F' (Foot), 'R' (Right))"},
      {"X", "X", "'X' ('X' (Unknown))"},
      {"PqH", "PqH", "'PqH' ('P' (Posterior), 'q' (Unknown), 'H' (Head))"},
      {"", "", "'' ()"},
  };
  for (const Case& c : cases) {
    PatientOrientationSetDataType set;
    set.SetCode(c.text);
    EXPECT_EQ(set.ToString(), c.printed) << c.text;
    EXPECT_EQ(set.Describe(), c.description) << c.text;
    EXPECT_EQ(set.IsEmpty(), std::string(c.text).empty());
  }

  PatientOrientationSetDataType set;
  set.SetCode("AFR");
  set.Clear();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.ToString(), "");
  // Clear empties the ranks but does not remove them, so the count stays at three.
  EXPECT_EQ(set.letters.GetCount(), 3u);
}

TEST(PatientOrientationSet, CopiesTakeEveryRank) {
  PatientOrientationSetDataType source;
  source.SetCode("FXL");
  source.letters[PatientOrientationRank::Second].SetPresent(true);

  PatientOrientationSetDataType copy(source);
  EXPECT_EQ(copy.ToString(), "FXL");
  // The presence flag has to be copied along with the letter's text.
  EXPECT_TRUE(copy.letters[PatientOrientationRank::Second].IsPresent());

  // A shorter source leaves the further ranks unset, not as they were.
  PatientOrientationSetDataType shorter;
  shorter.letters[PatientOrientationRank::First].SetCode("H");
  copy = shorter;
  EXPECT_EQ(copy.ToString(), "H");
  EXPECT_EQ(copy.letters.GetCount(), 3u);
  EXPECT_FALSE(copy.letters[PatientOrientationRank::Second].IsPresent());
}

TEST(PatientOrientationList, BothDirections) {
  PatientOrientationDataType orientation;
  // The C++ literal holds a single backslash, which splits the text into two values, P and FL;
  // SetCode returns that number.
  EXPECT_EQ(orientation.SetCode("P\\FL"), 2);
  EXPECT_EQ(orientation.ToString("\\"), "P\\FL");
  EXPECT_EQ(orientation.Describe("\\"), "'P' ('P' (Posterior))\\'FL' ('F' (Foot), 'L' (Left))");
  EXPECT_EQ(orientation[DirectionAxes::Column].letters[PatientOrientationRank::Second].GetValue(),
            PatientOrientation::Left);

  // An empty row direction is an empty value.
  orientation.SetCode("\\A");
  // Only the filled column direction is counted, yet printing keeps the leading backslash. Without
  // it, A would read back as the row direction.
  EXPECT_EQ(orientation.GetCount(), 1u);
  EXPECT_EQ(orientation.ToString("\\"), "\\A");
  orientation[DirectionAxes::Row].Clear();
  EXPECT_EQ(orientation.ToString("\\"), "\\A");
  EXPECT_FALSE(orientation.IsNull());
  // The value becomes null only when both directions are empty; clearing the already empty row
  // above changed nothing.
  orientation[DirectionAxes::Column].Clear();
  EXPECT_TRUE(orientation.IsNull());
}

TEST(ImageType, CodesAndDescriptions) {
  // The loop over the values below ends at 150, so a change in table size has to be carried over
  // there.
  ASSERT_EQ(ImageType::Table().GetCount(), 150u);
  struct Case {
    const char* text;
    int32_t value;
    const char* description;
  };
  const Case cases[] = {
      {"ORIGINAL", 2, "Original"},
      {"PRIMARY", 4, "Primary"},
      {"AXIAL", 15, "Axial"},
      {"VOLUME", 87, "Volume"},
      {"0001", 124, "2D Imaging"},
      {"ICG", 149, "Indocyanine Green Injected"},
      {"CARDIAC_GATED", 19, "Cardiac Gated"},
      {"T1 MAP", 27, "T1 Map"},
      {"WHOLE BODY", 12, "Whole Body"},
      {"MPR", 25, "MPR"},
      {"T2_STAR_MAP", 67, "T2* Map"},
      {"US BIOPSY", 122, "US Biopsy"},
      {"PHASE SUBSTRACT", 34, "Phase Subtract"},
      {"Color", 144, "Color - White Illumination"},
      {"BIPLANE A", 133, "Biplane A"},
      // Exact matching, and the empty text is a code not in the list.
      {"COLOR", 0, "Unknown ImageType"},
      {"original", 0, "Unknown ImageType"},
      {"", 0, "Unknown ImageType"},
  };
  for (const Case& c : cases) {
    CodedStringDataType<ImageType::Enum> type{std::string(c.text)};
    EXPECT_EQ(type.GetValue(), c.value) << c.text;
    EXPECT_EQ(type.ToString(), c.text);
    EXPECT_EQ(type.Describe(), "'" + std::string(c.text) + "' (" + c.description + ")");
  }
  // The round trip covers 2 (ORIGINAL) to 149 (ICG). Two values sharing one code would fail here,
  // because FromCode can return only one of them.
  for (int32_t v = 2; v < 150; ++v) {
    const ImageType::Enum value = static_cast<ImageType::Enum>(v);
    EXPECT_EQ(ImageType::FromCode(ImageType::ToCode(value, "")), v);
    EXPECT_FALSE(ImageType::ToDescription(value).empty()) << v;
  }
  // Empty has its own code, the empty text, so "raw" is not used. The value 150 lies past the
  // table, so there the raw text is quoted.
  EXPECT_EQ(ImageType::Describe(ImageType::Empty, "raw"), "'' (Empty (but required) value)");
  EXPECT_EQ(ImageType::Describe(static_cast<ImageType::Enum>(150), "raw"), "'raw' (Unknown)");
}

TEST(ImageType, ValuesOfOneAttribute) {
  ImageTypeDataType imageType;
  // SetCode counts all four values, including the unlisted SCANNER_X, which keeps its text and
  // place when printed.
  EXPECT_EQ(imageType.SetCode("ORIGINAL\\PRIMARY\\AXIAL\\SCANNER_X"), 4);
  EXPECT_EQ(imageType.Get(ImageTypeCharacteristics::PixelData).GetValue(), ImageType::Original);
  EXPECT_EQ(imageType.Get(ImageTypeCharacteristics::PatientExamination).GetValue(),
            ImageType::Primary);
  EXPECT_EQ(imageType.Get(ImageTypeCharacteristics::ModalitySpecific).GetValue(), 15);
  EXPECT_EQ(imageType.ToString("\\"), "ORIGINAL\\PRIMARY\\AXIAL\\SCANNER_X");
  EXPECT_EQ(imageType.Describe("\\"),
            "'ORIGINAL' (Original)\\'PRIMARY' (Primary)\\'AXIAL' (Axial)\\'SCANNER_X' (Unknown "
            "ImageType)");
}
