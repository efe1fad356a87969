// The program's own coded attributes: how a dental panoramic image was taken (read from the
// maker's private panoramic attributes), and the identifiers of image filters, display LUTs and
// image-processing steps. The dental codes are read in a long and a short spelling and written
// in the long one.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {

// The region of the jaws a panoramic image covers.
namespace PanoramicImageType {
enum Enum : int32_t {
  Unknown = 0,
  Full = 1,
  Reduced = 2,
  MolarLeft = 3,
  MolarRight = 4,
  Molar = 5,
  Incisor = 6,
  IncisorMolarLeft = 7,
  IncisorMolarRight = 8,
  Sinus = 9,
  TMJLateral = 10,
  TMJPosteriorAnterior = 11,
  TMJLateralPosteriorAnterior = 12,
  DoseMeasurementIncisor = 13,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PanoramicImageType

namespace PanoramicAcquisitionMode {
enum Enum : int32_t {
  Unknown = 0,
  Optimized = 1,
  ConstantMagnification = 2,
  WideImageLayer = 3,
  RegularTMJ = 4,
  ExtendedTMJ = 5,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace PanoramicAcquisitionMode

namespace ImageLayerPosition {
enum Enum : int32_t { Unknown = 0, Lingual = 1, Axial = 2, Vestibular = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace ImageLayerPosition

// The size class of the dental arch.
namespace DentalArchType {
enum Enum : int32_t {
  Unknown = 0,
  ExtraSmall = 1,
  Small = 2,
  Medium = 3,
  Large = 4,
  UserDefined = 5,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace DentalArchType

namespace DentalArchShape {
enum Enum : int32_t { Unknown = 0, Elliptical = 1, Parabolic = 2, Upsiloid = 3 };
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace DentalArchShape

}  // namespace DataModule
}  // namespace ZenaraDental

// An image filter (values 10001 to 10014) or a display LUT (20001 to 20052).
namespace AlgorithmId {
enum Enum : int32_t {
  Unknown = 0,
#define ZD_ALGORITHM_FILTER(value, identifier, code, description) identifier = value,
#define ZD_ALGORITHM_LUT(value, identifier, code, description) identifier = value,
#include "datamodel/AlgorithmIdTable.inc"
#undef ZD_ALGORITHM_FILTER
#undef ZD_ALGORITHM_LUT
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace AlgorithmId

// The filter range of AlgorithmId alone.
namespace AlgorithmFilterId {
std::string ToCode(AlgorithmId::Enum value, const std::string& rawCode);
std::string ToDescription(AlgorithmId::Enum value);
AlgorithmId::Enum FromCode(const std::string& text);
}  // namespace AlgorithmFilterId

// The LUT range of AlgorithmId alone.
namespace AlgorithmLutId {
std::string ToCode(AlgorithmId::Enum value, const std::string& rawCode);
std::string ToDescription(AlgorithmId::Enum value);
AlgorithmId::Enum FromCode(const std::string& text);
}  // namespace AlgorithmLutId

// A step of the image-processing chain; 0 is a regular step and -1 the unknown value.
namespace ProcessingStepId {
enum Enum : int32_t {
  Unknown = -1,
  Preprocessing = 0,
  Filtering = 1,
  LutJobs = 2,
  Colors = 3,
  SubSampling = 4,
  BitReduction = 5,
  LogoOverlay = 6,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace ProcessingStepId
