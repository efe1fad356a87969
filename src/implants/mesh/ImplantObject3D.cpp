#include "implants/mesh/ImplantObject3D.h"

#include <tinyxml.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkXMLPolyDataReader.h>
#include <vtkXMLPolyDataWriter.h>

#include <charconv>
#include <cstdlib>

namespace ZenaraDental {
namespace ImplantMesh {

namespace {

std::string CNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool ParseCNumber(const char* text, double& value) {
  if (text == nullptr) return false;
  const char* end = text + std::char_traits<char>::length(text);
  return std::from_chars(text, end, value).ec == std::errc();
}

}  // namespace

std::string Object3DToString(vtkPolyData* surface, const double* matrix) {
  if (surface == nullptr || surface->GetNumberOfPoints() == 0) return std::string();
  vtkNew<vtkXMLPolyDataWriter> writer;
  writer->SetInputData(surface);
  writer->SetWriteToOutputString(1);
  writer->SetHeaderTypeToUInt32();
  writer->SetDataModeToBinary();
  if (writer->Write() == 0) return std::string();
  const std::string data = writer->GetOutputString();
  if (data.empty()) return std::string();

  static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("object3D");
  document.LinkEndChild(root);
  auto* matrixElement = new TiXmlElement("matrix");
  root->LinkEndChild(matrixElement);
  for (int i = 0; i < 16; ++i) {
    auto* cell = new TiXmlElement("cell");
    cell->SetAttribute("v", CNumber(matrix != nullptr ? matrix[i] : kIdentity[i]));
    matrixElement->LinkEndChild(cell);
  }
  auto* type = new TiXmlElement("data");
  type->SetAttribute("type", "vtk");
  root->LinkEndChild(type);
  auto* data3D = new TiXmlElement("data3D");
  auto* cdata = new TiXmlText(data);
  cdata->SetCDATA(true);
  data3D->LinkEndChild(cdata);
  root->LinkEndChild(data3D);
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

vtkPolyData* Object3DFromString(const std::string& text) {
  if (text.empty()) return nullptr;
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.Error() ? nullptr : document.FirstChildElement();
  const TiXmlElement* data3D = root != nullptr ? root->FirstChildElement("data3D") : nullptr;
  const char* data = data3D != nullptr ? data3D->GetText() : nullptr;
  if (data == nullptr || std::string(data).find("<VTKFile") == std::string::npos) return nullptr;

  double scale[3] = {1.0, 1.0, 1.0};
  const TiXmlElement* matrix = root->FirstChildElement("matrix");
  int index = 0;
  for (const TiXmlElement* cell = matrix != nullptr ? matrix->FirstChildElement("cell") : nullptr;
       cell != nullptr && index < 16; cell = cell->NextSiblingElement("cell"), ++index) {
    double value = 0.0;
    if ((index == 0 || index == 5 || index == 10) && ParseCNumber(cell->Attribute("v"), value))
      scale[index / 5] = value;
  }

  vtkNew<vtkXMLPolyDataReader> reader;
  reader->ReadFromInputStringOn();
  reader->SetInputString(std::string(data));
  reader->Update();
  vtkPolyData* output = reader->GetOutput();
  if (reader->GetErrorCode() != 0 || output == nullptr || output->GetNumberOfPoints() == 0)
    return nullptr;
  auto* result = vtkPolyData::New();
  if (scale[0] == 1.0 && scale[1] == 1.0 && scale[2] == 1.0) {
    result->DeepCopy(output);
    return result;
  }
  vtkNew<vtkTransform> transform;
  transform->Scale(scale);
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetTransform(transform);
  filter->SetInputData(output);
  filter->Update();
  result->DeepCopy(filter->GetOutput());
  return result;
}

}  // namespace ImplantMesh
}  // namespace ZenaraDental
