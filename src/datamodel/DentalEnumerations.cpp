/*
 * Defines the lookup tables that translate the program's enumerations to and from code texts and
 * descriptions. The dental tables pair long spellings, held in their rows, with short ones handed
 * over as further codes. The algorithm tables are generated by including one list several times
 * with different row macros, giving a combined table and one for each range. The range functions
 * at the end pass their calls to those narrower tables. Processing steps use -1 as their unknown
 * value, because 0 is a real step there.
 */
#include "datamodel/DentalEnumerations.h"

#include "datamodel/EnumTableDefinition.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

// Numbers in no row print the raw code and have no description.
EnumTable::Options DentalOptions(const EnumCode* shortForms, std::size_t count) {
  // The empty description replaces the table's own text for numbers without a row; the short forms
  // extend what can be read, while the long codes stay the ones written.
  return EnumTable::Options().FurtherCodes(shortForms, count).OutsideDescription("");
}

// The numbers must match the rows of the table below: "MLB" and "MOLAR_L" both stand for 3. The
// unknown value 0 has no short form.
const EnumCode kPanoramicImageTypeShort[] = {
    {"FP", 1},      {"RP", 2},         {"MLB", 3},     {"MRB", 4}, {"MLRB", 5},
    {"IB", 6},      {"IB-MLB", 7},     {"IB-MRB", 8},  {"S", 9},   {"TMJ-LA", 10},
    {"TMJ-PA", 11}, {"TMJ-LA-PA", 12}, {"TP-DMI", 13},
};
const EnumCode kPanoramicAcquisitionModeShort[] = {
    {"OA", 1}, {"CM", 2}, {"WIL", 3}, {"X2", 4}, {"X4", 5},
};
const EnumCode kImageLayerPositionShort[] = {{"L", 1}, {"A", 2}, {"V", 3}};
// Short forms are local to their attribute: "S" is 2 here but 9 among the panoramic image types,
// so the lists cannot be merged.
const EnumCode kDentalArchTypeShort[] = {
    {"XS", 1}, {"S", 2}, {"M", 3}, {"L", 4}, {"UD", 5},
};
const EnumCode kDentalArchShapeShort[] = {{"E", 1}, {"P", 2}, {"U", 3}};

// Expands to two arguments, the array and its element count. It needs a real array, since sizeof
// on a pointer would give a wrong count, and it must stand inside the parentheses of DentalOptions
// so that its comma does not split the arguments of the table macro.
#define ZD_SHORT_FORMS(array) array, sizeof(array) / sizeof(array[0])

}  // namespace

// clang-format off
ZD_DEFINE_ENUM_TABLE(PanoramicImageType, DentalOptions(ZD_SHORT_FORMS(kPanoramicImageTypeShort)),
    {0, nullptr, "??", "Unknown", 0},
    {1, nullptr, "FULL", "Full Panoramic", 0},
    {2, nullptr, "REDUCED", "Reduced Panoramic", 0},
    {3, nullptr, "MOLAR_L", "Left Molar Region", 0},
    {4, nullptr, "MOLAR_R", "Right Molar Region", 0},
    {5, nullptr, "MOLAR", "Molar Region", 0},
    {6, nullptr, "INCISOR", "Incisor Region", 0},
    {7, nullptr, "INCISOR_MOLAR_L", "Incisor Region and Left Molar Region", 0},
    {8, nullptr, "INCISOR_MOLAR_R", "Incisor Region and Right Molar Region", 0},
    {9, nullptr, "SINUS", "Sinus", 0},
    {10, nullptr, "TMJ_L", "Lateral Temporomandibular Joint", 0},
    {11, nullptr, "TMJ_PA", "Posterior/Anterior Temporomandibular Joint", 0},
    {12, nullptr, "TMJ_LPA", "Lateral and Posterior/Anterior Temporomandibular Joint", 0},
    {13, nullptr, "TP_DMI", "Dose Measurement on incisor", 0})

