// The one piece of code behind every table-built enumeration: a table of rows (value, code,
// description, flags) with its look-ups and the enumeration's irregularities (unknown value,
// what is printed for the unknown value and for numbers outside the table, further accepted
// codes, a normalisation of the text before the look-up) given as data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "datamodel/CodedDataType.h"

namespace ZenaraDental {
namespace DataModule {

// One row of a table as the program sees it.
struct EnumEntry {
  int32_t value;
  std::string identifier;  // the enumerator's name, where the table has one
  std::string code;        // the text written for the value (a UID for SOP classes)
  std::string description;
  uint32_t flags;
};

// One row as written in the source: null texts stand for "none".
struct EnumRow {
  int32_t value;
  const char* identifier;
  const char* code;
  const char* description;
  uint32_t flags;
};

// A further code text accepted for a value.
struct EnumCode {
  const char* code;
  int32_t value;
};

enum class NumberForm {
  Decimal,     // "-1", "1"
  PaddedHex4,  // four lower-case hexadecimal digits: "0001", "000a"
};

class EnumTable;

// The irregularities of one enumeration, set by chained calls.
class EnumOptions {
 public:
  // The value parsing gives for any text or number in no row (0 unless said otherwise).
  EnumOptions& UnknownValue(int32_t value) {
    unknownValue = value;
    return *this;
  }
  // A fixed text printed for the unknown value instead of the raw code.
  EnumOptions& UnknownCode(const char* text) {
    unknownCode = text;
    return *this;
  }
  // A fixed text printed for numbers in no row instead of the raw code.
  EnumOptions& OutsideCode(const char* text) {
    outsideCode = text;
    return *this;
  }
  // The description of numbers in no row, instead of that of the unknown value.
  EnumOptions& OutsideDescription(const char* text) {
    outsideDescription = text;
    return *this;
  }
  // Codes tried before the rows: they win over an equal code of a row.
  EnumOptions& PriorityCodes(const EnumCode* codes, std::size_t count) {
    priorityCodes = codes;
    priorityCount = count;
    return *this;
  }
  // Codes tried after the rows (second spellings, second code lists).
  EnumOptions& FurtherCodes(const EnumCode* codes, std::size_t count) {
    furtherCodes = codes;
    furtherCount = count;
    return *this;
  }
  template <std::size_t N>
  EnumOptions& FurtherCodes(const EnumCode (&codes)[N]) {
    return FurtherCodes(codes, N);
  }
  // Applied to a text before it is looked up (never to the kept raw code).
  EnumOptions& Normalise(std::string (*function)(const std::string&)) {
    normalise = function;
    return *this;
  }
  // Codes beginning with "." are read as lying under this UID root.
  EnumOptions& CodesUnderRoot(const std::string& root) {
    codeRoot = root;
    return *this;
  }
  EnumOptions& Numbers(NumberForm form) {
    numberForm = form;
    return *this;
  }

 private:
  friend class EnumTable;
  int32_t unknownValue = 0;
  const char* unknownCode = nullptr;
  const char* outsideCode = nullptr;
  const char* outsideDescription = nullptr;
  const EnumCode* priorityCodes = nullptr;
  std::size_t priorityCount = 0;
  const EnumCode* furtherCodes = nullptr;
  std::size_t furtherCount = 0;
  std::string (*normalise)(const std::string&) = nullptr;
  std::string codeRoot;
  NumberForm numberForm = NumberForm::Decimal;
};

class EnumTable {
 public:
  using Options = EnumOptions;

  // Rows in ascending value order.
  EnumTable(const EnumRow* rows, std::size_t count, const Options& options = Options());
  template <std::size_t N>
  explicit EnumTable(const EnumRow (&rows)[N], const Options& options = Options())
      : EnumTable(rows, N, options) {}

  std::size_t GetCount() const { return m_entries.size(); }
  int32_t GetUnknownValue() const { return m_unknownValue; }

  // The row of the value, or null when the value has none.
  const EnumEntry* GetEntry(int32_t value) const;
  bool IsKnown(int32_t value) const { return GetEntry(value) != nullptr; }
  bool IsValid(int32_t value) const { return value != m_unknownValue && IsKnown(value); }
  // The row of the value, or that of the unknown value.
  const EnumEntry& GetEntryOrDefault(int32_t value) const;

