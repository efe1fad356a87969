/*
 * Supplies the data behind the coded DICOM attributes declared in the header: which number stands
 * for which code text and description. The header's inline functions reach these rows through
 * Table(), so parsing, printing and describing an attribute share one set of data. A row's number
 * must equal its enumerator's in the header, because values are matched by number alone. Text
 * codes must match exactly, as no table here sets a normaliser; number-coded attributes leave the
 * code null and use the value itself. The one function added to the tables reads samples per pixel
 * from the row flags of the photometric interpretation.
 */
#include "datamodel/DicomEnumerations.h"

#include "datamodel/EnumTableDefinition.h"

namespace ZenaraDental {
namespace DataModule {

// Row 0 (-1 for the number kinds) carries the unknown value's description; a row without code
// prints the kept raw code.
using Options = EnumTable::Options;

// clang-format off

// The row flags hold the stored samples per pixel.
ZD_DEFINE_ENUM_TABLE(PhotometricInterpretation,
                     Options().OutsideCode("").OutsideDescription("Unknown"),
                     {0, nullptr, nullptr, "Unknown Photometric Interpretation", 0},
                     {1, nullptr, "MONOCHROME1", "Monochrome Image Plane - min White", 1},
                     {2, nullptr, "MONOCHROME2", "Monochrome Image Plane - min Black", 1},
                     {3, nullptr, "PALETTE COLOR", "RGB Palette Color LUT", 1},
                     {4, nullptr, "RGB", "RGB", 3},
                     {5, nullptr, "HSV", "HSV", 0},
                     {6, nullptr, "ARGB", "ARGB", 0},
                     {7, nullptr, "CMYK", "CMYK", 0},
                     {8, nullptr, "YBR_FULL", "Luminance/Chrominance Full", 3},
                     {9, nullptr, "YBR_FULL_422", "Luminance/Chrominance Full 422 (cosited sampling)", 2},
                     {10, nullptr, "YBR_PARTIAL_422", "Luminance/Chrominance Partial 422", 2},
                     {11, nullptr, "YBR_PARTIAL_420", "Luminance/Chrominance Partial 420", 0},
                     {12, nullptr, "YBR_ICT", "Luminance/Chrominance Irreversible Color Transformation", 3},
                     {13, nullptr, "YBR_RCT", "Luminance/Chrominance Reversible Color Transformation", 3})

namespace PhotometricInterpretation {
// Takes the count from the flags column of the table above, so a new interpretation needs its
// count in its row and no change here. The count is what uncompressed data holds on average per
// pixel, which can differ from the number of colour components: with 4:2:2 sampling two pixels
// share one pair of chroma samples, so they take 2 + 2 = 4 samples, or 2 per pixel, although the
// image has three components. PALETTE COLOR gives 1, because a pixel stores a single index into
// the colour tables. Buffer sizes worked out from this must therefore not assume 3 for every
// colour image.
int32_t StoredSamplesPerPixel(Enum value) {
  // The pointer is null for a number that has no row. Enum has int32_t as its underlying type, so
  // a cast from a stored number can yield such a value without any check. The rows run from 0 to
  // 13 without gaps, so the value serves as an index: 9 (YBR_FULL_422) finds its row with flags 2,
  // while 14 lies past the last row and gives null.
  const EnumEntry* entry = GetEntry(value);
  // A result of 0 covers three cases that callers cannot tell apart here: the unknown value, a
  // listed interpretation without a stored layout, such as HSV or CMYK, and a number outside the
  // table. Check for 0 before using the result as a divisor or as a buffer size. The flags are
  // unsigned, but the largest count in the table is 3, so the cast to int32_t loses nothing.
  return entry ? static_cast<int32_t>(entry->flags) : 0;
}
}  // namespace PhotometricInterpretation

// Plain Options() makes 0 the unknown value and prints the raw code for it and for numbers in no
// row. Reading "X" gives 0, and printing 0 with raw code "X" gives "X" back; "m" is also unknown,
// since case counts. Unrecognised text thus becomes Unknown, although DefaultValue in the header
// is Other. OutsideCode in later tables alters only numbers in no row: CollimatorShape 9 prints an
// empty code, while its unknown value still prints the raw one. PregnancyStatus has no row for 0,
// so that number is read as -1 and printed from the raw number as "0000".
ZD_DEFINE_ENUM_TABLE(Sex, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "M", "Male", 0},
                     {2, nullptr, "F", "Female", 0},
                     {3, nullptr, "O", "Other", 0})

ZD_DEFINE_ENUM_TABLE(CollimatorShape, Options().OutsideCode("").OutsideDescription(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "RECTANGULAR", "Rectangular Collimator Shape", 0},
                     {2, nullptr, "CIRCULAR", "Circular Collimator Shape", 0},
                     {3, nullptr, "POLYGONAL", "Polygonal Collimator Shape", 0})

ZD_DEFINE_ENUM_TABLE(Laterality, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "R", "Right", 0},
                     {2, nullptr, "L", "Left", 0},
                     {3, nullptr, "U", "Unpaired", 0},
                     {4, nullptr, "B", "Both left and right", 0})

