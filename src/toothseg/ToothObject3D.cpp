#include "toothseg/ToothObject3D.h"

#include <tinyxml.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkXMLPolyDataReader.h>
#include <vtkXMLPolyDataWriter.h>

#include <charconv>

namespace toothseg {

std::string PolyDataToXmlText(vtkPolyData* surface) {
  if (surface == nullptr) return {};
  vtkNew<vtkXMLPolyDataWriter> writer;
  writer->SetInputData(surface);
  writer->SetHeaderTypeToUInt32();
  writer->SetIdTypeToInt32();
  writer->WriteToOutputStringOn();
  if (writer->Write() == 0) return {};
  return writer->GetOutputString();
}

vtkPolyData* PolyDataFromXmlText(const std::string& text) {
  if (text.find("<VTKFile") == std::string::npos) return nullptr;
  vtkNew<vtkXMLPolyDataReader> reader;
  reader->ReadFromInputStringOn();
  reader->SetInputString(text);
  reader->Update();
  if (reader->GetErrorCode() != 0 || reader->GetOutput() == nullptr) return nullptr;
  auto* result = vtkPolyData::New();
  result->ShallowCopy(reader->GetOutput());
  return result;
}

std::string WriteObject3DXml(const double matrix[16], const std::string& dataText) {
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
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, matrix[i]);
    cell->SetAttribute("v", ec == std::errc() ? std::string(buffer, end) : std::string("0"));
    matrixElement->LinkEndChild(cell);
  }
  auto* data = new TiXmlElement("data");
  data->SetAttribute("type", "vtk");
  root->LinkEndChild(data);
  auto* comment2 = new TiXmlComment();
  comment2->SetValue(" 3D Data file ");
  root->LinkEndChild(comment2);
  auto* data3D = new TiXmlElement("data3D");
  auto* cdata = new TiXmlText(dataText);
  cdata->SetCDATA(true);
  data3D->LinkEndChild(cdata);
  root->LinkEndChild(data3D);
  // Stream form, as the program's other Object3D documents.
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  document.Accept(&printer);
  return printer.CStr();
}

bool ReadObject3DData(const std::string& text, std::string& dataText) {
  if (text.empty()) return false;
  TiXmlDocument document;
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  if (document.Error()) return false;
  const TiXmlElement* root = document.FirstChildElement();
  const TiXmlElement* data3D = root ? root->FirstChildElement("data3D") : nullptr;
  const TiXmlNode* child = data3D ? data3D->FirstChild() : nullptr;
  if (child == nullptr || child->ToText() == nullptr) return false;
  dataText = child->ValueStr();
  return !dataText.empty();
}

vtkPolyData* ReadObject3DPolyData(const std::string& document) {
  std::string data;
  if (!ReadObject3DData(document, data)) return nullptr;
  return PolyDataFromXmlText(data);
}

}  // namespace toothseg
