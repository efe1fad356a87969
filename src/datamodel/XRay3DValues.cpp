/*
 * Supplies the out-of-line members of the two X-ray 3D items, driven by the member lists of the
 * header, and the tests for empty items.
 */
#include "datamodel/XRay3DValues.h"

namespace ZenaraDental {
namespace DataModule {

ZD_DEFINE_COMPOSITE_VALUE(XRay3DCraniofacialAcquisitionDataType, ZD_XRAY3D_ACQUISITION_MEMBERS)

bool XRay3DCraniofacialAcquisitionDataType::IsEmpty() const {
  // The members are named by hand, so one added to the list does not count here by itself.
  return kvp.IsUnset() && xRayTubeCurrent.IsUnset() && exposureTime.IsUnset() &&
         imageAreaDoseProduct.IsUnset() && startAcquisitionDateTime.IsUnset() &&
         acquisitionNumber.IsUnset() && acquisitionProgramNumber.IsUnset() &&
         acquisitionProgramUID.IsUnset();
}

ZD_DEFINE_COMPOSITE_VALUE(XRay3DReconstructionDataType, ZD_XRAY3D_RECONSTRUCTION_MEMBERS)

bool XRay3DReconstructionDataType::IsEmpty() const {
  return applicationName.IsUnset() && applicationVersion.IsUnset() &&
         applicationManufacturer.IsUnset() && algorithmType.IsUnset();
}

}  // namespace DataModule
}  // namespace ZenaraDental
