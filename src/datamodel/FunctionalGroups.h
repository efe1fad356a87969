// The functional groups of an enhanced multi-frame X-ray 3D craniofacial image: the one item of
// the Shared Functional Groups Sequence (5200,9229), which describes every frame, and the items
// of the Per-frame Functional Groups Sequence (5200,9230). Each functional group is a sequence
// of exactly one item of the types below.
//
// Every item type carries a plain `present` flag (the item exists, possibly empty), which the
// readers clear before they read and the writers use to write an empty item; clearing and
// copying leave it alone.
#pragma once

#include "datamodel/AnatomicCodes.h"
#include "datamodel/CodeSequence.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/FrameGeometry.h"
#include "datamodel/ImageDisplay.h"
#include "datamodel/ImageType.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/RescaleDataType.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The declarations every item type shares, with its own present flag.
#define ZD_FUNCTIONAL_GROUP_ITEM(Class, LIST) \
 public:                                      \
  Class() = default;                          \
  Class(const Class& other);                  \
  virtual ~Class();                           \
  Class& operator=(const Class& other);       \
  void Clear();                               \
  bool IsEmpty() const;                       \
  bool IsPresent() const {                    \
    return present;                           \
  }                                           \
  void SetPresent(bool value) {               \
    present = value;                          \
  }                                           \
  bool present = false;                       \
  LIST(ZD_DECLARE_MEMBER)

// Pixel Measures Sequence (0028,9110).
#define ZD_PIXEL_MEASURES_MEMBERS(X)    \
  X(PixelSpacingDataType, pixelSpacing) \
  X(NumberDataType<double>, sliceThickness)

class PixelMeasuresDataType {
  ZD_FUNCTIONAL_GROUP_ITEM(PixelMeasuresDataType, ZD_PIXEL_MEASURES_MEMBERS)

};

// Frame Content Sequence (0020,9111).
#define ZD_FRAME_CONTENT_MEMBERS(X) X(WStringDataType, frameComments)

class FrameContentDataType {
  ZD_FUNCTIONAL_GROUP_ITEM(FrameContentDataType, ZD_FRAME_CONTENT_MEMBERS)
};

// Plane Position Sequence (0020,9113).
#define ZD_PLANE_POSITION_MEMBERS(X) X(ImagePositionDataType, imagePositionPatient)

class PlanePositionDataType {
  ZD_FUNCTIONAL_GROUP_ITEM(PlanePositionDataType, ZD_PLANE_POSITION_MEMBERS)
};

// Plane Orientation Sequence (0020,9116).
#define ZD_PLANE_ORIENTATION_MEMBERS(X) X(ImageOrientationDataType, imageOrientationPatient)

class PlaneOrientationDataType {
  ZD_FUNCTIONAL_GROUP_ITEM(PlaneOrientationDataType, ZD_PLANE_ORIENTATION_MEMBERS)
};

using AnatomicRegionDataType = AnatomicElementDataType<AnatomicRegion::Enum>;
using TeethDataType =
    CoreMultiCodedStringDataType<AnatomicElementDataType<ToothNumber::Enum>, unsigned int>;

// Frame Anatomy Sequence (0020,9071): the region with its modifiers, and one tooth per item of
// the Primary Anatomic Structure Sequence.
#define ZD_FRAME_ANATOMY_MEMBERS(X)                         \
  X(CodedStringDataType<Laterality::Enum>, frameLaterality) \
  X(AnatomicRegionDataType, anatomicRegion)                 \
  X(TeethDataType, primaryAnatomicStructures)

class FrameAnatomyDataType {
  ZD_FUNCTIONAL_GROUP_ITEM(FrameAnatomyDataType, ZD_FRAME_ANATOMY_MEMBERS)
};

// Frame VOI LUT Sequence (0028,9132): window i is made of the i-th values of Window Center,
// Window Width and Window Center & Width Explanation.
#define ZD_FRAME_VOI_LUT_MEMBERS(X) \
  X(WindowListDataType, windows)    \
  X(CodedStringDataType<VOILUTFunction::Enum>, voiLutFunction)

class FrameVOILUTDataType {
  ZD_FUNCTIONAL_GROUP_ITEM(FrameVOILUTDataType, ZD_FRAME_VOI_LUT_MEMBERS)
};

