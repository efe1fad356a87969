#include "gui/shell/VolumeFiles.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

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

std::wstring Wide(const std::string& text) {
  // DICOM texts of the descriptive attributes are taken as UTF-8 (ASCII in practice).
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    wchar_t w = c;
    int extra = 0;
    if (c >= 0xF0) { w = c & 0x07; extra = 3; }
    else if (c >= 0xE0) { w = c & 0x0F; extra = 2; }
    else if (c >= 0xC0) { w = c & 0x1F; extra = 1; }
    ++i;
    for (int k = 0; k < extra && i < text.size(); ++k, ++i)
      w = (w << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    out.push_back(w);
  }
  return out;
}

std::string Text(DcmItem* set, const DcmTagKey& key) {
  OFString value;
  if (set->findAndGetOFStringArray(key, value).good()) return std::string(value.c_str());
  return std::string();
}

double Number(DcmDataset* set, const DcmTagKey& key, unsigned long pos, double otherwise) {
  Float64 value = 0;
  if (set->findAndGetFloat64(key, value, pos).good() && std::isfinite(value)) return value;
  return otherwise;
}

bool IsVolumeSopClass(const std::string& sopClass, const std::string& modality) {
  if (sopClass == UID_CTImageStorage || sopClass == UID_EnhancedCTImageStorage ||
      sopClass == UID_XRay3DCraniofacialImageStorage)
    return true;
  // Files without SOP class (raw exports) are taken as CT when their modality says so.
  return sopClass.empty() && modality == "CT";
}

struct SliceHeader {
  std::string path;
  double position = 0.0;  // along the slice normal
  double ipp[3] = {0, 0, 0};
  int rows = 0, columns = 0, bitsAllocated = 0, pixelRepresentation = 0;
  double slope = 1.0, intercept = 0.0;
  int instance = 0;
};

bool ReadHeader(const std::string& path, DcmFileFormat& file) {
  // Stopping before the pixel data is what is asked for here, not worth a warning line.
  static const bool quiet = [] {
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
    return true;
  }();
  (void)quiet;
  return file.loadFileUntilTag(path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                               ERM_autoDetect, DCM_PixelData)
      .good();
}

void FillInformation(DcmDataset* set, PatientInformation& info, const double* spacing) {
  std::string name = Text(set, DCM_PatientName);
  std::replace(name.begin(), name.end(), '^', ' ');
  info.texts[0] = Wide(name);
  info.texts[1] = Wide(Text(set, DCM_PatientID));
  info.texts[2] = Wide(Text(set, DCM_ReferringPhysicianName));
  std::string date = Text(set, DCM_StudyDate);
  if (date.size() == 8) date = date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
  std::string time = Text(set, DCM_StudyTime);
  if (time.size() >= 4) date += " " + time.substr(0, 2) + ":" + time.substr(2, 2);
  info.texts[3] = Wide(date);
  info.texts[4] = Wide(Text(set, DCM_Modality));
  const std::string kvp = Text(set, DCM_KVP), ma = Text(set, DCM_XRayTubeCurrent);
  info.texts[5] = Wide(Text(set, DCM_CTDIvol).empty() ? std::string() : Text(set, DCM_CTDIvol) + " mGy");
  std::string exposure;
  if (!kvp.empty()) exposure += kvp + " kV";
  if (!ma.empty()) exposure += (exposure.empty() ? "" : " ") + ma + " mA";
  info.texts[6] = Wide(exposure);
  if (spacing) {
    char text[96];
    std::snprintf(text, sizeof text, "%.3f x %.3f x %.3f mm", spacing[0], spacing[1], spacing[2]);
    info.texts[7] = Wide(text);
  }
  info.texts[9] = Wide(Text(set, DCM_SeriesDescription));
}

