#include "gui/shell/VolumeFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "image/RawVolumeFile.h"

namespace fs = std::filesystem;

namespace Voruzo {

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool HasDicomPreamble(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char bytes[132];
  const size_t n = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  return n == sizeof bytes && std::memcmp(bytes + 128, "DICM", 4) == 0;
}

// The 2D image format of a file, from its first bytes, else from its extension; empty for none.
std::string ImageFormat(const std::string& path) {
  unsigned char bytes[12] = {};
  size_t n = 0;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    n = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
  }
  const auto starts = [&](const char* magic, size_t length) {
    return n >= length && std::memcmp(bytes, magic, length) == 0;
  };
  if (starts("\xFF\xD8\xFF", 3)) return "JPEG";
  if (starts("\x89PNG", 4)) return "PNG";
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return "TIFF";
  if (starts("GIF8", 4)) return "GIF";
  if (starts("\0\0\0\x0CjP  ", 8) || starts("\xFF\x4F\xFF\x51", 4)) return "JPEG 2000";
  if (starts("BM", 2)) return "BMP";
  static const struct {
    const char* extension;
    const char* format;
  } kExtensions[] = {{".jpg", "JPEG"}, {".jpeg", "JPEG"}, {".jpe", "JPEG"}, {".png", "PNG"},
                     {".tif", "TIFF"}, {".tiff", "TIFF"}, {".gif", "GIF"},   {".bmp", "BMP"},
                     {".jp2", "JPEG 2000"}, {".j2k", "JPEG 2000"}};
  const std::string extension = LowerExtension(path);
  for (const auto& known : kExtensions)
    if (extension == known.extension) return known.format;
  return std::string();
}

}  // namespace

RefusedPath WhyNotAVolume(const std::string& path) {
  RefusedPath refused;
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec) || GetVolumeFileKind(path) != VolumeFileKind::None) return refused;
  if (!fs::is_directory(path, ec)) {
    refused.imageFormat = ImageFormat(path);
    refused.refusal = refused.imageFormat.empty() ? VolumeRefusal::OtherFile : VolumeRefusal::Image;
    return refused;
  }
  // A folder without DICOM files: the formats of the images among its first files, each named
  // once, in a fixed order ("JPEG and PNG").
  refused.refusal = VolumeRefusal::NoDicomFolder;
  static const char* const kOrder[] = {"JPEG", "PNG", "TIFF", "GIF", "BMP", "JPEG 2000"};
  bool found[std::size(kOrder)] = {};
  int looked = 0;
  for (const auto& entry : fs::directory_iterator(path, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string format = ImageFormat(entry.path().string());
    for (std::size_t i = 0; i < std::size(kOrder); ++i)
      if (format == kOrder[i]) found[i] = true;
    if (++looked == 64) break;
  }
  std::vector<std::string> formats;
  for (std::size_t i = 0; i < std::size(kOrder); ++i)
    if (found[i]) formats.push_back(kOrder[i]);
  for (std::size_t i = 0; i < formats.size(); ++i)
    refused.imageFormat += (i == 0 ? "" : i + 1 == formats.size() ? " and " : ", ") + formats[i];
  if (!formats.empty()) refused.refusal = VolumeRefusal::ImageFolder;
  return refused;
}

bool IsDicomFile(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  return LowerExtension(path) == ".dcm" || HasDicomPreamble(path);
}

VolumeFileKind GetVolumeFileKind(const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    for (const auto& entry : fs::directory_iterator(path, ec))
      if (IsDicomFile(entry.path().string())) return VolumeFileKind::DicomFolder;
    return VolumeFileKind::None;
  }
  if (LowerExtension(path) == ".vol") return VolumeFileKind::RawVolume;
  return IsDicomFile(path) ? VolumeFileKind::Dicom : VolumeFileKind::None;
}

std::vector<std::string> ListSeriesFiles(const std::string& path) {
  std::error_code ec;
  const bool folder = fs::is_directory(path, ec);
  const fs::path dir = folder ? fs::path(path) : fs::path(path).parent_path();
  std::vector<std::string> files;
  if (!folder) files.push_back(path);
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : dir, ec)) {
    const std::string p = entry.path().string();
    if (!folder && fs::equivalent(p, path, ec)) continue;
    if (IsDicomFile(p)) others.push_back(p);
  }
  std::sort(others.begin(), others.end());
  files.insert(files.end(), others.begin(), others.end());
  return files;
}

std::vector<std::string> ListVolumeSeriesFiles(const std::string& path) {
  return WithVolumeReferenceFirst(ListSeriesFiles(path));
}

bool CheckVolumeFile(const std::string& path, MedicalObjectInfo& info, std::string& error) {
  const VolumeFileKind kind = GetVolumeFileKind(path);
  if (kind == VolumeFileKind::None) {
    std::error_code ec;
    error = fs::is_directory(path, ec)
                ? "The folder holds no DICOM series."
                : "Invalid volume file : the file must be a DICOM one (dcm extension).";
    return false;
  }
  if (kind == VolumeFileKind::RawVolume) {
    ZDVolumeDimensions dims;
    bool swapped = false;
    if (!CVolumeSerializer::ReadHeader(path, dims, swapped)) {
      error = "Invalid volume file : the header does not match the file's size.";
      return false;
    }
    // A raw volume carries no description: the placeholders, and its size.
    FillDefaultMedicalObjectInfo(info);
    info.texts[MedicalObjectInfo::kPatient] = wxString::FromUTF8(fs::path(path).stem().string());
    info.texts[MedicalObjectInfo::kDescription] =
        wxString::Format("%d x %d x %d", dims.width, dims.height, dims.depth);
    return true;
  }
  const std::vector<std::string> files = ListVolumeSeriesFiles(path);
  VoruzoMedicalObject3DInfo object;
  if (files.empty() || !IsVolumeSopClass(files.front()) ||
      !ReadDicomVolumeInformation(&object, files, true)) {
    error = "Invalid DICOM file : Can't read DICOM informations or DICOM file is not a volume.";
    return false;
  }
  info = GetMedicalObjectInfo(object);
  return true;
}

}  // namespace Voruzo
