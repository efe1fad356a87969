// Object3D text of the implant meshes: one surface as the toolkit's XML PolyData inside an
// "object3D" document with its 4x4 matrix. Written and read here without the visualisation
// library, in the same document form the 3D objects use.
#pragma once

#include <string>

class vtkPolyData;

namespace ZenaraDental {
namespace ImplantMesh {

// The surface with the given matrix (identity when null); empty on failure.
std::string Object3DToString(vtkPolyData* surface, const double* matrix = nullptr);
// The surface of a document scaled by its matrix diagonal (identity when absent); a new
// reference for the caller, or null for unreadable text or an empty surface.
vtkPolyData* Object3DFromString(const std::string& text);

}  // namespace ImplantMesh
}  // namespace ZenaraDental