void Normal(DcmDataset* set, double* normal) {
  double o[6] = {1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) o[i] = Number(set, DCM_ImageOrientationPatient, i, o[i]);
  normal[0] = o[1] * o[5] - o[2] * o[4];
  normal[1] = o[2] * o[3] - o[0] * o[5];
  normal[2] = o[0] * o[4] - o[1] * o[3];
}

// A window from the 1st and 99th percentiles of a sample of the voxels.
void WindowFromHistogram(LoadedVolume& v) {
  if (v.voxels.empty()) return;
  std::vector<int16_t> sample;
  const size_t step = std::max<size_t>(1, v.voxels.size() / 200000);
  for (size_t i = 0; i < v.voxels.size(); i += step) sample.push_back(v.voxels[i]);
  std::sort(sample.begin(), sample.end());
  const double lo = sample[sample.size() / 100], hi = sample[sample.size() * 99 / 100];
  v.windowWidth = std::max(1.0, hi - lo);
  v.windowCentre = (hi + lo) / 2.0;
}

class RawVolumeReader : public CVolumeSerializer {
 public:
  RawVolumeReader(LoadedVolume& out, const std::atomic<bool>& cancel, const LoadProgress& progress)
      : m_out(out), m_cancel(cancel), m_progress(progress) {}
  bool Allocate(int32_t width, int32_t height, int32_t depth, int, void*) override {
    m_out.dimensions[0] = width;
    m_out.dimensions[1] = height;
    m_out.dimensions[2] = depth;
    m_out.voxels.assign(static_cast<size_t>(width) * height * depth, 0);
    return true;
  }
  bool PutSlice(int32_t index, const uint8_t* data, size_t bytes) override {
    if (m_cancel) return false;
    const size_t count = static_cast<size_t>(m_out.dimensions[0]) * m_out.dimensions[1];
    if (index < 0 || index >= m_out.dimensions[2] || bytes < count * 2) return false;
    int16_t* dst = m_out.voxels.data() + count * index;
    for (size_t i = 0; i < count; ++i) {
      uint16_t v;
      std::memcpy(&v, data + 2 * i, 2);
      dst[i] = static_cast<int16_t>(std::min<uint16_t>(v, 32767));
    }
    if (m_progress && (index % 8) == 0)
      m_progress(static_cast<double>(index) / m_out.dimensions[2], "Loading volume");
    return true;
  }

 private:
  LoadedVolume& m_out;
  const std::atomic<bool>& m_cancel;
  const LoadProgress& m_progress;
};

}  // namespace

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

PatientInformation RawVolumeInformation(const std::string& path) {
  PatientInformation info;
  info.texts[0] = Wide(fs::path(path).stem().string());
  for (int i = 1; i < 8; ++i) info.texts[i] = L"-";
  ZDVolumeDimensions dims;
  bool swapped = false;
  if (CVolumeSerializer::ReadHeader(path, dims, swapped)) {
    char text[96];
    std::snprintf(text, sizeof text, "%d x %d x %d voxels", dims.width, dims.height, dims.depth);
    info.texts[7] = Wide(text);
  }
  return info;
}

bool CheckVolumeFile(const std::string& path, PatientInformation& info, std::string& error) {
  const VolumeFileKind kind = GetVolumeFileKind(path);
  if (kind == VolumeFileKind::RawVolume) {
    ZDVolumeDimensions dims;
    bool swapped = false;
    if (!CVolumeSerializer::ReadHeader(path, dims, swapped)) {
      error = "Invalid volume file : the header does not match the file's size.";
      return false;
    }
    info = RawVolumeInformation(path);
    return true;
  }
  if (kind == VolumeFileKind::None) {
    error = "Invalid volume file : the file must be a DICOM one (dcm extension).";
    return false;
  }
  std::string first = path;
  if (kind == VolumeFileKind::DicomFolder) {
    const std::vector<std::string> files = ListSeriesFiles(path);
    if (files.empty()) {
      error = "Invalid DICOM file : Can't read DICOM informations or DICOM file is not a volume.";
      return false;
    }
    first = files.front();
  }
  DcmFileFormat file;
  if (!ReadHeader(first, file)) {
    error = "Invalid DICOM file : Can't read DICOM informations or DICOM file is not a volume.";
    return false;
  }
  DcmDataset* set = file.getDataset();
  std::string sopClass = Text(set, DCM_SOPClassUID);
  if (sopClass.empty()) sopClass = Text(file.getMetaInfo(), DCM_MediaStorageSOPClassUID);
  if (!IsVolumeSopClass(sopClass, Text(set, DCM_Modality))) {
    error = "Invalid DICOM file : Can't read DICOM informations or DICOM file is not a volume.";
    return false;
  }
  double spacing[3] = {Number(set, DCM_PixelSpacing, 1, 1.0), Number(set, DCM_PixelSpacing, 0, 1.0),
                       Number(set, DCM_SliceThickness, 0, 1.0)};
  info = PatientInformation();
  FillInformation(set, info, spacing);
  return true;
}

