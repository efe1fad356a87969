// The device resolver's canonical names and the acquisition-device classes of images of each
// kind, on small data sets of one series, its equipment and one image.
#include <gtest/gtest.h>

#include <string>

#include "appcore/medical/DeviceResolver.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

namespace {

// What one case sets; an empty text is left unset.
struct DeviceCase {
  SOPClass::Enum sop;
  std::string model;
  std::string detector;
  bool panoramicSeries = false;
  bool ownFile = false;
  std::string processingCode;
  std::string plateType;
  int expected = 0;
};

// One patient, study, series, equipment and image of the case's class.
class DeviceDataSet {
 public:
  explicit DeviceDataSet(const DeviceCase& c) {
    PatientDataRow* patient = m_set.NewPatientRow();
    StudyDataRow* study = m_set.NewStudyRow();
    SeriesDataRow* series = m_set.NewSeriesRow(c.sop);
    EquipmentDataRow* equipment = m_set.NewEquipmentRow(c.sop);
    InstanceDataRow* instance = m_set.NewInstanceRow(c.sop);
    instance->sopClass = c.sop;
    if (c.panoramicSeries) series->modality = Modality::PX;
    if (!c.model.empty()) equipment->manufacturerModelName.SetValue(c.model);
    if (auto* dx = dynamic_cast<DxEquipmentDataRow*>(equipment))
      if (!c.detector.empty()) dx->detectorManufacturerModelName.SetValue(c.detector);
    if (auto* cr = dynamic_cast<CrSeriesDataRow*>(series))
      if (!c.plateType.empty()) cr->plateType.SetValue(c.plateType);
    m_image = dynamic_cast<ImageDataRow*>(instance);
    if (!m_image) return;
    if (c.ownFile) m_image->privateCreator.SetValue("ZEDIDU");
    if (auto* dx = dynamic_cast<DxImageDataRow*>(m_image))
      if (!c.processingCode.empty()) dx->acquisitionDeviceProcessingCode.SetValue(c.processingCode);
    m_ok = m_set.AddPatient(patient, true) && m_set.AddStudy(patient, study, true) &&
           m_set.AddSeries(study, series, true) && m_set.AddEquipment(series, equipment, false) &&
           m_set.AddInstance(series, instance, true);
  }
  bool ok() const { return m_ok; }
  const ImageDataRow* image() const { return m_image; }

 private:
  PatientDataSet m_set;
  ImageDataRow* m_image = nullptr;
  bool m_ok = false;
};

}  // namespace

TEST(DeviceResolver, CanonicalNamesByExactMatch) {
  auto* resolver = VoruzoCore::DCMResolver::GetInstance();
  ASSERT_NE(resolver, nullptr);
  EXPECT_EQ(resolver, VoruzoCore::DCMResolver::GetInstance());
  EXPECT_EQ(resolver->Resolve("ZediduVEX+"), "V2600");
  EXPECT_EQ(resolver->Resolve("ZediduVex+"), "V2600");
  EXPECT_EQ(resolver->Resolve("ZediduOrb"), "V2800");
  EXPECT_EQ(resolver->Resolve("Yoshida Darodor 19"), "Darodor 19");
  EXPECT_EQ(resolver->Resolve("zediduvex+"), "zediduvex+");
  EXPECT_EQ(resolver->Resolve(""), "");
  VoruzoCore::DCMResolver::ReleaseInstance();
  // Made again on the next use.
  EXPECT_EQ(VoruzoCore::DCMResolver::GetInstance()->Resolve("V2800"), "V2800");
  VoruzoCore::DCMResolver::ReleaseInstance();
}

