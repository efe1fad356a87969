// The program's icon (the "zenara" icon of the windows): the main window and the floating view
// frames show it.
#pragma once

#include <wx/iconbndl.h>

namespace VoruzoDesign {

// The icon at 16, 32 and 48 pixels.
wxIconBundle GetApplicationIcons();

}  // namespace VoruzoDesign
