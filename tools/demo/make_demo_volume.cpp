// Turns the demo head CT shipped by Debian's invesalius-examples (a gzip'd tar holding a raw
// int16 volume and its property-list description) into a DICOM CT series, one file per slice,
// that the program opens like any scanner's series, written by the program's own DICOM volume
// writer (JPEG lossless slices CT1.dcm, CT2.dcm, ...).
//
//   morvantis-demo-volume [--signed] [--reversed] INPUT.inv3 OUTPUT_FOLDER
//
// By default the slices are unsigned 12-bit samples (HU + 1024, intercept -1024) whose normal
// points up the patient, the teeth in the first slices. --signed stores Hounsfield units as
// signed 16-bit samples (intercept 0, air at -1000); --reversed writes the same head in slices
// whose normal points down (rows running from the patient's left to right), so that the teeth
// lie in the last slices of the volume, as many scanners write their series.
//
// The series is written into a temporary folder beside OUTPUT_FOLDER and renamed into place
// when complete, so an interrupted run never leaves half a series behind.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <zlib.h>

#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "image/ZDVolume.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The members of a gzip'd tar archive whose names end with one of the wanted names.
bool ReadTarMembers(const std::string& path, std::map<std::string, std::string>& members) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return false;
  bool ok = true;
  unsigned char header[512];
  while (gzread(file, header, 512) == 512) {
    if (header[0] == 0) break;  // end-of-archive block
    std::string name(reinterpret_cast<char*>(header), strnlen(reinterpret_cast<char*>(header), 100));
    char sizeText[13] = {0};
    std::memcpy(sizeText, header + 124, 12);
    const unsigned long long size = std::strtoull(sizeText, nullptr, 8);
    if (size > (1ull << 31)) {
      ok = false;
      break;
    }
    const unsigned long long padded = (size + 511) / 512 * 512;
    const std::string base = fs::path(name).filename().string();
    std::string data(padded, '\0');
    if (padded && gzread(file, &data[0], static_cast<unsigned>(padded)) != static_cast<int>(padded)) {
      ok = false;
      break;
    }
    data.resize(size);
    if (members.count(base)) members[base] = std::move(data);
  }
  gzclose(file);
  return ok;
}

// The text after <key>NAME</key> up to the end of the following value element or array.
std::string PlistValue(const std::string& plist, const std::string& key) {
  const std::string tag = "<key>" + key + "</key>";
  const size_t at = plist.find(tag);
  if (at == std::string::npos) return std::string();
  const size_t start = at + tag.size();
  const size_t arrayStart = plist.find("<array>", start);
  const size_t nextKey = plist.find("<key>", start);
  if (arrayStart != std::string::npos && arrayStart < nextKey) {
    const size_t end = plist.find("</array>", arrayStart);
    return plist.substr(arrayStart, end - arrayStart);
  }
  return plist.substr(start, nextKey == std::string::npos ? std::string::npos : nextKey - start);
}

// The contents of every <integer> and <real> element, in order.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    for (const char* tag : {"<integer>", "<real>"}) {
      if (text.compare(at, std::strlen(tag), tag) == 0)
        out.push_back(std::strtod(text.c_str() + at + std::strlen(tag), nullptr));
    }
  }
  return out;
}

// The contents of the first <string> element.
std::string StringValue(const std::string& text) {
  const size_t start = text.find("<string>");
  if (start == std::string::npos) return std::string();
  const size_t end = text.find("</string>", start);
  return end == std::string::npos ? std::string() : text.substr(start + 8, end - start - 8);
}

