// The value-representation (VR) and value-multiplicity (VM) tables of the DICOM dictionary,
// and the small accessors through which the element codecs ask them. No accessor fails:
// an index outside its table reads the table's row 0, an unknown VR code gives index 0.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

struct VrTableRow {
  const char* key;
  const char* code;
  const char* name;
  std::int32_t maximumLength;  // bytes; -1 = no limit
  bool fixed;
  bool padded;
  char paddingChar;
  bool isString;
  bool isCharSetDependent;
  bool isNumeric;
  std::int32_t valueWidth;  // bytes of one item of a value, the unit of byte swapping
};

// Maximum -1, -2, -3 stand for n, 2n and 3n.
struct VmTableRow {
  const char* identifier;
  std::int32_t minimum;
  std::int32_t maximum;
  const char* text;
};

constexpr std::int32_t kVrTableSize = 31;
constexpr std::int32_t kVmTableSize = 17;

extern const VrTableRow VrTable[kVrTableSize];
extern const VmTableRow VmTable[kVmTableSize];

extern const std::int32_t DefaultVRIndex;
extern const std::int32_t DefaultVMIndex;

// Compares the code texts as the C library's strcmp does.
struct VRCodeLess {
  bool operator()(const char* a, const char* b) const;
};
// Keys point at the code texts of VrTable itself.
using VRCodeMap = std::map<const char*, std::int32_t, VRCodeLess>;

const bool& IsNumericVR(const std::int32_t& vrIndex);
const bool& IsPaddedVR(const std::int32_t& vrIndex);
const char& GetVRPaddingChar(const std::int32_t& vrIndex);
const std::int32_t& GetVRValueWidth(const std::int32_t& vrIndex);
bool IsTextVR(const std::int32_t& vrIndex);
char GetValueSeparator();
bool IsMultiValuedVM(const std::int32_t& vmIndex);

VRCodeMap BuildVRCodeMap();
// The code as given, else trimmed of blanks, tabs and line ends and upper-cased, else
// DefaultVRIndex.
const std::int32_t& FindVRIndex(const VRCodeMap& map, const std::string& code);
// FindVRIndex on the program's one VR code map.
const std::int32_t& GetVRIndex(const std::string& code);

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
