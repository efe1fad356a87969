/*
 * Turns a mesh into Object3D text and back, delegating the XML and the document form to the
 * object3d helpers. Writing stops with an empty string and reading with null as soon as one step
 * yields nothing.
 */
#include "implants/mesh/ImplantObject3D.h"

#include <vtkPolyData.h>

#include <string>
#include <vector>
#include <wx/log.h>

#include "processing/surface/Object3DDocument.h"

namespace ZenaraDental {
namespace ImplantMesh {

std::string Object3DToString(vtkPolyData* surface, const double* matrix) {
  if (surface == nullptr || surface->GetNumberOfPoints() == 0) return std::string();
  const std::string data = object3d::PolyDataToXmlText(surface);
  if (data.empty()) return std::string();
  static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return object3d::WriteDocument(matrix != nullptr ? matrix : kIdentity, "vtk", data);
}

vtkPolyData* Object3DFromString(const std::string& text) {
  std::string data;
  if (!object3d::ReadData(text, data)) return nullptr;
  // Identity is the starting value, so entries ReadMatrix leaves alone scale by 1; its reasons are
  // only logged and the surface is still built.
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::vector<std::string> why;
  object3d::ReadMatrix(text, matrix, &why);
  for (const std::string& reason : why) wxLogMessage("3D surface: %s, left as it was", reason);
  vtkPolyData* surface = object3d::PolyDataFromXmlText(data);
  if (surface == nullptr) return nullptr;
  vtkPolyData* scaled = object3d::ScaleByDiagonal(surface, matrix);
  surface->Delete();
  return scaled;
}

}  // namespace ImplantMesh
}  // namespace ZenaraDental
