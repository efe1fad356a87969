// Which shared libraries a patient disc must carry for this program to start from it: those the
// process has loaded (its memory map) through the dynamic loader's own folders or from outside
// the system, less those every Debian system has and the machine's own graphics driver stack.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace VoruzoCore {

// The shared objects named by a memory map's text (/proc/<pid>/maps), each once, in the order
// of their first mapping; the program itself, deleted files and non-file mappings left out.
std::vector<std::string> MappedSharedObjects(const std::string& mapsText, const std::string& program);

// The file names of the shared objects that the packages of a base Debian system install: the
// essential and required packages and everything they depend on, read from a dpkg database
// folder ("/var/lib/dpkg"). Empty when the database cannot be read.
std::set<std::string> BaseSystemLibraryNames(const std::string& dpkgFolder);

// The name the dynamic loader looks a library up by: its ELF DT_SONAME, else its file name.
std::string SharedObjectName(const std::string& file);

// Whether a library must travel with the program: not a base-system library (by file name or
// by its loader name), not part of the graphics driver stack (which must be the machine's
// own), and not a plug-in that a toolkit loads from a folder of its own.
bool DiscCarriesLibrary(const std::string& file, const std::set<std::string>& baseNames);

}  // namespace VoruzoCore
