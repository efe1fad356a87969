#include "datamodel/LossyCompressionMethod.h"

#include "datamodel/EnumTableDefinition.h"

namespace ZenaraDental {
namespace DataModule {

using Options = EnumTable::Options;

// A value outside the table has no code of its own to print.
ZD_DEFINE_ENUM_TABLE(LossyCompressionMethod, Options().OutsideCode(""),
                     {0, nullptr, nullptr, "Unknown", 0},
                     {1, nullptr, "ISO_10918_1", "JPEG Lossy Compression", 0},
                     {2, nullptr, "ISO_14495_1", "JPEG-LS Near-lossless Compression", 0},
                     {3, nullptr, "ISO_15444_1", "JPEG 2000 Irreversible Compression", 0},
                     {4, nullptr, "ISO_13818_2", "MPEG2 Compression", 0})

}  // namespace DataModule
}  // namespace ZenaraDental
