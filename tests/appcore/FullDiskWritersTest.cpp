// The application core's writers of user files on a full disk: settings and analyses fail, say
// so, and leave the old file whole.
#include <gtest/gtest.h>
#include <wx/filename.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "AppCoreTestSupport.h"
#include "SmallFileSystem.h"
#include "TestData.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/medical/context/VoruzoContext.h"

namespace {

std::size_t AppCoreFolderSize(const std::string& folder) {
  std::size_t count = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") ++count;
    ::closedir(dir);
  }
  return count;
}

class FullDiskAppCore : public zdtest::ConfigTest {};

TEST_F(FullDiskAppCore, SettingsAndAnalysesFailAndKeepTheOldFile) {
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  const std::string big(40000, 'v');

  // Settings: the user's file lives on the small disk.
  ::setenv("XDG_CONFIG_HOME", disk.Path().c_str(), 1);
  ZenaraDental::VoruzoConfig::DeleteInstance();
  auto* config = ZenaraDental::VoruzoConfig::GetInstance();
  ASSERT_TRUE(config->WriteString(wxS("/Units/LengthUnit"), wxS("cm")));
  const std::string settings = ZenaraDental::VoruzoConfig::UserFile();
  const std::string before = zdtest::ReadFileBytes(settings);
  ASSERT_NE(before.find("cm"), std::string::npos);
  const std::string folder = settings.substr(0, settings.rfind('/'));
  for (const std::uint64_t room : {zdtest::OnePageShortOf(big.size() + 100), std::uint64_t(0)}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(disk.LeaveFree(room));
    EXPECT_FALSE(config->WriteString(wxS("/Units/Long"), wxString::FromUTF8(big.c_str())));
    EXPECT_EQ(zdtest::ReadFileBytes(settings), before);
    EXPECT_EQ(AppCoreFolderSize(folder), 1u) << "left behind beside the settings";
  }
  disk.Release();
  ZenaraDental::VoruzoConfig::DeleteInstance();

  // An analysis.
  const wxFileName file(wxString::FromUTF8(disk.Path().c_str()), "scan_01.xml");
  const wxFileName volume(wxString::FromUTF8(disk.Path().c_str()), "scan.vol");
  VoruzoContext context;
  ASSERT_TRUE(context.Load(file, volume));
  const std::string path = file.GetFullPath().utf8_string();
  const std::string analysis = zdtest::ReadFileBytes(path);
  // (A comment the analysis can hold: one past the reader's 16 KB is refused before any write.)
  const std::string comment(12000, 'v');
  context.SetComment(wxString::FromUTF8(comment.c_str()));
  for (const std::uint64_t room : {zdtest::OnePageShortOf(comment.size() + analysis.size()),
                                   std::uint64_t(0)}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(disk.LeaveFree(room));
    EXPECT_FALSE(context.Save());
    EXPECT_EQ(zdtest::ReadFileBytes(path), analysis);
    // The settings' folder, the analysis, the analyses' lock file and the filler of the disk.
    EXPECT_EQ(AppCoreFolderSize(disk.Path()), 4u) << "left behind beside the analysis";
  }
  disk.Release();
  ASSERT_TRUE(context.Save());
  EXPECT_NE(zdtest::ReadFileBytes(path).find(comment), std::string::npos);
}

}  // namespace
