// The toolkit's XML PolyData reader set to read a surface from a text instead of a file.
#pragma once

#include <string>

#include <vtkXMLPolyDataReader.h>

class vtkXmlObject3DReader : public vtkXMLPolyDataReader {
 public:
  static vtkXmlObject3DReader* New();
  vtkTypeMacro(vtkXmlObject3DReader, vtkXMLPolyDataReader);

  static const char* GetRevision() { return "vtkXmlObject3DReader $Revision: 1.9 $"; }

  // The text becomes the reader's input; the caller then updates the reader.
  static bool ReadFromString(vtkXmlObject3DReader* reader, const std::string& text);

 protected:
  vtkXmlObject3DReader() = default;
  ~vtkXmlObject3DReader() override = default;

 private:
  vtkXmlObject3DReader(const vtkXmlObject3DReader&) = delete;
  void operator=(const vtkXmlObject3DReader&) = delete;
};
