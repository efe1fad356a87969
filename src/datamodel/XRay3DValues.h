// The items of the X-Ray 3D Acquisition Sequence (0018,9507) and the X-Ray 3D Reconstruction
// Sequence (0018,9530) of a cone-beam volume: how its projections were acquired and what built
// the volume from them.
#pragma once

#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/UIDGenerator.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The maker's acquisition program (the private (0009,1121) and (0009,1122) of its block of
// group 0009) and the detector, as an acquisition item and a CT image both end with them.
#define ZD_ACQUISITION_PROGRAM_AND_DETECTOR_MEMBERS(X)     \
  X(NumberDataType<int>, acquisitionProgramNumber)         \
  X(UIDDataType, acquisitionProgramUID)                    \
  X(CodedStringDataType<DetectorType::Enum>, detectorType) \
  X(WStringDataType, detectorID)                           \
  X(WStringDataType, detectorManufacturerName)             \
  X(WStringDataType, detectorManufacturerModelName)        \
  X(DateTimeDataType, dateOfLastDetectorCalibration)

#define ZD_XRAY3D_ACQUISITION_MEMBERS(X)          \
  X(NumberDataType<double>, kvp)                  \
  X(NumberDataType<double>, exposureTime)         \
  X(NumberDataType<double>, xRayTubeCurrent)      \
  X(NumberDataType<double>, imageAreaDoseProduct) \
  X(DateTimeDataType, startAcquisitionDateTime)   \
  X(NumberDataType<int>, acquisitionNumber)       \
  ZD_ACQUISITION_PROGRAM_AND_DETECTOR_MEMBERS(X)

class XRay3DCraniofacialAcquisitionDataType {
 public:
  XRay3DCraniofacialAcquisitionDataType() = default;
  XRay3DCraniofacialAcquisitionDataType(const XRay3DCraniofacialAcquisitionDataType& other);
  virtual ~XRay3DCraniofacialAcquisitionDataType();

  // Clear, then every member copied with its flags; `present` stays the target's.
  XRay3DCraniofacialAcquisitionDataType& operator=(
      const XRay3DCraniofacialAcquisitionDataType& other);

  // Resets every member; every present flag, `present` included, stays.
  void Clear();
  // Nothing of the exposure or of the acquisition program is set; the detector description
  // alone does not make an acquisition.
  bool IsEmpty() const;
  bool IsPresent() const { return present; }
  void SetPresent(bool value) { present = value; }

  // The item is written even when it is empty.
  bool present = false;
  ZD_XRAY3D_ACQUISITION_MEMBERS(ZD_DECLARE_MEMBER)
};

using AcquisitionIndexDataType = MultiCodedStringDataType<NumberDataType<int>, unsigned int>;

#define ZD_XRAY3D_RECONSTRUCTION_MEMBERS(X)                  \
  X(WStringDataType, reconstructionDescription)              \
  X(WStringDataType, applicationName)                        \
  X(WStringDataType, applicationVersion)                     \
  X(WStringDataType, applicationManufacturer)                \
  X(CodedStringDataType<AlgorithmType::Enum>, algorithmType) \
  X(WStringDataType, algorithmDescription)                   \
  X(AcquisitionIndexDataType, acquisitionIndex)

class XRay3DReconstructionDataType {
 public:
  XRay3DReconstructionDataType() = default;
  XRay3DReconstructionDataType(const XRay3DReconstructionDataType& other);
  virtual ~XRay3DReconstructionDataType();

  XRay3DReconstructionDataType& operator=(const XRay3DReconstructionDataType& other);

  void Clear();
  // No application and no algorithm type: a description alone does not make a reconstruction.
  bool IsEmpty() const;
  bool IsPresent() const { return present; }
  void SetPresent(bool value) { present = value; }

  bool present = false;
  ZD_XRAY3D_RECONSTRUCTION_MEMBERS(ZD_DECLARE_MEMBER)
};

template <>
struct MultiItemTraits<XRay3DCraniofacialAcquisitionDataType>
    : CompositeItemTraits<XRay3DCraniofacialAcquisitionDataType> {};
template <>
struct MultiItemTraits<XRay3DReconstructionDataType>
    : CompositeItemTraits<XRay3DReconstructionDataType> {};

}  // namespace DataModule
}  // namespace ZenaraDental
