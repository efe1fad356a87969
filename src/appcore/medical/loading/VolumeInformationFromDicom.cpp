// The information record a successful DICOM read ends with: which attribute fills which field.
#include <cmath>

#include "appcore/medical/DeviceResolver.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "datamodel/DataRow.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

using namespace ZenaraDental::DataModule;
using ZenaraDental::DataModule::DataAdapterModule::SliceRecord;

namespace {

// Values come out in the container's own iteration order. An empty list gives an empty vector, so
// callers test the count before they index the result.
template <class List>
std::vector<double> Values(const List& list) {
  std::vector<double> values;
  for (const auto& entry : list.GetItems()) values.push_back(entry.second.GetValue());
  return values;
}

// An unset attribute becomes an empty string here and its stored value is not asked for.
std::string Text(const WStringDataType& value) {
  return value.IsUnset() ? std::string() : value.GetEncodedValue(ZenaraDental::TextEncoding::Utf8);
}

// The row kind is tested before the static_cast, since the cast itself checks nothing. A null row
// gives null, so callers can chain this and AsCt as if conditions without a null test of their
// own.
const XRay3DCraniofacialImageDataRow* AsXRay3D(const InstanceDataRow* row) {
  return row && row->GetRowKind() == DataRowKind::XRay3DCraniofacialImage
             ? static_cast<const XRay3DCraniofacialImageDataRow*>(row)
             : nullptr;
}

const CtImageDataRow* AsCt(const InstanceDataRow* row) {
  return row && row->GetRowKind() == DataRowKind::CtImage
             ? static_cast<const CtImageDataRow*>(row)
             : nullptr;
}

// The image must not be null. The pointer returned refers into the image's own list, so it must
// not outlive the row or a change to that list.
const XRay3DCraniofacialAcquisitionDataType* FirstAcquisition(
    const XRay3DCraniofacialImageDataRow* image) {
  const auto& items = image->xRay3DAcquisitions.GetItems();
  return items.empty() ? nullptr : &items.begin()->second;
}

// A voxel size read from the file, or 0 when it is not a number of a plausible size.
double Plausible(const NumberDataType<double>& size) {
  // Both bounds are inclusive. NaN fails either comparison and so falls through to 0 without a
  // separate test.
  const double value = size.GetValue();
  return value >= DataAdapterModule::kSmallestVoxelMm && value <= DataAdapterModule::kLargestVoxelMm
             ? value
             : 0.0;
}

}  // namespace

// The outputs are zeroed before any test, so they are defined even when this returns false. True
// means only that the data set is valid: a row of neither kind, or an XRay3D row without
// acquisitions, still returns true with four zeros.
bool VoruzoSimpleVolumeDataSetHelper::GetExposure(double& kvp, int& exposureTime,
                                                  double& tubeCurrent, double& dose) const {
  kvp = 0;
  exposureTime = 0;
  tubeCurrent = 0;
  dose = 0;
  if (!m_valid) return false;
  if (const CtImageDataRow* ct = AsCt(m_instance)) {
    kvp = ct->kvp.GetValue();
    exposureTime = ct->exposureTime.GetValue();
    tubeCurrent = ct->xRayTubeCurrentInuA.GetValue();
    dose = ct->imageAreaDoseProduct.GetValue();
  } else if (const auto* xray = AsXRay3D(m_instance)) {
    if (const auto* acquisition = FirstAcquisition(xray)) {
      kvp = acquisition->kvp.GetValue();
      // The cast drops the fraction: 12.7 becomes 12.
      exposureTime = static_cast<int>(acquisition->exposureTime.GetValue());
      // The factor brings this current to the microampere scale of the CT branch, so that callers
      // get one unit: 5 becomes 5000.
      tubeCurrent = acquisition->xRayTubeCurrent.GetValue() * 1000.0;
      dose = acquisition->imageAreaDoseProduct.GetValue();
    }
  }
  return true;
}

