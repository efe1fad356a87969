/*
 * Gives the stores whole-file reads and writes by forwarding to the common file helpers.
 */
#include "dataaccess/storefiles/StoreFiles.h"

#include <fstream>

#include "common/FileReplacement.h"
#include "common/RegularFile.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

bool WriteFileReplacing(const std::string& path, const std::string& bytes) {
  return ZenaraDental::ReplaceFileContent(path, bytes);
}

// The cast reduces the helper's result to success or failure, which is all that callers get.
bool ReadWholeFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  return static_cast<bool>(ZenaraDental::ReadRegularFile(path, bytes, maxBytes));
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
