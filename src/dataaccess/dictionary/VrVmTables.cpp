/*
 * Holds the VR and VM tables and answers questions about a row by its index, which is the row's
 * position in the table. The VR accessors go through VrRow, which replaces an index outside the
 * table before reading. A VR code becomes an index through a map built once from the table.
 * Several accessors return references into the tables or that map, so these must outlive the
 * callers' use of them.
 */
#include "dataaccess/dictionary/VrVmTables.h"

#include <cstring>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

// clang-format off
const VrTableRow VrTable[kVrTableSize] = {
  // key       code  name                     max len  fixed  padded  pad   string charset numeric width
  {"Unknown", "??", "Unknown",                 0,     true,  false, '\0', false, false, false, 1},
  {"AE",      "AE", "Application Entity",      16,    false, true,  ' ',  true,  false, false, 1},
  {"AS",      "AS", "Age String",              4,     true,  false, '#',  true,  false, false, 1},
  {"AT",      "AT", "Attribute Tag",           4,     true,  false, '#',  false, false, false, 2},
  {"CS",      "CS", "Code String",             16,    false, true,  ' ',  true,  false, false, 1},
  {"DA",      "DA", "Date",                    8,     true,  false, '#',  true,  false, false, 1},
  {"DS",      "DS", "Decimal String",          16,    false, true,  ' ',  true,  false, true,  1},
  {"DT",      "DT", "Date Time",               26,    false, false, '#',  true,  false, false, 1},
  {"FL",      "FL", "Floating Point Single",   4,     true,  false, '#',  false, false, true,  4},
  {"FD",      "FD", "Floating Point Double",   8,     true,  false, '#',  false, false, true,  8},
  {"IS",      "IS", "Integer String",          12,    false, true,  ' ',  true,  false, true,  1},
  {"LO",      "LO", "Long String",             64,    false, true,  ' ',  true,  true,  false, 1},
  {"LT",      "LT", "Long Text",               10240, false, true,  ' ',  true,  true,  false, 1},
  {"OB",      "OB", "Other Byte String",       -1,    false, true,  '\0', false, false, false, 1},
  {"OF",      "OF", "Other Float String",      -1,    false, false, '#',  false, false, false, 4},
  {"OW",      "OW", "Other Word String",       -1,    false, false, '#',  false, false, false, 2},
  {"PN",      "PN", "Person Name",             64,    false, true,  ' ',  true,  true,  false, 1},
  {"SH",      "SH", "Short String",            16,    false, true,  ' ',  true,  true,  false, 1},
  {"SL",      "SL", "Signed Long",             4,     true,  false, '#',  false, false, true,  4},
  {"SQ",      "SQ", "Sequence of Items",       -1,    false, false, '#',  false, false, false, 1},
  {"SS",      "SS", "Signed Short",            2,     true,  false, '#',  false, false, true,  2},
  {"ST",      "ST", "Short Text",              1024,  false, true,  ' ',  true,  true,  false, 1},
  {"TM",      "TM", "Time",                    16,    false, true,  ' ',  true,  false, false, 1},
  {"UI",      "UI", "Unique Identifier",       64,    false, true,  '\0', true,  false, false, 1},
  {"UL",      "UL", "Unsigned Long",           4,     true,  false, '#',  false, false, true,  4},
  {"UN",      "UN", "Unknown",                 -1,    false, false, '#',  false, false, false, 1},
  {"US",      "US", "Unsigned Short",          2,     true,  false, '#',  false, false, true,  2},
  {"UT",      "UT", "Unlimited Text",          -1,    false, true,  ' ',  true,  true,  false, 1},
  // The dictionary's names for attributes whose VR depends on the data.
  {"XS",      "XS", "US or SS",                2,     true,  false, '#',  false, false, true,  2},
  {"OX",      "OX", "OB o OW",                 -1,    false, true,  '\0', false, false, false, 1},
  {"SW",      "SW", "US or SS or OW",          2,     true,  false, '#',  false, false, true,  2},
};

