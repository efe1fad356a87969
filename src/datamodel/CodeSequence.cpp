/*
 * Copies, empties, fills and prints an item made of four texts: code value, scheme designator,
 * scheme version and meaning. Emptying goes through ResetCodes, which the derived kinds also call
 * before they write a new concept. The present flags are separate state that SetPresent sets on
 * the four texts together.
 */
#include "datamodel/CodeSequence.h"

namespace ZenaraDental {
namespace DataModule {

CodeSequenceDataType::CodeSequenceDataType(const CodeSequenceDataType& other)
    : codeValue(other.codeValue),
      codingSchemeDesignator(other.codingSchemeDesignator),
      codingSchemeVersion(other.codingSchemeVersion),
      codeMeaning(other.codeMeaning) {}

CodeSequenceDataType::~CodeSequenceDataType() {
  // Not virtual on purpose of order: the derived parts are already destroyed here, so just the
  // four texts are touched.
  ResetCodes();
}

CodeSequenceDataType& CodeSequenceDataType::operator=(const CodeSequenceDataType& other) {
  // Without this test a self-assignment would empty the texts in ResetCodes before they could be
  // copied.
  if (this == &other) return *this;
  ResetCodes();
  codeValue = other.codeValue;
  codingSchemeDesignator = other.codingSchemeDesignator;
  codingSchemeVersion = other.codingSchemeVersion;
  codeMeaning = other.codeMeaning;
  return *this;
}

std::string CodeSequenceDataType::GetCodeValue() const {
  return codeValue.GetEncodedValue(TextEncoding::Utf8);
}

std::string CodeSequenceDataType::GetCodeMeaning() const {
  return codeMeaning.GetEncodedValue(TextEncoding::Utf8) + " [" +
         codingSchemeDesignator.GetEncodedValue(TextEncoding::Utf8) + "]";
}

std::string CodeSequenceDataType::Describe() const {
  // Both getters are virtual, so overriding one in a derived kind changes this text too.
  return "'" + GetCodeValue() + "' (" + GetCodeMeaning() + ")";
}

void CodeSequenceDataType::Reset(bool) {
  ResetCodes();
}

void CodeSequenceDataType::ResetCodes() {
  codeValue.Reset();
  codingSchemeDesignator.Reset();
  codingSchemeVersion.Reset();
  codeMeaning.Reset();
}

void CodeSequenceDataType::SetPresent(bool present) {
  codeValue.SetPresent(present);
  codingSchemeDesignator.SetPresent(present);
  codingSchemeVersion.SetPresent(present);
  codeMeaning.SetPresent(present);
}

// The coding scheme version is left as it was, so a caller that reuses an item has to empty it
// first, as SetValue does.
void SetCodeSequenceTexts(CodeSequenceDataType& item, const std::string& code,
                          const std::string& scheme, const std::string& meaning) {
  const MultiCharSetDataType defaultRepertoire(CharSet::DefaultRepertoire);
  item.codeValue.SetDicomValue(defaultRepertoire, code);
  item.codingSchemeDesignator.SetDicomValue(defaultRepertoire, scheme);
  item.codeMeaning.SetDicomValue(defaultRepertoire, meaning);
}

}  // namespace DataModule
}  // namespace ZenaraDental
