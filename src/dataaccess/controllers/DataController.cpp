/*
 * Passes findings to the error list that a derived controller creates; until there is one, a
 * finding is dropped and the caller gets false.
 */
#include "dataaccess/controllers/DataController.h"

#include "dataaccess/controllers/DicomDataControllerError.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

DicomDataController::DicomDataController() = default;

// Defined here because unique_ptr needs the complete list type to delete it, and the header only
// declares it.
DicomDataController::~DicomDataController() = default;

bool DicomDataController::AddError(int32_t severity, int32_t kind, int32_t attributeId,
                                   const std::string& text) {
  if (!m_errors) return false;
  return m_errors->Add(new DicomDataControllerError(severity, kind, attributeId, text));
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
