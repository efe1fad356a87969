/*
 * Decides when functional groups count as empty. The header's member lists feed the macros for
 * copying and clearing, but the emptiness tests are written by hand, so a member added to a list
 * goes untested until IsEmpty names it. Present flags play no part: a group can be present and
 * still empty.
 */
#include "datamodel/FunctionalGroups.h"

namespace ZenaraDental {
namespace DataModule {

ZD_DEFINE_COMPOSITE_VALUE(PixelMeasuresDataType, ZD_PIXEL_MEASURES_MEMBERS)

bool PixelMeasuresDataType::IsEmpty() const {
  return pixelSpacing.IsNull() && sliceThickness.IsUnset();
}

ZD_DEFINE_COMPOSITE_VALUE(FrameContentDataType, ZD_FRAME_CONTENT_MEMBERS)

bool FrameContentDataType::IsEmpty() const {
  return frameComments.IsUnset();
}

ZD_DEFINE_COMPOSITE_VALUE(PlanePositionDataType, ZD_PLANE_POSITION_MEMBERS)

bool PlanePositionDataType::IsEmpty() const {
  return imagePositionPatient.IsNull();
}

ZD_DEFINE_COMPOSITE_VALUE(PlaneOrientationDataType, ZD_PLANE_ORIENTATION_MEMBERS)

bool PlaneOrientationDataType::IsEmpty() const {
  return imageOrientationPatient.IsNull();
}

ZD_DEFINE_COMPOSITE_VALUE(FrameAnatomyDataType, ZD_FRAME_ANATOMY_MEMBERS)

// The teeth are not looked at.
bool FrameAnatomyDataType::IsEmpty() const {
  return frameLaterality.IsUnset() && anatomicRegion.IsCodeValueUnset();
}

ZD_DEFINE_COMPOSITE_VALUE(FrameVOILUTDataType, ZD_FRAME_VOI_LUT_MEMBERS)

// A list whose windows all lack their centre or width is null; the function alone is nothing.
bool FrameVOILUTDataType::IsEmpty() const {
  return windows.IsNull();
}

ZD_DEFINE_COMPOSITE_VALUE(XRay3DFrameTypeDataType, ZD_XRAY3D_FRAME_TYPE_MEMBERS)

bool XRay3DFrameTypeDataType::IsEmpty() const {
  // The reconstruction index is not tested, so an item holding nothing else counts as empty.
  return frameType.IsNull() && pixelPresentation.IsUnset() && volumetricProperties.IsUnset() &&
         volumeBasedCalculationTechnique.IsUnset();
}

// The two flags are not in the member list, so the copy has to take them by these extra
// statements.
ZD_DEFINE_COMPOSITE_VALUE(XRay3DCraniofacialFunctionalGroupsDataType, ZD_FUNCTIONAL_GROUPS_MEMBERS,
                          present = other.present;
                          shared = other.shared;)

bool XRay3DCraniofacialFunctionalGroupsDataType::IsEmpty() const {
  // Frame comments alone leave a shared item empty but make a per-frame item non-empty.
  return pixelMeasures[0].IsEmpty() && planePosition[0].IsEmpty() &&
         planeOrientation[0].IsEmpty() && frameAnatomy[0].IsEmpty() && frameVOILUT[0].IsEmpty() &&
         pixelValueTransformation[0].IsEmpty() && xray3DFrameType[0].IsEmpty() &&
         (shared || frameContent[0].IsEmpty());
}

}  // namespace DataModule
}  // namespace ZenaraDental
