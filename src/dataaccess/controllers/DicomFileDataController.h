// The data controllers of DICOM files, one per family of SOP classes. Before an instance is
// written, the writer runs the checks of its controller on copies of the instance, series,
// equipment, study and patient rows: each check completes missing values where a default is
// known, marks required values present so that they are written even when empty, corrects a
// few values that must match others, and records every finding in the controller's list. A
// check answering false means the row cannot be written.
#pragma once

#include "dataaccess/controllers/DataController.h"

namespace ZenaraDental {
namespace DataModule {

class ImagePixelDataType;

namespace DataAdapterModule {
namespace DicomCodecModule {

// The rules every instance obeys; used as it is for non-image SOP classes (presentation
// states, reports).
class DicomFileDataController : public DicomDataController {
 public:
  DicomFileDataController();
  ~DicomFileDataController() override;

  bool CheckInstance(InstanceDataRow& row) override;
  bool CheckEquipment(EquipmentDataRow& row) override;
  bool CheckSeries(SeriesDataRow& row) override;
  bool CheckStudy(StudyDataRow& row) override;
  bool CheckPatient(PatientDataRow& row) override;
};

// Any image SOP class without a controller of its own: an image row with writable pixel data.
class GeneralImageDicomFileDataController : public DicomFileDataController {
 public:
  bool CheckInstance(InstanceDataRow& row) override;
  bool CheckSeries(SeriesDataRow& row) override;
};

// Digital X-ray images, for presentation and for processing.
class DxImageDicomFileDataController : public GeneralImageDicomFileDataController {
 public:
  bool CheckInstance(InstanceDataRow& row) override;
  bool CheckEquipment(EquipmentDataRow& row) override;
  bool CheckSeries(SeriesDataRow& row) override;

 private:
  void CheckPixelValues(ImagePixelDataType& pixel);
};

// Intra-oral X-ray images: a DX image that shows teeth.
class IoImageDicomFileDataController : public DxImageDicomFileDataController {
 public:
  bool CheckInstance(InstanceDataRow& row) override;
  bool CheckSeries(SeriesDataRow& row) override;
};

// CT slices.
class CtImageDicomFileDataController : public GeneralImageDicomFileDataController {
 public:
  bool CheckInstance(InstanceDataRow& row) override;
  bool CheckSeries(SeriesDataRow& row) override;

 private:
  void CheckPixelValues(ImagePixelDataType& pixel);
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
