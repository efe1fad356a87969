// Reading a settings file (the per-user and machine-wide stores, the installer's settings): only
// a regular file, and only within a bound that no settings file reaches, handed to the toolkit's
// reader from memory. A file handed to the reader whole took its size many times over: 30 MB
// started the program in 7 s at 743 MB, a sparse file of 5 GB ended it at every start.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>

class wxFileConfig;

namespace ZenaraDental {

class RegularFile;

// The largest settings file read. The program's own hold a few KB; the reader's work grows
// faster than the text (a valid file of 1 MB of keys took 1.6 s).
constexpr uint64_t kMaxSettingsFileBytes = 1024 * 1024;

struct SettingsFileRead {
  // The settings as the reader took them; null when the file was not read (there is none, it
  // leads to no regular file, it is past the bound, or a read failed).
  std::unique_ptr<wxFileConfig> config;
  // No file at the path at all: nothing is wrong, there are no settings yet.
  bool absent = false;
  // The file could not be read this time (its open or a read failed for a reason of the system's,
  // told in `fault`): nothing says it is no settings file.
  bool unread = false;
  // Why the file cannot be taken as settings, in words for the user ("it is larger than 1 MB,
  // ..."): why it was not read, or, with `config` set, what of its text the reader passed over
  // (lines that are no group, value or comment, a group given twice, NUL bytes, after the first
  // of which it reads nothing). Empty when it read whole, or is absent.
  wxString fault;
};

// Reads the settings of `file`, opened to read (an unopened one tells why through its refusal).
SettingsFileRead ReadSettingsFile(RegularFile& file);

}  // namespace ZenaraDental