ZD_DEFINE_ENUM_TABLE(VOILUTFunction, Options().OutsideCode(""),
                     {0, nullptr, nullptr, "Unknown Function", 0},
                     {1, nullptr, "LINEAR", "Linear Function", 0},
                     {2, nullptr, "SIGMOID", "Sigmoid Function", 0})

ZD_DEFINE_ENUM_TABLE(PixelRepresentation,
                     Options().UnknownValue(-1).Numbers(NumberForm::PaddedHex4),
                     {-1, nullptr, nullptr, "Unknown", 0},
                     {0, nullptr, nullptr, "Unsigned Integer", 0},
                     {1, nullptr, nullptr, "2's Complement", 0})

ZD_DEFINE_ENUM_TABLE(ModalityLUTType, Options().OutsideCode("UN"),
                     {0, nullptr, nullptr, "Unknown Identifier", 0},
                     {1, nullptr, "OD", "Thousands of Optical Density", 0},
                     {2, nullptr, "HU", "Hounsfield Units", 0},
                     {3, nullptr, "US", "Unspecified", 0})

ZD_DEFINE_ENUM_TABLE(PlanarConfiguration, Options().UnknownValue(-1),
                     {-1, nullptr, nullptr, "Unknown", 0},
                     {0, nullptr, nullptr, "Color by Pixel (interlaced)", 0},
                     {1, nullptr, nullptr, "Color by Plane (non-interlaced)", 0})

ZD_DEFINE_ENUM_TABLE(DetectorType, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "DIRECT", "X-Ray photoconductor", 0},
                     {2, nullptr, "SCINTILLATOR", "Phosphor used", 0},
                     {3, nullptr, "STORAGE", "Storage phosphor", 0},
                     {4, nullptr, "FILM", "Scanned film/screen", 0})

ZD_DEFINE_ENUM_TABLE(PixelPresentation, Options().OutsideCode("").OutsideDescription(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "COLOR", "Color", 0},
                     {2, nullptr, "MONOCHROME", "Monochrome", 0},
                     {3, nullptr, "MIXED", "Mixed", 0})

ZD_DEFINE_ENUM_TABLE(VolumetricProperties, Options().OutsideCode("").OutsideDescription(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "VOLUME", "Volume", 0},
                     {2, nullptr, "SAMPLED", "Sampled", 0},
                     {3, nullptr, "DISTORTED", "Distorted", 0},
                     {4, nullptr, "MIXED", "Mixed", 0})

ZD_DEFINE_ENUM_TABLE(VolumeBasedCalculationTechnique,
                     Options().OutsideCode("").OutsideDescription(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "MAX_IP", "Maximum Intensity Projection", 0},
                     {2, nullptr, "MIN_IP", "Minimum Intensity Projection", 0},
                     {3, nullptr, "VOLUME_RENDER", "Volume Rendering Projection", 0},
                     {4, nullptr, "SURFACE_RENDER", "Surface Rendering Projection", 0},
                     {5, nullptr, "MPR", "Multi Planar Reformat", 0},
                     {6, nullptr, "CURVED_MPR", "Curved Multi Planar Reformat", 0},
                     {7, nullptr, "NONE", "None", 0},
                     {8, nullptr, "MIXED", "Mixed", 0})

