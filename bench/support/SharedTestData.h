// The shared real DICOM files beside the clone (ZD_TESTDATA_DIR) that some benchmarks measure on.
// A clone that stands where they are not runs those benchmarks as skipped, with this message, which
// the tests' quick runs take as a skip (SKIP "phantom series not found" of zd_add_bench_run);
// every other failure of such a benchmark stays a failure.
#pragma once

#include <filesystem>
#include <string>

namespace benchsupport {

// Empty where the phantom series is there, else what to say.
inline std::string MissingPhantom(const std::string& testdata) {
  std::error_code ec;
  if (std::filesystem::is_directory(testdata + "/ct-head-phantom-28", ec)) return {};
  return "phantom series not found under " + testdata;
}

}  // namespace benchsupport
