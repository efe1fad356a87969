// The application's persistent configuration: a per-user file of groups and named text values
// (under $XDG_CONFIG_HOME, vendor "ZEDIDU", application "Morvantis") read over a read-only
// machine-wide file of the same layout. A thin, null-safe facade: without a store every read
// and write answers false. Every successful write is flushed to the file at once.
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
  bool HasStore() const { return m_config != nullptr; }

  // The per-user file: $XDG_CONFIG_HOME (or ~/.config) + "/ZEDIDU/Morvantis.conf".
  static std::string UserFile();
  // The machine-wide folder: $ZD_MACHINE_CONFIG_DIR when set, else the first folder of
  // $XDG_CONFIG_DIRS (default /etc/xdg) that holds "ZEDIDU/", else the first folder listed.
  static std::string MachineFolder();
  // The machine-wide fallback of the per-user store: MachineFolder() + "/ZEDIDU/Morvantis.conf".
  static std::string MachineFile();

 private:
  VoruzoConfig();
  bool Flush();

  std::unique_ptr<wxFileConfig> m_config;
};

}  // namespace ZenaraDental
