// libFuzzer target of the readers of one image file (built once per kind: ZD_FUZZ_KIND 14 for
// TIFF and 13 for JPEG with their dental metadata, 0 for a DICOM file through the toolkit's
// access layer): any bytes are filled into an image chain, without pixel data and with the first
// frame decoded.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* const name = ZD_FUZZ_KIND == 14 ? "image.tif" : ZD_FUZZ_KIND == 13 ? "image.jpg"
                                                                                : "image.dcm";
  const std::string path = fuzzinput::WriteFile(name, data, size);
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(ZD_FUZZ_KIND, path));
  if (!reader) return 0;
  for (int32_t flags : {0, 0x100}) {
    PatientDataSet dataSet;
    DataRowCollection rows;
    const int32_t frame = 0, alignment = 1, interlacing = 1, sopClass = 0;
    reader->Fill(dataSet, rows, &flags, &frame, &alignment, &interlacing, &sopClass);
  }
  return 0;
}
