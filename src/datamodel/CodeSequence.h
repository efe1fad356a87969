// Code sequence items: a concept named by a code value, a coding scheme designator, an
// optional coding scheme version and a readable code meaning, as Code Value (0008,0100),
// Coding Scheme Designator (0008,0102), Coding Scheme Version (0008,0103) and Code Meaning
// (0008,0104) carry them; items restricted to the anatomic codes; and anatomic elements with
// their modifiers.
#pragma once

#include <string>

#include "datamodel/AnatomicCodes.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

class CodeSequenceDataType {
 public:
  CodeSequenceDataType() = default;
  CodeSequenceDataType(const CodeSequenceDataType& other);
  virtual ~CodeSequenceDataType();

  CodeSequenceDataType& operator=(const CodeSequenceDataType& other);

  // The code value as UTF-8.
  virtual std::string GetCodeValue() const;
  // "Left [SRT]": the code meaning and, in brackets, the coding scheme designator.
  virtual std::string GetCodeMeaning() const;
  // "'G-A101' (Left [SRT])"
  virtual std::string Describe() const;
  // Empties the four texts; `all` only matters to the derived kinds.
  virtual void Reset(bool all);
  void Clear() { Reset(true); }

  // The present flag of all four texts.
  void SetPresent(bool present);
  bool IsCodeValueUnset() const { return codeValue.IsUnset(); }
  bool IsCodeValuePresent() const { return codeValue.IsPresent(); }

  WStringDataType codeValue;
  WStringDataType codingSchemeDesignator;
  WStringDataType codingSchemeVersion;
  WStringDataType codeMeaning;

 protected:
  void ResetCodes();
};

// The coding functions an item uses for each of the anatomic enumerations.
template <class E>
struct AnatomicCodeFunctions;

template <>
struct AnatomicCodeFunctions<AnatomicRegion::Enum> {
  static std::string Code(AnatomicRegion::Enum value) { return AnatomicRegion::ToCode(value, ""); }
};

template <>
struct AnatomicCodeFunctions<AnatomicModifier::Enum> {
  static std::string Code(AnatomicModifier::Enum value) {
    return AnatomicModifier::ToCode(value, "");
  }
  static AnatomicModifier::Enum FromCode(const std::string& text) {
    return AnatomicModifier::FromCode(text);
  }
};

template <>
struct AnatomicCodeFunctions<ToothNumber::Enum> {
  static std::string Code(ToothNumber::Enum value) { return ToothNumber::ToCodeIfKnown(value, ""); }
  static ToothNumber::Enum FromCode(const std::string& text) { return ToothNumber::FromCode(text); }
};

// Sets the item's texts in the default repertoire.
void SetCodeSequenceTexts(CodeSequenceDataType& item, const std::string& code,
                          const std::string& scheme, const std::string& meaning);

// An item that holds one concept of the enumeration E (AnatomicRegion::Enum,
// AnatomicModifier::Enum or ToothNumber::Enum).
template <class E>
class CodeSequenceEnumeratedDataType : public CodeSequenceDataType {
 public:
  CodeSequenceEnumeratedDataType() = default;
  explicit CodeSequenceEnumeratedDataType(E value) { SetValue(value); }
  CodeSequenceEnumeratedDataType(const CodeSequenceEnumeratedDataType& other) = default;
  CodeSequenceEnumeratedDataType& operator=(const CodeSequenceEnumeratedDataType& other) = default;
  ~CodeSequenceEnumeratedDataType() override = default;

  // Only a full reset empties the texts; Clear always does.
  void Reset(bool all) override {
    if (all) CodeSequenceDataType::Reset(true);
  }

  // A value without a row gives an empty code; the coding scheme version stays empty.
  void SetValue(E value) {
    ResetCodes();
    SetCodeSequenceTexts(*this, AnatomicCodeFunctions<E>::Code(value), GetCodingScheme(value),
                         ToMeaning(value));
  }
  // The concept of the code value (not for anatomic regions, which have no look-up).
  E GetValue() const { return AnatomicCodeFunctions<E>::FromCode(GetCodeValue()); }
};

// A region or a tooth with its modifiers.
template <class E>
class AnatomicElementDataType : public CodeSequenceEnumeratedDataType<E> {
 public:
  using Modifier = CodeSequenceEnumeratedDataType<AnatomicModifier::Enum>;

  AnatomicElementDataType() = default;
  AnatomicElementDataType(const AnatomicElementDataType& other) = default;
  ~AnatomicElementDataType() override { modifiers.Reset(); }

  AnatomicElementDataType& operator=(const AnatomicElementDataType& other) {
    if (this == &other) return *this;
    modifiers.Reset();
    CodeSequenceEnumeratedDataType<E>::operator=(other);
    modifiers = other.modifiers;
    return *this;
  }

  // The modifiers are always emptied, the texts only by a full reset.
  void Reset(bool all) override {
    modifiers.Reset();
    CodeSequenceEnumeratedDataType<E>::Reset(all);
  }

  CoreMultiDataType<Modifier, unsigned int> modifiers;
};

// How lists of items treat them: cleared, null while the code value is unset, described as
// the item describes itself and written as the code value.
template <class Item>
struct CodeSequenceItemTraits {
  static void Reset(Item& item) { item.Clear(); }
  static bool IsNull(const Item& item) { return item.IsCodeValueUnset(); }
  static std::string Describe(const Item& item) { return item.Describe(); }
  static std::string ToString(const Item& item) { return item.GetCodeValue(); }
};

template <>
struct MultiItemTraits<CodeSequenceDataType> : CodeSequenceItemTraits<CodeSequenceDataType> {};
template <class E>
struct MultiItemTraits<CodeSequenceEnumeratedDataType<E>>
    : CodeSequenceItemTraits<CodeSequenceEnumeratedDataType<E>> {};
template <class E>
struct MultiItemTraits<AnatomicElementDataType<E>>
    : CodeSequenceItemTraits<AnatomicElementDataType<E>> {};

}  // namespace DataModule
}  // namespace ZenaraDental
