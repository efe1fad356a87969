// The Object3D document: one 3D surface (the toolkit's XML PolyData text) with a 4x4 matrix,
// written for stored 3D objects and read back from stored objects and implant models.
#pragma once

#include <string>

class vtkPolyData;
class TiXmlDocument;

// Data types of the "data" element: 0 "", 1 "vtk", 2 "obj".
std::string Object3DDataTypeText(int typeIndex);

// The whole document in stream form; empty when it cannot be made.
std::string WriteObject3DXml(const double matrix[16], int typeIndex, const std::string& dataText);
bool WriteDocumentToString(const TiXmlDocument& document, std::string& text);
// The text of the root's first "data3D" element, whatever the root's name.
bool ReadObject3DData(const std::string& text, std::string& dataText);
// Cells that are missing or unreadable keep the caller's values.
bool ReadObject3DMatrix(const std::string& text, double values[16]);

// The surface written with its matrix into a document of type "vtk"; false for an empty result.
bool WriteObject3DFromPolyData(std::string& text, const double matrix[16], vtkPolyData* surface);
// Surface text of a polydata (the toolkit's XML PolyData writer); empty on failure.
std::string PolyDataToXmlText(vtkPolyData* surface);
// The surface of a document, with one reference for the caller; the matrix is filled from the
// document where it has values.
bool ReadObject3D(const std::string& text, double matrix[16], vtkPolyData** surface);
// The surface of a document scaled by the matrix diagonal (rotation and translation ignored),
// with one reference for the caller; no matrix means a scale of 0.
bool ReadObject3DScaled(const std::string& text, vtkPolyData** surface);
// A surface read from a toolkit XML PolyData text, one reference for the caller; null on failure.
vtkPolyData* PolyDataFromXmlText(const std::string& dataText);