ZD_DEFINE_ENUM_TABLE(AlgorithmType, Options().OutsideCode("").OutsideDescription(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "FILTER_BACK_PROJ", "Filter Back Projection", 0},
                     {2, nullptr, "ITERATIVE", "Iterative", 0})

ZD_DEFINE_ENUM_TABLE(ViewPosition, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "AP", "Anterior//Posterior", 0},
                     {2, nullptr, "PA", "Posterior//Anterior", 0},
                     {3, nullptr, "LL", "Left Lateral", 0},
                     {4, nullptr, "RL", "Right Lateral", 0},
                     {5, nullptr, "LLD", "Left Lateral Decubitus", 0},
                     {6, nullptr, "RLD", "Right Lateral Decubitus", 0},
                     {7, nullptr, "LLO", "Left Lateral Oblique", 0},
                     {8, nullptr, "RLO", "Right Lateral Oblique", 0})

ZD_DEFINE_ENUM_TABLE(PresentationLUTShape, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "IDENTITY", "Identity Presentation LUT Transformation", 0},
                     {2, nullptr, "INVERSE", "Inverse Presentation LUT Transformation", 0})

namespace {
// The empty text is read as unknown before the equal code of SOPClassDefault.
const EnumCode kEmptyIntentIsUnknown[] = {{"", 0}};
}  // namespace

// The priority entry takes the key "" first, so the later insertion of row 1's equal code has no
// effect. Without it, an empty text would be read as SOPClassDefault. Printing does not use that
// map: value 1 gives "" whatever the raw code is, so a value written as SOPClassDefault comes back
// as Unknown when read by code. The count 1 is passed by hand and must follow the length of the
// array, or added codes are ignored. A number in no row, such as 9, prints the raw code and is
// described as "Unknown", not with the longer text of row 0.
ZD_DEFINE_ENUM_TABLE(PresentationIntentType,
                     Options().PriorityCodes(kEmptyIntentIsUnknown, 1).OutsideDescription("Unknown"),
                     {0, nullptr, nullptr, "Unknown Presentation Intent Type", 0},
                     {1, nullptr, "", "Default Intent based on SOP Class", 0},
                     {2, nullptr, "FOR PRESENTATION", "For Presentation Intent", 0},
                     {3, nullptr, "FOR PROCESSING", "For Processing Intent", 0})

ZD_DEFINE_ENUM_TABLE(PregnancyStatus, Options().UnknownValue(-1).Numbers(NumberForm::PaddedHex4),
                     {-1, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, nullptr, "Not Pregnant", 0},
                     {2, nullptr, nullptr, "Possibly Pregnant", 0},
                     {3, nullptr, nullptr, "Definitely Pregnant", 0},
                     {4, nullptr, nullptr, "Not Known", 0})

ZD_DEFINE_ENUM_TABLE(PositionerType, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "CARM", "Carm", 0},
                     {2, nullptr, "COLUMN", "Column", 0},
                     {3, nullptr, "MAMMOGRAPHIC", "Mammographic", 0},
                     {4, nullptr, "PANORAMIC", "Panoramic", 0},
                     {5, nullptr, "CEPHALOSTAT", "Cephalostat", 0},
                     {6, nullptr, "RIGID", "Rigid", 0},
                     {7, nullptr, "NONE", "None", 0})

ZD_DEFINE_ENUM_TABLE(PixelSpacingCalibrationType, Options().OutsideCode(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "GEOMETRY", "Geometry", 0},
                     {2, nullptr, "FIDUCIAL", "Fiducial", 0})

ZD_DEFINE_ENUM_TABLE(PixelIntensityRelationshipSign, Options(),
                     {-1, nullptr, nullptr, "Reverse (higher value <-> less intensity)", 0},
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, nullptr, "Normal (lower value <-> less intensity)", 0})

