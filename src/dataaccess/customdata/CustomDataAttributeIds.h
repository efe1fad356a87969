// The dictionary ids of the maker's custom-data sequence (0009,11A0) and of the three attributes
// of each of its items: a presentation state's named byte blobs, one item per name.
#pragma once

#include <cstdint>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {
namespace CustomDataAttributeId {

enum Enum : int32_t {
  Sequence = 2153,  // (0009,11A0) SQ
  Key = 2154,       // (0009,11A1) LO, never empty
  Length = 2155,    // (0009,11A2) UL, the byte count the buffer records
  Value = 2156,     // (0009,11A3) UN, the bytes
};

}  // namespace CustomDataAttributeId
}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
