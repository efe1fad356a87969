// Chooses the data controller of a SOP class: DX, intra-oral and CT images have controllers of
// their own; any other image class gets the general image controller and a non-image class
// (presentation states, reports) the rules every instance obeys.
#pragma once

#include <map>
#include <memory>

#include "dataaccess/controllers/DicomFileDataController.h"
#include "datamodel/SOPClass.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomFileDataControllerFactory {
 public:
  using Creator = DicomFileDataController* (*)();

  DicomFileDataControllerFactory();

  // The controller of the SOP class; null only when it cannot be allocated.
  std::unique_ptr<DicomFileDataController> Create(SOPClass::Enum sopClass) const;

 private:
  std::map<SOPClass::Enum, Creator> m_creators;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
