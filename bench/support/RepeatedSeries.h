// A long series made from a short one, for the benchmarks and tests that need a long load: the
// source's DICOM slices taken in turn (sorted by name), each written with its own instance UID
// and position in one new series. Header only, so that the tests use it also in a build without
// the benchmarks.
#pragma once

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace benchsupport {

// Writes `slices` axial slices `step` mm apart into `folder` as "S0000.dcm" on, under
// `patientName` when one is given; files of the source that are not DICOM images are passed
// over. False when the source has no image or a file cannot be written. (A reader takes links to
// the same files for the short series they are.)
inline bool WriteRepeatedSeries(const std::string& source, int slices, double step,
                                const std::string& folder,
                                const std::string& patientName = std::string()) {
  namespace fs = std::filesystem;
  std::vector<fs::path> sources;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(source, error))
    if (entry.is_regular_file()) sources.push_back(entry.path());
  if (sources.empty()) return false;
  std::sort(sources.begin(), sources.end());
  char series[100];
  dcmGenerateUniqueIdentifier(series);
  for (int i = 0, read = 0; i < slices; ++read) {
    if (read >= slices + static_cast<int>(sources.size())) return false;
    DcmFileFormat file;
    if (file.loadFile(sources[read % sources.size()].c_str()).bad()) continue;
    DcmDataset* set = file.getDataset();
    if (!set->tagExists(DCM_PixelData)) continue;
    char uid[100];
    set->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid));
    set->putAndInsertString(DCM_SeriesInstanceUID, series);
    set->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    set->putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(i * step)).c_str());
    set->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
    if (!patientName.empty()) set->putAndInsertString(DCM_PatientName, patientName.c_str());
    char name[32];
    std::snprintf(name, sizeof name, "S%04d.dcm", i);
    if (file.saveFile((fs::path(folder) / name).c_str(), EXS_LittleEndianExplicit).bad())
      return false;
    ++i;
  }
  return true;
}

}  // namespace benchsupport