bool LoadVolume(const std::string& path, LoadedVolume& out, const std::atomic<bool>& cancel,
                const LoadProgress& progress, std::string& error) {
  out = LoadedVolume();
  out.name = path;
  const VolumeFileKind kind = GetVolumeFileKind(path);
  if (kind == VolumeFileKind::RawVolume) {
    RawVolumeReader reader(out, cancel, progress);
    if (!reader.Load(path, 2, nullptr)) {
      if (!cancel) error = "Invalid volume file : Can't load the volume.";
      return false;
    }
    out.info = RawVolumeInformation(path);
    WindowFromHistogram(out);
    return true;
  }
  if (kind == VolumeFileKind::None) {
    error = "Invalid volume file : the file must be a DICOM one (dcm extension).";
    return false;
  }

  // Pass 1: headers only, to choose the series and sort its slices along their normal.
  const std::vector<std::string> files = ListSeriesFiles(path);
  std::vector<SliceHeader> slices;
  std::string seriesUid;
  double normal[3] = {0, 0, 1};
  DcmFileFormat firstFile;
  for (size_t i = 0; i < files.size(); ++i) {
    if (cancel) return false;
    DcmFileFormat file;
    if (!ReadHeader(files[i], file)) continue;
    DcmDataset* set = file.getDataset();
    const std::string uid = Text(set, DCM_SeriesInstanceUID);
    if (slices.empty()) {
      seriesUid = uid;
      Normal(set, normal);
      firstFile = file;
    } else if (uid != seriesUid) {
      continue;
    }
    SliceHeader s;
    s.path = files[i];
    Uint16 v = 0;
    if (set->findAndGetUint16(DCM_Rows, v).good()) s.rows = v;
    if (set->findAndGetUint16(DCM_Columns, v).good()) s.columns = v;
    if (set->findAndGetUint16(DCM_BitsAllocated, v).good()) s.bitsAllocated = v;
    if (set->findAndGetUint16(DCM_PixelRepresentation, v).good()) s.pixelRepresentation = v;
    s.slope = Number(set, DCM_RescaleSlope, 0, 1.0);
    s.intercept = Number(set, DCM_RescaleIntercept, 0, 0.0);
    for (int k = 0; k < 3; ++k) s.ipp[k] = Number(set, DCM_ImagePositionPatient, k, 0.0);
    s.position = s.ipp[0] * normal[0] + s.ipp[1] * normal[1] + s.ipp[2] * normal[2];
    s.instance = static_cast<int>(Number(set, DCM_InstanceNumber, 0, 0.0));
    slices.push_back(s);
    if (progress && (i % 16) == 0) progress(0.2 * i / files.size(), "Reading series");
  }
  if (slices.empty()) {
    error = "Invalid DICOM file : Can't read DICOM informations or DICOM file is not a volume.";
    return false;
  }
  const SliceHeader& ref = slices.front();
  if (ref.rows <= 0 || ref.columns <= 0 || (ref.bitsAllocated != 8 && ref.bitsAllocated != 16)) {
    error = "Invalid DICOM file : unsupported pixel description.";
    return false;
  }
  for (const SliceHeader& s : slices) {
    if (s.rows != ref.rows || s.columns != ref.columns || s.bitsAllocated != ref.bitsAllocated) {
      error = "Invalid DICOM file : the slices of the series differ in size.";
      return false;
    }
  }
  std::stable_sort(slices.begin(), slices.end(), [](const SliceHeader& a, const SliceHeader& b) {
    return a.position < b.position || (a.position == b.position && a.instance < b.instance);
  });

  DcmDataset* firstSet = firstFile.getDataset();
  out.dimensions[0] = ref.columns;
  out.dimensions[1] = ref.rows;
  out.dimensions[2] = static_cast<int>(slices.size());
  out.spacing[0] = Number(firstSet, DCM_PixelSpacing, 1, 1.0);
  out.spacing[1] = Number(firstSet, DCM_PixelSpacing, 0, 1.0);
  double sliceSpacing = Number(firstSet, DCM_SliceThickness, 0, 1.0);
  if (slices.size() > 1) {
    std::vector<double> gaps;
    for (size_t i = 1; i < slices.size(); ++i) gaps.push_back(slices[i].position - slices[i - 1].position);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    if (gaps[gaps.size() / 2] > 0) sliceSpacing = gaps[gaps.size() / 2];
  }
  out.spacing[2] = sliceSpacing > 0 ? sliceSpacing : 1.0;
  for (int k = 0; k < 3; ++k) out.origin[k] = 0.0;
  out.windowCentre = Number(firstSet, DCM_WindowCenter, 0, 0.0);
  out.windowWidth = Number(firstSet, DCM_WindowWidth, 0, 0.0);
  FillInformation(firstSet, out.info, out.spacing);

  // Pass 2: pixels straight into the volume, each slice through its own rescale.
  const size_t sliceVoxels = static_cast<size_t>(ref.rows) * ref.columns;
  try {
    out.voxels.assign(sliceVoxels * slices.size(), 0);
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to load the volume.";
    return false;
  }
  for (size_t z = 0; z < slices.size(); ++z) {
    if (cancel) return false;
    const SliceHeader& s = slices[z];
    DcmFileFormat file;
    if (file.loadFile(s.path.c_str()).bad()) {
      error = "Invalid DICOM file : Can't load the volume.";
      return false;
    }
    DcmDataset* set = file.getDataset();
    int16_t* dst = out.voxels.data() + sliceVoxels * z;
    auto store = [&](size_t i, double raw) {
      const double hu = std::round(raw * s.slope + s.intercept);
      dst[i] = static_cast<int16_t>(std::max(-32768.0, std::min(32767.0, hu)));
    };
    unsigned long count = 0;
    if (s.bitsAllocated == 16) {
      const Uint16* px = nullptr;
      if (set->findAndGetUint16Array(DCM_PixelData, px, &count).bad() || !px || count < sliceVoxels) {
        error = "Invalid DICOM file : compressed or missing pixel data is not read by this loader.";
        return false;
      }
      for (size_t i = 0; i < sliceVoxels; ++i)
        store(i, s.pixelRepresentation ? static_cast<double>(static_cast<Sint16>(px[i])) : px[i]);
    } else {
      const Uint8* px = nullptr;
      if (set->findAndGetUint8Array(DCM_PixelData, px, &count).bad() || !px || count < sliceVoxels) {
        error = "Invalid DICOM file : compressed or missing pixel data is not read by this loader.";
        return false;
      }
      for (size_t i = 0; i < sliceVoxels; ++i)
        store(i, s.pixelRepresentation ? static_cast<double>(static_cast<Sint8>(px[i])) : px[i]);
    }
    if (progress) progress(0.2 + 0.8 * z / slices.size(), "Loading slices");
  }
  if (out.windowWidth <= 0) WindowFromHistogram(out);
  return true;
}

}  // namespace Voruzo
