// Modalities: the Modality (0008,0060) code of a series.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {
namespace Modality {

// The value is the index of the modality's row.
enum Enum : int32_t {
#define ZD_MODALITY(value, identifier, code, description) identifier = value,
#include "datamodel/ModalityTable.inc"
#undef ZD_MODALITY
};

// An unrecognised code is kept and written back as read.
ZD_TEXT_ENUM_FUNCTIONS(Unknown)

}  // namespace Modality
}  // namespace DataModule
}  // namespace ZenaraDental
