// The implant catalogue's error lines: each goes to the GUI toolkit's log at error level (its
// text begins with the component, "MANAGER::", "DATABASEMANAGER::" ...) and to the debug channel
// with its source location.
#pragma once

#include <string>

namespace ZenaraDental {

void ImplantLogError(const char* file, int line, const std::string& text);

}  // namespace ZenaraDental

#define ZD_IMPLANT_ERROR(text) ::ZenaraDental::ImplantLogError(__FILE__, __LINE__, (text))
