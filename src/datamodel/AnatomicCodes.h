// The coded concepts of anatomy: anatomic regions, their modifiers and teeth, each with its
// code value, code meaning and coding scheme ("SRT") as a code sequence item carries them.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {

// The Anatomic Region Sequence concepts, values 1 to 121. There is no look-up from a code.
namespace AnatomicRegion {
enum Enum : int32_t { Unknown = 0 };
ZD_ENUM_TABLE_FUNCTIONS(Unknown)
// The raw code for Unknown and for values without a row.
std::string ToCode(Enum value, const std::string& rawCode);
// Empty for Unknown, "???" for values without a row.
std::string GetCodingScheme(Enum value);
// "Unknown" for Unknown, "???" for values without a row.
std::string ToMeaning(Enum value);
}  // namespace AnatomicRegion

// Modifiers of a region (laterality, direction, tooth surfaces), values 1 to 54. Values without
// a row are taken as Unknown, except by ToCode, which gives the raw code for both.
namespace AnatomicModifier {
enum Enum : int32_t { Unknown = 0 };
ZD_ENUM_TABLE_FUNCTIONS(Unknown)
std::string ToCode(Enum value, const std::string& rawCode);
Enum FromCode(const std::string& text);
std::string GetCodingScheme(Enum value);
std::string ToMeaning(Enum value);
}  // namespace AnatomicModifier

// Teeth, named by their FDI number; values without a row are taken as Unknown.
namespace ToothNumber {
enum Enum : int32_t {
  Unknown = 0,
#define ZD_TOOTH(value, identifier, code, meaning, fdi, universal) identifier = value,
#include "datamodel/ToothNumberTable.inc"
#undef ZD_TOOTH
};
ZD_ENUM_TABLE_FUNCTIONS(Unknown)
// "??" for Unknown.
std::string ToCode(Enum value);
// The code of a valid tooth, else the raw code.
std::string ToCodeIfKnown(Enum value, const std::string& rawCode);
std::string ToMeaning(Enum value);
std::string GetCodingScheme(Enum value);
// The FDI number in decimal ("18"); empty for Unknown.
std::string ToFdiText(Enum value);
// "1" to "32" for permanent teeth, "A" to "T" for deciduous ones; empty for Unknown.
std::string ToUniversalText(Enum value);
// Exact and case-sensitive; the empty text and "??" give Unknown.
Enum FromCode(const std::string& text);
Enum FromFdiNumber(int32_t fdiNumber);
// Blanks and line ends around the text are ignored, and letters are read in either case.
Enum FromUniversalText(const std::string& text);
}  // namespace ToothNumber

}  // namespace DataModule
}  // namespace ZenaraDental
