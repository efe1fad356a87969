// The application's persistent configuration: a per-user file of groups and named text values
// (under $XDG_CONFIG_HOME, vendor "ZEDIDU", application "Morvantis") read over a read-only
// machine-wide file of the same layout: a value the user's file lacks is read from the machine's.
// Every successful write is flushed to the user's file at once.
//
// Both files are read within the bound of settings files (ReadSettingsFile). A user's file that
// cannot be taken as settings (past the bound, not a regular file, lines the reader passes over)
// is moved aside, kept as "Morvantis.conf.damaged" (or "-2", "-3", ...), and the store starts on
// no values: the program's defaults. Where it cannot be moved, it is left as it is and nothing is
// written over it.
#pragma once

#include <wx/string.h>

#include <memory>
#include <string>

class wxFileConfig;

namespace ZenaraDental {

class VoruzoConfig {
 public:
  // The single instance, created (with its store) on the first call.
  static VoruzoConfig* GetInstance();
  // Deletes the instance and its store; the next GetInstance creates a fresh one (and re-reads
  // the files and the environment).
  static void DeleteInstance();

  virtual ~VoruzoConfig();
  VoruzoConfig(const VoruzoConfig&) = delete;
  VoruzoConfig& operator=(const VoruzoConfig&) = delete;

  void SetPath(const wxString& path);
  // True when the value exists; `out` is untouched when it does not.
  bool ReadString(const wxString& key, wxString* out);
  // Reads the text and parses it as a number ("." or "," as decimal point); false when the
  // value is absent or is no number.
  bool ReadDouble(const wxString& key, double* out);
  bool WriteString(const wxString& key, const wxString& value);
  // Written in the C locale with round-trip precision.
  bool WriteDouble(const wxString& key, double value);
  // Deletes the group with all its values and sub-groups.
  bool DeleteGroup(const wxString& path);
  // Which user's file was set aside as the store was made, where to and why, in words for the
  // user; empty when the file read as settings or there was none.
  const wxString& SetAsideNotice() const { return m_setAside; }

  // The per-user file: $XDG_CONFIG_HOME (or ~/.config) + "/ZEDIDU/Morvantis.conf".
  static std::string UserFile();
  // The machine-wide folder: $ZD_MACHINE_CONFIG_DIR when set, else the first folder of
  // $XDG_CONFIG_DIRS (default /etc/xdg) that holds "ZEDIDU/", else the first folder listed.
  static std::string MachineFolder();
  // The machine-wide fallback of the per-user store: MachineFolder() + "/ZEDIDU/Morvantis.conf".
  static std::string MachineFile();

 private:
  VoruzoConfig();
  bool Read(const wxString& key, wxString* out) const;
  bool Flush();

  // The user's values, written back to the user's file.
  std::unique_ptr<wxFileConfig> m_config;
  // The machine-wide values; null without a machine-wide file that reads.
  std::unique_ptr<wxFileConfig> m_machine;
  // False while a user's file that is no settings is still in its place.
  bool m_writable = true;
  // Values changed since the last write of the user's file.
  bool m_changed = false;
  wxString m_setAside;
};

}  // namespace ZenaraDental
