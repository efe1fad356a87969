/*
 * Holds the code tables for anatomic regions, modifiers and teeth and converts between values,
 * codes and texts. Each Table function builds its rows once, on first use, by including a list
 * file with a macro that picks the columns it needs; row 0 is added by hand as Unknown.
 * Conversions from a value read these tables or, for Universal numbers, a parallel array. FDI and
 * Universal numbers are turned back into teeth by hash maps, also built on first use.
 */
#include "datamodel/AnatomicCodes.h"

#include <cctype>
#include <iterator>
#include <unordered_map>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

const char kCodingScheme[] = "SRT";

}  // namespace

namespace AnatomicRegion {

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {0, nullptr, nullptr, "Unknown", 0},
#define ZD_ANATOMIC_REGION(value, code, meaning) {value, nullptr, code, meaning, 0},
#include "datamodel/AnatomicRegionTable.inc"
#undef ZD_ANATOMIC_REGION
  };
  static const EnumTable table(kRows, EnumTable::Options().OutsideDescription("???"));
  return table;
}

std::string ToCode(Enum value, const std::string& rawCode) {
  return Table().ToCode(value, rawCode);
}

std::string GetCodingScheme(Enum value) {
  if (IsValid(value)) return kCodingScheme;
  return IsKnown(value) ? std::string() : std::string("???");
}

std::string ToMeaning(Enum value) {
  return ToDescription(value);
}

}  // namespace AnatomicRegion

namespace AnatomicModifier {

const EnumTable& Table() {
  static const EnumRow kRows[] = {
      {0, nullptr, nullptr, "Unknown", 0},
#define ZD_ANATOMIC_MODIFIER(value, code, meaning) {value, nullptr, code, meaning, 0},
#include "datamodel/AnatomicModifierTable.inc"
#undef ZD_ANATOMIC_MODIFIER
  };
  static const EnumTable table(kRows);
  return table;
}

std::string ToCode(Enum value, const std::string& rawCode) {
  return Table().ToCode(value, rawCode);
}

Enum FromCode(const std::string& text) {
  return static_cast<Enum>(Table().FromCode(text));
}

std::string GetCodingScheme(Enum value) {
  return IsValid(value) ? std::string(kCodingScheme) : std::string();
}

std::string ToMeaning(Enum value) {
  return ToDescription(value);
}

}  // namespace AnatomicModifier

namespace ToothNumber {

namespace {

// The Universal numbers, indexed by value; the FDI numbers are the flags of the table's rows.
const char* const kUniversal[] = {
    "",
#define ZD_TOOTH(value, identifier, code, meaning, fdi, universal) universal,
#include "datamodel/ToothNumberTable.inc"
#undef ZD_TOOTH
};

}  // namespace

const EnumTable& Table() {
  // The list file also feeds the enum and kUniversal, so a tooth added there reaches all three.
  // The fdi column lands in flags, where ToFdiText and FromFdiNumber read it.
  static const EnumRow kRows[] = {
      {0, "Unknown", "??", "Unknown", 0},
#define ZD_TOOTH(value, identifier, code, meaning, fdi, universal) \
  {value, #identifier, code, meaning, fdi},
#include "datamodel/ToothNumberTable.inc"
#undef ZD_TOOTH
  };
  static const EnumTable table(kRows);
  return table;
}

std::string ToCode(Enum value) {
  return GetEntryOrDefault(value).code;
}

std::string ToCodeIfKnown(Enum value, const std::string& rawCode) {
  return IsValid(value) ? ToCode(value) : rawCode;
}

std::string ToMeaning(Enum value) {
  return GetEntryOrDefault(value).description;
}

std::string GetCodingScheme(Enum value) {
  return IsValid(value) ? std::string(kCodingScheme) : std::string();
}

std::string ToFdiText(Enum value) {
  return IsValid(value) ? UIntToString(GetEntry(value)->flags) : std::string();
}

std::string ToUniversalText(Enum value) {
  // The value is the array index, so the list file must hold the teeth in ascending value order
  // from 1 without gaps.
  return IsValid(value) ? std::string(kUniversal[value]) : std::string();
}

Enum FromCode(const std::string& text) {
  return static_cast<Enum>(Table().FromCode(text));
}

Enum FromFdiNumber(int32_t fdiNumber) {
  static const std::unordered_map<int32_t, Enum> index = [] {
    std::unordered_map<int32_t, Enum> byFdi;
    for (std::size_t v = 0; v < Table().GetCount(); ++v) {
      const EnumEntry* entry = GetEntry(static_cast<Enum>(v));
      // Row 0 has flags 0, so the number 0 gives Unknown, as does a number no tooth has.
      byFdi.emplace(static_cast<int32_t>(entry->flags), static_cast<Enum>(v));
    }
    return byFdi;
  }();
  const auto found = index.find(fdiNumber);
  return found != index.end() ? found->second : Unknown;
}

Enum FromUniversalText(const std::string& text) {
  static const std::unordered_map<std::string, Enum> index = [] {
    std::unordered_map<std::string, Enum> byUniversal;
    for (std::size_t v = 0; v < std::size(kUniversal); ++v) {
      const std::string universal = kUniversal[v];
      const Enum value = static_cast<Enum>(v);
      // Letters are entered in both cases so that the look-up needs no case folding: "A" and "a"
      // lead to the same tooth. Entry 0 is the empty text, which gives Unknown.
      if (!universal.empty() && std::isalpha(static_cast<unsigned char>(universal[0]))) {
        byUniversal.emplace(ToUpper(universal), value);
        byUniversal.emplace(ToLower(universal), value);
      } else {
        byUniversal.emplace(universal, value);
      }
    }
    return byUniversal;
  }();
  // The trimmed text must match exactly: " 12" gives the tooth with Universal number 12, while
  // "012" gives Unknown.
  const auto found = index.find(Trim(text, kWhiteSpaces));
  return found != index.end() ? found->second : Unknown;
}

}  // namespace ToothNumber

}  // namespace DataModule
}  // namespace ZenaraDental
