#include "gui/views/ViewActions.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <array>
#include <utility>
#include <vector>

#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "gui/shell/AppManager.h"
#include "gui/shell/VolumeFiles.h"
#include "gui/views/Canvas3D.h"
#include "visu/core/CVisuVolume.h"
#include "gui/colorsets/Adjustement3dMngrDlg.h"
#include "gui/shell/MainFrame.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/params/VoruzoParamTemplates.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "gui/printing/PrintHelper.h"
#include "gui/printing/PrintJob.h"
#include "gui/views/View3D.h"

namespace {
VoruzoViewActions::ImplantLibraryWindows& ImplantWindows() {
  static VoruzoViewActions::ImplantLibraryWindows windows;
  return windows;
}

void NotAvailable(const char* action) {
  wxLogMessage("VoruzoViewActions: %s is not available in this program", action);
}
}  // namespace

VoruzoViewActions* VoruzoViewActions::s_installed = nullptr;

VoruzoViewActions* VoruzoViewActions::Get() {
  static VoruzoViewActions defaults;
  return s_installed ? s_installed : &defaults;
}

void VoruzoViewActions::SetImplantLibraryWindows(ImplantLibraryWindows windows) {
  ImplantWindows() = std::move(windows);
}

bool VoruzoViewActions::IsFilmComposerAvailable() {
  return VoruzoCore::PrintHelper::GetInstance()->IsAvailable();
}

void VoruzoViewActions::PrintAnImage(const ZenaraDental::VoruzoParamPrint& request,
                                     VoruzoCanvas3D* canvas) {
  VoruzoCore::PrintHelper* helper = VoruzoCore::PrintHelper::GetInstance();
  VoruzoCore::ScreenshotFileMap written;
  const std::string source = VoruzoCore::PrintHelper::SourceDicomFile(request.m_objectPath);
  if (!helper->PrintAnImage(request.m_viewKind, source, request.m_snapshotFolder, canvas,
                            request.m_matrix, request.m_dose, written)) {
    // Nothing was written (a full disk, a folder that cannot be written): the files of an
    // earlier screen shot are as they were, and the user is told, as for the other screen shots.
    ZenaraDental::ShowMessageBox(
        _("The screen shot of the view cannot be written (the disk may be full, or the folder "
          "read-only):") +
            "\n" + wxString::FromUTF8(request.m_snapshotFolder.c_str()),
        _("Screenshot"), wxOK | wxICON_EXCLAMATION | wxCENTRE);
    return;
  }
  for (const auto& files : written) {
    VoruzoCore::PrintHelper::CopyToExportDirectory(files.first);
    VoruzoCore::PrintHelper::CopyToExportDirectory(files.second);
  }
}

wxString VoruzoViewActions::PrintTemplateName(const wxString& layoutName) {
  ZenaraDental::VoruzoParamTemplates templates;
  templates.Load(wxString());
  const auto found = templates.m_printTemplates.find(layoutName);
  return found == templates.m_printTemplates.end() ? wxString() : found->second;
}

wxString VoruzoViewActions::PrintLayoutName(const VoruzoView3D* view) {
  if (!view) return wxString();
  if (view->IsSingleView()) return "Single View";
  return view->GetGraphicalObject() ? view->GetGraphicalObject()->m_layoutName : wxString();
}

wxString VoruzoViewActions::FindPrintTemplate(const wxString& layoutName) {
  const wxString name = PrintTemplateName(layoutName);
  const std::string file =
      name.empty() ? std::string()
                   : VoruzoCore::PrintHelper::FindTemplateFile(std::string(name.utf8_str()));
  if (file.empty()) {
    wxLogMessage("Warning unable to find print template for %s", layoutName);
    return wxString();
  }
  return wxString::FromUTF8(file);
}

bool VoruzoViewActions::PrintViews(const ZenaraDental::VoruzoParamPrint& request,
                                   const wxString& layoutName, VoruzoCanvas3D* canvas,
                                   bool slicedImages) {
  const std::string templatePath(FindPrintTemplate(layoutName).utf8_str());
  const std::string source = VoruzoCore::PrintHelper::SourceDicomFile(request.m_objectPath);
  // The pictures for the composer go where the screen shots of the analysis go.
  const std::string output = request.m_snapshotFolder.empty()
                                 ? ScreenshotFolderFor(request.m_objectPath, std::string())
                                 : request.m_snapshotFolder;
  VoruzoCore::ScreenshotFileMap written;
  return VoruzoCore::PrintHelper::GetInstance()->PrintImages(
      source, output, canvas, request.m_matrix, request.m_dose, templatePath, written,
      slicedImages);
}

void VoruzoViewActions::PrintOnPrinter(VoruzoView3D* view,
                                       const ZenaraDental::VoruzoParamPrint& request,
                                       VoruzoCanvas3D* canvas, const double voxelSpacing[3]) {
  VoruzoCore::PrintJob(view, request, canvas, voxelSpacing[0], voxelSpacing[1], voxelSpacing[2],
                       PrintTemplateName(PrintLayoutName(view)));
}

