/*
 * Gives each settings test its own wx session and temporary configuration folders, and reads or
 * writes the files there. SetUp points the environment at the new folders before it drops the
 * configuration instance, so that the next one starts from them.
 */
#include "AppCoreTestSupport.h"

#include "TestData.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace zdtest {

void ConfigTest::SetUp() {
  m_wx = std::make_unique<wxInitializer>();
  ASSERT_TRUE(m_wx->IsOk());
  const std::string root = MakeTempDir();
  m_userDir = root + "/user";
  m_machineDir = root + "/machine";
  ::mkdir(m_userDir.c_str(), 0700);
  ::mkdir(m_machineDir.c_str(), 0700);
  ::mkdir((m_machineDir + "/ZEDIDU").c_str(), 0700);
  ::setenv("XDG_CONFIG_HOME", m_userDir.c_str(), 1);
  ::setenv("ZD_MACHINE_CONFIG_DIR", m_machineDir.c_str(), 1);
  ZenaraDental::VoruzoConfig::DeleteInstance();
}

void ConfigTest::TearDown() {
  // The configuration goes before the wx session it was used under.
  ZenaraDental::VoruzoConfig::DeleteInstance();
  m_wx.reset();
}

std::string ConfigTest::UserFileText() const {
  return ReadFileBytes(ZenaraDental::VoruzoConfig::UserFile());
}

void ConfigTest::WriteMachineFile(const std::string& text) const {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // restart.
  std::ofstream(m_machineDir + "/ZEDIDU/Morvantis.conf") << text;
  Restart();
}

void ConfigTest::WriteInstallerFile(const std::string& text) const {
  std::ofstream(m_machineDir + "/ZEDIDU/Classes.conf") << text;
}

void ConfigTest::Restart() const { ZenaraDental::VoruzoConfig::DeleteInstance(); }

int ConfigTest::UserValueCount() const {
  std::istringstream in(UserFileText());
  std::string line;
  int count = 0;
  // Counts lines such as "LengthUnit=mm"; section headers and blank lines are left out.
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '[' && line.find('=') != std::string::npos) ++count;
  return count;
}

ScopedCLocale::ScopedCLocale(const char* name) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the returned string.
  m_previous = previous != nullptr ? previous : "C";
  m_ok = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedCLocale::~ScopedCLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }

}  // namespace zdtest