// Sizes are in the order x, y, stack direction, with 0 for one that is unknown. A row of neither
// kind returns true with an empty list, so callers must check the count as well as the result.
bool VoruzoSimpleVolumeDataSetHelper::GetVoxelSize(std::vector<double>& sizes) const {
  sizes.clear();
  if (!m_valid) return false;
  if (m_frames) {
    // A multi-frame volume: its first slice's pixel measures and the spacing of its stack (0 where
    // unknown; the notes say so).
    const SliceRecord& first = m_frames->slices.front();
    // The indexes are swapped because x takes the column spacing: a pixelSpacing of {0.3, 0.2}
    // gives x 0.2 and y 0.3. The slice list must not be empty here.
    sizes.push_back(first.hasPixelSpacing ? first.pixelSpacing[1] : 0.0);
    sizes.push_back(first.hasPixelSpacing ? first.pixelSpacing[0] : 0.0);
    sizes.push_back(m_hasStackSpacing ? m_stackSpacing : 0.0);
    return true;
  }
  // Sizes that cannot be right (0, negative, not numbers, far out) count as unknown.
  std::vector<double> spacing;
  double thickness = 0.0;
  // An implausible entry is appended as 0 instead of being skipped, so the count still tells how
  // many values the file gave.
  auto take = [&spacing](const auto& list) {
    for (const auto& entry : list.GetItems())
      spacing.push_back(Plausible(entry.second));
  };
  if (const CtImageDataRow* ct = AsCt(m_instance)) {
    take(ct->pixelSpacing);
    thickness = Plausible(ct->sliceThickness);
  } else if (const auto* xray = AsXRay3D(m_instance)) {
    const auto& measures = xray->sharedFunctionalGroups[0].pixelMeasures[0];
    take(measures.pixelSpacing);
    thickness = Plausible(measures.sliceThickness);
  } else {
    return true;
  }
  // The two in-plane sizes stand or fall together: {0.2, 0} makes both unknown, and so does a list
  // of one or three values.
  const bool inPlane = spacing.size() == 2 && spacing[0] > 0 && spacing[1] > 0;
  // Pixel Spacing is (row spacing, column spacing): x steps along a row, by the second value.
  sizes.push_back(inPlane ? spacing[1] : 0.0);
  sizes.push_back(inPlane ? spacing[0] : 0.0);
  // Along the stack: the spacing the positions gave, the thickness only for a single slice.
  sizes.push_back(m_hasStackSpacing ? m_stackSpacing : thickness);
  return true;
}

// Frame window first, then the window stored with the image, then a range made from the bit depth.
// When this returns false, center and width keep what the caller had in them.
bool VoruzoSimpleVolumeDataSetHelper::GetDefaultWindow(double& center, double& width) const {
  if (!m_valid || !m_instance) return false;
  const auto* image = static_cast<const ImageDataRow*>(m_instance);
  bool found = false;
  if (m_frames && m_frames->hasWindow) {
    center = m_frames->windowCenter;
    width = m_frames->windowWidth;
    found = true;
  } else if (const auto* xray = AsXRay3D(m_instance))
    found = FirstWholeWindow(xray->sharedFunctionalGroups[0].frameVOILUT[0].windows, center, width);
  else
    found = FirstWholeWindow(image->imagePixel.voiLut.windows, center, width);
  // Without a stored window the whole range of the stored bits is shown: 12 bits give width 4096
  // and center 2048, and an unset bit count is taken as 16, giving 65536 and 32768.
  if (!found) {
    const int bits = image->imagePixel.bitsStored.IsUnset() ? 16
                                                            : image->imagePixel.bitsStored.GetValue();
    width = std::ldexp(1.0, bits);
    center = width * 0.5;
  }
  return true;
}

// The first source that applies wins: the multi-frame volume, then the stack's common rescale,
// then the instance's own attributes. With none of them, slope 1 and intercept 0 leave values
// unchanged.
void VoruzoSimpleVolumeDataSetHelper::GetRescale(double& slope, double& intercept) const {
  slope = 1.0;
  intercept = 0.0;
  if (m_frames) {
    // The volume's values are on the scale of its first slice.
    slope = m_frames->slices.front().rescaleSlope;
    intercept = m_frames->slices.front().rescaleIntercept;
    return;
  }
  if (m_hasStackRescale) {
    slope = m_stackSlope;
    intercept = m_stackIntercept;
    return;
  }
  // The family test must come before the cast to ImageDataRow below.
  if (!m_instance || !m_instance->IsOfFamily(DataRowFamily::Image)) return;
  const auto* image = static_cast<const ImageDataRow*>(m_instance);
  const RescaleDataType& rescale = image->imagePixel.modalityLut.rescale;
  // A slope of 0 would turn every voxel into the intercept, so it counts as missing and 1 stays.
  if (!rescale.rescaleSlope.IsUnset() && rescale.rescaleSlope.GetValue() != 0.0)
    slope = rescale.rescaleSlope.GetValue();
  if (!rescale.rescaleIntercept.IsUnset()) intercept = rescale.rescaleIntercept.GetValue();
}

