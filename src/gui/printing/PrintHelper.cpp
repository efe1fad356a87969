/*
 * Turns the pictures of the 3D canvas into DICOM files with overlay side-cars and hands them to an
 * external film composer. CollectImages and PrintAnImage fetch the pictures, Parse splits them
 * into runs of one view kind, and ExportGroup writes each run as one file pair. PrintImages then
 * passes the pairs to LaunchComposer, which names them in an XML command file; PrintAnImage adds
 * its single pair to the snapshot manager instead. LocateComposer sets the path and the flag that
 * PrintImages and LaunchComposer test, so it has to run before them.
 */
#include "gui/printing/PrintHelper.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "appcore/config/MachineSettings.h"
#include "appcore/lang/VoruzoLocalisation.h"
#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "common/FileReplacement.h"
#include "common/WxXmlText.h"
#include "gui/printing/OutputFolder.h"
#include "gui/printing/OverlaysXmlCreator.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"

namespace VoruzoCore {

namespace {

struct ImageKindRow {
  // A kind matches a row when all of its bits lie in this mask, so one row can serve several kinds
  // and a combination of them.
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
    // An oriented view is a planar reformat in a plane of the user's choosing. As "other" it
    // would be written with neither a calculation technique nor volumetric properties, both of
    // which a multi-frame image must name.
    {kViewKindOrient1 | kViewKindOrient2 | kViewKindOrient3, 2, 3},
};

// What one exported group collects.
struct Group {
  // Zero means that no view kind has been seen yet; Parse drops a group that ends that way.
  int kind = 0;
  double spacing[2] = {1.0, 1.0};
  double windowWidth = 0.0, windowCentre = 0.0;
  double thickness = 0.0;
  // The four lists below run in step: entry i of each describes the same picture, so they must
  // grow together.
  std::vector<std::vector<double>> positions;
  std::vector<std::vector<double>> orientations;
  // Borrowed pointers: the image containers they come from must outlive the group.
  std::vector<const ZDBuffer2D*> images;
  std::vector<std::string> annotations;
};

std::string WithSeparator(const std::string& folder) {
  // An empty folder stays empty; a slash added to it would name the root of the file system.
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

std::pair<std::string, std::string> ExportGroup(const Group& group, const std::string& sourceFile,
                                                const std::string& outputFolder,
                                                const double volumeMatrix[16], double dose,
                                                bool otherView) {
  const wxString folder = wxString::FromUTF8(outputFolder);
  // This makes the last level of the path only, so the parent folder must be there already.
  if (!wxDirExists(folder)) wxMkdir(folder, 0777);
  DicomExportRequest request;
  request.sourcePath = sourceFile;
  request.outputPath = WithSeparator(outputFolder);
  PrintHelper::GetDicomImageKind(group.kind, request.reformatKind, request.planeOrientation);
  request.spacing[0] = group.spacing[0];
  request.spacing[1] = group.spacing[1];
  request.spacing[2] = group.thickness;
  // `dose` is the acquisition's; the writer gives a multi-frame file the dose of all its frames,
  // and every picture of the group shows that one acquisition.
  request.doseAreaProductPerSlice = group.images.empty() ? dose : dose / static_cast<double>(group.images.size());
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
  // When the writer gives no file, both names stay empty, and the caller finds a pair with an
  // empty key.
  if (!dicom.empty()) {
    wxFileName name(wxString::FromUTF8(dicom));
    name.SetExt("xml");
    sideCar = std::string(name.GetFullPath().utf8_str());
    if (!CreateOverlaysXml(dicom, sideCar, group.annotations)) {
      // A picture without its side-car (the disk filled between the two) is no screen shot: the
      // picture goes too, so that the caller sees the failure and nothing half made is left.
      wxLogMessage("The overlays of %s cannot be written", wxString::FromUTF8(dicom));
      wxRemoveFile(wxString::FromUTF8(dicom));
      return {std::string(), std::string()};
    }
  }
  return {dicom, sideCar};
}

const char kComposerGroup[] = "Tavimorandex";

// The composer reads its command file after it has started; the file goes when the composer
// ends.
class ComposerProcess : public wxProcess {
 public:
  explicit ComposerProcess(const wxString& commandFile) : m_commandFile(commandFile) {}
  // Runs when the composer has ended. The object deletes itself here, so it must be made with new,
  // and nobody else may delete it once the composer has started.
  void OnTerminate(int, int) override {
    wxRemoveFile(m_commandFile);
    delete this;
  }

 private:
  wxString m_commandFile;
};

wxXmlNode* Element(wxXmlNode* parent, const char* name) {
  auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
  // The parent takes ownership of the node; without a parent, as for the root element, the caller
  // has to hand it to a document.
  if (parent) parent->AddChild(node);
  return node;
}

}  // namespace

void PrintHelper::LocateComposer() {
  // Cleared first, so that an early return leaves the composer unavailable and not at a path from
  // an earlier call.
  m_composer.clear();
  m_available = false;
  wxString installDir, target;
  if (!ZenaraDental::ReadMachineSetting(kComposerGroup, "InstallDir", &installDir) ||
      !ZenaraDental::ReadMachineSetting(kComposerGroup, "Target", &target))
    return;
  wxFileName composer(installDir);
  composer.SetName(target);
  const wxString path = composer.GetFullPath();
  m_available = !target.empty() && wxFileName::FileExists(path) && wxFileName::IsFileExecutable(path);
  if (m_available) m_composer = std::string(path.utf8_str());
}

std::string PrintHelper::GetTemplateDir() {
  wxString folder;
  if (!ZenaraDental::ReadMachineSetting(kComposerGroup, "TemplateDir", &folder) || folder.empty())
    return std::string();
  // The result ends in a separator, which FindTemplateFile relies on when it appends a file name
  // directly.
  return std::string(wxFileName::DirName(folder).GetPathWithSep().utf8_str());
}

bool PrintHelper::ListTemplates(std::vector<std::string>& files) {
  const std::string folder = GetTemplateDir();
  if (folder.empty() || !wxDir::Exists(wxString::FromUTF8(folder))) return false;
  wxDir dir(wxString::FromUTF8(folder));
  if (!dir.IsOpened()) return false;
  std::vector<std::string> found;
  wxString name;
  for (bool more = dir.GetFirst(&name, wxString(), wxDIR_FILES); more; more = dir.GetNext(&name)) {
    const wxString path = dir.GetNameWithSep() + name;
    if (wxFileName::IsFileReadable(path)) found.push_back(std::string(path.utf8_str()));
  }
  // Only the new names are sorted, before they are appended; what the caller already had in the
  // list keeps its place. Those earlier entries also count for the return value.
  std::sort(found.begin(), found.end());
  files.insert(files.end(), found.begin(), found.end());
  return !files.empty();
}

std::string PrintHelper::FindTemplateFile(const std::string& name) {
  const std::string folder = GetTemplateDir();
  if (folder.empty() || name.empty()) return std::string();
  // The order decides: with both "a.rpt" and "a.xml" present, the ".rpt" file is taken.
  for (const char* extension : {".rpt", ".xml"}) {
    const wxString path = wxString::FromUTF8(folder + name + extension);
    if (wxFileName::FileExists(path) && wxFileName::IsFileReadable(path))
      return std::string(path.utf8_str());
  }
  return std::string();
}

std::vector<std::string> PrintHelper::ListTemplateNames() {
  std::vector<std::string> files, names;
  ListTemplates(files);
  for (const std::string& file : files) {
    const wxFileName path(wxString::FromUTF8(file));
    const std::string name(path.GetName().utf8_str());
    // From "foo.rpt", "foo.xml" and "notes.txt" the first two each give "foo", while "notes" is
    // dropped because no "notes.rpt" or "notes.xml" exists.
    if (!FindTemplateFile(name).empty()) names.push_back(name);
  }
  // This removes equal neighbours only, so it depends on the sorted order that ListTemplates
  // gives; "foo", "foo" becomes "foo".
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool PrintHelper::WriteCommandFile(const std::string& commandFile,
                                   const std::string& templatePath,
                                   const ScreenshotFileMap& results) {
  wxXmlDocument document;
  document.SetVersion("2.0");
  document.SetFileEncoding("UTF-8");
  wxXmlNode* root = Element(nullptr, "TavimorandexCommand");
  document.SetRoot(root);
  root->AddAttribute("version", "1.0");
  wxXmlNode* templateNode = Element(root, "template");
  templateNode->AddAttribute("path", wxString::FromUTF8(templatePath));
  templateNode->AddAttribute("deleteImageFiles", "true");
  wxXmlNode* screenshots = Element(root, "screenshots");
  for (const auto& pair : results) {
    wxXmlNode* shot = Element(screenshots, "screenshot");
    shot->AddAttribute("dcmfile", wxString::FromUTF8(pair.first));
    shot->AddAttribute("overlayfile", wxString::FromUTF8(pair.second));
  }
  wxXmlNode* gallery = Element(root, "imagegallery");
  wxXmlNode* register_ = SnapshotManager::GetInstance()->BuildXml(true);
  // Without the snapshot register nothing is written; the document already owns the root and frees
  // the nodes made so far.
  if (!register_) return false;
  // The gallery node takes ownership of the register, which must not be deleted here.
  gallery->AddChild(register_);
  return ZenaraDental::SaveWxXmlFile(document, wxString::FromUTF8(commandFile));
}

ScreenshotFileMap PrintHelper::CollectImages(const std::string& sourceFile,
                                             const std::string& outputFolder,
                                             VoruzoCanvas3D* canvas, const double volumeMatrix[16],
                                             double dose, bool sliced) {
  ScreenshotFileMap result;
  if (!canvas) return result;
  if (sliced) {
    for (VoruzoViewContainer* container : GetViewContainers(canvas)) {
      const int kind = container ? container->GetViewKind() : 0;
      // Skips missing containers and those whose kind has a bit outside the 2D views, as slices
      // are made of 2D views only.
      if (kind == 0 || (kind & ~ViewKinds2D) != 0) continue;
      CVisuImageContainerList images;
      if (!canvas->CreateSlicedImages(kind, images)) continue;
      // The kind is passed on so that Parse can mark pictures of another kind in the same list as
      // localizers; the layout path below passes 0, which marks none.
      const ScreenshotFileMap pairs =
          Parse(images, sourceFile, outputFolder, canvas, volumeMatrix, dose, kind);
      result.insert(pairs.begin(), pairs.end());
    }
    return result;
  }
  CVisuImageContainerList images;
  if (canvas->GetLayoutImages(images))
    result = Parse(images, sourceFile, outputFolder, canvas, volumeMatrix, dose, 0);
  return result;
}

bool PrintHelper::PrintImages(const std::string& sourceFile, const std::string& outputFolder,
                              VoruzoCanvas3D* canvas, const double volumeMatrix[16], double dose,
                              const std::string& templatePath, ScreenshotFileMap& results,
                              bool sliced) {
  results.clear();
  if (!m_available) {
    wxLogMessage("PrintHelper::PrintImages return false : no external print available");
    return false;
  }
  // The results are filled before the template is checked, so after a false return from here on
  // they can still name files that were written. Those files stay on the disk.
  results = CollectImages(sourceFile, outputFolder, canvas, volumeMatrix, dose, sliced);
  // A group the writer could not write is no image to print.
  results.erase("");
  if (templatePath.empty() || results.empty()) {
    wxLogMessage("PrintHelper::PrintImages return false : no template file or no image");
    return false;
  }
  return LaunchComposer(templatePath, results);
}

bool PrintHelper::LaunchComposer(const std::string& templatePath,
                                 const ScreenshotFileMap& results) {
  const wxString program = wxString::FromUTF8(m_composer);
  if (!m_available || !wxFileName::IsFileExecutable(program)) {
    wxLogMessage("PrintHelper::PrintImages return false : the film composer is not there");
    return false;
  }
  // The call also creates the file, so each failure below has to remove it again; after a
  // successful start ComposerProcess does that.
  const wxString commandFile = wxFileName::CreateTempFileName("composer");
  if (commandFile.empty()) return false;
  if (!WriteCommandFile(std::string(commandFile.utf8_str()), templatePath, results)) {
    wxRemoveFile(commandFile);
    return false;
  }
  const wxString language = ZenaraDental::VoruzoLocalisation::GetInstance()->GetLanguage();
  // Each argument handed over as it stands: no shell reads the file names.
  const wxString languageArgument = "--Language=" + language;
  const wxString commandArgument = "--CommandFile=" + commandFile;
  // The pointers borrow the text of the three strings, which must stay alive until wxExecute
  // returns; the null pointer ends the list.
  const wchar_t* argv[] = {program.wc_str(), languageArgument.wc_str(), commandArgument.wc_str(),
                           nullptr};
  wxLogMessage("wxExecute call: %s \"%s\" \"%s\"", program, languageArgument, commandArgument);
  auto* process = new ComposerProcess(commandFile);
  // An asynchronous start gives a process number above 0 and returns at once. True from this
  // method therefore means that the composer has started, not that it has printed.
  if (wxExecute(argv, wxEXEC_ASYNC, process) <= 0) {
    // wxExecute keeps no hold on a process it could not start.
    delete process;
    wxRemoveFile(commandFile);
    wxLogMessage("PrintHelper::PrintImages return false : the film composer could not be started");
    return false;
  }
  return true;
}

PrintHelper* PrintHelper::GetInstance() {
  static PrintHelper instance;
  return &instance;
}

void PrintHelper::GetDicomImageKind(int viewKind, int& imageType, int& plane) {
  // These values stand when no row covers the kind. Kind 0 needs its own test below, since a mask
  // combined with 0 equals 0 and would match each row. A kind with bits from two rows fits neither
  // and keeps them too.
  imageType = 4;
  plane = 3;
  for (const ImageKindRow& row : kImageKinds)
    if (viewKind != 0 && (row.mask & viewKind) == viewKind) {
      imageType = row.imageType;
      plane = row.plane;
    }
}

bool PrintHelper::CopyToExportDirectory(const std::string& file) {
  const std::string exportFolder = ExportFolder();
  if (exportFolder.empty() || file.empty()) return false;
  namespace fs = std::filesystem;
  const fs::path source(file);
  const fs::path folder(exportFolder);
  // A file of that name in the export folder is replaced only by a complete copy.
  const bool copied = ZenaraDental::ReplaceFile(
      (folder / source.filename()).string(), [&source](const std::string& temporary) {
        std::error_code error;
        // Overwriting is allowed because copy_file would otherwise fail when the temporary file
        // already exists.
        fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error);
        return !error;
      });
  if (!copied) wxLogMessage("Copy of %s to the export folder failed", wxString::FromUTF8(file));
  return copied;
}

std::string PrintHelper::SourceDicomFile(const std::string& volumePath) {
  std::error_code error;
  // A path that is neither kind of folder is taken as the DICOM file itself, without a check that
  // it exists.
  if (!std::filesystem::is_directory(volumePath, error) && !Voruzo::IsDicomDirectory(volumePath))
    return volumePath;
  // The series' reference, as the load takes it: a patient disc's DICOMDIR, which sorts before
  // its "IM000001", holds no patient or image to take.
  return Voruzo::VolumeReferenceFile(volumePath);
}

ScreenshotFileMap PrintHelper::Parse(CVisuImageContainerList& images, const std::string& sourceFile,
                                     const std::string& outputFolder, VoruzoCanvas3D* canvas,
                                     const double volumeMatrix[16], double dose, int wantedKind) {
  ScreenshotFileMap result;
  std::map<int, double> thicknesses;
  if (canvas) canvas->GetSlabThicknesses(thicknesses);
  Group group;
  // Exports the current run. With a wanted kind, runs of other kinds are flagged as localizers.
  // The map is keyed by DICOM path, so its order is that of the paths and not of the pictures.
  auto flush = [&] {
    if (group.kind == 0) return;  // a trailing run of images of no view kind is dropped
    const bool other = wantedKind != 0 && group.kind != wantedKind;
    result.insert(ExportGroup(group, sourceFile, outputFolder, volumeMatrix, dose, other));
  };
  for (CVisuImageContainer& record : images) {
    const int key = GetPipelineViewKind(record.pipelineType);
    // A change of kind ends the run. Axial, axial, none, coronal gives two groups: the two axial
    // pictures, then the one of no kind together with the coronal one. Axial, coronal, axial gives
    // three, as equal kinds are joined only when adjacent.
    if (key != group.kind) {
      // Images of no view kind travel with the group that follows them.
      if (group.kind != 0) {
        flush();
        group = Group();
      }
      group.kind = key;
      // Spacing, window and thickness come from the picture that set the group's kind and hold for
      // the whole group.
      group.spacing[0] = record.pixelSpacingX;
      group.spacing[1] = record.pixelSpacingY;
      group.windowWidth = record.windowWidth;
      group.windowCentre = record.windowLevel;
      const auto found = thicknesses.find(key);
      group.thickness = found == thicknesses.end() ? 0.0 : found->second;
      // A view without a slab shows a thin slice sampled at its pixel spacing: that is the
      // pictures' thickness, which a multi-frame image must give.
      if (group.thickness <= 0.0) {
        // With pixel spacings of 0.3 and 0.25 the thickness is 0.25. If the smaller one is 0, the
        // larger is taken, so 0 and 0.3 give 0.3.
        const double finest = std::min(record.pixelSpacingX, record.pixelSpacingY);
        group.thickness = finest > 0.0 ? finest : std::max(record.pixelSpacingX, record.pixelSpacingY);
      }
    }
    group.positions.push_back({record.imagePosition.x, record.imagePosition.y, record.imagePosition.z});
    // Six numbers per picture: the row direction first, then the column direction.
    group.orientations.push_back({record.rowDirection[0], record.rowDirection[1],
                                  record.rowDirection[2], record.columnDirection[0],
                                  record.columnDirection[1], record.columnDirection[2]});
    group.images.push_back(record.image);
    group.annotations.push_back(record.overlayXml);
  }
  // No change of kind follows the last run, so it has to be exported here.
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
  // A failed write still leaves one entry, with an empty key, so the count alone would not show
  // it. Pictures that form more than one group are refused as well.
  if (results.size() != 1 || results.begin()->first.empty()) {
    wxLogMessage(
        "PrintHelper::PrintAnImage return false : PrintHelper::Parse function don't return the "
        "expected number of images.");
    return false;
  }
  // The snapshot manager gets the picture together with its side-car, in that order.
  SnapshotManager::GetInstance()->Add(wxFileName(wxString::FromUTF8(results.begin()->first)),
                                      wxFileName(wxString::FromUTF8(results.begin()->second)), false);
  return true;
}

}  // namespace VoruzoCore
