// libFuzzer target of the visual context reader: any text is read as a "VolumeContext"
// document into the context of an empty volume.
#include <cstddef>
#include <cstdint>
#include <string>

#include "visu/core/CContextVolume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CContextVolume context(nullptr);
  context.FromXml(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
