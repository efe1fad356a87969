/*
 * Carries one volume from binding to a written copy, with m_data holding the state between the
 * steps. Init fills in the source, which the size choices and the output path are then derived
 * from, so it has to come first. ValidateOutput prepares the output folder and must succeed before
 * Apply, because the clean-up after a failure relies on that folder having been empty. Apply sends
 * the request and judges the outcome by the file found on disk. Requests go to the mediator
 * through Send, while registered windows are called directly.
 */
#include "appcore/tools/reformat/ReformatManager.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <wx/filename.h>

#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/tools/LayoutViewKinds.h"
#include "appcore/tools/MouseActions.h"
#include "appcore/tools/reformat/IReformatView.h"
#include "image/ZDDebuggerString.h"

namespace VoruzoCore {
namespace ReformatTool {

namespace fs = std::filesystem;
using namespace ZenaraDental;

namespace {
const wxString kVolumePrefix = wxS("VOL_");
const wxString kFirstFileName = wxS("3DSlice.dcm");
// In mm and ascending, so that the choices built from it ascend too.
const double kCoarserSizes[] = {0.1, 0.2, 0.3, 0.4, 0.5, 1.0};

std::string Narrow(const wxString& text) { return std::string(text.utf8_str()); }
fs::path PathOf(const wxString& text) { return fs::u8path(Narrow(text)); }
}  // namespace

ReformatManager::ReformatManager()
    : m_graphicalObject(std::make_unique<VoruzoGraphicalObject>()),
      m_handler(std::make_unique<VoruzoNotificationHandlerDefault>()) {
  m_handler->ConnectTo(m_graphicalObject.get());
}

// The handler goes first (its members are destroyed in reverse order): it unregisters itself
// while the graphical object still exists.
ReformatManager::~ReformatManager() = default;

// Callers such as ResetViews pass the address of a local, so a receiver may use the parameter only
// during the call.
void ReformatManager::Send(int code, const VoruzoParameter* parameter) {
  VoruzoMediator::GetInstance()->SendRequest(m_handler.get(), code, parameter);
}

bool ReformatManager::Init(const VoruzoParamMedicalObject& object) {
  // Cleared before the lookup, so a failed Init leaves the tool unbound, with no voxel sizes to
  // offer, instead of tied to the previous volume.
  m_data.Reset(true);
  m_sourceObjectName.clear();
  // dynamic_cast gives null for a null pointer as well as for an object of another type, so one
  // test covers both.
  auto* volume = dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(object.m_key));
  if (!volume) return false;
  volume->UpdateVisuVolume();
  double x = 0, y = 0, z = 0;
  volume->GetVoxelSize(x, y, z);
  m_data.SetSourceVoxelSize(x);
  m_data.SetVoxelSize(x);
  m_sourceObjectName = GetMedicalObjectName(volume);
  // The receiver of the reformat finds the object by the source path: a series opened by its
  // folder is registered under its first file, not under the folder the start dialog names.
  m_data.SetSourcePath(wxString::FromUTF8(m_sourceObjectName));

  VoruzoParameters parameters;
  parameters.Set(VoruzoParameters::Mode3D, VoruzoParamMode3D(kToolLayout), true);
  parameters.Set(VoruzoParameters::ShowCropTool, VoruzoParamShowCropTool(false), true);
  m_graphicalObject->SetParameters(parameters, false);

