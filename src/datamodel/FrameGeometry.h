// The positions of the values of the multi-valued geometry attributes of an image, in the order
// of the DICOM attribute.
#pragma once

#include <cstdint>

#include "datamodel/CoreDataType.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

// Pixel Spacing, Imager Pixel Spacing and Pixel Aspect Ratio: the spacing between rows (the
// vertical size of a pixel) comes first.
namespace PixelAxes {
enum Enum : int32_t { Vertical = 0, Horizontal = 1 };
}  // namespace PixelAxes

// Image Position (Patient): x, y, z in millimetres.
namespace PositionCoordinates {
enum Enum : int32_t { X = 0, Y = 1, Z = 2 };
}  // namespace PositionCoordinates

// Image Orientation (Patient): the row direction, then the column direction.
namespace DirectionCosines {
enum Enum : int32_t { RowX = 0, RowY = 1, RowZ = 2, ColumnX = 3, ColumnY = 4, ColumnZ = 5 };
}  // namespace DirectionCosines

using PixelSpacingDataType = MultiCodedStringDataType<NumberDataType<double>, PixelAxes::Enum>;
using ImagePositionDataType =
    MultiCodedStringDataType<NumberDataType<double>, PositionCoordinates::Enum>;
using ImageOrientationDataType =
    MultiCodedStringDataType<NumberDataType<double>, DirectionCosines::Enum>;

}  // namespace DataModule
}  // namespace ZenaraDental
