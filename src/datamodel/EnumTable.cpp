/*
 * Builds one enumeration's table from its source rows and answers look-ups in both directions. The
 * constructor sorts the rows, copies them into entries and fills a map from code to value;
 * afterwards the const methods only read them. Printing goes from value to entry and falls back to
 * fixed texts or the caller's raw code, while parsing goes through the map and falls back to the
 * unknown value.
 */
#include "datamodel/EnumTable.h"

#include <algorithm>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

std::string TextOrEmpty(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

// The fixed texts are kept as pointers, not copied, so they must outlive the table; string
// literals do.
EnumTable::EnumTable(const EnumRow* rows, std::size_t count, const Options& options)
    : m_unknownValue(options.unknownValue),
      m_unknownCode(options.unknownCode),
      m_outsideCode(options.outsideCode),
      m_outsideDescription(options.outsideDescription),
      m_normalise(options.normalise),
      m_numberForm(options.numberForm) {
  // Rows are written in value order; sort anyway so a slip in the data cannot break look-ups.
  std::vector<const EnumRow*> ordered;
  ordered.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ordered.push_back(&rows[i]);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const EnumRow* a, const EnumRow* b) { return a->value < b->value; });

  m_entries.reserve(count);
  for (const EnumRow* row : ordered) {
    std::string code = TextOrEmpty(row->code);
    // With root "1.2", code ".5" is stored as "1.2.5"; a code without the leading dot stays as
    // written.
    if (!options.codeRoot.empty() && StartsWith(code, ".")) code = options.codeRoot + code;
    m_entries.push_back(EnumEntry{row->value, TextOrEmpty(row->identifier), code,
                                  TextOrEmpty(row->description), row->flags});
  }
  // A gap or a repeated value turns direct indexing off. The 64-bit sum keeps the largest int32_t
  // from overflowing.
  for (std::size_t i = 1; i < m_entries.size(); ++i)
    if (m_entries[i].value != static_cast<int64_t>(m_entries[i - 1].value) + 1) m_dense = false;

  const EnumEntry* unknown = GetEntry(m_unknownValue);
  m_unknownEntry = unknown ? *unknown : EnumEntry{m_unknownValue, "", "", "", 0};

  // Earlier insertions win: priority codes, then the rows in value order, then further codes.
  for (std::size_t i = 0; i < options.priorityCount; ++i)
    m_byCode.emplace(TextOrEmpty(options.priorityCodes[i].code), options.priorityCodes[i].value);
  // Entries and ordered rows share an index. The source pointer is tested because a null code and
  // "" are both stored as empty text, yet only "" may be looked up.
  for (std::size_t i = 0; i < ordered.size(); ++i)
    if (ordered[i]->code != nullptr) m_byCode.emplace(m_entries[i].code, m_entries[i].value);
  for (std::size_t i = 0; i < options.furtherCount; ++i)
    m_byCode.emplace(TextOrEmpty(options.furtherCodes[i].code), options.furtherCodes[i].value);
}

const EnumEntry* EnumTable::GetEntry(int32_t value) const {
  if (m_entries.empty()) return nullptr;
  if (m_dense) {
    // Subtracting the first value lets tables start below zero: with rows -1 to 1, value 1 has
    // index 2.
    const int64_t index = static_cast<int64_t>(value) - m_entries.front().value;
    if (index < 0 || index >= static_cast<int64_t>(m_entries.size())) return nullptr;
    return &m_entries[static_cast<std::size_t>(index)];
  }
  const auto found = std::lower_bound(
      m_entries.begin(), m_entries.end(), value,
      [](const EnumEntry& entry, int32_t v) { return entry.value < v; });
  return (found != m_entries.end() && found->value == value) ? &*found : nullptr;
}

const EnumEntry& EnumTable::GetEntryOrDefault(int32_t value) const {
  const EnumEntry* entry = GetEntry(value);
  return entry ? *entry : m_unknownEntry;
}

std::string EnumTable::ToCode(int32_t value, const std::string& rawCode) const {
  // The unknown value is tested before its row, whose usually empty code would otherwise hide the
  // raw text.
  if (value == m_unknownValue) return m_unknownCode ? std::string(m_unknownCode) : rawCode;
  const EnumEntry* entry = GetEntry(value);
  if (entry) return entry->code;
  return m_outsideCode ? std::string(m_outsideCode) : rawCode;
}

std::string EnumTable::ToDescription(int32_t value) const {
  const EnumEntry* entry = GetEntry(value);
  if (entry) return entry->description;
  return m_outsideDescription ? std::string(m_outsideDescription) : m_unknownEntry.description;
}

std::string EnumTable::Describe(int32_t value, const std::string& rawCode) const {
  return "'" + ToCode(value, rawCode) + "' (" + ToDescription(value) + ")";
}

int32_t EnumTable::FromCode(const std::string& text) const {
  const auto found = m_byCode.find(m_normalise ? m_normalise(text) : text);
  return found != m_byCode.end() ? found->second : m_unknownValue;
}

std::string EnumTable::ToCode(int32_t value, int32_t rawNumber) const {
  // An unknown value prints the number that was read, so unlisted input is kept: raw 10 gives
  // "10", or "000a" as padded hexadecimal.
  const int32_t number = IsValid(value) ? value : rawNumber;
  return m_numberForm == NumberForm::PaddedHex4 ? IntToPaddedString(number, 4, true, false)
                                                : IntToString(number);
}

std::string EnumTable::Describe(int32_t value, int32_t rawNumber) const {
  return "'" + ToCode(value, rawNumber) + "' (" + ToDescription(value) + ")";
}

}  // namespace DataModule
}  // namespace ZenaraDental