void VoruzoSimpleVolumeDataSetHelper::BuildInformation(VolumeInformation& info) const {
  // Resetting first keeps a reused record from carrying values of an earlier volume; whatever is
  // not filled below keeps its default.
  info = VolumeInformation();
  if (m_valid) {
    info.patientName = QuoteStrippedText(m_patient->patientName.ToString(" ", " ", ZenaraDental::TextEncoding::Utf8));
    info.patientId = QuoteStrippedText(Text(m_patient->patientID));
    info.referringPhysician =
        QuoteStrippedText(m_study->referringPhysicianName.ToString(" ", " ", ZenaraDental::TextEncoding::Utf8));
    // A series without a study date has none: never the data model's 1900 default.
    if (!m_study->studyDate.IsUnset())
      info.studyDateTime = QuoteStrippedText(m_study->studyDate.FormatWith("%Y-%m-%d @ %H:%M:%S"));
    info.studyId = QuoteStrippedText(Text(m_study->studyID));
    info.studyDescription = QuoteStrippedText(Text(m_study->studyDescription));
    info.seriesInstanceUid = QuoteStrippedText(m_series->seriesInstanceUID.GetValue());
  }
  // This is filled from the member even when the data set is not valid. The dose that GetExposure
  // delivers below does not enter the record.
  info.dose = m_doseAreaProduct.GetValue();
  if (m_valid) {
    info.manufacturer = Text(m_equipment->manufacturer);
    info.modelName = Text(m_equipment->manufacturerModelName);
  }
  double kvp = 0, current = 0, dose = 0;
  int exposure = 0;
  // The result can be ignored because GetExposure zeroes its outputs before it can fail.
  GetExposure(kvp, exposure, current, dose);
  info.kvp = kvp;
  info.tubeCurrent = current;
  info.exposureTime = exposure;

  std::vector<double> orientation, position;
  const Matrix4x4DataType* matrix = nullptr;
  if (m_frames) {
    // The volume's first slice, as placed from the functional groups.
    const SliceRecord& first = m_frames->slices.front();
    // An assumed orientation is left out, so the vector stays empty and orientationValid is not
    // set below.
    if (!m_frames->orientationAssumed) orientation.assign(first.orientation, first.orientation + 6);
    if (first.hasPosition) position.assign(first.position, first.position + 3);
    if (const auto* xray = AsXRay3D(m_instance)) matrix = &xray->imageToEquipmentMappingMatrix;
  } else if (const CtImageDataRow* ct = AsCt(m_instance)) {
    orientation = Values(ct->imageOrientationPatient);
    position = Values(ct->imagePositionPatient);
    matrix = &ct->imageToEquipmentMappingMatrix;
  } else if (const auto* xray = AsXRay3D(m_instance)) {
    orientation = Values(xray->sharedFunctionalGroups[0].planeOrientation[0].imageOrientationPatient);
    position = Values(xray->sharedFunctionalGroups[0].planePosition[0].imagePositionPatient);
    matrix = &xray->imageToEquipmentMappingMatrix;
  }
  // Any count other than six leaves the orientation at its default and not marked valid.
  if (m_valid && orientation.size() == 6) {
    info.orientationValid = true;
    for (int k = 0; k < 6; ++k) info.orientation[k] = orientation[k];
  }
  if (m_valid && position.size() == 3)
    for (int k = 0; k < 3; ++k) info.position[k] = position[k];
  std::vector<double> sizes;
  if (GetVoxelSize(sizes) && sizes.size() == 3) {
    for (int k = 0; k < 3; ++k) info.voxelSize[k] = sizes[k];
    // The flag is settled before missing sizes are replaced by 1 mm, so it tells what was known:
    // 0.2, 0.2, 0 in a multi-frame volume is stored as 0.2, 0.2, 1 with the flag false.
    info.voxelSizeValid = sizes[0] > 0 && sizes[1] > 0 && sizes[2] > 0;
    // A stack without a usable in-plane size keeps the gap its positions give; its pixels are
    // shown 1 mm wide, the sizes stay marked as not known (the notes say so).
    if (m_hasStackSpacing && sizes[2] > 0 && !(sizes[0] > 0 && sizes[1] > 0)) {
      info.voxelSize[0] = info.voxelSize[1] = 1.0;
      info.voxelSizeValid = false;
    }
    // A multi-frame volume shows what it lacks at 1 mm, as its notes say.
    if (m_frames)
      for (double& size : info.voxelSize)
        if (!(size > 0)) size = 1.0;
  }
  // The matrix is null when the row is of neither kind, and mappingMatrix then keeps its default.
  if (m_valid && matrix) ZenaraDental::ReadMatrix4x4(*matrix, info.mappingMatrix);
  GetDefaultWindow(info.windowCenter, info.windowWidth);
  GetRescale(info.rescaleSlope, info.rescaleIntercept);
  if (m_instance && m_instance->IsOfFamily(DataRowFamily::Image)) {
    const int type = ClassifyAcquisitionDevice(static_cast<const ImageDataRow*>(m_instance));
    // This reads the model name stored above, so it has to stay after that step. The excluded name
    // gives false whatever the device type.
    info.nativeDevice = info.modelName != "V2800" && (type == 36 || type == 39);
  }
  info.geometryNotes = m_geometryNotes;
}
