// Helpers several data-access tests share: the real files the own reader refuses on purpose,
// the DICOM files of a folder, a phantom slice, and a shell for the tools the tests compare with.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestData.h"

namespace zdtest {

// The data dictionary's attribute id of Pixel Data.
constexpr int32_t kPixelDataId = 2113;

// Files that DCMTK reads and the own reader refuses, with the reason.
inline const std::map<std::string, std::string> kRefusedOnPurpose = {
    {"no_meta.dcm", "explicit VR data set without file meta information"},
    {"ExplVR_LitEndNoMeta.dcm", "explicit VR data set without file meta information"},
    {"ExplVR_BigEndNoMeta.dcm", "big-endian data set without file meta information"},
    {"rtstruct.dcm", "data set without preamble that does not start with a group length"},
    {"meta_missing_tsyntax.dcm", "no Transfer Syntax UID: the data set's encoding is not guessed"},
    {"HTJ2KLossless_08_RGB.dcm", "transfer syntax unknown to the program"},
    {"HTJ2K_08_RGB.dcm", "transfer syntax unknown to the program"},
    {"DICOMDIR-nooffset", "its last item runs past the end of its sequence and of the file"},
};

// Every file under the folder that may be DICOM (licences, notes and checksums left out),
// sorted; none for an empty folder name.
inline std::vector<std::string> DicomFilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  if (folder.empty()) return files;
  static const std::set<std::string> kNotDicom = {".txt", ".json", ".gz", ".dump", ".py", ".md"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || kNotDicom.count(entry.path().extension().string()) ||
        name.rfind("LICENSE", 0) == 0 || name == "SHA256SUMS" || name == "README")
      continue;
    files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// One CT slice of the phantom series of the shared test data.
inline std::string PhantomSlice() { return TestDataDir() + "/ct-head-phantom-28/I10"; }

// The command's standard output and error.
inline std::string Shell(const std::string& command) {
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return std::string();
  std::string out;
  char buffer[512];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

inline bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace zdtest
