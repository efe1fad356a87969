// Transfer syntaxes: the encoding of every DICOM file, named by its Transfer Syntax UID.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/EnumTable.h"

namespace ZenaraDental {
namespace DataModule {
namespace TransferSyntax {

// Row flags.
constexpr uint32_t kNotNative = 1u;  // the data are not in native uncompressed form
constexpr uint32_t kRetired = 2u;    // retired, or not a standard entry

// The value is the index of the syntax's row.
enum Enum : int32_t {
#define ZD_TRANSFER_SYNTAX(value, identifier, uid, description, flags) identifier = value,
#include "datamodel/TransferSyntaxTable.inc"
#undef ZD_TRANSFER_SYNTAX
};

// The code of a syntax is its UID; a value holder starts at implicit VR little endian.
ZD_TEXT_ENUM_FUNCTIONS(ImplicitVRLittleEndian)

}  // namespace TransferSyntax
}  // namespace DataModule
}  // namespace ZenaraDental