ZD_DEFINE_ENUM_TABLE(PixelIntensityRelationship, Options().OutsideCode(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "LIN", "Linear", 0},
                     {2, nullptr, "LOG", "Logarithmical", 0})

ZD_DEFINE_ENUM_TABLE(PatientPosition, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "HFP", "Head First-Prone", 0},
                     {2, nullptr, "HFS", "Head First-Supine", 0},
                     {3, nullptr, "HFDR", "Head First-Decubitus Right", 0},
                     {4, nullptr, "HFDL", "Head First-Decubitus Left", 0},
                     {5, nullptr, "FFDR", "Feet First-Decubitus Right", 0},
                     {6, nullptr, "FFDL", "Feet First-Decubitus Left", 0},
                     {7, nullptr, "FFP", "Feet First-Prone", 0},
                     {8, nullptr, "FFS", "Feet First-Supine", 0})

ZD_DEFINE_ENUM_TABLE(EquipmentCoordinateSystemIdentification,
                     Options().OutsideCode("").OutsideDescription(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "ISOCENTER", "Iso Center", 0})

ZD_DEFINE_ENUM_TABLE(DetectorActiveShape, Options().OutsideCode("Unknown"),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "RECTANGLE", "Rectangle", 0},
                     {2, nullptr, "ROUND", "Round", 0},
                     {3, nullptr, "HEXAGONAL", "Hexagonal", 0})

ZD_DEFINE_ENUM_TABLE(ConversionType, Options(),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "DV", "Digitized Video", 0},
                     {2, nullptr, "DI", "Digital Interface", 0},
                     {3, nullptr, "DF", "Digitized Film", 0},
                     {4, nullptr, "WSD", "Workstation", 0},
                     {5, nullptr, "SD", "Scanned Document", 0},
                     {6, nullptr, "SI", "Scanned Image", 0},
                     {7, nullptr, "DRW", "Drawing", 0},
                     {8, nullptr, "SYN", "Synthetic Image", 0})

ZD_DEFINE_ENUM_TABLE(ContentQualification, Options().OutsideCode("").OutsideDescription(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "PRODUCT", "", 0},
                     {2, nullptr, "RESEARCH", "", 0},
                     {3, nullptr, "SERVICE", "", 0})

ZD_DEFINE_ENUM_TABLE(BodyPart, Options().OutsideDescription("Unknown"),
                     {0, nullptr, nullptr, "Unknown Body Part", 0},
                     {1, nullptr, "SKULL", "Skull", 0},
                     {2, nullptr, "CSPINE", "CSpine", 0},
                     {3, nullptr, "TSPINE", "TSpine", 0},
                     {4, nullptr, "LSPINE", "LSpine", 0},
                     {5, nullptr, "SSPINE", "SSpine", 0},
                     {6, nullptr, "COCCYX", "Coccyx", 0},
                     {7, nullptr, "CHEST", "Chest", 0},
                     {8, nullptr, "CLAVICLE", "Clavicle", 0},
                     {9, nullptr, "BREAST", "Breast", 0},
                     {10, nullptr, "ABDOMEN", "Abdomen", 0},
                     {11, nullptr, "PELVIS", "Pelvis", 0},
                     {12, nullptr, "HIP", "Hip", 0},
                     {13, nullptr, "SHOULDER", "Shoulder", 0},
                     {14, nullptr, "ELBOW", "Elbow", 0},
                     {15, nullptr, "KNEE", "Knee", 0},
                     {16, nullptr, "ANKLE", "Ankle", 0},
                     {17, nullptr, "HAND", "Hand", 0},
                     {18, nullptr, "FOOT", "Foot", 0},
                     {19, nullptr, "EXTREMITY", "Extremity", 0},
                     {20, nullptr, "HEAD", "Head", 0},
                     {21, nullptr, "HEART", "Heart", 0},
                     {22, nullptr, "NECK", "Neck", 0},
                     {23, nullptr, "LEG", "Leg", 0},
                     {24, nullptr, "ARM", "Arm", 0},
                     {25, nullptr, "JAW", "Jaw", 0})

// clang-format on

}  // namespace DataModule
}  // namespace ZenaraDental
