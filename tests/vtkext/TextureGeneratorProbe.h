// The tests' look into the texture mapper generators: whether the table holds a generator of a
// factor, and how often a plane is registered with a generator's mapper.
#pragma once

#include "vtkext/Pipeline3DHelper.h"

class vtkPlane;

namespace VtkExtensionsAPI {

struct CTextureMapperGeneratorProbe {
  // The generator of `factor` in the table, or null; no reference is taken.
  static CTextureMapperGenerator* Find(double factor) {
    auto& table = CTextureMapperGenerator::Table();
    auto found = table.find(factor);
    return found == table.end() ? nullptr : found->second;
  }
  // Registrations of `plane` (0 when it is not clipping).
  static int PlaneCount(const CTextureMapperGenerator* generator, vtkPlane* plane) {
    auto found = generator->m_planes.find(plane);
    return found == generator->m_planes.end() ? 0 : found->second;
  }
};

}  // namespace VtkExtensionsAPI
