/*
 * Checks how the DICOM enumerations turn codes into values and values into codes and descriptions.
 * A catalogue wraps each text-coded enumeration in plain function pointers, so two loops can test
 * round trips and irregular values for all of its entries. Separate tests then pin single codes,
 * the texts printed after assigning a value, and starting values. Number-coded enumerations go
 * through CheckNumbers, since they keep a number instead of a text and print it in their own
 * format.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CodedCases.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/DicomEnumerations.h"

using namespace ZenaraDental::DataModule;
using zdtest::CheckCodes;

namespace {

// One text-coded enumeration seen through plain function pointers, so a table of cases can
// cover all of them.
struct TextEnum {
  const char* name;
  int32_t lastValue;  // the values run from 0 to lastValue
  // Takes the value and the raw code to print when the value has no fixed text.
  std::string (*toCode)(int32_t, const std::string&);
  std::string (*toDescription)(int32_t);
  // Gives 0 for a text that matches no code.
  int32_t (*fromCode)(const std::string&);
};

// Lambdas without captures convert to function pointers, which hides E behind plain integers.
// ToCode and ToDescription are chosen by the type of the cast value, but a text does not tell the
// enumeration, so ParseCode needs EnumTag to select it.
template <class E>
TextEnum Text(const char* name, int32_t lastValue) {
  return {
      name, lastValue,
      [](int32_t v, const std::string& raw) { return ToCode(static_cast<E>(v), raw); },
      [](int32_t v) { return ToDescription(static_cast<E>(v)); },
      [](const std::string& text) { return static_cast<int32_t>(ParseCode(EnumTag<E>(), text)); }};
}

// How one enumeration prints what is not a regular value; a null code means the raw code.
struct Irregular {
  TextEnum functions;
  // An empty string here means that nothing is printed, which differs from null: the kept raw code
  // is then lost.
  const char* codeOutside;
  // Expected for value 0, which may differ from the text for numbers outside the range.
  const char* descriptionOfUnknown;
  // Expected for negative numbers and for those past lastValue.
  const char* descriptionOutside;
};

// A value added to an enumeration needs its last value raised here, because the tests expect a
// code up to that number and irregular texts from the next one on. For Sex, 1 to 3 must have codes
// and 4 must print the raw code.
const std::vector<Irregular>& Catalogue() {
  // Built once on the first call and then shared by the tests, so the returned reference stays
  // valid.
  static const std::vector<Irregular> catalogue = {
      {Text<PhotometricInterpretation::Enum>("PhotometricInterpretation", 13), "",
       "Unknown Photometric Interpretation", "Unknown"},
      {Text<Sex::Enum>("Sex", 3), nullptr, "Unknown", "Unknown"},
      {Text<CollimatorShape::Enum>("CollimatorShape", 3), "", "Unknown", ""},
      {Text<Laterality::Enum>("Laterality", 4), nullptr, "Unknown", "Unknown"},
      {Text<VOILUTFunction::Enum>("VOILUTFunction", 2), "", "Unknown Function", "Unknown Function"},
      {Text<ModalityLUTType::Enum>("ModalityLUTType", 3), "UN", "Unknown Identifier",
       "Unknown Identifier"},
      {Text<DetectorType::Enum>("DetectorType", 4), nullptr, "Unknown", "Unknown"},
      {Text<PixelPresentation::Enum>("PixelPresentation", 3), "", "Unknown", ""},
      {Text<VolumetricProperties::Enum>("VolumetricProperties", 4), "", "Unknown", ""},
      {Text<VolumeBasedCalculationTechnique::Enum>("VolumeBasedCalculationTechnique", 8), "",
       "Unknown", ""},
      {Text<AlgorithmType::Enum>("AlgorithmType", 2), "", "Unknown", ""},
      {Text<ViewPosition::Enum>("ViewPosition", 8), nullptr, "Unknown", "Unknown"},
      {Text<PresentationLUTShape::Enum>("PresentationLUTShape", 2), nullptr, "Unknown", "Unknown"},
      {Text<PresentationIntentType::Enum>("PresentationIntentType", 3), nullptr,
       "Unknown Presentation Intent Type", "Unknown"},
      {Text<PositionerType::Enum>("PositionerType", 7), nullptr, "Unknown", "Unknown"},
      {Text<PixelSpacingCalibrationType::Enum>("PixelSpacingCalibrationType", 2), "", "Unknown",
       "Unknown"},
      {Text<PixelIntensityRelationship::Enum>("PixelIntensityRelationship", 2), "", "Unknown",
       "Unknown"},
      {Text<PatientPosition::Enum>("PatientPosition", 8), nullptr, "Unknown", "Unknown"},
      {Text<EquipmentCoordinateSystemIdentification::Enum>(
           "EquipmentCoordinateSystemIdentification", 1),
       "", "Unknown", ""},
      {Text<DetectorActiveShape::Enum>("DetectorActiveShape", 3), "Unknown", "Unknown", "Unknown"},
      {Text<ConversionType::Enum>("ConversionType", 8), nullptr, "Unknown", "Unknown"},
      {Text<ContentQualification::Enum>("ContentQualification", 3), "", "Unknown", ""},
      {Text<BodyPart::Enum>("BodyPart", 25), nullptr, "Unknown Body Part", "Unknown"},
  };
  return catalogue;
}

// A number as read, the enumeration value it gives, and the two texts. The number and the value
// differ when the number is not a regular code.
struct NumberCase {
  int32_t number;
  int32_t value;
  const char* printed;
  const char* description;
};

template <class E>
void CheckNumbers(const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    // The holder keeps the number even when it has no meaning: 5 as pixel representation has the
    // value -1 but still prints as 0005.
    CodedNumberDataType<E> holder(c.number);
    EXPECT_EQ(holder.GetValue(), c.value) << c.number;
    EXPECT_EQ(holder.ToString(), c.printed) << c.number;
    EXPECT_EQ(holder.Describe(), "'" + std::string(c.printed) + "' (" + c.description + ")")
        << c.number;
  }
}

}  // namespace

// Starts at 1 because value 0 has no fixed code and prints whatever raw text it is given.
TEST(DicomEnumerations, EveryCodeReadsBackToItsValue) {
  for (const Irregular& entry : Catalogue()) {
    const TextEnum& e = entry.functions;
    // A new set for each enumeration, since codes must be unique only within their own: U is a
    // laterality, and another enumeration may use the same letter.
    std::set<std::string> codes;
    for (int32_t v = 1; v <= e.lastValue; ++v) {
      const std::string code = e.toCode(v, "raw");
      // Getting the marker text back would mean that the value fell through to the raw code, so it
      // has none of its own.
      EXPECT_NE(code, "raw") << e.name << " " << v;
      // insert reports false for a code already seen. Two values sharing one code could not both
      // be read back.
      EXPECT_TRUE(codes.insert(code).second) << e.name << " " << code;
      // The one exception: the empty code of the SOP class default intent reads as unknown.
      const int32_t expected = code.empty() ? 0 : v;
      EXPECT_EQ(e.fromCode(code), expected) << e.name << " " << code;
    }
  }
}

// Value 0 and numbers outside the range are separate cases. For the collimator shape, 0 prints the
// kept code while 4 prints nothing, and for the modality LUT type 4 prints UN.
TEST(DicomEnumerations, UnknownAndOutsideValues) {
  for (const Irregular& entry : Catalogue()) {
    const TextEnum& e = entry.functions;
    // The unknown value always prints the kept raw code, photometric interpretation included.
    EXPECT_EQ(e.toCode(0, "kept"), "kept") << e.name;
    EXPECT_EQ(e.toDescription(0), entry.descriptionOfUnknown) << e.name;
    EXPECT_EQ(e.fromCode("??"), 0) << e.name;
    // The fallback text itself must not be a real code, or the comparisons with it would prove
    // nothing.
    EXPECT_EQ(e.fromCode("kept"), 0) << e.name;
    // The first number past the end, one far beyond it and a negative one. For photometric
    // interpretation these are 14, 1000 and -1.
    for (int32_t outside : {e.lastValue + 1, 1000, -1}) {
      EXPECT_EQ(e.toCode(outside, "kept"), entry.codeOutside ? entry.codeOutside : "kept")
          << e.name << " " << outside;
      EXPECT_EQ(e.toDescription(outside), entry.descriptionOutside) << e.name << " " << outside;
    }
  }
}

// Codes match exactly, so lower case, a trailing space or an underscore in place of a space makes
// them unknown.
TEST(DicomEnumerations, CodesAndDescriptions) {
  CheckCodes<Sex::Enum>({{"M", 1, "M", "Male"},
                         {"F", 2, "F", "Female"},
                         {"m", 0, "m", "Unknown"},
                         {"M ", 0, "M ", "Unknown"}});
  CheckCodes<PhotometricInterpretation::Enum>(
      {{"MONOCHROME2", 2, "MONOCHROME2", "Monochrome Image Plane - min Black"},
       {"PALETTE COLOR", 3, "PALETTE COLOR", "RGB Palette Color LUT"},
       {"YBR_FULL_422", 9, "YBR_FULL_422", "Luminance/Chrominance Full 422 (cosited sampling)"},
       // Unknown interpretations keep their text for the writer, like every other code.
       {"PALETTE_COLOR", 0, "PALETTE_COLOR", "Unknown Photometric Interpretation"},
       {"YBR_FULL_444", 0, "YBR_FULL_444", "Unknown Photometric Interpretation"},
       {"??", 0, "??", "Unknown Photometric Interpretation"}});
  CheckCodes<Laterality::Enum>({{"U", 3, "U", "Unpaired"}, {"B", 4, "B", "Both left and right"}});
  CheckCodes<ViewPosition::Enum>({{"AP", 1, "AP", "Anterior//Posterior"},
                                  {"PA", 2, "PA", "Posterior//Anterior"},
                                  {"RLO", 8, "RLO", "Right Lateral Oblique"}});
  // An empty text reads as unknown, although the SOP class default also prints as empty. Reading
  // its printed code back therefore does not restore that value.
  CheckCodes<PresentationIntentType::Enum>(
      {{"", 0, "", "Unknown Presentation Intent Type"},
       {"FOR PROCESSING", 3, "FOR PROCESSING", "For Processing Intent"}});
  // UN reads as value 0 and comes back as the kept text, so it looks the same as a regular code
  // when printed.
  CheckCodes<ModalityLUTType::Enum>(
      {{"UN", 0, "UN", "Unknown Identifier"}, {"HU", 2, "HU", "Hounsfield Units"}});
  // PRODUCT is a regular value with an empty description, so an empty description alone does not
  // mark a value as outside the range.
  CheckCodes<ContentQualification::Enum>({{"PRODUCT", 1, "PRODUCT", ""}});
  CheckCodes<PatientPosition::Enum>(
      {{"HFS", 2, "HFS", "Head First-Supine"}, {"hfs", 0, "hfs", "Unknown"}});
  CheckCodes<BodyPart::Enum>(
      {{"JAW", 25, "JAW", "Jaw"}, {"TEETH", 0, "TEETH", "Unknown Body Part"}});
  CheckCodes<DetectorType::Enum>({{"FILM", 4, "FILM", "Scanned film/screen"}});
  CheckCodes<VolumeBasedCalculationTechnique::Enum>(
      {{"CURVED_MPR", 6, "CURVED_MPR", "Curved Multi Planar Reformat"}});
  CheckCodes<PixelIntensityRelationship::Enum>({{"LOG", 2, "LOG", "Logarithmical"}});
  CheckCodes<ConversionType::Enum>({{"WSD", 4, "WSD", "Workstation"}});
}

// These holders never received a text, so what they print comes from the assigned value and not
// from a raw code.
TEST(DicomEnumerations, AssignedValuesPrintTheirFixedTexts) {
  CodedStringDataType<PresentationIntentType::Enum> intent;
  // The code is empty, as for a holder without any value, and only the description tells the two
  // apart.
  intent = PresentationIntentType::SOPClassDefault;
  EXPECT_EQ(intent.ToString(), "");
  EXPECT_EQ(intent.Describe(), "'' (Default Intent based on SOP Class)");

  CodedStringDataType<ModalityLUTType::Enum> lutType;
  lutType = static_cast<ModalityLUTType::Enum>(7);
  EXPECT_EQ(lutType.Describe(), "'UN' (Unknown Identifier)");

  CodedStringDataType<DetectorActiveShape::Enum> shape;
  shape = static_cast<DetectorActiveShape::Enum>(9);
  EXPECT_EQ(shape.ToString(), "Unknown");

  CodedStringDataType<CollimatorShape::Enum> collimator;
  collimator = static_cast<CollimatorShape::Enum>(5);
  EXPECT_EQ(collimator.Describe(), "'' ()");
}

// This enumeration starts at Other, not at Unknown, so an untouched holder already prints a valid
// code.
TEST(DicomEnumerations, SexStartsAtOther) {
  CodedStringDataType<Sex::Enum> sex;
  EXPECT_EQ(sex.GetValue(), Sex::Other);
  EXPECT_EQ(sex.Describe(), "'O' (Other)");
  // A text that is not a code gives Unknown and does not fall back to the starting value.
  sex.SetCode("X");
  EXPECT_EQ(sex.GetValue(), Sex::Unknown);
  // Reset restores the starting value and drops the X, so the printed code is O again.
  sex.Reset();
  EXPECT_EQ(sex.GetValue(), Sex::Other);
  EXPECT_EQ(sex.ToString(), "O");
}

TEST(DicomEnumerations, NumberCodes) {
  // Printed in hexadecimal with at least four digits: 10 becomes 000a, and -1 becomes all eight
  // digits of its 32-bit form.
  CheckNumbers<PixelRepresentation::Enum>({{0, 0, "0000", "Unsigned Integer"},
                                           {1, 1, "0001", "2's Complement"},
                                           {5, -1, "0005", "Unknown"},
                                           {10, -1, "000a", "Unknown"},
                                           {-1, -1, "ffffffff", "Unknown"}});
  // The regular values start at 1, yet the unknown value is -1, so the number 0 is not a status
  // and reads as -1.
  CheckNumbers<PregnancyStatus::Enum>(
      {{4, 4, "0004", "Not Known"}, {1, 1, "0001", "Not Pregnant"}, {0, -1, "0000", "Unknown"}});
  // Printed in decimal without padding, unlike the two enumerations above.
  CheckNumbers<PlanarConfiguration::Enum>({{0, 0, "0", "Color by Pixel (interlaced)"},
                                           {1, 1, "1", "Color by Plane (non-interlaced)"},
                                           {2, -1, "2", "Unknown"}});
  // Here -1 is a regular value, so unknown has to be 0. A check for -1 that works for the other
  // number codes would take Reverse for unknown.
  CheckNumbers<PixelIntensityRelationshipSign::Enum>(
      {{-1, -1, "-1", "Reverse (higher value <-> less intensity)"},
       {1, 1, "1", "Normal (lower value <-> less intensity)"},
       {0, 0, "0", "Unknown"},
       {3, 0, "3", "Unknown"}});

  CodedNumberDataType<PixelRepresentation::Enum> representation(1);
  // Reset clears the stored number as well as the value, so the earlier 1 is gone from both.
  representation.Reset();
  EXPECT_EQ(representation.GetValue(), PixelRepresentation::Unknown);
  EXPECT_EQ(representation.GetNumber(), -1);
  EXPECT_EQ(CodedNumberDataType<PixelIntensityRelationshipSign::Enum>().GetValue(), 0);
  EXPECT_EQ(CodedNumberDataType<PregnancyStatus::Enum>().GetValue(), -1);
}

TEST(DicomEnumerations, StoredSamplesPerPixel) {
  // Indexed by the value of the interpretation. Palette color, 3, stores one index per pixel, and
  // YBR_FULL_422, 9, stores two samples, because two pixels share one pair of chrominance samples:
  // four samples for two pixels. Unknown and some regular values give 0, so callers must expect 0
  // before dividing by it.
  const int32_t samples[] = {0, 1, 1, 1, 3, 0, 0, 0, 3, 2, 2, 0, 3, 3};
  for (int32_t v = 0; v <= 13; ++v)
    EXPECT_EQ(PhotometricInterpretation::StoredSamplesPerPixel(
                  static_cast<PhotometricInterpretation::Enum>(v)),
              samples[v])
        << v;
  // The first number past the table is checked on its own, since the array above has no element
  // 14.
  EXPECT_EQ(PhotometricInterpretation::StoredSamplesPerPixel(
                static_cast<PhotometricInterpretation::Enum>(14)),
            0);
}
