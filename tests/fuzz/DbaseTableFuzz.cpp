// libFuzzer target of the dBase table and memo reader: the input is split into a table and a
// memo file (the first two bytes give the table's length), opened, and every field of every
// record is read as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "dataaccess/codebase/DbfTable.h"

using namespace ZenaraDental::DataModule::DataAdapterModule::CodebaseCodecModule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t tableSize = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8;
  data += 2;
  size -= 2;
  if (tableSize > size) tableSize = size;
  const std::string table = fuzzinput::WriteFile("CARDS.DBF", data, tableSize);
  fuzzinput::WriteFile("CARDS.FPT", data + tableSize, size - tableSize);
  DbfTable reader;
  std::string error;
  if (!reader.Open(table, error)) return 0;
  const int32_t fields = static_cast<int32_t>(reader.GetFields().size());
  for (std::size_t r = 0; r < reader.GetRecordCount() && r < 1000; ++r)
    for (int32_t f = 0; f < fields; ++f) (void)reader.GetText(r, f);
  return 0;
}
