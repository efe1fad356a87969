// The dictionary ids of the attributes the typed readers and writers address themselves: the
// members of the composite values written as items, and the secondary-capture date and time.
#pragma once

#include <cstdint>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace ElementIOAttributeId {

enum Enum : int32_t {
  ReferencedSOPClassUID = 146,            // (0008,1150)
  ReferencedSOPInstanceUID = 147,         // (0008,1155)
  ReferencedFrameNumber = 149,            // (0008,1160)
  FrameType = 185,                        // (0008,9007)
  PixelPresentation = 191,                // (0008,9205)
  VolumetricProperties = 192,             // (0008,9206)
  VolumeBasedCalculationTechnique = 193,  // (0008,9207)
  SliceThickness = 272,                   // (0018,0050)
  DateOfSecondaryCapture = 299,           // (0018,1012)
  TimeOfSecondaryCapture = 300,           // (0018,1014)
  ImagePositionPatient = 801,             // (0020,0032)
  ImageOrientationPatient = 803,          // (0020,0037)
  ReconstructionIndex = 862,              // (0020,9536)
  PixelSpacing = 908,                     // (0028,0030)
  RescaleIntercept = 938,                 // (0028,1052)
  RescaleSlope = 939,                     // (0028,1053)
  RescaleType = 940,                      // (0028,1054)
};

}  // namespace ElementIOAttributeId
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
