// The coded attributes whose codes are DICOM defined terms or enumerated values. Each is a
// namespace holding `enum Enum : int32_t` and the coding functions of EnumTable.h; the numbers
// are what rows and adapters store and compare, so they never change.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {

// Photometric Interpretation (0028,0004). An unrecognised interpretation keeps its text and is
// written back as read, like every other code.
namespace PhotometricInterpretation {
enum Enum : int32_t {
  Unknown = 0,
  Monochrome1 = 1,
  Monochrome2 = 2,
  PaletteColor = 3,
  RGB = 4,
  HSV = 5,
  ARGB = 6,
  CMYK = 7,
  YBRFull = 8,
  YBRFull422 = 9,
  YBRPartial422 = 10,
  YBRPartial420 = 11,
  YBRICT = 12,
  YBRRCT = 13,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
// Samples per pixel of uncompressed pixel data in this interpretation; 0 where the program
// reads no such data.
int32_t StoredSamplesPerPixel(Enum value);
}  // namespace PhotometricInterpretation

// Patient's Sex (0010,0040); a value holder starts at Other.
namespace Sex {
enum Enum : int32_t { Unknown = 0, Male = 1, Female = 2, Other = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Other)
}  // namespace Sex

// Collimator Shape (0018,1700).
namespace CollimatorShape {
enum Enum : int32_t { Unknown = 0, Rectangular = 1, Circular = 2, Polygonal = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace CollimatorShape

// Laterality (0020,0060) and Image Laterality (0020,0062).
namespace Laterality {
enum Enum : int32_t { Unknown = 0, Right = 1, Left = 2, Unpaired = 3, Both = 4 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace Laterality

// VOI LUT Function (0028,1056).
namespace VOILUTFunction {
enum Enum : int32_t { Unknown = 0, Linear = 1, Sigmoid = 2 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace VOILUTFunction

// Pixel Representation (0028,0103), coded by number.
namespace PixelRepresentation {
enum Enum : int32_t { Unknown = -1, UnsignedInteger = 0, TwosComplement = 1 };
ZD_NUMBER_ENUM_FUNCTIONS(Unknown)
}  // namespace PixelRepresentation

// Modality LUT Type (0028,3004).
namespace ModalityLUTType {
enum Enum : int32_t { Unknown = 0, OpticalDensity = 1, HounsfieldUnits = 2, Unspecified = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace ModalityLUTType

// Planar Configuration (0028,0006), coded by number.
namespace PlanarConfiguration {
enum Enum : int32_t { Unknown = -1, ColorByPixel = 0, ColorByPlane = 1 };
ZD_NUMBER_ENUM_FUNCTIONS(Unknown)
}  // namespace PlanarConfiguration

// Detector Type (0018,7004).
namespace DetectorType {
enum Enum : int32_t { Unknown = 0, Direct = 1, Scintillator = 2, Storage = 3, Film = 4 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace DetectorType

// Pixel Presentation (0008,9205).
namespace PixelPresentation {
enum Enum : int32_t { Unknown = 0, Color = 1, Monochrome = 2, Mixed = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PixelPresentation

// Volumetric Properties (0008,9206).
namespace VolumetricProperties {
enum Enum : int32_t { Unknown = 0, Volume = 1, Sampled = 2, Distorted = 3, Mixed = 4 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace VolumetricProperties

// Volume Based Calculation Technique (0008,9207).
namespace VolumeBasedCalculationTechnique {
enum Enum : int32_t {
  Unknown = 0,
  MaxIP = 1,
  MinIP = 2,
  VolumeRender = 3,
  SurfaceRender = 4,
  MPR = 5,
  CurvedMPR = 6,
  None = 7,
  Mixed = 8,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace VolumeBasedCalculationTechnique

// Algorithm Type of an X-ray 3D reconstruction (0018,9527).
namespace AlgorithmType {
enum Enum : int32_t { Unknown = 0, FilterBackProjection = 1, Iterative = 2 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace AlgorithmType

// View Position (0018,5101).
namespace ViewPosition {
enum Enum : int32_t {
  Unknown = 0,
  AP = 1,
  PA = 2,
  LL = 3,
  RL = 4,
  LLD = 5,
  RLD = 6,
  LLO = 7,
  RLO = 8,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace ViewPosition

// Presentation LUT Shape (2050,0020).
namespace PresentationLUTShape {
enum Enum : int32_t { Unknown = 0, Identity = 1, Inverse = 2 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PresentationLUTShape

// Presentation Intent Type (0008,0068). SOPClassDefault stands for an image whose intent
// follows from its SOP class; its code is the empty text, which is read as Unknown, so only an
// assignment reaches it.
namespace PresentationIntentType {
enum Enum : int32_t { Unknown = 0, SOPClassDefault = 1, ForPresentation = 2, ForProcessing = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PresentationIntentType

// Pregnancy Status (0010,21C0), coded by number.
namespace PregnancyStatus {
enum Enum : int32_t {
  Unknown = -1,
  NotPregnant = 1,
  PossiblyPregnant = 2,
  DefinitelyPregnant = 3,
  NotKnown = 4,
};
ZD_NUMBER_ENUM_FUNCTIONS(Unknown)
}  // namespace PregnancyStatus

// Positioner Type (0018,1508).
namespace PositionerType {
enum Enum : int32_t {
  Unknown = 0,
  CArm = 1,
  Column = 2,
  Mammographic = 3,
  Panoramic = 4,
  Cephalostat = 5,
  Rigid = 6,
  None = 7,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PositionerType

// Pixel Spacing Calibration Type (0028,0402).
namespace PixelSpacingCalibrationType {
enum Enum : int32_t { Unknown = 0, Geometry = 1, Fiducial = 2 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PixelSpacingCalibrationType

// Pixel Intensity Relationship Sign (0028,1041), coded by number; 0 is the unknown value.
namespace PixelIntensityRelationshipSign {
enum Enum : int32_t { Reverse = -1, Unknown = 0, Normal = 1 };
ZD_NUMBER_ENUM_FUNCTIONS(Unknown)
}  // namespace PixelIntensityRelationshipSign

// Pixel Intensity Relationship (0028,1040).
namespace PixelIntensityRelationship {
enum Enum : int32_t { Unknown = 0, Linear = 1, Logarithmic = 2 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PixelIntensityRelationship

// Patient Position (0018,5100).
namespace PatientPosition {
enum Enum : int32_t {
  Unknown = 0,
  HFP = 1,
  HFS = 2,
  HFDR = 3,
  HFDL = 4,
  FFDR = 5,
  FFDL = 6,
  FFP = 7,
  FFS = 8,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PatientPosition

// Equipment Coordinate System Identification (0028,9537).
namespace EquipmentCoordinateSystemIdentification {
enum Enum : int32_t { Unknown = 0, IsoCenter = 1 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace EquipmentCoordinateSystemIdentification

// Detector Active Shape (0018,7024).
namespace DetectorActiveShape {
enum Enum : int32_t { Unknown = 0, Rectangle = 1, Round = 2, Hexagonal = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace DetectorActiveShape

// Conversion Type (0008,0064) of secondary captures.
namespace ConversionType {
enum Enum : int32_t {
  Unknown = 0,
  DigitizedVideo = 1,
  DigitalInterface = 2,
  DigitizedFilm = 3,
  Workstation = 4,
  ScannedDocument = 5,
  ScannedImage = 6,
  Drawing = 7,
  Synthetic = 8,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace ConversionType

// Content Qualification (0018,9004).
namespace ContentQualification {
enum Enum : int32_t { Unknown = 0, Product = 1, Research = 2, Service = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace ContentQualification

// Body Part Examined (0018,0015).
namespace BodyPart {
enum Enum : int32_t {
  Unknown = 0,
  Skull = 1,
  CSpine = 2,
  TSpine = 3,
  LSpine = 4,
  SSpine = 5,
  Coccyx = 6,
  Chest = 7,
  Clavicle = 8,
  Breast = 9,
  Abdomen = 10,
  Pelvis = 11,
  Hip = 12,
  Shoulder = 13,
  Elbow = 14,
  Knee = 15,
  Ankle = 16,
  Hand = 17,
  Foot = 18,
  Extremity = 19,
  Head = 20,
  Heart = 21,
  Neck = 22,
  Leg = 23,
  Arm = 24,
  Jaw = 25,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace BodyPart

}  // namespace DataModule
}  // namespace ZenaraDental
