/*
 * Converts a surface to the toolkit's XML text and back, and keeps such text together with a 4x4
 * matrix in one small XML document. What PolyDataToXmlText returns can be the data text of
 * WriteDocument; ReadData takes it out again for PolyDataFromXmlText, and ReadMatrix gives the
 * values that ScaleByDiagonal works with. The functions share no state: ReadData and ReadMatrix
 * each parse the document text anew. Surfaces come back as new objects, so the caller has to
 * release them.
 */
#include "processing/surface/Object3DDocument.h"

#include <tinyxml.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/DecimalText.h"
#include "common/XmlText.h"
#include "processing/surface/vtkXmlObject3DReader.h"
#include "processing/surface/vtkXmlObject3DWriter.h"

vtkObjectFactoryNewMacro(vtkXmlObject3DWriter);
vtkObjectFactoryNewMacro(vtkXmlObject3DReader);

vtkXmlObject3DWriter::vtkXmlObject3DWriter() { SetHeaderTypeToUInt32(); }

// The text is cleared first, so a null writer or a failed Write (return value 0) leaves it empty.
// String output has to be switched on before Write, which would otherwise look for a file name.
void vtkXmlObject3DWriter::WriteToString(vtkXmlObject3DWriter* writer, std::string& text) {
  text.clear();
  if (writer == nullptr) return;
  writer->WriteToOutputStringOn();
  if (writer->Write() == 0) return;
  text = writer->GetOutputString();
}

bool vtkXmlObject3DReader::ReadFromString(vtkXmlObject3DReader* reader, const std::string& text) {
  if (reader == nullptr) return false;
  reader->ReadFromInputStringOn();
  reader->SetInputString(text);
  // Marks the reader as changed, so that the next Update parses this text even if the reader has
  // already run on another one.
  reader->Modified();
  return true;
}

namespace object3d {

namespace {

// Gives the shortest text that reads back to the same double, whatever the locale: 1.0 becomes "1"
// and 0.1 stays "0.1". Such text has at most 24 characters, so the buffer has room to spare.
std::string FormatNumber(double value) {
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The whole text as a finite number; a decimal comma, as older files of some locales have, is
// read too. Anything else ("nan", "inf") leaves the value as it was.
bool ParseNumber(const char* text, double& value) {
  return text != nullptr && ZenaraDental::ReadFiniteDecimal(text, value);
}

// The returned element belongs to `document`, so the caller must keep that object alive while it
// uses the element. Null stands for empty text, a parse error or a document without an element.
const TiXmlElement* ParseRoot(const std::string& text, TiXmlDocument& document) {
  if (text.empty()) return nullptr;
  ZenaraDental::ParseXmlText(document, text, TIXML_ENCODING_UTF8);
  return document.Error() ? nullptr : document.FirstChildElement();
}

}  // namespace

std::string PolyDataToXmlText(vtkPolyData* surface) {
  if (surface == nullptr) return {};
  vtkNew<vtkXmlObject3DWriter> writer;
  writer->SetInputData(surface);
  std::string text;
  vtkXmlObject3DWriter::WriteToString(writer, text);
  return text;
}

vtkPolyData* PolyDataFromXmlText(const std::string& text) {
  // Anything that is not a toolkit XML file is refused here rather than by the toolkit's parser.
  if (text.find("<VTKFile") == std::string::npos) return nullptr;
  vtkSmartPointer<vtkXmlObject3DReader> reader =
      vtkSmartPointer<vtkXmlObject3DReader>::Take(vtkXmlObject3DReader::New());
  vtkXmlObject3DReader::ReadFromString(reader, text);
  reader->Update();
  vtkPolyData* output = reader->GetOutput();
  // A failed read can still leave an output object behind, so the error code and the point count
  // are tested besides the pointer.
  if (reader->GetErrorCode() != 0 || output == nullptr || output->GetNumberOfPoints() == 0)
    return nullptr;
  // The shallow copy holds its own references to the arrays, which therefore outlive the reader
  // when it is released on return.
  auto* result = vtkPolyData::New();
  result->ShallowCopy(output);
  return result;
}

std::string WriteDocument(const double matrix[16], const std::string& dataType,
                          const std::string& dataText) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("object3D");
  // LinkEndChild hands the node over to its parent, so the nodes created with new here are freed
  // with the document.
  document.LinkEndChild(root);
  auto* comment = new TiXmlComment();
  comment->SetValue(" matrix projection ");
  root->LinkEndChild(comment);
  auto* matrixElement = new TiXmlElement("matrix");
  root->LinkEndChild(matrixElement);
  // Cell i is row i / 4, column i % 4, so the diagonal lies at 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i) {
    auto* cell = new TiXmlElement("cell");
    cell->SetAttribute("v", FormatNumber(matrix[i]));
    matrixElement->LinkEndChild(cell);
  }
  auto* data = new TiXmlElement("data");
  data->SetAttribute("type", dataType);
  root->LinkEndChild(data);
  auto* comment2 = new TiXmlComment();
  comment2->SetValue(" 3D Data file ");
  root->LinkEndChild(comment2);
  auto* data3D = new TiXmlElement("data3D");
  auto* cdata = new TiXmlText(dataText);
  // As CDATA the embedded XML keeps its "<" and "&" unescaped.
  cdata->SetCDATA(true);
  data3D->LinkEndChild(cdata);
  root->LinkEndChild(data3D);
  std::string text;
  ZenaraDental::PrintXmlText(document, text, "", "");
  return text;
}