  const VoruzoParamMouseMode mouse(kMouseLut, kMousePan, kMouseSlice);
  Send(kNotifyMouseMode, &mouse);
  return true;
}

// The view requests go out even when no value changed, since m_data knows nothing of the 3D
// position or image adjustment they reset. The registered windows show only the data, so they wait
// for a real change.
bool ReformatManager::Reset() {
  const bool changed = m_data.Reset(false);
  ResetViews();
  if (changed) UpdateViews();
  return changed;
}

void ReformatManager::ResetViews() {
  // Reset has already set the flag to false, so this request hides the crop box.
  const VoruzoParamShowCropTool crop(m_data.IsCropShown());
  Send(kNotifyShowCropTool, &crop);
  Send(kNotifyResetCropTool, &EmptyParameter());
  Send(kNotifyReset3D, &EmptyParameter());
  Send(kNotifyImageAdjustmentQuery, &EmptyParameter());
  ForEach2DViewKindOfLayout(kToolLayout, [this](int kind) {
    const VoruzoParamViewIntegration integration(kind, 1);
    Send(kNotifyViewIntegration, &integration);
  });
}

void ReformatManager::UpdateViews() {
  // A copy: a view may unregister while it updates.
  const std::vector<IReformatView*> views = m_views;
  for (IReformatView* view : views) view->UpdateView();
}

void ReformatManager::SetShowCropTool(bool shown) {
  const VoruzoParamShowCropTool crop(shown);
  Send(kNotifyShowCropTool, &crop);
  m_data.SetCropShown(shown);
}

// A source of 0.25 gives 0.25, 0.3, 0.4, 0.5, 1.0; a source of 1.0 gives just 1.0, because the
// strict comparison keeps an equal size from being listed twice.
std::vector<double> ReformatManager::GetVoxelSizeChoices() const {
  std::vector<double> choices;
  const double source = m_data.GetSourceVoxelSize();
  // Written as a negation so that NaN is turned away along with zero and negative sizes.
  if (!(source > 0.0)) return choices;
  choices.push_back(source);
  for (double size : kCoarserSizes)
    if (size > source) choices.push_back(size);
  return choices;
}

bool ReformatManager::SetVoxelSize(double size) {
  const std::vector<double> choices = GetVoxelSizeChoices();
  // Doubles are compared exactly, so pass a value taken from GetVoxelSizeChoices, not one parsed
  // back from rounded text. False means either a size that is not offered or one already set.
  if (std::find(choices.begin(), choices.end(), size) == choices.end()) return false;
  return m_data.SetVoxelSize(size);
}

wxString ReformatManager::FilterName(const wxString& name) {
  static const wxString kForbidden = wxS("\\/:*?\"<>|");
  wxString out;
  out.reserve(name.length());
  for (wxUniChar c : name)
    if (kForbidden.Find(c) == wxNOT_FOUND) out += c;
  return out;
}

// Swaps the source's last folder for the new one: "/data/S1/img.dcm" with the name "New" gives
// "/data/VOL_New/3DSlice.dcm".
wxString ReformatManager::MakeOutputPath(const wxString& sourcePath, const wxString& name) {
  // Separators never reach the folder name, whoever calls: the new volume stays beside the
  // source's folder.
  wxString folder = FilterName(name).Strip(wxString::both);
  // Filtering comes before stripping, so a name such as "/ " also ends up empty here.
  if (folder.empty()) return wxString();
  // A typed "VOL_New" and a typed "New" lead to the same folder.
  if (!folder.StartsWith(kVolumePrefix)) folder.Prepend(kVolumePrefix);
  // A series opened by its folder stands for that folder.
  wxFileName file = wxDirExists(sourcePath) ? wxFileName::DirName(sourcePath) : wxFileName(sourcePath);
  // A file directly under the root has no folder to drop; the new one is then simply added there.
  if (file.GetDirCount() > 0) file.RemoveLastDir();
  file.AppendDir(folder);
  file.SetFullName(kFirstFileName);
  return file.GetFullPath();
}

bool ReformatManager::SetVolumeName(const wxString& name) {
  // A blank name clears the stored path, which ValidateOutput later reports as kOutputNoName.
  return m_data.SetOutputPath(MakeOutputPath(m_data.GetSourcePath(), name));
}

wxString ReformatManager::GetVolumeName() const {
  const wxFileName file(m_data.GetOutputPath());
  if (m_data.GetOutputPath().empty() || file.GetDirCount() == 0) return wxString();
  wxString folder = file.GetDirs().Last();
  // Only the first match is replaced, which is the prefix: "VOL_New VOL_2" reads as "New VOL_2".
  folder.Replace(kVolumePrefix, wxString(), false);
  return folder;
}

bool ReformatManager::ValidateOutput(int& code) {
  code = kOutputOk;
  if (m_data.GetOutputPath().empty()) {
    code = kOutputNoName;
    return false;
  }
  const wxString folder = wxFileName(m_data.GetOutputPath()).GetPath();
  std::error_code error;
  const fs::path path = PathOf(folder);
  // An existing folder has to be handled before mkdir, which would fail on it. An empty one is
  // accepted, so validating twice in a row succeeds; one that cannot be read counts as
  // kOutputExists.
  if (fs::is_directory(path, error)) {
    if (fs::is_empty(path, error) && !error) return true;
    code = kOutputExists;
    return false;
  }
  // mkdir creates a single level, so the parent must exist. It also fails when a plain file
  // already has this name.
  if (::mkdir(path.c_str(), 0777) != 0) {
    code = kOutputCannotCreate;
    return false;
  }
  return true;
}

// The file is looked for as soon as Send returns, so the receiver must have finished writing by
// then.
bool ReformatManager::Apply(std::string& name) {
  const VoruzoParamReformat request(Narrow(m_data.GetSourcePath()), Narrow(m_data.GetOutputPath()),
                                    m_data.GetVoxelSize());
  Send(kNotifyReformatVolume, &request);

  std::error_code error;
  fs::path first = PathOf(m_data.GetOutputPath());
  if (!m_data.GetOutputPath().empty() && !fs::exists(first, error)) {
    // A series written one file per slice starts with file 1.
    wxFileName numbered(m_data.GetOutputPath());
    // "3DSlice.dcm" becomes "3DSlice1.dcm". The new path is stored as well, so that GetOutputPath
    // names the file really written.
    numbered.SetName(numbered.GetName() + wxS("1"));
    m_data.SetOutputPath(numbered.GetFullPath());
    first = PathOf(m_data.GetOutputPath());
  }
  // On failure file_size returns the largest value, which would pass the test above 0; the final
  // check of the error code catches that.
  const bool ok = !m_data.GetOutputPath().empty() && fs::is_regular_file(first, error) &&
                  fs::file_size(first, error) > 0 && !error;
  if (ok) {
    name = m_sourceObjectName;
    return true;
  }
  RemoveOutput();
  return false;
}

void ReformatManager::RemoveOutput() {
  if (m_data.GetOutputPath().empty()) return;
  // The folder was empty when it was validated: what it holds now of the tool's series is the
  // failed reformat's own.
  const fs::path folder = PathOf(wxFileName(m_data.GetOutputPath()).GetPath());
  // Taken from the constant, not from the stored path, which Apply may have changed to
  // "3DSlice1.dcm": the stem "3DSlice1" would miss "3DSlice.dcm" and "3DSlice2.dcm".
  const std::string stem = Narrow(wxFileName(kFirstFileName).GetName());
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // rfind from position 0 is a prefix test, so "3DSlice.dcm" and "3DSlice12.dcm" match, while
    // files of other names stay and keep the folder alive.
    const std::string file = it->path().filename().string();
    if (it->is_regular_file(error) && file.rfind(stem, 0) == 0 &&
        it->path().extension() == ".dcm")
      fs::remove(it->path(), error);
  }
  fs::remove(folder, error);  // only when empty
  if (error)
    ZDDebuggerString(__FILE__, __LINE__, "ReformatManager")("the output folder %s stays",
                                                             folder.string().c_str());
}

// The layout argument is ignored: one graphical object serves them all.
VoruzoGraphicalObject* ReformatManager::GetGraphicalObject(int) const {
  return m_graphicalObject.get();
}

// Refusing duplicates means one UpdateView call per view and update. The list holds bare pointers,
// so a view must be removed before it is destroyed.
bool ReformatManager::AddView(IReformatView* view) {
  if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return false;
  m_views.push_back(view);
  return true;
}

void ReformatManager::RemoveView(IReformatView* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

}  // namespace ReformatTool
}  // namespace VoruzoCore
