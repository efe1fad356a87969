// Where the program's own files are: the folder of the running executable and the data folder
// shipped beside it (presets, lights, layouts, translations). Never the current folder.
#pragma once

#include <string>

namespace ZenaraDental {

// Folder of the running executable (from /proc/self/exe), without a trailing '/'; "" if unknown.
std::string ProgramDirectory();

// The folder of the files the program reads at run time, without a trailing '/':
// $ZD_DATA_DIR when set and non-empty, else "<program folder>/data", else
// "<program folder>/../share/morvantis/data"; "" when none of them exists.
std::string ProgramDataDirectory();

// ProgramDataDirectory() + "/" + relative, or "" when there is no data folder.
std::string ProgramDataFile(const std::string& relative);

}  // namespace ZenaraDental