ZD_DEFINE_ENUM_TABLE(PanoramicAcquisitionMode,
    DentalOptions(ZD_SHORT_FORMS(kPanoramicAcquisitionModeShort)),
    {0, nullptr, "??", "Unknown", 0},
    {1, nullptr, "OPTIMIZED", "Optimized Contiguous Surface Angulation", 0},
    {2, nullptr, "CONSTANT", "Constant Magnification", 0},
    {3, nullptr, "WIDE", "Wide Image Layer", 0},
    {4, nullptr, "REGULAR", "Regular TMJ Mode (x2)", 0},
    {5, nullptr, "EXTENDED", "Extended TMJ Mode (x4)", 0})

ZD_DEFINE_ENUM_TABLE(ImageLayerPosition, DentalOptions(ZD_SHORT_FORMS(kImageLayerPositionShort)),
    {0, nullptr, "??", "Unknown", 0},
    {1, nullptr, "LINGUAL", "Lingual Image Layer", 0},
    {2, nullptr, "AXIAL", "Axial Image Layer", 0},
    {3, nullptr, "VESTIBULAR", "Vestibular Image Layer", 0})

ZD_DEFINE_ENUM_TABLE(DentalArchType, DentalOptions(ZD_SHORT_FORMS(kDentalArchTypeShort)),
    {0, nullptr, "??", "Unknown", 0},
    {1, nullptr, "EXTRA_SMALL", "Extra-small Darizi Arch", 0},
    {2, nullptr, "SMALL", "Small Darizi Arch", 0},
    {3, nullptr, "MEDIUM", "Medium Darizi Arch", 0},
    {4, nullptr, "LARGE", "Large Darizi Arch", 0},
    {5, nullptr, "USER_DEFINED", "User defined Darizi Arch Size", 0})

ZD_DEFINE_ENUM_TABLE(DentalArchShape, DentalOptions(ZD_SHORT_FORMS(kDentalArchShapeShort)),
    {0, nullptr, "??", "Unknown", 0},
    {1, nullptr, "ELLIPTICAL", "Elliptical Darizi Arch", 0},
    {2, nullptr, "PARABOLIC", "Parabolic Darizi Arch", 0},
    {3, nullptr, "UPSILOID", "Upsiloid Darizi Arch", 0})
// clang-format on

#undef ZD_SHORT_FORMS

}  // namespace DataModule
}  // namespace ZenaraDental

using ZenaraDental::DataModule::EnumRow;
using ZenaraDental::DataModule::EnumTable;

