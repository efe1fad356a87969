// Replays a fuzz target's inputs without the fuzzer, as a test of the normal build: every file
// of the folders given (their sub-folders too, in name order) goes once through the target's
// entry point. A finding stops the program through the sanitizers as it would stop the fuzzer;
// the file's name is printed before it runs. A folder that is absent is named and passed over.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// What counts as a large allocation in the sanitizer build: the hostile inputs must be refused
// before the readers allocate on their word (scripts/fuzz.sh gives the fuzzer the same limit).
extern "C" const char* __asan_default_options() {
  return "max_allocation_size_mb=256:allocator_may_return_null=0";
}

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    const fs::path folder(argv[i]);
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
      std::printf("absent, left out: %s\n", folder.c_str());
      continue;
    }
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
      if (it->is_regular_file(error)) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
      std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      ++count;
    }
  }
  std::printf("%zu inputs replayed\n", count);
  std::error_code error;
  fs::remove_all(fuzzinput::Folder(), error);
  return 0;
}
