// The program-wide binding of the DICOM access library. The library is linked into the program,
// so it is always there; the availability switch lets a test make it missing (no adapter of the
// vendor kinds is made) or incomplete (adapters are made, every operation fails), so that the
// callers' fallbacks stay tested.
#pragma once

#include <cstdint>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

class EtiamDcmAcc32Wrapper {
 public:
  enum class Availability : int32_t {
    Available = 0,
    Missing = 1,     // cannot be loaded at all
    Incomplete = 2,  // loads, but lacks an entry point
  };

  // Whether the library can be loaded: the vendor adapters' Initialize.
  static bool IsLibraryAvailable();
  // Whether the library is loaded with every entry point: every vendor operation asks first.
  static bool EnsureLoaded();

  // For tests; the previous state is returned.
  static Availability SetAvailability(Availability availability);
};

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
