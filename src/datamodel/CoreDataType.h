// The typed values every row of the data model is made of: a value with its default, an unset
// flag (no value assigned) and a present flag (the attribute exists in the source, or is to be
// written even without a value). The DICOM adapters rely on the two flags as a protocol:
//   unset & !present: absent, not written      unset & present: written as an empty attribute
//   set & !present:   assigned by the program  set & present:   read from the source
#pragma once

#include <cstdint>
#include <ios>
#include <string>
#include <type_traits>

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

template <class T>
class CoreDataType {
 public:
  explicit CoreDataType(const T& defaultValue)
      : m_value(defaultValue), m_default(defaultValue), m_unset(true), m_present(false) {}
  // A bare value is its own concrete kind, so it keeps the source's default too.
  CoreDataType(const CoreDataType& other) = default;
  virtual ~CoreDataType() = default;

  // Back to the default; a value that is already unset is left alone (no OnReset).
  virtual void Reset() {
    if (m_unset) return;
    OnReset();
    m_value = m_default;
    m_unset = true;
  }
  virtual void SetPresent(bool present) { m_present = present; }
  virtual std::string ToString() const { return std::string(); }
  virtual std::string Describe() const { return std::string(); }

  T GetValue() const { return m_value; }
  bool IsUnset() const { return m_unset; }
  bool IsPresent() const { return m_present; }

  CoreDataType& operator=(const T& value) {
    m_value = value;
    m_unset = false;
    return *this;
  }
  // Value and both flags; the target keeps its own default.
  CoreDataType& operator=(const CoreDataType& other) {
    m_value = other.m_value;
    m_unset = other.m_unset;
    m_present = other.m_present;
    return *this;
  }

 protected:
  // Copy for the derived kinds: they take the source's state but their own default.
  CoreDataType(const CoreDataType& other, const T& ownDefault)
      : m_value(other.m_value), m_default(ownDefault), m_unset(other.m_unset),
        m_present(other.m_present) {}

  virtual void OnReset() {}

  T m_value;
  T m_default;
  bool m_unset;
  bool m_present;
};

// int, unsigned int, unsigned char and double values. Texts are parsed by the callers with the
// number helpers; this kind only formats.
//
// A value read from a text that gives no number ("abc") is null and present, as an empty
// attribute is, and also says so (IsNoNumber): a caller that treats an empty attribute as
// absent can still refuse a damaged one. A value read from a text that writes its decimal point
// as a comma ("1,5", which DICOM's decimal strings do not allow) is read as that number and says
// so (IsCommaDecimal), for a caller to tell the user what was assumed. Assigning a value, a reset
// or marking the value not present clears both marks.
template <class T>
class NumberDataType : public CoreDataType<T> {
  static_assert(std::is_arithmetic<T>::value, "NumberDataType holds numbers");

 public:
  NumberDataType() : CoreDataType<T>(T(0)) {}
  NumberDataType(const T& value) : CoreDataType<T>(T(0)) { CoreDataType<T>::operator=(value); }
  NumberDataType(const NumberDataType& other)
      : CoreDataType<T>(other, T(0)), m_noNumber(other.m_noNumber),
        m_commaDecimal(other.m_commaDecimal) {}

  NumberDataType& operator=(const T& value) {
    CoreDataType<T>::operator=(value);
    m_noNumber = false;
    m_commaDecimal = false;
    return *this;
  }
  NumberDataType& operator=(const NumberDataType& other) = default;

  void Reset() override {
    m_noNumber = false;
    m_commaDecimal = false;
    CoreDataType<T>::Reset();
  }
  void SetPresent(bool present) override {
    if (!present) m_noNumber = m_commaDecimal = false;
    CoreDataType<T>::SetPresent(present);
  }
  // Null, and its attribute's text gave no number.
  bool IsNoNumber() const { return m_noNumber && this->m_unset; }
  // Null, present, and its text gave no number.
  void SetNoNumber() {
    Reset();
    CoreDataType<T>::SetPresent(true);
    m_noNumber = true;
  }
  // Set, and its attribute's text wrote the decimal point as a comma.
  bool IsCommaDecimal() const { return m_commaDecimal && !this->m_unset; }
  // `value`, read from a text whose decimal point is a comma.
  void SetCommaDecimal(const T& value) {
    *this = value;
    m_commaDecimal = true;
  }

  // The virtual ToString stays the empty one of the base; this one formats.
  using CoreDataType<T>::ToString;
  std::string ToString(std::ios_base::fmtflags flags) const {
    if constexpr (std::is_floating_point<T>::value) {
      return DoubleToString(static_cast<double>(this->m_value), flags);
    } else if constexpr (std::is_same<T, unsigned int>::value) {
      return UIntToString(this->m_value);
    } else {
      return IntToString(static_cast<int32_t>(this->m_value));
    }
  }

 private:
  bool m_noNumber = false;
  bool m_commaDecimal = false;
};

template <class T>
class BasicDataType : public CoreDataType<T> {
 public:
  explicit BasicDataType(const T& defaultValue) : CoreDataType<T>(defaultValue) {}
  BasicDataType(const BasicDataType& other) = default;
  BasicDataType& operator=(const BasicDataType& other) = default;
  using CoreDataType<T>::operator=;

 protected:
  BasicDataType(const BasicDataType& other, const T& ownDefault)
      : CoreDataType<T>(other, ownDefault) {}
};

// A narrow (UTF-8 or DICOM repertoire) text value.
class StringDataType : public BasicDataType<std::string> {
 public:
  StringDataType();
  StringDataType(const std::string& text);
  StringDataType(const char* text);
  // The copy's default is always "", also for a source with a generated default.
  StringDataType(const StringDataType& other);

  std::string ToString() const override;
  std::string Describe() const override;
  // Length of the default while unset, else of the value.
  virtual std::size_t GetLength() const;
  virtual bool IsEmpty() const;

  StringDataType& operator=(const std::string& text) {
    Assign(text);
    return *this;
  }
  StringDataType& operator=(const char* text) {
    Assign(text ? std::string(text) : std::string());
    return *this;
  }
  StringDataType& operator=(const StringDataType& other) {
    CopyFrom(other);
    return *this;
  }

  void Assign(const std::string& text);
  void Append(const std::string& text);
  void CopyFrom(const StringDataType& other);
  // Copies value and flags only from a set value.
  void AssignIfSet(const StringDataType& other);
  // Both set and byte-for-byte equal.
  bool Equals(const StringDataType& other) const;
  bool EqualsValue(const std::string& text) const;
  // The value's characters, also while unset.
  const char* GetCString() const { return m_value.c_str(); }

 protected:
  void OnReset() override;
};

bool operator==(const std::string& text, const StringDataType& value);
bool operator!=(const std::string& text, const StringDataType& value);
bool operator==(const StringDataType& value, const std::string& text);
bool operator!=(const StringDataType& value, const std::string& text);

}  // namespace DataModule
}  // namespace ZenaraDental
