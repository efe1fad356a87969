/*
 * Holds one availability state for the whole program, Available at first. Missing answers false to
 * both questions, Incomplete true to the first and false to the second.
 */
#include "dataaccess/vendor/EtiamDcmAcc32Wrapper.h"

#include <atomic>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

std::atomic<EtiamDcmAcc32Wrapper::Availability>& State() {
  static std::atomic<EtiamDcmAcc32Wrapper::Availability> state{
      EtiamDcmAcc32Wrapper::Availability::Available};
  return state;
}

}  // namespace

bool EtiamDcmAcc32Wrapper::IsLibraryAvailable() {
  return State().load() != Availability::Missing;
}

bool EtiamDcmAcc32Wrapper::EnsureLoaded() {
  return State().load() == Availability::Available;
}

// The swap is one atomic step, so a test can put the returned state back afterwards.
EtiamDcmAcc32Wrapper::Availability EtiamDcmAcc32Wrapper::SetAvailability(
    Availability availability) {
  return State().exchange(availability);
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
