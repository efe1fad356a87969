/*
 * Decides whether a vector path may run: the process-wide atomic cap is compared first, then a
 * processor probe whose results are kept after the first call.
 */
#include "image/ZDInstructionSet.h"

#include <atomic>

namespace zdsimd {
namespace {

std::atomic<InstructionSet> g_cap{InstructionSet::Avx2};

bool ProcessorHas(InstructionSet set) {
  // Sets up the CPU data that both feature tests below read, so it comes first.
  static const bool probed = (__builtin_cpu_init(), true);
  static const bool ssse3 = probed && __builtin_cpu_supports("ssse3") != 0;
  static const bool avx2 = probed && __builtin_cpu_supports("avx2") != 0;
  switch (set) {
    case InstructionSet::Sse2:
      return true;
    case InstructionSet::Ssse3:
      return ssse3;
    case InstructionSet::Avx2:
      return avx2;
  }
  return false;
}

}  // namespace

InstructionSet SetInstructionSetCap(InstructionSet cap) {
  return g_cap.exchange(cap);
}

bool Allows(InstructionSet set) {
  return set <= g_cap.load(std::memory_order_relaxed) && ProcessorHas(set);
}

}  // namespace zdsimd
