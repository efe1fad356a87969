// Coded values: an enumeration value kept together with the code text (or number) that was
// read, so that a code the program does not know survives a read and a write unchanged.
//
// An enumeration E is a namespace holding `enum Enum : int32_t` and its coding functions. For
// the value templates below it supplies, in that namespace (found through the argument types):
//   text kind:   std::string ToCode(Enum, const std::string& code)
//                std::string Describe(Enum, const std::string& code)
//                Enum ParseCode(EnumTag<Enum>, const std::string& text)
//   number kind: std::string ToCode(Enum, int32_t raw)
//                std::string Describe(Enum, int32_t raw)
//                Enum ParseNumber(EnumTag<Enum>, int32_t number)
//   both:        Enum DefaultValue(EnumTag<Enum>)
// Table-built enumerations get all of these from the macros of EnumTable.h.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CoreDataType.h"

namespace ZenaraDental {
namespace DataModule {

// Names an enumeration type in a call so that its namespace's hooks are found.
template <class E>
struct EnumTag {};

namespace CodedDetail {

// Out of the value classes on purpose: inside them the member names ToString and Describe
// would hide the enumeration's functions from the look-up by argument type.
template <class E>
E DefaultOf() {
  return DefaultValue(EnumTag<E>());
}
template <class E, class Raw>
std::string CodeOf(E value, const Raw& raw) {
  return ToCode(value, raw);
}
template <class E, class Raw>
std::string DescriptionOf(E value, const Raw& raw) {
  return Describe(value, raw);
}
template <class E>
E FromCodeText(const std::string& text) {
  return ParseCode(EnumTag<E>(), text);
}
template <class E>
E FromNumberValue(int32_t number) {
  return ParseNumber(EnumTag<E>(), number);
}

}  // namespace CodedDetail

template <class E>
class CodedStringDataType : public CoreDataType<E> {
 public:
  CodedStringDataType() : CoreDataType<E>(CodedDetail::DefaultOf<E>()) {}
  CodedStringDataType(const std::string& code) : CoreDataType<E>(CodedDetail::DefaultOf<E>()) {
    SetCode(code);
  }
  CodedStringDataType(const char* code) : CodedStringDataType(std::string(code ? code : "")) {}
  CodedStringDataType(E value) : CoreDataType<E>(CodedDetail::DefaultOf<E>()) {
    CoreDataType<E>::operator=(value);
  }
  CodedStringDataType(const CodedStringDataType& other)
      : CoreDataType<E>(other, CodedDetail::DefaultOf<E>()), m_code(other.m_code) {}

  CodedStringDataType& operator=(const CodedStringDataType& other) {
    CoreDataType<E>::operator=(other);
    m_code = other.m_code;
    return *this;
  }
  // The kept code text stays: ToString then prints the new value's own code.
  CodedStringDataType& operator=(E value) {
    CoreDataType<E>::operator=(value);
    return *this;
  }

  void Reset() override {
    CoreDataType<E>::Reset();
    m_code.clear();
  }
  std::string ToString() const override { return CodedDetail::CodeOf(this->m_value, m_code); }
  std::string Describe() const override { return CodedDetail::DescriptionOf(this->m_value, m_code); }
  // Unknown codes give the enumeration's unknown value; the text is kept either way.
  virtual void SetCode(const std::string& code) {
    this->m_value = CodedDetail::FromCodeText<E>(code);
    this->m_unset = false;
    m_code = code;
  }

  const std::string& GetCode() const { return m_code; }

 protected:
  std::string m_code;
};

template <class E>
class CodedNumberDataType : public CoreDataType<E> {
 public:
  CodedNumberDataType() : CoreDataType<E>(CodedDetail::DefaultOf<E>()) {}
  CodedNumberDataType(int32_t number) : CoreDataType<E>(CodedDetail::DefaultOf<E>()) {
    SetNumber(number);
  }
  CodedNumberDataType(const CodedNumberDataType& other)
      : CoreDataType<E>(other, CodedDetail::DefaultOf<E>()), m_number(other.m_number) {}

  CodedNumberDataType& operator=(const CodedNumberDataType& other) {
    CoreDataType<E>::operator=(other);
    m_number = other.m_number;
    return *this;
  }
  CodedNumberDataType& operator=(E value) {
    CoreDataType<E>::operator=(value);
    return *this;
  }

  void Reset() override {
    CoreDataType<E>::Reset();
    m_number = -1;
  }
  std::string ToString() const override { return CodedDetail::CodeOf(this->m_value, m_number); }
  std::string Describe() const override {
    return CodedDetail::DescriptionOf(this->m_value, m_number);
  }
  virtual void SetNumber(int32_t number) {
    this->m_value = CodedDetail::FromNumberValue<E>(number);
    this->m_unset = false;
    m_number = number;
  }

  int32_t GetNumber() const { return m_number; }

 protected:
  int32_t m_number = -1;
};

// The base of BooleanDataType: it keeps a code text but gives it no meaning of its own.
template <>
class CodedStringDataType<bool> : public CoreDataType<bool> {
 public:
  CodedStringDataType() : CoreDataType<bool>(false) {}
  // SetCode does nothing at this level, so the text is not kept either.
  CodedStringDataType(const std::string& code) : CoreDataType<bool>(false) { (void)code; }
  CodedStringDataType(bool value) : CoreDataType<bool>(false) { CoreDataType<bool>::operator=(value); }
  CodedStringDataType(const CodedStringDataType& other)
      : CoreDataType<bool>(other, false), m_code(other.m_code) {}

  CodedStringDataType& operator=(const CodedStringDataType& other) {
    CoreDataType<bool>::operator=(other);
    m_code = other.m_code;
    return *this;
  }
  CodedStringDataType& operator=(bool value) {
    CoreDataType<bool>::operator=(value);
    return *this;
  }

  void Reset() override {
    CoreDataType<bool>::Reset();
    m_code.clear();
  }
  std::string ToString() const override { return std::string(); }
  std::string Describe() const override { return std::string(); }
  virtual void SetCode(const std::string&) {}

  const std::string& GetCode() const { return m_code; }

 protected:
  std::string m_code;
};

}  // namespace DataModule
}  // namespace ZenaraDental