TEST(DeviceClassifier, EachImageKindByItsRules) {
  using S = SOPClass::Enum;
  const S dxPresentation = SOPClass::DigitalXRayImageStorage_ForPresentation;
  const S dxProcessing = SOPClass::DigitalXRayImageStorage_ForProcessing;
  const S ioPresentation = SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation;
  const S ioProcessing = SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing;
  const DeviceCase cases[] = {
      // CT and X-Ray 3D: a known model gives the known value, any other "Unknown CT".
      {SOPClass::CTImageStorage, "V2600", "", false, false, "", "", 36},
      {SOPClass::CTImageStorage, "Other CT", "", false, false, "", "", 35},
      {SOPClass::XRay3DCraniofacialImageStorage, "V2800", "", false, false, "", "", 39},
      {SOPClass::XRay3DCraniofacialImageStorage, "Other", "", false, false, "", "", 35},
      // DX: a panoramic detector wins over everything; for presentation is plain DX.
      {dxPresentation, "ZediduPan", "ZD-PanoSensor", true, false, "", "", 7},
      {dxPresentation, "ZediduPan", "", true, false, "", "", 8},
      {dxProcessing, "", "", false, false, "", "", 1},
      {dxProcessing, "", "", true, true, "", "", 5},
      {dxProcessing, "", "", false, true, "", "", 2},
      {dxProcessing, "ZediduPan", "", true, false, "", "", 6},
      {dxProcessing, "OP300", "", true, false, "", "", 5},
      {dxProcessing, "Unlisted pano", "", true, false, "", "", 1},
      {dxProcessing, "ZediduCeph", "", false, false, "", "", 4},
      // Older cephalometric units: the lens, else the processing code.
      {dxProcessing, "V1000", "ZD-Lens-L", false, false, "", "", 3},
      {dxProcessing, "V1000", "", false, false, "", "", 2},
      {dxProcessing, "V1000", "", false, false, "3", "", 3},
      {dxProcessing, "V1000", "", false, false, "1", "", 2},
      {dxProcessing, "V1000", "", false, false, "9", "", 2},
      {dxProcessing, "Other", "", false, true, "", "", 2},
      // IO: for presentation 24; a known sensor, its flash variant with code "2".
      {ioPresentation, "ZS-5", "", false, false, "", "", 24},
      {ioProcessing, "", "", false, false, "", "", 9},
      {ioProcessing, "ZS-5", "", false, false, "1", "", 14},
      {ioProcessing, "ZS-5", "", false, false, "2", "", 18},
      {ioProcessing, "ZS-9", "", false, false, "2", "", 22},
      {ioProcessing, "Unknown sensor", "", false, false, "", "", 9},
      // VL: only the program's own files are told apart by camera.
      {SOPClass::VLPhotographicImageStorage, "ZC-1", "", false, false, "", "", 27},
      {SOPClass::VLPhotographicImageStorage, "ZC-1", "", false, true, "", "", 26},
      {SOPClass::VLEndoscopicImageStorage, "Other", "", false, true, "", "", 25},
      {SOPClass::SecondaryCaptureImageStorage, "anything", "", false, true, "", "", 28},
      // CR: the plate type of the series.
      {SOPClass::ComputedRadiographyImageStorage, "", "", false, false, "", "PANO", 32},
      {SOPClass::ComputedRadiographyImageStorage, "", "", false, false, "", "IO", 31},
      {SOPClass::ComputedRadiographyImageStorage, "", "", false, false, "", "OTHER", 34},
      {SOPClass::ComputedRadiographyImageStorage, "", "", false, false, "", "", 34},
  };
  for (const DeviceCase& c : cases) {
    DeviceDataSet data(c);
    ASSERT_TRUE(data.ok()) << "sop " << c.sop << " model " << c.model;
    EXPECT_EQ(ClassifyAcquisitionDevice(data.image()), c.expected)
        << "sop " << c.sop << ", model \"" << c.model << "\", detector \"" << c.detector
        << "\", PX " << c.panoramicSeries << ", own " << c.ownFile << ", code \""
        << c.processingCode << "\", plate \"" << c.plateType << "\"";
  }
  EXPECT_EQ(ClassifyAcquisitionDevice(nullptr), 0);
}