bool ReadData(const std::string& text, std::string& dataText) {
  TiXmlDocument document;
  const TiXmlElement* root = ParseRoot(text, document);
  const TiXmlElement* data3D = root != nullptr ? root->FirstChildElement("data3D") : nullptr;
  const TiXmlNode* child = data3D != nullptr ? data3D->FirstChild() : nullptr;
  // The first child must itself be text, plain or CDATA; a comment before it gives false.
  // `dataText` is untouched on failure.
  if (child == nullptr || child->ToText() == nullptr) return false;
  dataText = child->ValueStr();
  return true;
}

bool ReadMatrix(const std::string& text, double values[16], std::vector<std::string>* why) {
  TiXmlDocument document;
  const TiXmlElement* root = ParseRoot(text, document);
  if (root == nullptr) return false;
  const TiXmlElement* matrix = root->FirstChildElement("matrix");
  // i counts the cells met, not the values read: if the third cell is unreadable, values[2] stays
  // and the fourth still goes to values[3]. A document without a matrix also returns true with
  // nothing changed, so the caller has to fill `values` beforehand.
  int i = 0;
  for (const TiXmlElement* cell = matrix != nullptr ? matrix->FirstChildElement("cell") : nullptr;
       cell != nullptr && i < 16; cell = cell->NextSiblingElement("cell"), ++i) {
    const char* cellText = cell->Attribute("v");
    // ParseNumber stands first in the condition, so the value is read even when no reasons are
    // wanted. A cell without "v" adds no reason.
    if (!ParseNumber(cellText, values[i]) && cellText != nullptr && why != nullptr)
      why->push_back("the matrix cell " + std::to_string(i + 1) + " \"" +
                     std::string(cellText).substr(0, 40) + "\" is not a finite number");
  }
  return true;
}

vtkPolyData* ScaleByDiagonal(vtkPolyData* surface, const double matrix[16]) {
  if (surface == nullptr) return nullptr;
  auto* result = vtkPolyData::New();
  // With a unit diagonal no transform is needed, but the caller still gets a separate object to
  // release, as in the other branch.
  if (matrix[0] == 1.0 && matrix[5] == 1.0 && matrix[10] == 1.0) {
    result->DeepCopy(surface);
    return result;
  }
  vtkNew<vtkTransform> transform;
  // A diagonal of 2, 1, 1 takes the point (3, 4, 5) to (6, 4, 5).
  transform->Scale(matrix[0], matrix[5], matrix[10]);
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetTransform(transform);
  filter->SetInputData(surface);
  filter->Update();
  result->ShallowCopy(filter->GetOutput());
  return result;
}

}  // namespace object3d
