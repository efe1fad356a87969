// The installer's read-only machine-wide settings ("ZEDIDU/Classes.conf" in the machine-wide
// configuration folder): the maker's values at the root ("AppDataPath"), the application's in
// the group "/Morvantis" ("TemplateDir") and per-parameter defaults in "/Morvantis/<name>"
// (for example "/Morvantis/ViewOrientation" with "FrontToBack" and "HeadToFeet").
#pragma once

#include <wx/string.h>

#include <string>

namespace ZenaraDental {

// The file read: VoruzoConfig::MachineFolder() + "/ZEDIDU/Classes.conf".
std::string MachineSettingsFile();

// Reads `value` of the group `group` ("" for the maker's root, "Morvantis", or
// "Morvantis/<parameter name>"). False when the file, the group or the value is missing; `out`
// is then untouched. The file is read afresh on every call (it is small and read rarely).
bool ReadMachineSetting(const wxString& group, const wxString& value, wxString* out);

// The program's data path: "AppDataPath" of the machine-wide settings when the installer set
// one, else the user's data folder ($XDG_DATA_HOME, default ~/.local/share) + "/ZEDIDU/Morvantis".
// Nothing is created here: the callers make the folders they write into on first use.
std::string ApplicationDataPath();

}  // namespace ZenaraDental
