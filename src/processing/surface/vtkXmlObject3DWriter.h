// The toolkit's XML PolyData writer set to write into a text, with 32-bit block headers so that
// older readers still read the surfaces it writes.
#pragma once

#include <string>

#include <vtkXMLPolyDataWriter.h>

class vtkXmlObject3DWriter : public vtkXMLPolyDataWriter {
 public:
  static vtkXmlObject3DWriter* New();
  vtkTypeMacro(vtkXmlObject3DWriter, vtkXMLPolyDataWriter);

  static const char* GetRevision() { return "vtkXmlObject3DWriter $Revision: 1.9 $"; }

  // Writes the writer's input surface; the text is empty when nothing could be written.
  static void WriteToString(vtkXmlObject3DWriter* writer, std::string& text);

 protected:
  vtkXmlObject3DWriter();
  ~vtkXmlObject3DWriter() override = default;

 private:
  vtkXmlObject3DWriter(const vtkXmlObject3DWriter&) = delete;
  void operator=(const vtkXmlObject3DWriter&) = delete;
};
