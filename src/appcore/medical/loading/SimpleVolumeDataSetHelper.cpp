#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"

#include <cmath>
#include <map>
#include <memory>

#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/DataRow.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/UIDGenerator.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

template <class List>
std::vector<double> Values(const List& list) {
  std::vector<double> values;
  for (const auto& entry : list.GetItems()) values.push_back(entry.second.GetValue());
  return values;
}

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

SimpleVolumeDataSetHelper::SimpleVolumeDataSetHelper(bool createRows, int32_t sopClass) {
  m_dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  m_createRows = createRows;
  m_sopClass = sopClass;
  Init();
}

SimpleVolumeDataSetHelper::~SimpleVolumeDataSetHelper() = default;

void SimpleVolumeDataSetHelper::Init() {
  if (!m_createRows) return;
  m_valid = true;
  m_creationTime = LocalNow();
  m_sliceBase = nullptr;
  m_sliceStride = 0;
  const auto sop = static_cast<SOPClass::Enum>(m_sopClass);
  m_patient = m_dataSet.NewPatientRow();
  m_study = m_dataSet.NewStudyRow();
  m_series = m_dataSet.NewSeriesRow(sop);
  m_equipment = m_dataSet.NewEquipmentRow(sop);
  m_instance = m_dataSet.NewInstanceRow(sop);
  bool linked = m_patient && m_study && m_series && m_equipment && m_instance;
  if (linked) {
    m_study->studyInstanceUID = GenerateUID(4, std::string());
    m_series->seriesInstanceUID = GenerateUID(3, std::string());
    m_series->seriesNumber = 1;
    m_equipment->manufacturer.SetValue("Zenara-Zedidu");
    m_instance->sopInstanceUID = GenerateUID(2, std::string());
    m_instance->instanceNumber = 1;
    m_instance->sopClass = sop;
    linked = m_dataSet.AddPatient(m_patient, true) && m_dataSet.AddStudy(m_patient, m_study, true) &&
             m_dataSet.AddSeries(m_study, m_series, true) &&
             m_dataSet.AddEquipment(m_series, m_equipment, true) &&
             m_dataSet.AddInstance(m_series, m_instance, true);
  }
  if (!linked) Invalidate();
}

void SimpleVolumeDataSetHelper::Invalidate() {
  m_valid = false;
  m_patient = nullptr;
  m_study = nullptr;
  m_series = nullptr;
  m_equipment = nullptr;
  m_instance = nullptr;
}

bool SimpleVolumeDataSetHelper::TakeRowChain(InstanceDataRow* image) {
  Invalidate();
  if (!image) return false;
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  CorePatientDataSet* owner = GetPatientDataSetOfRow(image);
  if (!owner || !owner->GetPatientOfInstance(image, patient) ||
      !owner->GetStudyOfInstance(image, study) || !owner->GetSeriesOfInstance(image, series) ||
      !owner->GetEquipmentOfSeries(series, equipment) || !patient || !study || !series ||
      !equipment)
    return false;
  m_patient = patient;
  m_study = study;
  m_series = series;
  m_equipment = equipment;
  m_instance = image;
  m_valid = true;
  return true;
}

bool SimpleVolumeDataSetHelper::CreateVolume(int32_t, int32_t, int32_t, int32_t,
                                             const NumberDataType<int>&) {
  return false;
}
bool SimpleVolumeDataSetHelper::SetSlice(int32_t, const void*, size_t) { return false; }
bool SimpleVolumeDataSetHelper::ReportFilterProgress(int32_t, int32_t) { return true; }
void SimpleVolumeDataSetHelper::OnLoadCompleted() {}
void SimpleVolumeDataSetHelper::OnLoadFailed() {}
bool SimpleVolumeDataSetHelper::ReportProgress(double fraction) {
  return m_progress ? m_progress(fraction) : false;
}

ImageDataRow* SimpleVolumeDataSetHelper::ReadImageFile(const std::string& path,
                                                       PatientDataSet& dataSet, bool withPixels,
                                                       uint32_t frame, void* frameMemory,
                                                       size_t frameMemorySize) {
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(DataAdapterKind::ZediduFile, path));
  if (!adapter) return nullptr;
  if (withPixels && frameMemory != nullptr)
    if (auto* file = dynamic_cast<DicomCodecModule::DicomFileDataAdapter*>(adapter.get()))
      file->SetFrameMemory(frameMemory, frameMemorySize);
  DataRowCollection rows;
  const int32_t a = withPixels ? DicomCodecModule::DicomFillOption::SelectedFrame : 0;
  const int32_t b = static_cast<int32_t>(frame), c = 1, d = 0, sop = m_sopClass;
  if (!adapter->Fill(dataSet, rows, &a, &b, &c, &d, &sop) || rows.Count() != 1) return nullptr;
  DataRow* row = rows.First();
  if (!row || !row->IsOfFamily(DataRowFamily::Image)) return nullptr;
  return static_cast<ImageDataRow*>(row);
}

