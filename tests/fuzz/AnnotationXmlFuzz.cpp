// libFuzzer target of the annotation layer reader: any bytes are read as an annotation file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "visu/annotations/AnnotationXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzinput::WriteFile("annotations.xml", data, size);
  AnnotationLayerList layers;
  LoadLayersFromFile(path, layers);
  return 0;
}
