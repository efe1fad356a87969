// Whole-file reads and writes of the XML, zip and table stores. A write goes to a temporary file
// beside the target and replaces the target only once complete, so a failed write never leaves
// a half file where the old one was.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

// False when the temporary file cannot be written or renamed; the target is then untouched.
bool WriteFileReplacing(const std::string& path, const std::string& bytes);
// False when the file cannot be read or is larger than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::string& bytes, uint64_t maxBytes);

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
