// What a data controller found in the rows of an instance it checked before a write: the
// attribute concerned and the offending or substituted value, on top of the data model's error
// severity and kind. The writer sends the list to the error log beside the written file.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/DataError.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomDataControllerError : public DataError {
 public:
  DicomDataControllerError(int32_t severity, int32_t kind, int32_t attributeId,
                           const std::string& text);

  // "Error<S>(0028,9520)<S>ImageToEquipmentMappingMatrix<S>WrongValue<S>\"Matrix not valid\"";
  // without a text the last field is empty, so every line of a log has the same fields.
  std::string ToString(const std::string& separator) const override;

  int32_t GetAttributeId() const { return m_attributeId; }
  const std::string& GetText() const { return m_text; }

 private:
  int32_t m_attributeId;
  std::string m_text;
};

// The controller's findings in the order they were made.
class DicomDataControllerErrors : public DataErrors {};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
