// libFuzzer target of the readers of an analysis's visual parts: any text is read as a
// "VolumeContext" document into the context of an empty volume, as a layout description, and as
// a 3D object document's placement (whose numbers must be finite).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "visu/core/CContextVolume.h"
#include "visu/objects/Object3DXml.h"
#include "visu/pipelines/LayoutCreator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CContextVolume context(nullptr);
  context.FromXml(text);
  CVisuLayoutCreator layout(nullptr);
  if (layout.ReadDescription(text) != 0)
    for (const CVisuViewGroup& group : layout.GetGroups())
      for (const CVisuViewInfo& view : group)
        if (!std::isfinite(view.m_posX) || !std::isfinite(view.m_posY) ||
            !std::isfinite(view.m_sizeX) || !std::isfinite(view.m_sizeY))
          std::abort();  // a view placed at NaN or infinity
  double matrix[16] = {0.0};
  if (ReadObject3DMatrix(text, matrix))
    for (double value : matrix)
      if (!std::isfinite(value)) std::abort();
  return 0;
}
