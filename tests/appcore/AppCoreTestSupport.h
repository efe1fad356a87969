// Test fixtures of the settings layer: wx initialised without a display, the per-user and the
// machine-wide configuration folders moved to fresh temporary folders, and helpers to read the
// written configuration file back.
#pragma once

#include "appcore/config/VoruzoConfig.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <memory>
#include <string>

namespace zdtest {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Contents of the per-user file ("" when it does not exist).
  std::string UserFileText() const;
  // Writes the machine-wide fallback store / the installer settings file.
  void WriteMachineFile(const std::string& text) const;
  void WriteInstallerFile(const std::string& text) const;
  // Re-creates the configuration, as a new run of the program would.
  void Restart() const;
  // Number of values written in the per-user file.
  int UserValueCount() const;

  std::string m_userDir;
  std::string m_machineDir;
  std::unique_ptr<wxInitializer> m_wx;
};

// The text the configuration holds under the key ("" when it holds none).
inline wxString StoredText(const wxString& key) {
  wxString text;
  ZenaraDental::VoruzoConfig::GetInstance()->ReadString(key, &text);
  return text;
}

// Switches LC_ALL to a locale for the scope (skips the test when it is not installed).
class ScopedCLocale {
 public:
  explicit ScopedCLocale(const char* name);
  ~ScopedCLocale();
  bool ok() const { return m_ok; }

 private:
  std::string m_previous;
  bool m_ok = false;
};

}  // namespace zdtest
