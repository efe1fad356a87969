// A boolean kept together with the pair of words it is written with ("YES"/"NO", "01"/"00"
// or "TRUE"/"FALSE").
#pragma once

#include <string>

#include "datamodel/CodedDataType.h"

namespace ZenaraDental {
namespace DataModule {

class BooleanDataType : public CodedStringDataType<bool> {
 public:
  // Text forms: 0 "YES"/"NO", 1 "01"/"00", any other number "TRUE"/"FALSE".
  enum TextForm { YesNo = 0, ZeroOne = 1, TrueFalse = 2 };

  explicit BooleanDataType(int textForm);
  BooleanDataType(bool value, int textForm);
  // The text form is taken from the text ("YES"/"NO", "01"/"00", else TRUE/FALSE).
  explicit BooleanDataType(const std::string& text);
  BooleanDataType(const BooleanDataType& other) = default;

  BooleanDataType& operator=(const BooleanDataType& other);
  BooleanDataType& operator=(bool value) {
    CodedStringDataType<bool>::operator=(value);
    return *this;
  }

  std::string ToString() const override;
  std::string Describe() const override;
  // True when the text, in capitals, is the true word of the text form; the text is not kept.
  void SetCode(const std::string& code) override;

  int GetTextForm() const { return m_textForm; }

 private:
  int m_textForm;
};

}  // namespace DataModule
}  // namespace ZenaraDental
