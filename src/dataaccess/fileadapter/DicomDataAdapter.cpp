/*
 * Owns an adapter's data controller and pixel encoder, and gives DICOMDIR adapters their shared
 * open, work, close sequence. The one-argument Fill empties the data set, has the derived adapter
 * fill it from the directory, and closes again; the longer Fill builds on it and collects the
 * instance rows. Directory creation takes the same path with write mode.
 */
#include "dataaccess/fileadapter/DicomDataAdapter.h"

#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "datamodel/DataSet.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

DicomDataAdapter::DicomDataAdapter() = default;

DicomDataAdapter::~DicomDataAdapter() {
  ReleaseDicomData();
}

void DicomDataAdapter::ReleaseData() {
  ReleaseDicomData();
}

void DicomDataAdapter::ReleaseDicomData() {
  // Both objects are owned through raw pointers. Nulling them after the delete lets the destructor
  // follow an earlier ReleaseData, because deleting null does nothing.
  delete m_dataController;
  m_dataController = nullptr;
  delete m_pixelEncoder;
  m_pixelEncoder = nullptr;
  m_characterSet.Reset();
}

DicomDirDataAdapter::DicomDirDataAdapter(const std::string& path) : m_path(path) {}

DicomDirDataAdapter::~DicomDirDataAdapter() = default;

bool DicomDirDataAdapter::CreateDataController(DataRow*, const TransferSyntax::Enum*) {
  return true;
}

bool DicomDirDataAdapter::Fill(DataSet& dataSet) {
  dataSet.DeleteRows();
  m_warning.clear();
  if (dataSet.GetKind() != DataSetKind::PatientData) return false;
  if (!OpenDirectory(0)) return false;
  const bool filled = FillPatients(dataSet);
  // Closing comes before either result is tested, so a failed fill still closes the directory.
  const bool closed = CloseDirectory();
  // Kept for the caller, who tells the user; the data layer shows nothing.
  if (!m_warning.empty()) ZDDebuggerString(__FILE__, __LINE__, "DICOMDIR")("%s", m_warning.c_str());
  return filled && closed;
}

bool DicomDirDataAdapter::Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t*,
                               const int32_t*, const int32_t*, const int32_t*, const int32_t*) {
  rows.Clear();
  const bool filled = Fill(dataSet);
  auto* patients = dynamic_cast<CorePatientDataSet*>(&dataSet);
  // The rows are collected even when the fill failed, so a partial result can be listed; only the
  // return value tells the difference.
  if (patients != nullptr) {
    DataCollection<InstanceDataRow*> instances;
    patients->GetInstances(instances);
    for (InstanceDataRow* instance : instances) rows.Add(instance);
  }
  return filled;
}

bool DicomDirDataAdapter::CreateDirectory(const int32_t& profile) {
  if (!OpenDirectory(1)) return false;
  const bool created = CreateDicomDir(profile);
  const bool closed = CloseDirectory();
  return created && closed;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
