// libFuzzer target of the DICOMDIR reader: any bytes are browsed as a directory file into
// patient, study, series and instance rows. No record may name a file outside its folder, nor
// anything there but a regular file (the folder holds IMAGES/PIPE, a pipe whose first read
// would wait for ever, IMAGES/SUB, a folder, and IMAGES/IMG1, a file): the target stops with a
// finding when an instance row does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sys/stat.h>

#include "FuzzInput.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;

namespace {

// True when `path`, its links followed, lies inside `folder` (itself resolved).
bool Inside(const std::filesystem::path& folder, const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error) return false;
  const std::filesystem::path relative = resolved.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzinput::WriteFile("DICOMDIR", data, size);
  static const bool furnished = [&path] {
    const std::filesystem::path images = std::filesystem::path(path).parent_path() / "IMAGES";
    std::error_code error;
    std::filesystem::create_directories(images / "SUB", error);
    ::mkfifo((images / "PIPE").c_str(), 0600);
    fuzzinput::WriteFile("IMAGES/IMG1", nullptr, 0);
    return true;
  }();
  (void)furnished;
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(3, path));
  if (!reader) return 0;
  PatientDataSet dataSet;
  reader->Fill(dataSet);
  static const std::filesystem::path folder =
      std::filesystem::canonical(std::filesystem::path(path).parent_path());
  DataCollection<InstanceDataRow*> instances;
  dataSet.GetInstances(instances);
  for (InstanceDataRow* instance = instances.First(); instance != nullptr;
       instance = instances.Next()) {
    const std::string file = instance->filePath.GetValue();
    if (!file.empty() && !Inside(folder, file)) {
      std::fprintf(stderr, "a record names a file outside its folder: %s\n", file.c_str());
      std::abort();
    }
    std::error_code error;
    if (!file.empty() && !std::filesystem::is_regular_file(file, error)) {
      std::fprintf(stderr, "a record names what is no regular file: %s\n", file.c_str());
      std::abort();
    }
  }
  return 0;
}
