/*
 * Wraps surfaces in Object3D documents and reads them back by forwarding to the object3d
 * functions; reading extracts the data text first, then parses it as a surface.
 */
#include "toothseg/ToothObject3D.h"

#include "processing/surface/Object3DDocument.h"

namespace toothseg {

std::string PolyDataToXmlText(vtkPolyData* surface) { return object3d::PolyDataToXmlText(surface); }

vtkPolyData* PolyDataFromXmlText(const std::string& text) {
  return object3d::PolyDataFromXmlText(text);
}

std::string WriteObject3DXml(const double matrix[16], const std::string& dataText) {
  return object3d::WriteDocument(matrix, "vtk", dataText);
}

bool ReadObject3DData(const std::string& text, std::string& dataText) {
  // An empty data text counts as failure, so the XML reader is not handed one.
  return object3d::ReadData(text, dataText) && !dataText.empty();
}

vtkPolyData* ReadObject3DPolyData(const std::string& document) {
  std::string data;
  if (!ReadObject3DData(document, data)) return nullptr;
  return PolyDataFromXmlText(data);
}

}  // namespace toothseg