VoruzoViewActions::ImplantChoice VoruzoViewActions::ShowImplantLibrary(wxWindow* parent) {
  if (ImplantWindows().showLibrary) return ImplantWindows().showLibrary(parent);
  NotAvailable("the implant library dialog");
  ImplantChoice cancelled;
  cancelled.result = wxID_CANCEL;
  return cancelled;
}

bool VoruzoViewActions::ShowImplantLibraryWizard(wxWindow* parent) {
  if (ImplantWindows().showWizard) return ImplantWindows().showWizard(parent);
  NotAvailable("the implant library wizard");
  return false;
}

void VoruzoViewActions::ShowSlicingTool(const ZenaraDental::VoruzoParameters& views,
                                        const ZenaraDental::VoruzoParamPrint* request) {
  Voruzo::AppManager::Get()->OpenSlicingDialog(views, request);
}

void VoruzoViewActions::ShowColorSetManager(const ZenaraDental::VoruzoParameters& views,
                                            const ZenaraDental::VoruzoParam3DAdjustment& adjustment) {
  Voruzo::Adjustement3dMngrDlg::Run(Voruzo::AppManager::Get()->GetMainFrame(), views, adjustment);
}

namespace {
// The new series goes beside the source's files, never among them: a name shared with a source
// file would be overwritten while the series is written.
bool OutputBesideSource(const std::string& source, const std::string& output) {
  const wxString in = wxString::FromUTF8(source);
  const wxFileName out(wxString::FromUTF8(output));
  if (!out.IsOk() || out.GetFullName().empty()) return false;
  const wxFileName sourceFolder = wxFileName::DirName(wxDirExists(in) ? in : wxFileName(in).GetPath());
  return !sourceFolder.SameAs(wxFileName::DirName(out.GetPath()));
}

// The file of the source volume the new series is derived from: a series opened by its folder or
// its DICOMDIR names it, and a scout sorting first (or chosen) is no file of the volume.
std::string FirstSourceFile(const std::string& source) {
  const std::string file = Voruzo::VolumeReferenceFile(source);
  return file.empty() ? source : file;
}
}  // namespace

void VoruzoViewActions::ReformatVolume(const ZenaraDental::VoruzoParamReformat& request,
                                       VoruzoCanvas3D* canvas) {
  wxString message;
  auto* object = dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(request.m_sourcePath));
  if (!object || !OutputBesideSource(request.m_sourcePath, request.m_outputPath)) {
    wxLogMessage("OnReformatVolume: Invalid 3D object.");
    message = _("Invalid data.");
  } else {
    // The window the view shows; without a view, the volume's own (a width of 0 would make the
    // new series unreadable and the volume black).
    double brightness = object->GetWindowCenter(), contrast = object->GetWindowWidth();
    if (canvas) canvas->GetBrightnessContrast(brightness, contrast);
    std::vector<std::array<double, 3>> positions;
    std::vector<std::array<double, 6>> orientations;
    double matrix[16];
    CVisuVolume* volume = GetCurrentVisuVolume();
    if (!volume || !object->ReformatVolume(request.m_voxelSize, std::string(), brightness, contrast,
                                           positions, orientations, matrix)) {
      wxLogMessage("OnReformatVolume: Can't apply reformat.");
      message = _("Unable to apply reformat.");
    } else {
      DicomExportRequest write;
      write.sourcePath = FirstSourceFile(request.m_sourcePath);
      write.outputPath = request.m_outputPath;
      write.seriesDescription = "3D reformat";
      // Every new slice is a plane of the volume sampled anew along the oriented planes: a
      // planar reformat, in planes of the user's choosing, so none of axial, coronal or sagittal
      // is named. Left as "other", a multi-frame volume (a reformat of an X-Ray 3D source) would
      // name neither how it was calculated nor its volumetric properties, which it must.
      write.reformatKind = DicomExportRequest::Planar;
      write.planeOrientation = DicomExportRequest::NoPlane;
      for (double& spacing : write.spacing) spacing = request.m_voxelSize;
      std::copy(matrix, matrix + 16, write.imageToEquipmentMatrix);
      const int32_t slices = volume->GetVolumeBuffer()->depth;
      write.doseAreaProductPerSlice = slices > 0 ? object->GetDose() / slices : object->GetDose();
      write.windowCenter = brightness;
      write.windowWidth = contrast;
      for (const auto& p : positions) write.slicePositions.push_back({p.begin(), p.end()});
      for (const auto& o : orientations) write.sliceOrientations.push_back({o.begin(), o.end()});
      // The writer removes every file of a series it could not finish.
      if (!WriteVolumeToDicom(*volume->GetVolumeBuffer(), write).empty()) return;
      wxLogMessage("OnReformatVolume: Can't save dicom files");
      message = _("Unable to save DICOM files.");
    }
  }
  ZenaraDental::ShowMessageBox(message, _("Error while reformating volume"),
                               wxOK | wxICON_EXCLAMATION | wxCENTRE);
}
