// The dictionary ids of the attributes the data controllers report on.
#pragma once

#include <cstdint>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace ControllerAttributeId {

// Gives each finding of the DICOM controllers the number of the attribute it concerns: the rules
// pass one of these as the attributeId of AddError. The enum is unscoped with int32_t underneath,
// so an enumerator converts to that parameter without a cast, while the enclosing namespace keeps
// names such as ImageType and Modality apart from the data model's types of the same name. The
// values are dictionary ids, not tags: Image Type is reported as 58, and its tag stands only in
// the comment beside it.
enum Enum : int32_t {
  MediaStorageSOPClassUID = 27,            // (0002,0002)
  TransferSyntaxUID = 29,                  // (0002,0010)
  ImageType = 58,                          // (0008,0008)
  SOPClassUID = 63,                        // (0008,0016)
  SOPInstanceUID = 64,                     // (0008,0018)
  Modality = 88,                           // (0008,0060)
  PresentationIntentType = 92,             // (0008,0068)
  AnatomicRegionSequence = 174,            // (0008,2218)
  PrimaryAnatomicStructureSequence = 176,  // (0008,2228)
  PatientSex = 204,                        // (0010,0040)
  ImagerPixelSpacing = 388,                // (0018,1164)
  PositionerType = 434,                    // (0018,1508)
  StudyInstanceUID = 784,                  // (0020,000D)
  SeriesInstanceUID = 785,                 // (0020,000E)
  PatientOrientation = 796,                // (0020,0020)
  ImagePositionPatient = 801,              // (0020,0032)
  ImageOrientationPatient = 803,           // (0020,0037)
  FrameOfReferenceUID = 805,               // (0020,0052)
  ImageLaterality = 807,                   // (0020,0062)
  SamplesPerPixel = 896,                   // (0028,0002)
  PhotometricInterpretation = 898,         // (0028,0004)
  PixelSpacing = 908,                      // (0028,0030)
  BitsAllocated = 916,                     // (0028,0100)
  BitsStored = 917,                        // (0028,0101)
  HighBit = 918,                           // (0028,0102)
  PixelRepresentation = 919,               // (0028,0103)
  BurnedInAnnotation = 931,                // (0028,0301)
  PixelIntensityRelationship = 934,        // (0028,1040)
  PixelIntensityRelationshipSign = 935,    // (0028,1041)
  // CheckRescale reports the whole rescale under this id, even when only the rescale type is
  // wrong.
  RescaleIntercept = 938,                  // (0028,1052)
  LossyImageCompression = 960,             // (0028,2110)
  ImageToEquipmentMappingMatrix = 995,     // (0028,9520)
  PresentationLUTShape = 1520,             // (2050,0020)
};

}  // namespace ControllerAttributeId
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
