#include "dataaccess/merge/RowChainMerge.h"

#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

// What a held image may take from the same image read again. Both conditions are checked
// before anything is attached, so that a refused merge leaves the held row as it was.
bool AttachToHeldImage(InstanceDataRow* held, InstanceDataRow* read, int32_t options) {
  if (!held->IsOfFamily(DataRowFamily::Image)) return false;
  auto* heldImage = dynamic_cast<ImageDataRow*>(held);
  auto* readImage = dynamic_cast<ImageDataRow*>(read);
  if (heldImage == nullptr || readImage == nullptr) return false;

  const bool takeBuffer = (options & MergeFillOption::MainImageRawFrame) != 0;
  const bool takeIcon =
      (options & (MergeFillOption::IconRawData | MergeFillOption::IconOrSelectedFrame)) != 0;
  if (!takeBuffer && !takeIcon) return false;
  if (takeBuffer && !heldImage->imagePixel.pixelData.IsNull()) return false;
  if (takeIcon && !heldImage->iconImage.HasNoPixelData()) return false;

  if (takeBuffer) heldImage->imagePixel.pixelData = readImage->imagePixel.pixelData;
  if (takeIcon) heldImage->iconImage = readImage->iconImage;
  return true;
}

}  // namespace

bool MergeRowChain(CorePatientDataSet& dataSet, DataCollection<DataRow*>& instances,
                   PatientDataRow* patient, StudyDataRow* study, SeriesDataRow* series,
                   EquipmentDataRow* equipment, InstanceDataRow* instance,
                   const int32_t* fillOptions) {
  if (patient == nullptr || study == nullptr || series == nullptr || equipment == nullptr ||
      instance == nullptr)
    return false;

  PatientDataRow* heldPatient = nullptr;
  if (!dataSet.FindMatchingPatient(patient, heldPatient)) {
    if (!dataSet.AddPatient(patient, true)) return false;
    heldPatient = patient;
  }
  StudyDataRow* heldStudy = nullptr;
  if (!dataSet.FindMatchingStudy(heldPatient, study, heldStudy)) {
    if (!dataSet.AddStudy(heldPatient, study, true)) return false;
    heldStudy = study;
  }
  SeriesDataRow* heldSeries = nullptr;
  if (!dataSet.FindMatchingSeries(heldStudy, series, heldSeries)) {
    if (!dataSet.AddSeries(heldStudy, series, true)) return false;
    heldSeries = series;
  }
  EquipmentDataRow* heldEquipment = nullptr;
  if (!dataSet.FindEquipmentOfSeries(heldSeries, heldEquipment) &&
      !dataSet.AddEquipment(heldSeries, equipment, true))
    return false;

  InstanceDataRow* heldInstance = nullptr;
  if (!dataSet.FindMatchingInstance(heldSeries, instance, heldInstance)) {
    // The search just made is the duplicate check; on a long series it is the costly part.
    if (!dataSet.AddInstance(heldSeries, instance, false)) return false;
    heldInstance = instance;
  } else {
    const int32_t options = fillOptions != nullptr ? *fillOptions : 0;
    if (!AttachToHeldImage(heldInstance, instance, options)) return false;
  }
  instances.Add(heldInstance);
  return true;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
