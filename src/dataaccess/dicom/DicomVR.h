// Names of the rows of the dictionary's VR table, for the reader and the element codecs.
#pragma once

#include <cstdint>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace VRIndex {
enum Enum : int32_t {
  Unknown = 0,
  AE = 1,
  AS = 2,
  AT = 3,
  CS = 4,
  DA = 5,
  DS = 6,
  DT = 7,
  FL = 8,
  FD = 9,
  IS = 10,
  LO = 11,
  LT = 12,
  OB = 13,
  OF = 14,
  OW = 15,
  PN = 16,
  SH = 17,
  SL = 18,
  SQ = 19,
  SS = 20,
  ST = 21,
  TM = 22,
  UI = 23,
  UL = 24,
  UN = 25,
  US = 26,
  UT = 27,
  XS = 28,  // US or SS
  OX = 29,  // OB or OW
  SW = 30,  // US or SS or OW
};
}  // namespace VRIndex

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