namespace {

// clang-format off
#define ZD_ALGORITHM_ROW(value, identifier, code, description) \
  {value, #identifier, code, description, 0},
// Expands to nothing, which drops one range while the other is turned into rows from the same
// list.
#define ZD_ALGORITHM_NONE(value, identifier, code, description)

// The filters come first, so a code is looked up among them first.
const EnumRow kAlgorithmRows[] = {
    {0, nullptr, nullptr, "Invalid AlgorithmId", 0},
#define ZD_ALGORITHM_FILTER ZD_ALGORITHM_ROW
#define ZD_ALGORITHM_LUT ZD_ALGORITHM_ROW
#include "datamodel/AlgorithmIdTable.inc"
#undef ZD_ALGORITHM_FILTER
#undef ZD_ALGORITHM_LUT
};

// The enumeration in the header is generated from this list too, so a new filter entry there
// reaches the enumeration, the combined table and this one together. There is no row for 0, so 0
// counts as outside the range.
const EnumRow kFilterRows[] = {
#define ZD_ALGORITHM_FILTER ZD_ALGORITHM_ROW
#define ZD_ALGORITHM_LUT ZD_ALGORITHM_NONE
#include "datamodel/AlgorithmIdTable.inc"
#undef ZD_ALGORITHM_FILTER
#undef ZD_ALGORITHM_LUT
};

// The macros swap roles here: filter entries vanish and LUT entries become rows. Both names have
// to be undefined after each inclusion, or the next pair of definitions would conflict with them.
const EnumRow kLutRows[] = {
#define ZD_ALGORITHM_FILTER ZD_ALGORITHM_NONE
#define ZD_ALGORITHM_LUT ZD_ALGORITHM_ROW
#include "datamodel/AlgorithmIdTable.inc"
#undef ZD_ALGORITHM_FILTER
#undef ZD_ALGORITHM_LUT
};

#undef ZD_ALGORITHM_ROW
#undef ZD_ALGORITHM_NONE
// clang-format on

// The two ranges on their own: a value outside the range prints the raw code.
const EnumTable& FilterTable() {
  // Built on the first call and kept for the rest of the run; the language makes that first
  // construction happen once even when threads arrive together. It also lets static initialisers
  // elsewhere use the table without depending on their order.
  static const EnumTable table(
      kFilterRows, EnumTable::Options().OutsideDescription("Invalid AlgorithmFilterId"));
  return table;
}

const EnumTable& LutTable() {
  // A filter number such as 10001 has no row here and is described as "Invalid AlgorithmLutId",
  // although the combined table knows it.
  static const EnumTable table(kLutRows,
                               EnumTable::Options().OutsideDescription("Invalid AlgorithmLutId"));
  return table;
}

}  // namespace

namespace AlgorithmId {
const EnumTable& Table() {
  // Written out by hand because the rows come from an include, and a directive cannot portably
  // stand among the arguments of the table macro.
  static const EnumTable table(kAlgorithmRows);
  return table;
}
}  // namespace AlgorithmId

// clang-format off
ZD_DEFINE_ENUM_TABLE(ProcessingStepId, EnumTable::Options().UnknownValue(-1),
    {-1, nullptr, nullptr, "Invalid ProcessingStepId", 0},
    {0, nullptr, "PREPROCESSING", "Pre-processing step", 0},
    {1, nullptr, "FILTERING", "Filtering step", 0},
    {2, nullptr, "LUTJOBS", "LUT application step", 0},
    {3, nullptr, "COLORS", "Color application step", 0},
    {4, nullptr, "SUBSAMPLING", "Sub-sampling step", 0},
    {5, nullptr, "BITREDUCTION", "Bit-depth reduction step", 0},
    {6, nullptr, "LOGOOVERLAY", "Logo addition in overlay step", 0})
// clang-format on

namespace AlgorithmFilterId {
// Takes the whole AlgorithmId type, so a LUT value can be passed; it has no row in this table, and
// the caller's rawCode is printed instead.
std::string ToCode(AlgorithmId::Enum value, const std::string& rawCode) {
  return FilterTable().ToCode(value, rawCode);
}
std::string ToDescription(AlgorithmId::Enum value) {
  return FilterTable().ToDescription(value);
}
AlgorithmId::Enum FromCode(const std::string& text) {
  // The table works with plain numbers. The cast is well defined even for a number without an
  // enumerator, because the enumeration has int32_t as its fixed underlying type.
  return static_cast<AlgorithmId::Enum>(FilterTable().FromCode(text));
}
}  // namespace AlgorithmFilterId

namespace AlgorithmLutId {
std::string ToCode(AlgorithmId::Enum value, const std::string& rawCode) {
  return LutTable().ToCode(value, rawCode);
}
// Describes LUT values only; 0 and the filter values get the outside text of LutTable.
std::string ToDescription(AlgorithmId::Enum value) {
  return LutTable().ToDescription(value);
}
// Searches the LUT rows alone. If a filter and a LUT shared a code, the combined table would find
// the filter first, while this function would still return the LUT.
AlgorithmId::Enum FromCode(const std::string& text) {
  return static_cast<AlgorithmId::Enum>(LutTable().FromCode(text));
}
}  // namespace AlgorithmLutId
