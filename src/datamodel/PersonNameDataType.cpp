#include "datamodel/PersonNameDataType.h"

#include <vector>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

PersonNameDataType::PersonNameDataType(const PersonNameDataType& other) { *this = other; }

PersonNameDataType& PersonNameDataType::operator=(const PersonNameDataType& other) {
  if (this == &other) return *this;
  Clear();
  m_present = other.m_present;
  m_alphabetic = other.m_alphabetic;
  m_ideographic = other.m_ideographic;
  m_phonetic = other.m_phonetic;
  return *this;
}

PersonNameDataType::~PersonNameDataType() { Clear(); }

void PersonNameDataType::Clear() {
  m_alphabetic.Reset();
  m_ideographic.Reset();
  m_phonetic.Reset();
}

bool PersonNameDataType::IsEmpty() const {
  return m_alphabetic.IsNull() && m_ideographic.IsNull() && m_phonetic.IsNull();
}

PersonNameDataType::Group& PersonNameDataType::GetGroup(int32_t group) {
  return group == 1 ? m_ideographic : group == 2 ? m_phonetic : m_alphabetic;
}

const PersonNameDataType::Group& PersonNameDataType::GetGroup(int32_t group) const {
  return group == 1 ? m_ideographic : group == 2 ? m_phonetic : m_alphabetic;
}

const WStringDataType& PersonNameDataType::GetComponent(
    PersonNameComponent::Enum component) const {
  return m_alphabetic.Get(component);
}

WStringDataType& PersonNameDataType::Component(PersonNameComponent::Enum component) {
  return m_alphabetic[component];
}

std::string PersonNameDataType::ToString(const std::string& componentSeparator,
                                         const std::string& groupSeparator,
                                         int32_t encoding) const {
  const std::string text = m_alphabetic.GetEncodedValue(componentSeparator, encoding) +
                           groupSeparator +
                           m_ideographic.GetEncodedValue(componentSeparator, encoding) +
                           groupSeparator + m_phonetic.GetEncodedValue(componentSeparator, encoding);
  return TrimRight(text, groupSeparator);
}

void PersonNameDataType::SetDicomValue(const MultiCharSetDataType& charSet,
                                       const std::string& raw) {
  Clear();
  ParseDicomValue(charSet, raw);
}

void PersonNameDataType::ParseDicomValue(const MultiCharSetDataType& charSet,
                                         const std::string& text) {
  // The delimiters are found with the escape sequences in mind: Korean names switch only G1
  // and so have no escape sequence in front of "=" and "^", and the two-byte codes of
  // Japanese kanji hold the bytes of both.
  std::vector<std::string> groups;
  SplitDicomText(charSet, TrimRight(text, ' '), '=', groups);
  m_alphabetic.SetDicomValue(charSet, groups[0], "^");
  // A text with more than three groups is not a name: only its first group is kept.
  if (groups.size() > 3) return;
  if (groups.size() > 1 && !groups[1].empty()) m_ideographic.SetDicomValue(charSet, groups[1], "^");
  if (groups.size() > 2 && !groups[2].empty()) m_phonetic.SetDicomValue(charSet, groups[2], "^");
}

std::string PersonNameDataType::GetDicomValue(const MultiCharSetDataType& charSet) const {
  std::string out;
  TryGetDicomValue(charSet, out);
  return out;
}

bool PersonNameDataType::TryGetDicomValue(const MultiCharSetDataType& charSet,
                                          std::string& out) const {
  MultiCharSetDataType full(charSet);
  if (full.IsNull()) full[0] = CharSet::DefaultRepertoire;
  bool complete = true;
  const auto write = [&complete](const Group& group, const MultiCharSetDataType& set) {
    std::string text;
    if (!group.IsNull() && !group.TryGetDicomValue(set, "^", text)) complete = false;
    return text;
  };
  // The alphabetic group is written in the single-byte repertoire of an ISO 2022 set,
  // without escape sequences (ISO_IR 192 and GB18030 are their own). Names read from files
  // that carry Hangul or kanji in that group keep them, in the whole set.
  MultiCharSetDataType single;
  single[0] = CharSet::ToBaseRepertoire(full.GetFirst());
  std::string alphabetic;
  if (!m_alphabetic.IsNull() && !m_alphabetic.TryGetDicomValue(single, "^", alphabetic))
    alphabetic = write(m_alphabetic, full);
  std::string ideographic = write(m_ideographic, full);
  std::string phonetic = write(m_phonetic, full);
  if (ideographic == alphabetic) ideographic.clear();
  if (phonetic == alphabetic || phonetic == ideographic) phonetic.clear();

  out = alphabetic;
  if (!ideographic.empty()) {
    out += "=" + ideographic;
    if (!phonetic.empty()) out += "=" + phonetic;
  } else if (!phonetic.empty()) {
    out += "==" + phonetic;
  }
  return complete;
}

}  // namespace DataModule
}  // namespace ZenaraDental