// X-Ray 3D Frame Type Sequence (0018,9504).
#define ZD_XRAY3D_FRAME_TYPE_MEMBERS(X)                                                          \
  X(ImageTypeDataType, frameType)                                                                \
  X(CodedStringDataType<PixelPresentation::Enum>, pixelPresentation)                             \
  X(CodedStringDataType<VolumetricProperties::Enum>, volumetricProperties)                       \
  X(CodedStringDataType<VolumeBasedCalculationTechnique::Enum>, volumeBasedCalculationTechnique) \
  X(NumberDataType<int>, reconstructionIndex)

class XRay3DFrameTypeDataType {
  ZD_FUNCTIONAL_GROUP_ITEM(XRay3DFrameTypeDataType, ZD_XRAY3D_FRAME_TYPE_MEMBERS)
};

template <>
struct MultiItemTraits<PixelMeasuresDataType> : CompositeItemTraits<PixelMeasuresDataType> {};
template <>
struct MultiItemTraits<FrameContentDataType> : CompositeItemTraits<FrameContentDataType> {};
template <>
struct MultiItemTraits<PlanePositionDataType> : CompositeItemTraits<PlanePositionDataType> {};
template <>
struct MultiItemTraits<PlaneOrientationDataType> : CompositeItemTraits<PlaneOrientationDataType> {};
template <>
struct MultiItemTraits<FrameAnatomyDataType> : CompositeItemTraits<FrameAnatomyDataType> {};
template <>
struct MultiItemTraits<FrameVOILUTDataType> : CompositeItemTraits<FrameVOILUTDataType> {};
template <>
struct MultiItemTraits<XRay3DFrameTypeDataType> : CompositeItemTraits<XRay3DFrameTypeDataType> {};

// The eight functional groups of one item; each group's sequence has its own present flag.
// A shared item reads and writes pixel measures, plane position, plane orientation, frame
// anatomy, frame VOI LUT, pixel value transformation and frame type, in that order; a
// per-frame item pixel measures, frame content, plane position, plane orientation and pixel
// value transformation (a frame's own values, which take precedence over the shared ones). The
// other groups of an item are held but never read or written.
#define ZD_FUNCTIONAL_GROUPS_MEMBERS(X)                                     \
  X(SingleSequenceItemDataType<PixelMeasuresDataType>, pixelMeasures)       \
  X(SingleSequenceItemDataType<FrameContentDataType>, frameContent)         \
  X(SingleSequenceItemDataType<PlanePositionDataType>, planePosition)       \
  X(SingleSequenceItemDataType<PlaneOrientationDataType>, planeOrientation) \
  X(SingleSequenceItemDataType<FrameAnatomyDataType>, frameAnatomy)         \
  X(SingleSequenceItemDataType<RescaleDataType>, pixelValueTransformation)  \
  X(SingleSequenceItemDataType<FrameVOILUTDataType>, frameVOILUT)           \
  X(SingleSequenceItemDataType<XRay3DFrameTypeDataType>, xray3DFrameType)

class XRay3DCraniofacialFunctionalGroupsDataType {
 public:
  XRay3DCraniofacialFunctionalGroupsDataType() = default;
  // The copies take `present`, `shared` and the sequences' present flags too.
  XRay3DCraniofacialFunctionalGroupsDataType(
      const XRay3DCraniofacialFunctionalGroupsDataType& other);
  virtual ~XRay3DCraniofacialFunctionalGroupsDataType();
  XRay3DCraniofacialFunctionalGroupsDataType& operator=(
      const XRay3DCraniofacialFunctionalGroupsDataType& other);

  // Clears the eight items; every flag stays.
  void Clear();
  // Every group the item reads is empty (frame content counts only for a per-frame item).
  bool IsEmpty() const;
  bool IsPresent() const { return present; }
  void SetPresent(bool value) { present = value; }
  bool IsShared() const { return shared; }
  void SetShared(bool value) { shared = value; }

  bool present = false;
  // Set once, on the shared item, by the image row that owns it.
  bool shared = false;
  ZD_FUNCTIONAL_GROUPS_MEMBERS(ZD_DECLARE_MEMBER)
};

template <>
struct MultiItemTraits<XRay3DCraniofacialFunctionalGroupsDataType>
    : CompositeItemTraits<XRay3DCraniofacialFunctionalGroupsDataType> {};

}  // namespace DataModule
}  // namespace ZenaraDental
