// The vector instruction sets that faster paths may choose beyond SSE2 (which every x86-64
// processor has), under one process-wide cap: tests and diagnostics run the SSE2-only paths on
// processors that would otherwise take the faster ones. Every path gives the same results.
#pragma once

#include <cstdint>

namespace zdsimd {

// In ascending order; a cap allows its own set and those below it.
enum class InstructionSet : int32_t { Sse2 = 0, Ssse3 = 1, Avx2 = 2 };

// Caps the sets used from the next operation on and returns the previous cap. The default,
// Avx2, is no cap.
InstructionSet SetInstructionSetCap(InstructionSet cap);

// Whether the processor has `set` and the cap allows it.
bool Allows(InstructionSet set);

}  // namespace zdsimd
