// Where the files a user asks for land when nothing else places them (a page printed to a PDF
// file, a patient disc image): never the program's working folder.
#pragma once

#include <string>

namespace VoruzoCore {

// The user's documents folder as xdg-user-dirs names it ("XDG_DOCUMENTS_DIR" of
// $XDG_CONFIG_HOME/user-dirs.dirs, default ~/.config), else the home folder; "" without HOME.
std::string UserDocumentsFolder();

// The export folder of the settings ("Export" page), without a trailing separator; "" when the
// settings do not ask for one. Whether it exists is the caller's to check.
std::string ExportFolder();

// The export folder when the settings ask for it and it exists, else UserDocumentsFolder() +
// "/Morvantis", made when missing. "" when no folder can be had.
std::string UserOutputFolder();

// `folder` + "/" + `stem` + `extension`, with "-2", "-3" ... after the stem when a file of that
// name is there already.
std::string UnusedFileName(const std::string& folder, const std::string& stem,
                           const std::string& extension);

}  // namespace VoruzoCore
