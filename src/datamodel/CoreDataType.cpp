/*
 * Implements the text value on top of the generic value and its flags. Assign and Append take in
 * new text and mark the value set without touching the present flag, while CopyFrom takes over
 * both flags. Comparisons require set values, so two unset values are not equal.
 */
#include "datamodel/CoreDataType.h"

namespace ZenaraDental {
namespace DataModule {

StringDataType::StringDataType() : BasicDataType<std::string>(std::string()) {}

StringDataType::StringDataType(const std::string& text) : BasicDataType<std::string>(std::string()) {
  Assign(text);
}

StringDataType::StringDataType(const char* text) : BasicDataType<std::string>(std::string()) {
  // A null pointer gives a set, empty value, whereas the default constructor leaves the value
  // unset.
  Assign(text ? std::string(text) : std::string());
}

StringDataType::StringDataType(const StringDataType& other)
    : BasicDataType<std::string>(other, std::string()) {}

std::string StringDataType::ToString() const { return m_value; }

std::string StringDataType::Describe() const { return "'" + m_value + "'"; }

// An unset copy can still carry its source's default in m_value: with "AB" there and an own
// default of "", the length is 0.
std::size_t StringDataType::GetLength() const { return m_unset ? m_default.size() : m_value.size(); }

bool StringDataType::IsEmpty() const { return GetLength() == 0; }

void StringDataType::Assign(const std::string& text) {
  m_value = text;
  m_unset = false;
}

void StringDataType::Append(const std::string& text) {
  m_value += text;
  m_unset = false;
}

void StringDataType::CopyFrom(const StringDataType& other) {
  m_value = other.m_value;
  m_unset = other.m_unset;
  m_present = other.m_present;
}

void StringDataType::AssignIfSet(const StringDataType& other) {
  // An unset source changes nothing, so the target keeps its present flag as well.
  if (other.m_unset) return;
  CopyFrom(other);
}

bool StringDataType::Equals(const StringDataType& other) const {
  return !m_unset && !other.m_unset && m_value == other.m_value;
}

bool StringDataType::EqualsValue(const std::string& text) const { return !m_unset && m_value == text; }

// Reset calls this just for a set value and then writes the default into m_value.
void StringDataType::OnReset() { m_value.clear(); }

bool operator==(const std::string& text, const StringDataType& value) { return value.EqualsValue(text); }
// True for an unset value whatever the text is, even "".
bool operator!=(const std::string& text, const StringDataType& value) { return !value.EqualsValue(text); }
bool operator==(const StringDataType& value, const std::string& text) { return value.EqualsValue(text); }
bool operator!=(const StringDataType& value, const std::string& text) { return !value.EqualsValue(text); }

}  // namespace DataModule
}  // namespace ZenaraDental
