#pragma once
// The tooth segmentation's results as Object3D documents (processing/surface/Object3DDocument.h):
// a 4 x 4 "matrix" and the toolkit's XML PolyData text in a "data3D" element, data type "vtk".

#include <string>

class vtkPolyData;

namespace toothseg {

// Toolkit XML PolyData text of a surface; empty on failure.
std::string PolyDataToXmlText(vtkPolyData* surface);
// A surface from toolkit XML PolyData text, one reference for the caller; null on failure.
vtkPolyData* PolyDataFromXmlText(const std::string& text);

// The document: declaration, root "object3D", "matrix" of sixteen "cell" elements (attribute
// "v", row order), "data" (attribute "type" = "vtk") and "data3D" holding the text as CDATA.
std::string WriteObject3DXml(const double matrix[16], const std::string& dataText);
// The text of the "data3D" element; false when the document does not parse or has none.
bool ReadObject3DData(const std::string& document, std::string& dataText);

// The surface of a document (data3D read as XML PolyData), one reference for the caller.
vtkPolyData* ReadObject3DPolyData(const std::string& document);

}  // namespace toothseg