// One CT slice header (no pixels worth keeping) naming the demo patient, study and scanner.
bool WriteSourceHeader(const std::string& path, int rows, int columns, bool isSigned) {
  DcmFileFormat file;
  DcmDataset* set = file.getDataset();
  char studyUid[100], seriesUid[100], frameUid[100], instanceUid[100];
  dcmGenerateUniqueIdentifier(studyUid, SITE_STUDY_UID_ROOT);
  dcmGenerateUniqueIdentifier(seriesUid, SITE_SERIES_UID_ROOT);
  dcmGenerateUniqueIdentifier(frameUid, SITE_INSTANCE_UID_ROOT);
  dcmGenerateUniqueIdentifier(instanceUid, SITE_INSTANCE_UID_ROOT);
  set->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
  set->putAndInsertString(DCM_SOPInstanceUID, instanceUid);
  set->putAndInsertString(DCM_StudyInstanceUID, studyUid);
  set->putAndInsertString(DCM_SeriesInstanceUID, seriesUid);
  set->putAndInsertString(DCM_FrameOfReferenceUID, frameUid);
  set->putAndInsertString(DCM_Modality, "CT");
  set->putAndInsertString(DCM_PatientName, "Demo^Head CT");
  set->putAndInsertString(DCM_PatientID, "DEMO-0001");
  set->putAndInsertString(DCM_StudyDescription, "Demonstration volume");
  // The maker the shipped rendering configuration lists, so that the display panel offers its
  // colour sets for the demo.
  set->putAndInsertString(DCM_Manufacturer, "Zenara-Zedidu");
  set->putAndInsertString(DCM_PatientPosition, "HFS");
  set->putAndInsertString(DCM_BodyPartExamined, "HEAD");
  set->putAndInsertString(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL");
  set->putAndInsertString(DCM_ImagePositionPatient, "0\\0\\0");
  set->putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
  set->putAndInsertString(DCM_RescaleIntercept, isSigned ? "0" : "-1024");
  set->putAndInsertString(DCM_RescaleSlope, "1");
  set->putAndInsertString(DCM_RescaleType, "HU");
  set->putAndInsertUint16(DCM_SamplesPerPixel, 1);
  set->putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
  set->putAndInsertUint16(DCM_Rows, static_cast<Uint16>(rows));
  set->putAndInsertUint16(DCM_Columns, static_cast<Uint16>(columns));
  set->putAndInsertUint16(DCM_BitsAllocated, 16);
  set->putAndInsertUint16(DCM_BitsStored, isSigned ? 16 : 12);
  set->putAndInsertUint16(DCM_HighBit, isSigned ? 15 : 11);
  set->putAndInsertUint16(DCM_PixelRepresentation, isSigned ? 1 : 0);
  const std::vector<Uint16> pixels(static_cast<size_t>(rows) * columns, 0);
  set->putAndInsertUint16Array(DCM_PixelData, pixels.data(), static_cast<unsigned long>(pixels.size()));
  return file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

}  // namespace

int main(int argc, char** argv) {
  bool isSigned = false, reversed = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--signed")
      isSigned = true;
    else if (arg == "--reversed")
      reversed = true;
    else
      paths.push_back(arg);
  }
  if (paths.size() != 2 || paths[0].rfind("--", 0) == 0 || paths[1].rfind("--", 0) == 0) {
    std::fprintf(stderr, "usage: %s [--signed] [--reversed] INPUT.inv3 OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string input = paths[0];
  const fs::path output = paths[1];
  std::map<std::string, std::string> members = {{"main.plist", ""}, {"matrix.dat", ""}};
  if (!ReadTarMembers(input, members) || members["main.plist"].empty()) {
    std::fprintf(stderr, "%s: cannot read the archive %s\n", argv[0], input.c_str());
    return 1;
  }
  const std::string& plist = members["main.plist"];
  const std::vector<double> shape = Numbers(PlistValue(plist, "shape"));
  const std::vector<double> spacing = Numbers(PlistValue(plist, "spacing"));
  const std::string dtype = StringValue(PlistValue(plist, "dtype"));
  if (shape.size() != 3 || spacing.size() != 3 || dtype != "int16") {
    std::fprintf(stderr, "%s: unexpected volume description\n", argv[0]);
    return 1;
  }
  const int depth = static_cast<int>(shape[0]), rows = static_cast<int>(shape[1]),
            columns = static_cast<int>(shape[2]);
  const std::string& matrix = members["matrix.dat"];
  const size_t sliceVoxels = static_cast<size_t>(rows) * columns;
  if (depth <= 0 || rows <= 0 || columns <= 0 || rows > 4096 || columns > 4096 || depth > 4096 ||
      matrix.size() != sliceVoxels * depth * 2) {
    std::fprintf(stderr, "%s: the voxel block does not match its description\n", argv[0]);
    return 1;
  }
  std::string name = StringValue(PlistValue(plist, "name"));
  if (name.empty()) name = "Demo head CT";

  std::error_code ec;
  const fs::path temporary = output.string() + ".partial";
  fs::remove_all(temporary, ec);
  fs::create_directories(temporary, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot create %s\n", argv[0], temporary.c_str());
    return 1;
  }

  // The volume as stored values: 12-bit unsigned with the usual CT intercept of -1024, or signed
  // Hounsfield units. The archive keeps its rows from the back of the head to the face; DICOM
  // rows of an axial slice run from the face (anterior) to the back, so the rows are taken in
  // reverse. Reversed: slice k is the archive's slice depth - 1 - k, its columns mirrored.
  ZDVolume volume;
  if (!volume.Allocate(columns, rows, depth, isSigned ? 16 : 12, !isSigned)) {
    std::fprintf(stderr, "%s: not enough memory for the volume\n", argv[0]);
    return 1;
  }
  for (int k = 0; k < depth; ++k) {
    const int z = reversed ? depth - 1 - k : k;
    const int16_t* src = reinterpret_cast<const int16_t*>(matrix.data()) + sliceVoxels * z;
    for (int y = 0; y < rows; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(volume.RowAddress(y, k));
      for (int x = 0; x < columns; ++x) {
        int16_t hu;
        std::memcpy(&hu, src + static_cast<size_t>(rows - 1 - y) * columns +
                             (reversed ? columns - 1 - x : x), 2);
        row[x] = isSigned ? static_cast<uint16_t>(hu)
                          : static_cast<uint16_t>(std::clamp(hu + 1024, 0, 4095));
      }
    }
  }

  // The program's volume writer derives a series from a source volume: a one-slice header of
  // the demo patient and study serves as that source, and goes once the series is written.
  const fs::path seed = temporary / "source.dcm";
  if (!WriteSourceHeader(seed.string(), rows, columns, isSigned)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], seed.c_str());
    return 1;
  }
  DicomExportRequest request;
  request.sourcePath = seed.string();
  request.outputPath = (temporary / "CT.dcm").string();
  request.reformatKind = DicomExportRequest::Planar;
  request.planeOrientation = DicomExportRequest::Axial;
  request.spacing[0] = spacing[0];
  request.spacing[1] = spacing[1];
  request.spacing[2] = spacing[2];
  request.windowCenter = 700;
  request.windowWidth = 2600;
  request.seriesDescription = name;
  // Reversed: rows run towards the patient's right (-x) from the left edge of the field, and the
  // slices step down the patient (normal -z) from the top of the head.
  for (int k = 0; k < depth; ++k) {
    if (reversed) {
      request.slicePositions.push_back({(columns - 1) * spacing[0], 0.0, (depth - 1 - k) * spacing[2]});
      request.sliceOrientations.push_back({-1, 0, 0, 0, 1, 0});
    } else {
      request.slicePositions.push_back({0.0, 0.0, k * spacing[2]});
      request.sliceOrientations.push_back({1, 0, 0, 0, 1, 0});
    }
  }
  const std::string first = WriteVolumeToDicom(volume, request);
  fs::remove(seed, ec);
  if (first.empty()) {
    std::fprintf(stderr, "%s: cannot write the series into %s\n", argv[0], temporary.c_str());
    fs::remove_all(temporary, ec);
    return 1;
  }
  fs::remove_all(output, ec);
  fs::rename(temporary, output, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot move the series to %s\n", argv[0], output.c_str());
    return 1;
  }
  std::printf("%s: %d slices of %d x %d written to %s (%s, %s)\n", argv[0], depth, columns, rows,
              output.c_str(), isSigned ? "signed" : "unsigned",
              reversed ? "slices downwards" : "slices upwards");
  return 0;
}
