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

bool ReadWholeFile(const std::string& path, std::string& bytes, uint64_t maxBytes) {
  bytes.clear();
  if (!ZenaraDental::IsRegularFile(path)) return false;
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) return false;
  file.seekg(0, std::ios::end);
  const std::streamoff size = file.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > maxBytes) return false;
  file.seekg(0, std::ios::beg);
  bytes.resize(static_cast<std::size_t>(size));
  if (size > 0 && !file.read(&bytes[0], size)) {
    bytes.clear();
    return false;
  }
  return true;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
