// Numbers that make generated identifiers unique across machines and runs.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {

// The first 32 bits of systemd's machine id (or of D-Bus's copy of it), read once; 0 when the
// machine has none.
uint32_t MachineIdNumber();

// "2.25." followed by the decimal form of a random (version 4) UUID: a DICOM UID that needs no
// registered root, at most 44 characters long. Safe on any thread.
std::string UuidDerivedUid();

}  // namespace ZenaraDental
