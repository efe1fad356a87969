// libFuzzer target of the 3D rendering preset readers: any text is read as a colour set and as
// a rendering preset document.
#include <cstddef>
#include <cstdint>
#include <string>

#include "presets/Containers.h"
#include "presets/PresetXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  R3D::Container::ColorSet colorSet;
  R3D::ColorSetFromXml(text, colorSet);
  R3D::Container::Rendering rendering;
  R3D::RenderingFromXml(text, rendering);
  return 0;
}