// The position is the VM index, so a row inserted in the middle shifts the indices after it. Row
// "1" is the one row with maximum 1, which IsMultiValuedVM relies on; "2-2n" is stored as minimum
// 2 and maximum -2.
const VmTableRow VmTable[kVmTableSize] = {
  {"_1",    1, 1,  "1"},
  {"_1_2",  1, 2,  "1-2"},
  {"_1_3",  1, 3,  "1-3"},
  {"_1_8",  1, 8,  "1-8"},
  {"_1_32", 1, 32, "1-32"},
  {"_1_99", 1, 99, "1-99"},
  {"_1_n",  1, -1, "1-n"},
  {"_2",    2, 2,  "2"},
  {"_2_n",  2, -1, "2-n"},
  {"_2_2n", 2, -2, "2-2n"},
  {"_3",    3, 3,  "3"},
  {"_3_n",  3, -1, "3-n"},
  {"_3_3n", 3, -3, "3-3n"},
  {"_4",    4, 4,  "4"},
  {"_6",    6, 6,  "6"},
  {"_9",    9, 9,  "9"},
  {"_16",   16, 16, "16"},
};
// clang-format on

const std::int32_t DefaultVRIndex = 0;
const std::int32_t DefaultVMIndex = 0;

namespace {

// Index -1 or 31 reads row 0, which answers not numeric, not padded, no text and a width of 1
// byte.
const VrTableRow& VrRow(const std::int32_t& vrIndex) {
  return VrTable[vrIndex >= 0 && vrIndex < kVrTableSize ? vrIndex : DefaultVRIndex];
}

}  // namespace

// Without this order the map would compare addresses, and a code read from elsewhere would not
// match the equal text in VrTable.
bool VRCodeLess::operator()(const char* a, const char* b) const {
  return std::strcmp(a, b) < 0;
}

const bool& IsNumericVR(const std::int32_t& vrIndex) {
  return VrRow(vrIndex).isNumeric;
}
const bool& IsPaddedVR(const std::int32_t& vrIndex) {
  return VrRow(vrIndex).padded;
}
// Rows that are not padded hold '#' here, or '\0' in row 0, so ask IsPaddedVR before using the
// character.
const char& GetVRPaddingChar(const std::int32_t& vrIndex) {
  return VrRow(vrIndex).paddingChar;
}
// The width can be less than the whole value: AT has 4 bytes but a width of 2, because its group
// and element are swapped separately.
const std::int32_t& GetVRValueWidth(const std::int32_t& vrIndex) {
  return VrRow(vrIndex).valueWidth;
}

bool IsTextVR(const std::int32_t& vrIndex) {
  const VrTableRow& row = VrRow(vrIndex);
  return row.isString || row.isCharSetDependent;
}

char GetValueSeparator() {
  return '\\';
}

bool IsMultiValuedVM(const std::int32_t& vmIndex) {
  const std::int32_t index = vmIndex >= 0 && vmIndex < kVmTableSize ? vmIndex : DefaultVMIndex;
  // An open maximum is negative and so counts as multi-valued: "1-n" holds -1. An index outside
  // the table reads row "1" and gives false.
  return VmTable[index].maximum != 1;
}

VRCodeMap BuildVRCodeMap() {
  VRCodeMap map;
  // The stored number is the row's position, so "AE" maps to 1 and "US" to 26. The codes must
  // differ, since emplace keeps the first entry of a repeated key.
  for (std::int32_t i = 0; i < kVrTableSize; ++i) map.emplace(VrTable[i].code, i);
  return map;
}

// The result refers into the map or to DefaultVRIndex, so the map must live as long as the
// reference is used; a temporary map would leave it dangling.
const std::int32_t& FindVRIndex(const VRCodeMap& map, const std::string& code) {
  auto found = map.find(code.c_str());
  if (found != map.end()) return found->second;
  // Reached when the exact code is not in the map, so well-formed codes cost no string copy. " us"
  // becomes "US" and gives 26.
  const std::string cleaned = ToUpper(Trim(code, kWhiteSpaces));
  found = map.find(cleaned.c_str());
  if (found != map.end()) return found->second;
  return DefaultVRIndex;
}

const std::int32_t& GetVRIndex(const std::string& code) {
  // Built on the first call and kept until the program ends, which keeps the returned references
  // valid.
  static const VRCodeMap map = BuildVRCodeMap();
  return FindVRIndex(map, code);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
