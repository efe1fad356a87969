// The two write drivers of the DICOM file adapters: a new file from an instance and its
// relatives, and a loaded file rewritten with an instance's values.
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/controllers/DicomDataControllerError.h"
#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/modules/DicomModules.h"
#include "datamodel/DataError.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

constexpr int32_t kTransferSyntaxUIDId = 29;  // (0002,0010)

// Copies of the instance's relatives in a data set of the call's own.
struct RowCopies {
  // The pointers below stay null until the matching New...RowFrom call on this data set succeeds.
  // WriteModules dereferences all five, so it may run only after the instance copy and
  // CopyRelatives have both succeeded.
  PatientDataSet dataSet;
  InstanceDataRow* instance = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  StudyDataRow* study = nullptr;
  PatientDataRow* patient = nullptr;
};

// The relatives of `source`'s instance copied into `copies`; `check` runs the controller's
// checks on each copy. False for a missing relative, a failed copy or a refused check.
bool CopyRelatives(CorePatientDataSet& source, InstanceDataRow* instance, RowCopies& copies,
                   DicomFileDataController* controller) {
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  StudyDataRow* study = nullptr;
  PatientDataRow* patient = nullptr;
  // The order follows the links: equipment and study are looked up from the series, and the
  // patient from the study. The lookups start from the source's own rows, never from the copies.
  if (!source.GetSeriesOfInstance(instance, series) || series == nullptr) return false;
  copies.series = copies.dataSet.NewSeriesRowFrom(series);
  // The check is given the copy and not the source row, because the copy is what WriteModules
  // writes later. A null controller skips the checks, as WriteRow does.
  if (copies.series == nullptr || (controller && !controller->CheckSeries(*copies.series)))
    return false;
  if (!source.GetEquipmentOfSeries(series, equipment) || equipment == nullptr) return false;
  copies.equipment = copies.dataSet.NewEquipmentRowFrom(equipment);
  if (copies.equipment == nullptr ||
      (controller && !controller->CheckEquipment(*copies.equipment)))
    return false;
  if (!source.GetStudyOfSeries(series, study) || study == nullptr) return false;
  copies.study = copies.dataSet.NewStudyRowFrom(study);
  if (copies.study == nullptr || (controller && !controller->CheckStudy(*copies.study)))
    return false;
  if (!source.GetPatientOfStudy(study, patient) || patient == nullptr) return false;
  copies.patient = copies.dataSet.NewPatientRowFrom(patient);
  return copies.patient != nullptr && (!controller || controller->CheckPatient(*copies.patient));
}

bool WriteModules(DicomFileDataAdapter& adapter, const RowCopies& copies) {
  // The chain stops at the first module that fails, and by then earlier modules may already be in
  // the open data set. Both callers therefore answer false with ReleaseData and not with
  // CloseFile.
  return WritePatientModule(adapter, *copies.patient) &&
         WriteStudyModule(adapter, *copies.study) && WriteSeriesModule(adapter, *copies.series) &&
         WriteEquipmentModule(adapter, *copies.equipment) &&
         WriteInstanceModule(adapter, *copies.instance);
}

}  // namespace

bool DicomFileDataAdapter::WriteImage(DataRow* row, const TransferSyntax::Enum* syntax,
                                      const int32_t&) {
  if (!CreateDataController(row, syntax) || m_dataController == nullptr) return false;
  CorePatientDataSet* source = GetPatientDataSetOfRow(row);
  auto* instance = dynamic_cast<InstanceDataRow*>(row);
  if (source == nullptr || instance == nullptr) return false;
  RowCopies copies;
  copies.instance = copies.dataSet.NewInstanceRowFrom(instance);
  if (copies.instance == nullptr || !PrepareFileMetaInformation(copies.instance, syntax, true))
    return false;
  // Copying and checking finish before OpenFile, so a refused check returns with no data set
  // opened for writing.
  if (!CopyRelatives(*source, instance, copies, m_dataController)) return false;

  // The controller's findings: beside the file when asked for, and on the debug channel.
  if (const DicomDataControllerErrors* errors = m_dataController->GetErrors()) {
    // The log's name is the whole file name plus the suffix: "a.dcm" gives "a.dcm.log". This call
    // is made even with no findings, while the debug channel is used only when the count is not
    // zero.
    errors->UpdateLogFile(m_path + ".log", "\n", "\t");
    if (errors->GetCount() != 0) errors->LogToDebugger(m_path, "\t");
  }

  if (!OpenFile(DicomFileOpenMode::Write, std::string())) return false;
  // The character set has to be in place before the modules are written, as elements are given the
  // adapter's current set when they are created. A null set on the instance means the default
  // repertoire.
  if (instance->specificCharacterSet.IsNull())
    SetCharacterSet(MultiCharSetDataType(CharSet::DefaultRepertoire));
  else
    SetCharacterSet(instance->specificCharacterSet);
  if (!WriteModules(*this, copies)) {
    ReleaseData();
    return false;
  }
  return CloseFile();
}

bool DicomFileDataAdapter::WriteRow(DataRow* row, const std::string& source,
                                    const TransferSyntax::Enum* syntax,
                                    const std::vector<int32_t>* attributeIds) {
  auto* instance = dynamic_cast<InstanceDataRow*>(row);
  CorePatientDataSet* dataSet = GetPatientDataSetOfRow(row);
  if (instance == nullptr || dataSet == nullptr) return false;
  // The values are laid over the data set loaded from `source`, while CloseFile saves under the
  // adapter's own path, so the two may be different files.
  if (!OpenFile(DicomFileOpenMode::Write, source)) return false;
  CodedStringDataType<TransferSyntax::Enum> fileSyntax;
  // A failed read gives up, but a successful read of an unset value goes on with implicit VR
  // little endian.
  if (!ReadElement(kTransferSyntaxUIDId, fileSyntax)) {
    ReleaseData();
    return false;
  }
  TransferSyntax::Enum written =
      fileSyntax.IsUnset() ? TransferSyntax::ImplicitVRLittleEndian : fileSyntax.GetValue();
  // A null pointer and the enum value 0 both mean that no syntax was asked for, and the file's own
  // is kept. Any other value replaces it.
  if (syntax != nullptr && *syntax != TransferSyntax::Enum(0)) written = *syntax;
  // The controller replaces the loaded data set's encoder: keep the file open through it.
  if (!CreateDataController(row, &written)) {
    ReleaseData();
    return false;
  }
  RowCopies copies;
  copies.instance = copies.dataSet.NewInstanceRowFrom(instance);
  // The order matters: RemovePixelData runs on the loaded data set before WriteModules puts the
  // new values in. The null controller means that the relatives are copied without checks here,
  // although a controller was created above.
  bool ok = copies.instance != nullptr &&
            PrepareFileMetaInformation(copies.instance, &written, false) &&
            CopyRelatives(*dataSet, instance, copies, nullptr) &&
            RemovePixelData(copies.instance, attributeIds) && WriteModules(*this, copies);
  if (!ok) {
    ReleaseData();
    return false;
  }
  return CloseFile();
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
