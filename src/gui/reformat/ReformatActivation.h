// Whether the start dialog offers the reformat step for a volume: the user's reformat settings
// name, per acquisition-device context, whether the tool is on; the context comes from the
// device's canonical model.
#pragma once

#include <string>

namespace VoruzoCore {
namespace ReformatTool {

// The canonical model of the device a volume file (or series folder) was made with; empty for a
// raw volume file or when the headers cannot be read.
std::string ReadDeviceModel(const std::string& volumePath);
// The configured activation for that model (an unknown model counts as "Others").
bool IsReformatActivatedForModel(const std::string& canonicalModel);

}  // namespace ReformatTool
}  // namespace VoruzoCore
