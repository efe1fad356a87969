#include "visu/objects/Object3DXml.h"

#include <tinyxml.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "presets/PresetXml.h"
#include "visu/objects/vtkXmlObject3DReader.h"
#include "visu/objects/vtkXmlObject3DWriter.h"

vtkObjectFactoryNewMacro(vtkXmlObject3DWriter);
vtkObjectFactoryNewMacro(vtkXmlObject3DReader);

vtkXmlObject3DWriter::vtkXmlObject3DWriter() { SetHeaderTypeToUInt32(); }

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
  reader->Modified();
  return true;
}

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
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("object3D");
  document.LinkEndChild(root);
  auto* comment = new TiXmlComment();
  comment->SetValue(" matrix projection ");
  root->LinkEndChild(comment);
  auto* matrixElement = new TiXmlElement("matrix");
  root->LinkEndChild(matrixElement);
  for (int i = 0; i < 16; ++i) {
    auto* cell = new TiXmlElement("cell");
    R3D::SetDoubleAttribute(cell, "v", matrix[i]);
    matrixElement->LinkEndChild(cell);
  }
  auto* data = new TiXmlElement("data");
  data->SetAttribute("type", Object3DDataTypeText(typeIndex));
  root->LinkEndChild(data);
  auto* comment2 = new TiXmlComment();
  comment2->SetValue(" 3D Data file ");
  root->LinkEndChild(comment2);
  auto* data3D = new TiXmlElement("data3D");
  auto* cdata = new TiXmlText(dataText);
  cdata->SetCDATA(true);
  data3D->LinkEndChild(cdata);
  root->LinkEndChild(data3D);
  std::string text;
  WriteDocumentToString(document, text);
  return text;
}

namespace {
bool ParseDocument(const std::string& text, TiXmlDocument& document) {
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !document.Error();
}
}  // namespace

bool ReadObject3DData(const std::string& text, std::string& dataText) {
  TiXmlDocument document;
  if (!ParseDocument(text, document)) return false;
  const TiXmlElement* root = document.FirstChildElement();
  if (root == nullptr) return false;
  const TiXmlElement* data3D = root->FirstChildElement("data3D");
  if (data3D == nullptr) return false;
  const TiXmlNode* child = data3D->FirstChild();
  if (child == nullptr || child->ToText() == nullptr) return false;
  dataText = child->ValueStr();
  return true;
}

bool ReadObject3DMatrix(const std::string& text, double values[16]) {
  TiXmlDocument document;
  if (!ParseDocument(text, document)) return false;
  const TiXmlElement* root = document.FirstChildElement();
  const TiXmlElement* matrix = root ? root->FirstChildElement("matrix") : nullptr;
  int i = 0;
  for (const TiXmlElement* cell = matrix ? matrix->FirstChildElement() : nullptr;
       cell != nullptr && i < 16; cell = cell->NextSiblingElement(), ++i) {
    if (cell->ValueStr() != "cell") continue;
    values[i] = R3D::GetDoubleAttribute(cell, "v", values[i]);
  }
  return true;
}

std::string PolyDataToXmlText(vtkPolyData* surface) {
  std::string text;
  if (surface == nullptr) return text;
  vtkSmartPointer<vtkXmlObject3DWriter> writer = vtkSmartPointer<vtkXmlObject3DWriter>::New();
  writer->SetInputData(surface);
  vtkXmlObject3DWriter::WriteToString(writer, text);
  return text;
}

bool WriteObject3DFromPolyData(std::string& text, const double matrix[16], vtkPolyData* surface) {
  text.clear();
  if (surface == nullptr) return false;
  const std::string data = PolyDataToXmlText(surface);
  if (!data.empty()) text = WriteObject3DXml(matrix, 1, data);
  return !text.empty();
}

vtkPolyData* PolyDataFromXmlText(const std::string& dataText) {
  // Anything that is not a toolkit XML file is refused here rather than by the toolkit's parser.
  if (dataText.find("<VTKFile") == std::string::npos) return nullptr;
  vtkSmartPointer<vtkXmlObject3DReader> reader = vtkSmartPointer<vtkXmlObject3DReader>::New();
  if (!vtkXmlObject3DReader::ReadFromString(reader, dataText)) return nullptr;
  reader->Update();
  vtkPolyData* output = reader->GetOutput();
  if (output == nullptr || output->GetNumberOfPoints() == 0 || reader->GetErrorCode() != 0)
    return nullptr;
  auto* result = vtkPolyData::New();
  result->ShallowCopy(output);
  return result;
}

bool ReadObject3D(const std::string& text, double matrix[16], vtkPolyData** surface) {
  if (surface == nullptr) return false;
  *surface = nullptr;
  if (text.empty()) return false;
  std::string data;
  if (!ReadObject3DData(text, data)) return false;
  ReadObject3DMatrix(text, matrix);
  *surface = PolyDataFromXmlText(data);
  return *surface != nullptr;
}

bool ReadObject3DScaled(const std::string& text, vtkPolyData** surface) {
  if (surface == nullptr) return false;
  *surface = nullptr;
  double matrix[16] = {0.0};
  vtkPolyData* read = nullptr;
  if (!ReadObject3D(text, matrix, &read)) return false;
  vtkSmartPointer<vtkTransform> transform = vtkSmartPointer<vtkTransform>::New();
  if (matrix[0] != 1.0 || matrix[5] != 1.0 || matrix[10] != 1.0)
    transform->Scale(matrix[0], matrix[5], matrix[10]);
  vtkSmartPointer<vtkTransformPolyDataFilter> filter =
      vtkSmartPointer<vtkTransformPolyDataFilter>::New();
  filter->SetTransform(transform);
  filter->SetInputData(read);
  filter->Update();
  auto* result = vtkPolyData::New();
  result->ShallowCopy(filter->GetOutput());
  read->Delete();
  *surface = result;
  return true;
}
