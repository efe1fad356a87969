#include "gui/reformat/ReformatActivation.h"

#include <wx/string.h>

#include <vector>

#include "appcore/keywords/Keywords.h"
#include "appcore/medical/DeviceResolver.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "appcore/params/VoruzoParamMPR.h"
#include "gui/shell/VolumeFiles.h"

namespace VoruzoCore {
namespace ReformatTool {

std::string ReadDeviceModel(const std::string& volumePath) {
  const Voruzo::VolumeFileKind kind = Voruzo::GetVolumeFileKind(volumePath);
  if (kind != Voruzo::VolumeFileKind::Dicom && kind != Voruzo::VolumeFileKind::DicomFolder)
    return std::string();
  // The series' own reference file, as the load and the folder check take it: a directory file
  // or another object sorting first by name tells no scanner.
  const std::vector<std::string> files = Voruzo::ListVolumeSeriesFiles(volumePath);
  VoruzoMedicalObject3DInfo object;
  if (files.empty() || !ReadDicomVolumeInformation(&object, {files.front()}, false))
    return std::string();
  return DCMResolver::GetInstance()->Resolve(object.m_modelName);
}

bool IsReformatActivatedForModel(const std::string& canonicalModel) {
  const int context = ZenaraDental::DeviceContextFromKey(wxString::FromUTF8(canonicalModel));
  ZenaraDental::VoruzoParamMPR settings;
  settings.Load(wxString());
  return settings.IsActiveFor(context == 0 ? 4 : context);
}

}  // namespace ReformatTool
}  // namespace VoruzoCore
