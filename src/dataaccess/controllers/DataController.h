// Data controllers check the rows of one instance against the rules of the store they are
// written to, complete what they can and record what they found. The check of a level answers
// false when its row cannot be written at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ZenaraDental {
namespace DataModule {

class EquipmentDataRow;
class InstanceDataRow;
class PatientDataRow;
class SeriesDataRow;
class StudyDataRow;

class DataController {
 public:
  DataController() = default;
  DataController(const DataController&) = delete;
  DataController& operator=(const DataController&) = delete;
  virtual ~DataController() = default;

  // The instance or image row.
  virtual bool CheckInstance(InstanceDataRow& row) = 0;
  virtual bool CheckEquipment(EquipmentDataRow& row) = 0;
  virtual bool CheckSeries(SeriesDataRow& row) = 0;
  virtual bool CheckStudy(StudyDataRow& row) = 0;
  virtual bool CheckPatient(PatientDataRow& row) = 0;
  // Records one finding; false when the controller keeps no list.
  virtual bool AddError(int32_t severity, int32_t kind, int32_t attributeId,
                        const std::string& text) = 0;
};

namespace DataAdapterModule {
namespace DicomCodecModule {

class DicomDataControllerErrors;

// A controller of DICOM instances: its findings name attributes by dictionary id.
class DicomDataController : public DataController {
 public:
  DicomDataController();
  ~DicomDataController() override;

  bool AddError(int32_t severity, int32_t kind, int32_t attributeId,
                const std::string& text) override;

  // Null until a derived controller creates the list.
  const DicomDataControllerErrors* GetErrors() const { return m_errors.get(); }

 protected:
  std::unique_ptr<DicomDataControllerErrors> m_errors;
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
