// The Object3D document: one 3D surface, the toolkit's XML PolyData text, in an "object3D"
// element with its 4x4 matrix. Stored 3D objects, implant models and tooth segmentation results
// are all kept in this form, so it is written and read here once, below the libraries that use it.
//
//   <?xml version="1.0" ?><object3D><!-- matrix projection --><matrix><cell v="1" /> ... (16
//   cells, row order)</matrix><data type="vtk" /><!-- 3D Data file --><data3D><![CDATA[...]]>
//   </data3D></object3D>
#pragma once

#include <string>
#include <vector>

class vtkPolyData;

namespace object3d {

// Toolkit XML PolyData text of a surface, with 32-bit block headers so that older readers still
// read it; empty on failure.
std::string PolyDataToXmlText(vtkPolyData* surface);
// A surface from toolkit XML PolyData text, one reference for the caller; null for text that is
// not a toolkit XML file, that does not read, or that holds no points.
vtkPolyData* PolyDataFromXmlText(const std::string& text);

// The document in stream form (no line breaks); numbers in the C locale, shortest exact form.
std::string WriteDocument(const double matrix[16], const std::string& dataType,
                          const std::string& dataText);
// The text of the root's first "data3D" element, whatever the root's name; false when the
// document does not parse or has none.
bool ReadData(const std::string& document, std::string& dataText);
// The "cell" values of the root's "matrix" element in order; cells that are missing or
// unreadable keep the caller's values, each unreadable one adding its reason, naming the cell, to
// `why` when given. False when the document does not parse.
bool ReadMatrix(const std::string& document, double values[16],
                std::vector<std::string>* why = nullptr);

// A copy of the surface scaled by the matrix diagonal (rotation and translation are not
// applied), one reference for the caller.
vtkPolyData* ScaleByDiagonal(vtkPolyData* surface, const double matrix[16]);

}  // namespace object3d
