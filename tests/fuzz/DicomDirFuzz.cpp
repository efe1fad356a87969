// libFuzzer target of the DICOMDIR reader: any bytes are browsed as a directory file into
// patient, study, series and instance rows. No record may name a file outside its folder.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzinput::WriteFile("DICOMDIR", data, size);
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(3, path));
  if (!reader) return 0;
  PatientDataSet dataSet;
  reader->Fill(dataSet);
  return 0;
}
