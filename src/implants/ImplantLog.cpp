/*
 * Reports one error text to the debug channel, then the wxWidgets log, behind "%s" so percent
 * signs print unchanged.
 */
#include "implants/ImplantLog.h"

#include <wx/log.h>

#include "appcore/text/StringHelpers.h"
#include "image/ZDDebuggerString.h"

namespace ZenaraDental {

void ImplantLogError(const char* file, int line, const std::string& text) {
  ZDDebuggerString(file, line, "implants")("%s", text.c_str());
  wxLogError("%s", ToWxString(text));
}

}  // namespace ZenaraDental
