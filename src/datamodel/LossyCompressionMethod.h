// Lossy Image Compression Method (0028,2114): how an image's pixel data lost information.
#pragma once

#include <cstdint>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {

namespace LossyCompressionMethod {
enum Enum : int32_t {
  Unknown = 0,
  Jpeg = 1,
  JpegLsNearLossless = 2,
  Jpeg2000Irreversible = 3,
  Mpeg2 = 4,
};
ZD_TEXT_ENUM_FUNCTIONS(Unknown)
}  // namespace LossyCompressionMethod

}  // namespace DataModule
}  // namespace ZenaraDental
