// The values of Image Type (0008,0008) and Frame Type (0008,9007): one code per
// characteristic, written with "\" between them (ORIGINAL\PRIMARY\AXIAL).
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/EnumTable.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

// 150 values; 0 stands for a code not in the list, whose text is kept and written back.
namespace ImageType {
enum Enum : int32_t {
  Unknown = 0,
  Empty = 1,  // the empty value of a required characteristic
  Original = 2,
  Derived = 3,
  Primary = 4,
  Secondary = 5,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace ImageType

// The positions of the values of an image type; the modality-specific values follow from 2 on.
namespace ImageTypeCharacteristics {
enum Enum : int32_t {
  PixelData = 0,
  PatientExamination = 1,
  ModalitySpecific = 2,
};
}  // namespace ImageTypeCharacteristics

using ImageTypeDataType =
    MultiCodedStringDataType<CodedStringDataType<ImageType::Enum>, ImageTypeCharacteristics::Enum>;

}  // namespace DataModule
}  // namespace ZenaraDental
