#include "gui/shell/VolumeFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "common/RegularFile.h"
#include "image/RawVolumeFile.h"
#include "image/ZDImageCodec.h"

namespace fs = std::filesystem;

namespace Voruzo {

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool HasDicomPreamble(ZenaraDental::RegularFile& file) {
  char bytes[132];
  return file.Read(bytes, sizeof bytes) == int64_t(sizeof bytes) &&
         std::memcmp(bytes + 128, "DICM", 4) == 0;
}

}  // namespace

RefusedPath WhyNotAVolume(const std::string& path) {
  RefusedPath refused;
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec) || GetVolumeFileKind(path) != VolumeFileKind::None) return refused;
  if (!fs::is_directory(path, ec)) {
    const ZDPictureFormat* format = ZDPictureFormat::ForFile(path);
    if (format != nullptr) refused.imageFormat = format->name;
    refused.refusal = format == nullptr ? VolumeRefusal::OtherFile : VolumeRefusal::Image;
    return refused;
  }
  // A folder without DICOM files: the formats of the images among its first files, each named
  // once, in a fixed order ("JPEG and PNG").
  refused.refusal = VolumeRefusal::NoDicomFolder;
  int count = 0;
  const ZDPictureFormat* const named = ZDPictureFormat::List(count);
  std::vector<bool> found(count, false);
  int looked = 0;
  for (const auto& entry : fs::directory_iterator(path, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    if (const ZDPictureFormat* format = ZDPictureFormat::ForFile(entry.path().string()))
      found[format - named] = true;
    if (++looked == 64) break;
  }
  std::vector<std::string> formats;
  for (int i = 0; i < count; ++i)
    if (found[i]) formats.push_back(named[i].name);
  for (std::size_t i = 0; i < formats.size(); ++i)
    refused.imageFormat += (i == 0 ? "" : i + 1 == formats.size() ? " and " : ", ") + formats[i];
  if (!formats.empty()) refused.refusal = VolumeRefusal::ImageFolder;
  return refused;
}

bool IsDicomFile(const std::string& path) {
  // A ".dcm" file is taken by its name, unopened: one that exists but cannot be read stays in
  // its series (and a chosen one is let through), so that the load names it as a file it could
  // not read. Only what is not a regular file is none.
  if (LowerExtension(path) == ".dcm") return ZenaraDental::IsRegularFile(path);
  // Opened to be told: a pipe put in a listed file's place would block an open that waits.
  ZenaraDental::RegularFile file(path);
  return file.IsOpen() && HasDicomPreamble(file);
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

SeriesChoice SeriesChoiceOf(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec) ? SeriesChoice::ByFolder : SeriesChoice::ByFile;
}

wxFileName AnalysesVolumeOf(const wxFileName& volume) {
  const wxString path = volume.GetFullPath();
  if (!wxDirExists(path) || !volume.GetFullName().empty()) return volume;
  const std::vector<std::string> series = ListVolumeSeriesFiles(path.utf8_string());
  // A file of the volume the folder opens: a scout of another series may sort first.
  std::string uid, file;
  if (!series.empty())
    return wxFileName(wxString::FromUTF8(
        ReadVolumeSeries(series, SeriesChoice::ByFolder, uid, file) ? file : series.front()));
  return wxFileName(path, kFolderAnalysesName);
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
      !ReadDicomVolumeInformation(&object, files, true, SeriesChoiceOf(path))) {
    error = "Invalid DICOM file : Can't read DICOM informations or DICOM file is not a volume.";
    return false;
  }
  info = GetMedicalObjectInfo(object);
  return true;
}

}  // namespace Voruzo
