/*
 * Reads the implant library key from the machine settings on every call, and hands out filter
 * labels that are translated once.
 */
#include "appcore/constants/ProgramConstants.h"

#include "appcore/config/MachineSettings.h"
#include "appcore/text/StringHelpers.h"

#include <wx/intl.h>

namespace ZenaraDental {
namespace Constants {

std::string ImplantLibrary::BuiltInKey() {
  wxString key;
  if (!ReadMachineSetting(wxS("Morvantis/Implant Library"), wxS("Key"), &key)) return std::string();
  return ToStdString(key);
}

const wchar_t* ImplantFilter::ExtendedFilterLabel() {
  // Static, so the text behind the returned pointer outlives the call; a later language change
  // does not alter it.
  static const wxString label = wxGetTranslation(wxS("Extended filter"));
  return label.wc_str();
}

const wchar_t* ImplantFilter::ShortFilterLabel() {
  static const wxString label = wxGetTranslation(wxS("Short filter"));
  return label.wc_str();
}

}  // namespace Constants
}  // namespace ZenaraDental
