#include "gui/printing/PrintHelper.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "appcore/params/VoruzoParamExport.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/printing/OverlaysXmlCreator.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"

namespace VoruzoCore {

namespace {

struct ImageKindRow {
  int mask;  // view kinds
  int imageType;
  int plane;
};
const ImageKindRow kImageKinds[] = {
    {kViewKind3D | kViewKind3DCrop, 0, 3},
    {kViewKindAxial, 2, 0},
    {kViewKindCoronal, 2, 1},
    {kViewKindSagittal, 2, 2},
    {kViewKindPanoramic, 1, 3},
    {kViewKindOblique, 3, 3},
    {kViewKindCrop1 | kViewKindCrop2 | kViewKindCrop3, 2, 3},
};

// What one exported group collects.
struct Group {
  int kind = 0;
  double spacing[2] = {1.0, 1.0};
  double windowWidth = 0.0, windowCentre = 0.0;
  double thickness = 0.0;
  std::vector<std::vector<double>> positions;
  std::vector<std::vector<double>> orientations;
  std::vector<const ZDBuffer2D*> images;
  std::vector<std::string> annotations;
};

std::string WithSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

std::pair<std::string, std::string> ExportGroup(const Group& group, const std::string& sourceFile,
                                                const std::string& outputFolder,
                                                const double volumeMatrix[16], double dose,
                                                bool otherView) {
  const wxString folder = wxString::FromUTF8(outputFolder);
  if (!wxDirExists(folder)) wxMkdir(folder, 0777);
  DicomExportRequest request;
  request.sourcePath = sourceFile;
  request.outputPath = WithSeparator(outputFolder);
  PrintHelper::GetDicomImageKind(group.kind, request.reformatKind, request.planeOrientation);
  request.spacing[0] = group.spacing[0];
  request.spacing[1] = group.spacing[1];
  request.spacing[2] = group.thickness;
  request.doseAreaProductPerSlice = dose;
  request.windowCenter = group.windowCentre;
  request.windowWidth = group.windowWidth;
  request.images = true;
  request.localizer = otherView;
  request.seriesDescription = "3D screen shots";
  std::copy(volumeMatrix, volumeMatrix + 16, request.imageToEquipmentMatrix);
  request.slicePositions = group.positions;
  request.sliceOrientations = group.orientations;
  const std::string dicom = WriteImagesToDicom(group.images, request);
  std::string sideCar;
  if (!dicom.empty()) {
    wxFileName name(wxString::FromUTF8(dicom));
    name.SetExt("xml");
    sideCar = std::string(name.GetFullPath().utf8_str());
    CreateOverlaysXml(dicom, sideCar, group.annotations);
  }
  return {dicom, sideCar};
}

}  // namespace

PrintHelper* PrintHelper::GetInstance() {
  static PrintHelper instance;
  return &instance;
}

void PrintHelper::GetDicomImageKind(int viewKind, int& imageType, int& plane) {
  imageType = 4;
  plane = 3;
  for (const ImageKindRow& row : kImageKinds)
    if (viewKind != 0 && (row.mask & viewKind) == viewKind) {
      imageType = row.imageType;
      plane = row.plane;
    }
}

std::string PrintHelper::MakeScreenshotFolder(const std::string& path) {
  const wxFileName file(wxString::FromUTF8(path));
  wxString name = file.GetName();
  const int underscore = name.Find('_');
  if (underscore != wxNOT_FOUND) name = name.Left(underscore);
  wxFileName folder = wxFileName::DirName(file.GetPath());
  folder.AppendDir(name);
  if (!folder.DirExists()) wxMkdir(folder.GetPath(), 0777);
  return std::string(folder.GetPathWithSep().utf8_str());
}

bool PrintHelper::CopyToExportDirectory(const std::string& file) {
  ZenaraDental::VoruzoParamExport exportSettings;
  exportSettings.Load(wxString());
  if (!exportSettings.m_useDirectory || file.empty()) return false;
  namespace fs = std::filesystem;
  const fs::path source(file);
  const fs::path folder(std::string(exportSettings.m_directory.GetPath().utf8_str()));
  std::error_code error;
  fs::copy_file(source, folder / source.filename(), fs::copy_options::overwrite_existing, error);
  if (error) wxLogMessage("Copy of %s to the export folder failed", wxString::FromUTF8(file));
  return !error;
}

std::string PrintHelper::SourceDicomFile(const std::string& volumePath) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(volumePath, error)) return volumePath;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(volumePath, error))
    if (entry.is_regular_file(error)) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files)
    if (Voruzo::IsDicomFile(file)) return file;
  return std::string();
}

ScreenshotFileMap PrintHelper::Parse(CVisuImageContainerList& images, const std::string& sourceFile,
                                     const std::string& outputFolder, VoruzoCanvas3D* canvas,
                                     const double volumeMatrix[16], double dose, int wantedKind) {
  ScreenshotFileMap result;
  std::map<int, double> thicknesses;
  if (canvas) canvas->GetSlabThicknesses(thicknesses);
  Group group;
  auto flush = [&] {
    if (group.kind == 0) return;  // a trailing run of images of no view kind is dropped
    const bool other = wantedKind != 0 && group.kind != wantedKind;
    result.insert(ExportGroup(group, sourceFile, outputFolder, volumeMatrix, dose, other));
  };
  for (CVisuImageContainer& record : images) {
    const int key = GetPipelineViewKind(record.pipelineType);
    if (key != group.kind) {
      // Images of no view kind travel with the group that follows them.
      if (group.kind != 0) {
        flush();
        group = Group();
      }
      group.kind = key;
      group.spacing[0] = record.pixelSpacingX;
      group.spacing[1] = record.pixelSpacingY;
      group.windowWidth = record.windowWidth;
      group.windowCentre = record.windowLevel;
      const auto found = thicknesses.find(key);
      group.thickness = found == thicknesses.end() ? 0.0 : found->second;
    }
    group.positions.push_back({record.imagePosition.x, record.imagePosition.y, record.imagePosition.z});
    group.orientations.push_back({record.rowDirection[0], record.rowDirection[1],
                                  record.rowDirection[2], record.columnDirection[0],
                                  record.columnDirection[1], record.columnDirection[2]});
    group.images.push_back(record.image);
    group.annotations.push_back(record.overlayXml);
  }
  flush();
  return result;
}

bool PrintHelper::PrintAnImage(int viewKind, const std::string& sourceFile,
                               const std::string& outputFolder, VoruzoCanvas3D* canvas,
                               const double volumeMatrix[16], double dose,
                               ScreenshotFileMap& results) {
  if (!canvas) {
    wxLogMessage("PrintHelper::PrintAnImage return false : invalid canvas.");
    return false;
  }
  CVisuImageContainerList images;
  if (!canvas->GetLayoutImage(viewKind, images)) {
    wxLogMessage("PrintHelper::PrintAnImage return false : 3DCanvas::Print return false.");
    return false;
  }
  results = Parse(images, sourceFile, outputFolder, canvas, volumeMatrix, dose, 0);
  if (results.size() != 1 || results.begin()->first.empty()) {
    wxLogMessage(
        "PrintHelper::PrintAnImage return false : PrintHelper::Parse function don't return the "
        "expected number of images.");
    return false;
  }
  SnapshotManager::GetInstance()->Add(wxFileName(wxString::FromUTF8(results.begin()->first)),
                                      wxFileName(wxString::FromUTF8(results.begin()->second)), false);
  return true;
}

}  // namespace VoruzoCore
