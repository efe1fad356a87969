#include "gui/reformat/ReformatActivation.h"

#include <wx/string.h>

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
  // The volume's own reference file, as the load takes it: a directory file, a scout or another
  // object sorting first by name tells no scanner of the volume.
  const std::string file = Voruzo::VolumeReferenceFile(volumePath);
  VoruzoMedicalObject3DInfo object;
  if (file.empty() || !ReadDicomVolumeInformation(&object, {file}, false)) return std::string();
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
