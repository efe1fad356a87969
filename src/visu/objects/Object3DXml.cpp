/*
 * Turns a surface and its 4x4 matrix into XML text and back, leaving the parsing and printing to
 * the object3d functions. Writing goes from surface to data text to document; reading takes the
 * data text first, then the matrix, then builds the surface.
 */
#include "visu/objects/Object3DXml.h"

#include <tinyxml.h>
#include <vtkPolyData.h>
#include <wx/log.h>

#include "presets/PresetXml.h"
#include "processing/surface/Object3DDocument.h"

std::string Object3DDataTypeText(int typeIndex) {
  switch (typeIndex) {
    case 1:
      return "vtk";
    case 2:
      return "obj";
    default:
      return std::string();
  }
}

bool WriteDocumentToString(const TiXmlDocument& document, std::string& text) {
  text = R3D::PrintXmlStream(document);
  return true;
}

std::string WriteObject3DXml(const double matrix[16], int typeIndex, const std::string& dataText) {
  return object3d::WriteDocument(matrix, Object3DDataTypeText(typeIndex), dataText);
}

bool ReadObject3DData(const std::string& text, std::string& dataText) {
  return object3d::ReadData(text, dataText);
}

bool ReadObject3DMatrix(const std::string& text, double values[16]) {
  std::vector<std::string> why;
  const bool read = object3d::ReadMatrix(text, values, &why);
  // Unread cells are only logged; the caller still gets ReadMatrix's own result.
  for (const std::string& reason : why) wxLogMessage("3D surface: %s, left as it was", reason);
  return read;
}

std::string PolyDataToXmlText(vtkPolyData* surface) { return object3d::PolyDataToXmlText(surface); }

bool WriteObject3DFromPolyData(std::string& text, const double matrix[16], vtkPolyData* surface) {
  // Cleared first, so a null surface or empty data leaves no stale text.
  text.clear();
  if (surface == nullptr) return false;
  const std::string data = PolyDataToXmlText(surface);
  if (!data.empty()) text = WriteObject3DXml(matrix, 1, data);
  return !text.empty();
}

vtkPolyData* PolyDataFromXmlText(const std::string& dataText) {
  return object3d::PolyDataFromXmlText(dataText);
}

bool ReadObject3D(const std::string& text, double matrix[16], vtkPolyData** surface) {
  if (surface == nullptr) return false;
  *surface = nullptr;
  if (text.empty()) return false;
  std::string data;
  if (!ReadObject3DData(text, data)) return false;
  // The result is ignored: a surface without a readable matrix still loads, so the caller must
  // fill the matrix beforehand.
  ReadObject3DMatrix(text, matrix);
  *surface = PolyDataFromXmlText(data);
  return *surface != nullptr;
}

bool ReadObject3DScaled(const std::string& text, vtkPolyData** surface) {
  if (surface == nullptr) return false;
  *surface = nullptr;
  // ReadObject3D keeps unread cells, so these zeros become the scale where the diagonal is
  // missing.
  double matrix[16] = {0.0};
  vtkPolyData* read = nullptr;
  if (!ReadObject3D(text, matrix, &read)) return false;
  *surface = object3d::ScaleByDiagonal(read, matrix);
  // Releases the reference ReadObject3D handed over, once the scaling has used it.
  read->Delete();
  return true;
}