  std::string ToCode(int32_t value, const std::string& rawCode) const;
  std::string ToDescription(int32_t value) const;
  std::string Describe(int32_t value, const std::string& rawCode) const;
  int32_t FromCode(const std::string& text) const;

  // The number kinds: the value is the number itself.
  int32_t FromNumber(int32_t number) const { return IsValid(number) ? number : m_unknownValue; }
  std::string ToCode(int32_t value, int32_t rawNumber) const;
  std::string Describe(int32_t value, int32_t rawNumber) const;

 private:
  std::vector<EnumEntry> m_entries;
  bool m_dense = true;  // values run without gaps, so a value indexes its row directly
  int32_t m_unknownValue;
  EnumEntry m_unknownEntry;
  const char* m_unknownCode;
  const char* m_outsideCode;
  const char* m_outsideDescription;
  std::string (*m_normalise)(const std::string&);
  NumberForm m_numberForm;
  std::unordered_map<std::string, int32_t> m_byCode;
};

}  // namespace DataModule
}  // namespace ZenaraDental

// The coding functions every table-built enumeration shares (see the two macros below).
#define ZD_ENUM_TABLE_FUNCTIONS(DEFAULT_VALUE)                                                 \
  const ::ZenaraDental::DataModule::EnumTable& Table();                                        \
  inline Enum DefaultValue(::ZenaraDental::DataModule::EnumTag<Enum>) { return DEFAULT_VALUE; } \
  inline const ::ZenaraDental::DataModule::EnumEntry* GetEntry(Enum value) {                   \
    return Table().GetEntry(value);                                                            \
  }                                                                                            \
  inline bool IsKnown(Enum value) { return Table().IsKnown(value); }                           \
  inline bool IsValid(Enum value) { return Table().IsValid(value); }                           \
  inline const ::ZenaraDental::DataModule::EnumEntry& GetEntryOrDefault(Enum value) {          \
    return Table().GetEntryOrDefault(value);                                                   \
  }                                                                                            \
  inline std::string ToDescription(Enum value) { return Table().ToDescription(value); }

// Declares, inside an enumeration's namespace (which holds `enum Enum : int32_t`), the coding
// functions of a table-built text enumeration, and the hooks CodedStringDataType needs. The
// namespace defines `const EnumTable& Table()` in its source file.
#define ZD_TEXT_ENUM_FUNCTIONS(DEFAULT_VALUE)                                                  \
  ZD_ENUM_TABLE_FUNCTIONS(DEFAULT_VALUE)                                                       \
  inline std::string ToCode(Enum value, const std::string& code) {                             \
    return Table().ToCode(value, code);                                                        \
  }                                                                                            \
  inline std::string Describe(Enum value, const std::string& code) {                           \
    return Table().Describe(value, code);                                                      \
  }                                                                                            \
  inline Enum FromCode(const std::string& text) {                                              \
    return static_cast<Enum>(Table().FromCode(text));                                          \
  }                                                                                            \
  inline Enum ParseCode(::ZenaraDental::DataModule::EnumTag<Enum>, const std::string& text) {  \
    return FromCode(text);                                                                     \
  }

// The same for a number-coded enumeration (its values are the numbers it is coded with).
#define ZD_NUMBER_ENUM_FUNCTIONS(DEFAULT_VALUE)                                                \
  ZD_ENUM_TABLE_FUNCTIONS(DEFAULT_VALUE)                                                       \
  inline std::string ToCode(Enum value, int32_t rawNumber) {                                   \
    return Table().ToCode(value, rawNumber);                                                   \
  }                                                                                            \
  inline std::string Describe(Enum value, int32_t rawNumber) {                                 \
    return Table().Describe(value, rawNumber);                                                 \
  }                                                                                            \
  inline Enum FromNumber(int32_t number) {                                                     \
    return static_cast<Enum>(Table().FromNumber(number));                                      \
  }                                                                                            \
  inline Enum ParseNumber(::ZenaraDental::DataModule::EnumTag<Enum>, int32_t number) {         \
    return FromNumber(number);                                                                 \
  }
