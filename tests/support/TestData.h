// Locations of real files used by the tests, and a temporary folder per test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zdtest {

// The shared real-world DICOM data beside the clone, or "" when it is absent.
std::string TestDataDir();
// pydicom's test files, installed by the set-up script, or "" when absent.
std::string PydicomDir();
// A fresh, empty folder removed when the process ends.
std::string MakeTempDir();
// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Writes a whole file, making its folders first.
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Whether the test command gives every test a display (ZD_REQUIRE_DISPLAY set to anything but ""
// or "0"): a test that cannot reach one then fails instead of skipping.
bool DisplayRequired();
// Whether dicom3tools' validator dciodvfy can be run.
bool HasDicomValidator();
// dciodvfy's error lines for the file (warnings are allowed), one a line; lines that contain one
// of `accepted` are left out. "" when it finds no error.
std::string DicomValidatorErrors(const std::string& path, const std::vector<std::string>& accepted = {});

}  // namespace zdtest

// Skips the current test with a clear message when the shared data is absent.
#define ZD_REQUIRE_TESTDATA()                                                              \
  do {                                                                                     \
    if (zdtest::TestDataDir().empty())                                                     \
      GTEST_SKIP() << "shared test data not found beside the clone (../shared/testdata)";  \
  } while (0)

#define ZD_REQUIRE_PYDICOM()                                                               \
  do {                                                                                     \
    if (zdtest::PydicomDir().empty())                                                      \
      GTEST_SKIP() << "pydicom test files not installed (run scripts/setup.sh)";           \
  } while (0)

// Skips the current test for want of a display, with `reason`; fails it instead where the test
// command gives a display to every test (a display that refused a test is a fault there).
#define ZD_WITHOUT_DISPLAY(reason)                                                         \
  do {                                                                                     \
    if (zdtest::DisplayRequired())                                                         \
      FAIL() << reason << " although the test command gives a display (ZD_REQUIRE_DISPLAY)"; \
    GTEST_SKIP() << reason;                                                                \
  } while (0)
