// Puts the demo's starter implant catalogue into the implant library folder of the program's data
// path, where the program imports it (as it imports every catalogue file found there) at its next
// start:
//   morvantis-demo-catalogue [catalogue.xml]
// Without an argument the catalogue is data/implants/GenericStarterCatalogue.xml of the program.
// Exit status 0 when the file is in place.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "appcore/config/MachineSettings.h"
#include "appcore/constants/ProgramConstants.h"
#include "common/ProgramPaths.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const std::string catalogue =
      argc > 1 ? std::string(argv[1])
               : ZenaraDental::ProgramDataFile(
                     ZenaraDental::Constants::ImplantLibrary::kStarterCatalogue);
  std::error_code error;
  if (catalogue.empty() || !fs::is_regular_file(catalogue, error)) {
    std::fprintf(stderr, "morvantis-demo-catalogue: no catalogue file %s\n", catalogue.c_str());
    return 1;
  }
  const std::string data = ZenaraDental::ApplicationDataPath();
  if (data.empty()) {
    std::fprintf(stderr, "morvantis-demo-catalogue: no data folder (HOME is not set)\n");
    return 1;
  }
  const fs::path library =
      fs::path(data) / ZenaraDental::Constants::ImplantLibrary::kLibraryFolder;
  fs::create_directories(library, error);
  const fs::path target = library / fs::path(catalogue).filename();
  fs::copy_file(catalogue, target, fs::copy_options::overwrite_existing, error);
  if (error) {
    std::fprintf(stderr, "morvantis-demo-catalogue: cannot write %s: %s\n", target.c_str(),
                 error.message().c_str());
    return 1;
  }
  std::printf("%s\n", target.c_str());
  return 0;
}
