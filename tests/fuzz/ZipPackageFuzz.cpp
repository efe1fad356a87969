// libFuzzer target of the patient zip package reader: any bytes are loaded as a package and,
// when they load, read into rows. Loading must end in a result within the package limits.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzInput.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/zip/PackageMap.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzinput::WriteFile("package.zip", data, size);
  ZipMap package;
  if (!package.Load(path)) return 0;
  PatientDataSet dataSet;
  DataRowCollection rows;
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(16, path));
  if (reader) reader->Fill(dataSet, rows, nullptr, nullptr, nullptr, nullptr, nullptr);
  return 0;
}
