// libFuzzer target of the implant catalogue readers: the input is read as a catalogue text
// (manufacturers, brands and models into a small catalogue data set), then as a library file
// (plain, zip-protected or a zip of catalogues) through the archive readers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../dataaccess/ImplantCatalogueFake.h"
#include "FuzzInput.h"
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "implants/files/LibraryFiles.h"

namespace ZenaraDental {
// The archive readers report through the catalogue's log, which needs the application core;
// the fuzzer has no use for the reports.
void ImplantLogError(const char*, int, const std::string&) {}
}  // namespace ZenaraDental

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule::DataAdapterModule::XmlCodecModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    zdtest::FakeImplantCatalogue catalogue;
    ImplantXmlDataAdapter adapter(text);
    adapter.Fill(catalogue);
  }
  {
    zdtest::FakeImplantCatalogue manufacturers;
    ImplantXmlDataAdapter adapter(text);
    adapter.FillManufacturers(manufacturers);
  }
  const std::string path = fuzzinput::WriteFile("library.xml", data, size);
  std::string read;
  ImplantLibrary::ReadLibraryFile(path, "password", read);
  ImplantLibrary::TextList list;
  ImplantLibrary::ReadZipCatalogues(path, list);
  std::string unscrambled;
  ImplantLibrary::UnscrambleUpdateData(text, unscrambled);
  return 0;
}
