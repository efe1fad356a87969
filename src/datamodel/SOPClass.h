// SOP classes: the kind of every DICOM instance, named by its SOP Class UID.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {

namespace Modality {
enum Enum : int32_t;
}

namespace SOPClass {

// Row flags.
constexpr uint32_t kImage = 1u;    // the objects of the class are images
constexpr uint32_t kRetired = 2u;  // retired, or not a standard entry

// The value is the index of the class's row.
enum Enum : int32_t {
#define ZD_SOP_CLASS(value, identifier, uid, description, flags) identifier = value,
#include "datamodel/SOPClassTable.inc"
#undef ZD_SOP_CLASS
};

// The code of a class is its UID; an unknown UID is kept and written back as read.
ZD_TEXT_ENUM_FUNCTIONS(Unknown)

// True unless the class's row (row 0 outside the table) says its objects are images.
bool IsNonImage(Enum value);
// The image storage class of a modality; UnknownImageStorage for modalities without one.
Enum FromModality(Modality::Enum modality);

}  // namespace SOPClass
}  // namespace DataModule
}  // namespace ZenaraDental
