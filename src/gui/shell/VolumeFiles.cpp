#include "gui/shell/VolumeFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "appcore/medical/DicomImageBridge.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/SimpleVolumeDataSetHelper.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "common/RegularFile.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "image/RawVolumeFile.h"
#include "image/ZDImageCodec.h"

namespace fs = std::filesystem;
using namespace ZenaraDental::DataModule;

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

bool IsDicomDirectory(const std::string& path) {
  return DataAdapterModule::DetectFileAdapterKind(path) == DataAdapterModule::DataAdapterKind::EtiamDir;
}

namespace {

// One series record of a DICOMDIR with the files its image records reference.
struct ListedSeries {
  std::string number;       // its Series Number as a text; empty when it has none
  std::string description;  // UTF-8
  std::vector<std::string> files;  // by name
  bool volume = false;  // its images are of a volume's class
};

std::string Utf8(const WStringDataType& text) {
  return text.IsUnset() ? std::string() : text.GetEncodedValue(ZenaraDental::TextEncoding::Utf8);
}

// The Series Description a DICOM file gives its series (directory records seldom hold one).
std::string SeriesDescriptionOf(const std::string& file) {
  PatientDataSet dataSet;
  DataCollection<InstanceDataRow*> instances;
  SeriesDataRow* series = nullptr;
  if (!ReadDicomDataSet(dataSet, file, true) || !dataSet.GetInstances(instances) ||
      instances.Count() == 0 || !dataSet.GetSeriesOfInstance(instances.First(), series) || !series)
    return std::string();
  return Utf8(series->seriesDescription);
}

// Whether the series' images are of a volume's class, told by its first file that opens (one
// header read for a usual series).
bool HoldsVolumeImages(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (IsVolumeSopClass(file)) return true;
    if (DataAdapterModule::UnopenedFileRefusal(file).empty()) return false;
  }
  return false;
}

// "series 202 \"Copy 1\", 28 images, from PT000000/ST000000/SE000001/IM000000", the file as it
// lies under the DICOMDIR's folder.
std::string SeriesNamed(const ListedSeries& series, const fs::path& folder) {
  std::string text = series.number.empty() ? "a series without number" : "series " + series.number;
  const std::string description = !series.description.empty() || series.files.empty()
                                      ? series.description
                                      : SeriesDescriptionOf(series.files.front());
  if (!description.empty()) text += " \"" + description + "\"";
  text += ", " + std::to_string(series.files.size()) + (series.files.size() == 1 ? " image" : " images");
  if (!series.files.empty())
    text += ", from " + fs::path(series.files.front()).lexically_relative(folder).generic_string();
  return text;
}

// The series named one a line.
std::string SeriesListed(const std::vector<const ListedSeries*>& series, const fs::path& folder) {
  std::string text;
  for (const ListedSeries* one : series) text += "\n" + SeriesNamed(*one, folder);
  return text;
}

// The DICOMDIR's series as its records and its files' headers give them now.
DicomDirSeries ReadDicomDirSeriesNow(const std::string& path) {
  DicomDirSeries listed;
  const std::string named = "The DICOMDIR '" + path + "'";
  PatientDataSet dataSet;
  std::string warning;
  if (!ReadDicomDataSet(dataSet, path, true, &warning)) {
    // The reason of a directory refused whole; else a record stopped the reading, after what
    // was left out before it.
    listed.refusal = warning.rfind(named + " cannot be read: ", 0) == 0
                         ? warning
                         : named + " cannot be read whole: one of its records is damaged or repeats a "
                                   "patient, study, series or image listed before." +
                               (warning.empty() ? "" : " " + warning);
    listed.refusal += " Open a file of the series, or its folder, instead.";
    return listed;
  }
  listed.notes = warning;
  std::vector<ListedSeries> all;
  DataCollection<PatientDataRow*> patients;
  dataSet.GetPatients(patients);
  for (PatientDataRow* patient : patients) {
    DataCollection<StudyDataRow*> studies;
    dataSet.GetStudiesOfPatient(patient, studies);
    for (StudyDataRow* study : studies) {
      DataCollection<SeriesDataRow*> series;
      dataSet.GetSeriesOfStudy(study, series);
      for (SeriesDataRow* row : series) {
        ListedSeries& one = all.emplace_back();
        if (!row->seriesNumber.IsUnset()) one.number = std::to_string(row->seriesNumber.GetValue());
        one.description = Utf8(row->seriesDescription);
        DataCollection<InstanceDataRow*> instances;
        dataSet.GetInstancesOfSeries(row, instances);
        for (InstanceDataRow* instance : instances)
          if (!instance->filePath.IsUnset() && !instance->filePath.ToString().empty())
            one.files.push_back(instance->filePath.ToString());
        // The rows come in no fixed order: by name, as a folder lists them.
        std::sort(one.files.begin(), one.files.end());
        one.volume = HoldsVolumeImages(one.files);
      }
    }
  }
  std::sort(all.begin(), all.end(), [](const ListedSeries& a, const ListedSeries& b) { return a.files < b.files; });
  std::vector<const ListedSeries*> volumes, stacks;
  for (const ListedSeries& one : all) {
    if (!one.volume) continue;
    volumes.push_back(&one);
    if (one.files.size() > 1) stacks.push_back(&one);
  }
  const fs::path folder = fs::path(path).parent_path();
  if (volumes.empty()) {
    std::vector<const ListedSeries*> any;
    for (const ListedSeries& one : all)
      if (!one.files.empty()) any.push_back(&one);
    listed.refusal = named + " lists no CT or cone-beam volume" +
                     (any.empty() ? std::string(" whose files are there.") : ". It lists:" + SeriesListed(any, folder));
    if (!listed.notes.empty()) listed.refusal += "\n" + listed.notes;
    return listed;
  }
  // The one volume; beside a stack of slices, a series of one image is a scout or a localizer,
  // never the volume. Of several stacks (or several lone volumes), nothing tells which one.
  const ListedSeries* chosen = volumes.size() == 1 ? volumes.front()
                               : stacks.size() == 1 ? stacks.front()
                                                    : nullptr;
  if (!chosen) {
    const std::vector<const ListedSeries*>& several = stacks.empty() ? volumes : stacks;
    listed.refusal = named + " lists the volumes of " + std::to_string(several.size()) +
                     " series; open a file of the one to open:" + SeriesListed(several, folder);
    return listed;
  }
  listed.files = chosen->files;
  for (const ListedSeries* one : volumes)
    if (one != chosen) listed.files.insert(listed.files.end(), one->files.begin(), one->files.end());
  return listed;
}

