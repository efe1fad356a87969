// A file of the user's is replaced only by a complete new one: what a writer that fails or
// gives up leaves behind, permissions, links, and the temporary file's name.
#include "common/FileReplacement.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestData.h"

namespace {

using ZenaraDental::FileReplacement;
using ZenaraDental::ReplaceFile;
using ZenaraDental::ReplaceFileContent;

std::vector<std::string> ReplacedFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.push_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

unsigned ReplacedMode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FileReplacement, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/analysis.xml";
  zdtest::WriteFileBytes(path, "old content");
  ::chmod(path.c_str(), 0640);

  // A writer that writes half and gives up, one that cannot start, one that throws nothing but
  // leaves the file cut: the old bytes stay, nothing else is left in the folder.
  std::string seen;
  EXPECT_FALSE(ReplaceFile(path, [&seen](const std::string& temporary) {
    seen = temporary;
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    std::fputs("<cut", file);
    std::fclose(file);
    return false;
  }));
  EXPECT_EQ(zdtest::ReadFileBytes(path), "old content");
  EXPECT_EQ(ReplacedFolderNames(folder), std::vector<std::string>{"analysis.xml"});
  // Hidden, beside the target, with its extension (writers choose their format by it).
  EXPECT_EQ(seen.rfind(folder + "/.analysis-", 0), 0u) << seen;
  EXPECT_EQ(seen.substr(seen.size() - 4), ".xml") << seen;
  {
    FileReplacement abandoned(path);
    zdtest::WriteFileBytes(abandoned.TemporaryPath(), "never committed");
  }
  EXPECT_EQ(zdtest::ReadFileBytes(path), "old content");
  EXPECT_EQ(ReplacedFolderNames(folder).size(), 1u);

  // A complete write takes the old file's place and keeps its permission bits.
  ASSERT_TRUE(ReplaceFileContent(path, std::string("new content")));
  EXPECT_EQ(zdtest::ReadFileBytes(path), "new content");
  EXPECT_EQ(ReplacedMode(path), 0640u);
  EXPECT_EQ(ReplacedFolderNames(folder).size(), 1u);

  // A new file gets the usual permissions (0666 less the umask).
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(ReplaceFileContent(folder + "/new.bin", std::string("x")));
  ::umask(mask);
  EXPECT_EQ(ReplacedMode(folder + "/new.bin"), 0644u);

  // Nothing can be written into a missing folder, and a folder is not replaced by a file.
  EXPECT_FALSE(ReplaceFileContent(folder + "/missing/file.xml", std::string("x")));
  EXPECT_FALSE(ReplaceFileContent(folder, std::string("x")));
  EXPECT_FALSE(FileReplacement(folder + "/missing/file.xml").Commit());
}

TEST(FileReplacement, ALinkKeepsPointingAtTheReplacedFile) {
  const std::string folder = zdtest::MakeTempDir();
  zdtest::WriteFileBytes(folder + "/real/settings.conf", "a=1\n");
  ASSERT_EQ(::symlink((folder + "/real/settings.conf").c_str(), (folder + "/link.conf").c_str()), 0);
  ASSERT_TRUE(ReplaceFileContent(folder + "/link.conf", std::string("a=2\n")));
  struct stat info {};
  ASSERT_EQ(::lstat((folder + "/link.conf").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/real/settings.conf"), "a=2\n");
}

}  // namespace