bool SimpleVolumeDataSetHelper::ReadReferenceSeriesUID(const std::string& path, std::string& uid) {
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  ImageDataRow* image = ReadImageFile(path, dataSet, false, 0);
  SeriesDataRow* series = nullptr;
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  if (!image || !dataSet.GetPatientOfInstance(image, patient) ||
      !dataSet.GetStudyOfInstance(image, study) || !dataSet.GetSeriesOfInstance(image, series) ||
      !series)
    return false;
  uid = series->seriesInstanceUID.GetValue();
  return true;
}

bool SimpleVolumeDataSetHelper::SortInstances(const std::vector<std::string>& files,
                                              std::vector<std::string>& sorted,
                                              bool skipUnusable) {
  sorted.clear();
  m_sortedSlices.clear();
  m_lastError.clear();
  m_droppedDuplicates = 0;
  if (files.empty()) return false;
  std::string reference;
  if (!ReadReferenceSeriesUID(files.front(), reference)) {
    m_lastError = "The first file is not a readable DICOM image.";
    return false;
  }
  std::map<double, SliceRecord> byDistance;
  const int32_t count = static_cast<int32_t>(files.size());
  for (int32_t i = 0; i < count; ++i) {
    PatientDataSet dataSet;
    dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
    ImageDataRow* image = ReadImageFile(files[i], dataSet, false, 0);
    SeriesDataRow* series = nullptr;
    PatientDataRow* patient = nullptr;
    StudyDataRow* study = nullptr;
    const bool usable = image && dataSet.GetPatientOfInstance(image, patient) &&
                        dataSet.GetStudyOfInstance(image, study) &&
                        dataSet.GetSeriesOfInstance(image, series) && series &&
                        series->seriesInstanceUID.GetValue() == reference &&
                        image->GetRowKind() == DataRowKind::CtImage;
    if (usable) {
      const auto* ct = static_cast<const CtImageDataRow*>(image);
      SliceRecord record;
      record.path = files[i];
      const std::vector<double> orientation = Values(ct->imageOrientationPatient);
      const std::vector<double> position = Values(ct->imagePositionPatient);
      record.hasOrientation = orientation.size() == 6;
      record.hasPosition = position.size() == 3;
      if (record.hasOrientation)
        for (int k = 0; k < 6; ++k) record.orientation[k] = orientation[k];
      if (record.hasPosition)
        for (int k = 0; k < 3; ++k) record.position[k] = position[k];
      const double* r = record.orientation;
      const double* c = record.orientation + 3;
      const double n[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2],
                           r[0] * c[1] - r[1] * c[0]};
      record.distance =
          n[0] * record.position[0] + n[1] * record.position[1] + n[2] * record.position[2];
      const ImagePixelDataType& pixel = ct->imagePixel;
      record.rows = pixel.rows.GetValue();
      record.columns = pixel.columns.GetValue();
      record.bitsAllocated = pixel.bitsAllocated.GetValue();
      record.bitsStored = pixel.bitsStored.IsUnset() ? record.bitsAllocated
                                                     : pixel.bitsStored.GetValue();
      record.hasPixelRepresentation = !pixel.pixelRepresentation.IsUnset();
      record.pixelRepresentation = static_cast<int>(pixel.pixelRepresentation.GetValue());
      const RescaleDataType& rescale = pixel.modalityLut.rescale;
      if (!rescale.rescaleSlope.IsUnset() && rescale.rescaleSlope.GetValue() != 0.0)
        record.rescaleSlope = rescale.rescaleSlope.GetValue();
      if (!rescale.rescaleIntercept.IsUnset())
        record.rescaleIntercept = rescale.rescaleIntercept.GetValue();
      record.hasSliceThickness = !ct->sliceThickness.IsUnset();
      record.sliceThickness = ct->sliceThickness.GetValue();
      const std::vector<double> spacing = Values(ct->pixelSpacing);
      record.hasPixelSpacing = spacing.size() == 2;
      if (record.hasPixelSpacing) {
        record.pixelSpacing[0] = spacing[0];
        record.pixelSpacing[1] = spacing[1];
      }
      if (!byDistance.emplace(record.distance, std::move(record)).second) ++m_droppedDuplicates;
    } else if (!skipUnusable) {
      m_lastError = "A file of the list is not a CT slice of the series: " + files[i];
      return false;
    }
    if (!ReportFilterProgress(i + 1, count)) return false;
  }
  for (auto& entry : byDistance) {
    sorted.push_back(entry.second.path);
    m_sortedSlices.push_back(std::move(entry.second));
  }
  return true;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