// The identity and state of a file as it stands, for telling it changed.
struct DirectoryStamp {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  bool operator==(const DirectoryStamp& o) const {
    return path == o.path && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

}  // namespace

DicomDirSeries ReadDicomDirSeries(const std::string& path) {
  // One open asks for it several times (the check, the scanner, the analyses, the load), and
  // each screen shot once more: the last directory read serves while its file stands unchanged.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return ReadDicomDirSeriesNow(path);
  const DirectoryStamp stamp{path, status.st_dev, status.st_ino, status.st_size, status.st_mtim,
                             status.st_ctim};
  static std::mutex lock;
  static DirectoryStamp lastStamp;
  static DicomDirSeries last;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (lastStamp == stamp) return last;
  }
  DicomDirSeries listed = ReadDicomDirSeriesNow(path);
  std::lock_guard<std::mutex> guard(lock);
  lastStamp = stamp;
  last = listed;
  return listed;
}

std::vector<std::string> ListSeriesFiles(const std::string& path) {
  if (IsDicomDirectory(path)) return ReadDicomDirSeries(path).files;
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

std::string VolumeReferenceFile(const std::string& path) {
  if (GetVolumeFileKind(path) == VolumeFileKind::RawVolume) return path;
  const std::vector<std::string> files = ListVolumeSeriesFiles(path);
  std::string series, file;
  if (ReadVolumeSeries(files, SeriesChoiceOf(path), series, file)) return file;
  return files.empty() ? std::string() : files.front();
}

wxFileName AnalysesVolumeOf(const wxFileName& volume) {
  const wxString path = volume.GetFullPath();
  // A series folder, or a DICOMDIR, which stands for the files it lists wherever they lie (a
  // disc of media tools keeps them in folders of their own): the analyses are those of a file of
  // the volume it opens (a scout of another series may sort first).
  const bool folder = wxDirExists(path) && volume.GetFullName().empty();
  if (!folder && (volume.GetFullName().empty() || !IsDicomDirectory(path.utf8_string())))
    return volume;
  const std::string file = VolumeReferenceFile(path.utf8_string());
  if (!file.empty()) return wxFileName(wxString::FromUTF8(file));
  return folder ? wxFileName(path, kFolderAnalysesName) : volume;
}

bool CheckVolumeFile(const std::string& path, MedicalObjectInfo& info, std::string& error,
                     std::string* listingNotes) {
  if (listingNotes) listingNotes->clear();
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
  std::vector<std::string> files;
  std::string notes;
  if (IsDicomDirectory(path)) {
    DicomDirSeries listed = ReadDicomDirSeries(path);
    if (!listed.refusal.empty()) {
      error = listed.refusal;
      return false;
    }
    files = WithVolumeReferenceFirst(listed.files);
    notes = listed.notes;
  } else {
    files = ListVolumeSeriesFiles(path);
  }
  VoruzoMedicalObject3DInfo object;
  if (files.empty() || !IsVolumeSopClass(files.front()) ||
      !ReadDicomVolumeInformation(&object, files, true, SeriesChoiceOf(path))) {
    // A folder whose one DICOM file is a file-set's directory (the top of a patient's disc)
    // holds no series of its own: the directory lists them.
    std::error_code ec;
    if (fs::is_directory(path, ec) && files.size() == 1 && IsDicomDirectory(files.front()))
      error = "The folder holds no series of its own but the DICOMDIR of a file-set: open the "
              "DICOMDIR to open the series it lists.";
    else
      error = "Invalid DICOM file : Can't read DICOM informations or DICOM file is not a volume.";
    return false;
  }
  info = GetMedicalObjectInfo(object);
  if (!notes.empty()) {
    wxString& warnings = info.texts[MedicalObjectInfo::kWarnings];
    if (!warnings.empty() && !warnings.EndsWith("\n")) warnings += "\n";
    warnings += wxString::FromUTF8(notes);
  }
  if (listingNotes) *listingNotes = notes;
  return true;
}

}  // namespace Voruzo
