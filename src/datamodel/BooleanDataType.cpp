/*
 * Writes a boolean as one of three word pairs and reads it back, with the stored text form
 * choosing the pair for both. A value built from text first detects the form and then reads the
 * text by it; later calls of SetCode keep that form.
 */
#include "datamodel/BooleanDataType.h"

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

struct BooleanWords {
  const char* trueWord;
  const char* falseWord;
};

const BooleanWords& WordsOf(int textForm) {
  static const BooleanWords kWords[] = {{"YES", "NO"}, {"01", "00"}, {"TRUE", "FALSE"}};
  return kWords[(textForm == 0 || textForm == 1) ? textForm : 2];
}

int DetectTextForm(const std::string& text) {
  const std::string upper = ToUpper(text);
  if (upper == "YES" || upper == "NO") return BooleanDataType::YesNo;
  if (upper == "01" || upper == "00") return BooleanDataType::ZeroOne;
  return BooleanDataType::TrueFalse;
}

}  // namespace

BooleanDataType::BooleanDataType(int textForm) : m_textForm(textForm) {}

BooleanDataType::BooleanDataType(bool value, int textForm)
    : CodedStringDataType<bool>(value), m_textForm(textForm) {}

// The form must be set before SetCode, which compares with its true word: "yes" gives YesNo and
// true.
BooleanDataType::BooleanDataType(const std::string& text) : m_textForm(DetectTextForm(text)) {
  SetCode(text);
}

BooleanDataType& BooleanDataType::operator=(const BooleanDataType& other) {
  CodedStringDataType<bool>::operator=(other);
  m_textForm = other.m_textForm;
  return *this;
}

std::string BooleanDataType::ToString() const {
  const BooleanWords& words = WordsOf(m_textForm);
  return m_value ? words.trueWord : words.falseWord;
}

std::string BooleanDataType::Describe() const {
  return "'" + ToString() + "' (" + (m_value ? "True" : "False") + ")";
}

void BooleanDataType::SetCode(const std::string& code) {
  // Anything but the true word of the current form is false, and the value still counts as set:
  // with YesNo, "TRUE" gives false.
  m_value = ToUpper(code) == WordsOf(m_textForm).trueWord;
  m_unset = false;
}

}  // namespace DataModule
}  // namespace ZenaraDental
