// A file of the user's is replaced only by a complete new one: what a writer that fails or
// gives up leaves behind, permissions, links, and the temporary file's name.
#include "common/FileReplacement.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include <cstdio>
#include <string>
#include <vector>

#include "SmallFileSystem.h"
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
  EXPECT_EQ(seen.rfind(folder + "/.analysis.morvantis-save-", 0), 0u) << seen;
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

bool ReplacedExists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(FileReplacement, ALinkKeepsPointingAtTheReplacedFile) {
  const std::string folder = zdtest::MakeTempDir();
  zdtest::WriteFileBytes(folder + "/real/settings.conf", "a=1\n");
  ASSERT_EQ(::symlink((folder + "/real/settings.conf").c_str(), (folder + "/link.conf").c_str()), 0);
  ASSERT_TRUE(ReplaceFileContent(folder + "/link.conf", std::string("a=2\n")));
  EXPECT_TRUE(IsLink(folder + "/link.conf"));
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/real/settings.conf"), "a=2\n");

  // A link whose target does not exist yet (relative, through a second link) is written through:
  // the file is made where the chain ends and both links stay links.
  ASSERT_EQ(::symlink("real/new.conf", (folder + "/first.conf").c_str()), 0);
  ASSERT_EQ(::symlink("first.conf", (folder + "/dangling.conf").c_str()), 0);
  ASSERT_TRUE(ReplaceFileContent(folder + "/dangling.conf", std::string("b=1\n")));
  EXPECT_TRUE(IsLink(folder + "/dangling.conf"));
  EXPECT_TRUE(IsLink(folder + "/first.conf"));
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/real/new.conf"), "b=1\n");
  EXPECT_EQ(ReplacedFolderNames(folder + "/real").size(), 2u);

  // A loop of links leads nowhere: refused with its reason, the links untouched.
  ASSERT_EQ(::symlink("loop-b", (folder + "/loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", (folder + "/loop-b").c_str()), 0);
  std::string reason;
  EXPECT_FALSE(ReplaceFileContent(folder + "/loop-a", std::string("x"), &reason));
  EXPECT_NE(reason.find("link"), std::string::npos) << reason;
  EXPECT_TRUE(IsLink(folder + "/loop-a") && IsLink(folder + "/loop-b"));
}

// A file the user made read-only is refused, also for the super-user (who may write anything):
// the program goes by the permission bits, not only by what the system would allow.
TEST(FileReplacement, AReadOnlyFileIsRefusedWithItsReason) {
  const std::string folder = zdtest::MakeTempDir();
  for (const unsigned mode : {0444u, 0400u, 0555u}) {
    SCOPED_TRACE(mode);
    const std::string path = folder + "/analysis.xml";
    zdtest::WriteFileBytes(path, "kept");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    std::string reason;
    EXPECT_FALSE(ReplaceFileContent(path, std::string("new"), &reason));
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    EXPECT_EQ(zdtest::ReadFileBytes(path), "kept");
    EXPECT_EQ(ReplacedMode(path), mode);
    EXPECT_EQ(ReplacedFolderNames(folder).size(), 1u);
    // Through a link too.
    ::unlink((folder + "/link.xml").c_str());
    ASSERT_EQ(::symlink("analysis.xml", (folder + "/link.xml").c_str()), 0);
    EXPECT_FALSE(ReplaceFileContent(folder + "/link.xml", std::string("new")));
    EXPECT_EQ(zdtest::ReadFileBytes(path), "kept");
    ::unlink((folder + "/link.xml").c_str());
    ::chmod(path.c_str(), 0644);
    ::unlink(path.c_str());
  }
  // One write bit is enough for the owner (the bits of the others do not bind the super-user).
  const std::string path = folder + "/shared.xml";
  zdtest::WriteFileBytes(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  EXPECT_TRUE(ReplaceFileContent(path, std::string("new")));
  EXPECT_EQ(ReplacedMode(path), 0644u);
}

// The second name of a hard-linked file keeps the old content: the file is replaced whole by the
// rename, never written in place (where a failure would leave both names cut).
TEST(FileReplacement, AHardLinkedFileIsReplacedWholeAndTheOtherNameKeepsTheOldContent) {
  const std::string folder = zdtest::MakeTempDir();
  zdtest::WriteFileBytes(folder + "/a.xml", "old");
  ASSERT_EQ(::link((folder + "/a.xml").c_str(), (folder + "/snapshot.xml").c_str()), 0);
  ASSERT_TRUE(ReplaceFileContent(folder + "/a.xml", std::string("new")));
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/a.xml"), "new");
  EXPECT_EQ(zdtest::ReadFileBytes(folder + "/snapshot.xml"), "old");
}

void SetAge(const std::string& path, std::time_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - seconds;
  times[0].tv_nsec = times[1].tv_nsec = 0;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// What a killed save left is removed when the folder is next written: only temporary files of
// the program's own naming that are old and that no live save holds. Hidden files of the user's
// that merely look alike (".notes-a1b2c3.txt") stay, however old.
TEST(FileReplacement, StaleTemporariesAreRemovedWhenTheFolderIsNextWritten) {
  const std::string folder = zdtest::MakeTempDir();
  // Another program's save under way holds its temporary file locked, however old it looks.
  const std::string live = folder + "/.volume.morvantis-save-00ff00.vol";
  zdtest::WriteFileBytes(live, "a live save");
  SetAge(live, 3 * 3600);
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  struct Left {
    const char* name;
    std::time_t age;
    bool removed;
  };
  const Left left[] = {
      {".analysis.morvantis-save-a1b2c3.xml", 2 * 3600, true},  // killed two hours ago
      {".volume.morvantis-save-0a0b0c", 2 * 3600, true},        // a name without extension
      {".scan.tar.morvantis-save-abcdef.dcm", 2 * 3600, true},  // dots in the stem
      {"..bashrc.morvantis-save-abcdef", 2 * 3600, true},       // a hidden file's own
      {".analysis.morvantis-save-d4e5f6.xml", 60, false},       // a save that may still run
      {".analysis.morvantis-save-A1B2C3.xml", 2 * 3600, false},  // not the program's naming
      {".analysis.morvantis-save-a1b2c.xml", 2 * 3600, false},
      {".analysis.morvantis-save-a1b2c3.xml.bak", 2 * 3600, false},
      {"analysis.morvantis-save-a1b2c3.xml", 2 * 3600, false},
      // The user's own hidden files in the form of the program's older temporary files.
      {".analysis-a1b2c3.xml", 2 * 3600, false},
      {".notes-a1b2c3.txt", 2 * 3600, false},
      {".volume-0a0b0c", 2 * 3600, false},
      {".notes.txt", 2 * 3600, false},
  };
  for (const Left& file : left) {
    zdtest::WriteFileBytes(folder + "/" + file.name, "x");
    SetAge(folder + "/" + file.name, file.age);
  }
  ASSERT_EQ(::mkdir((folder + "/.folder.morvantis-save-abcdef").c_str(), 0755), 0);
  SetAge(folder + "/.folder.morvantis-save-abcdef", 2 * 3600);

  ASSERT_TRUE(ReplaceFileContent(folder + "/analysis.xml", std::string("new")));
  for (const Left& file : left)
    EXPECT_EQ(ReplacedExists(folder + "/" + file.name), !file.removed) << file.name;
  EXPECT_TRUE(ReplacedExists(folder + "/.folder.morvantis-save-abcdef"));
  EXPECT_TRUE(ReplacedExists(live)) << "a live save's file was removed";
  ::close(held);
}

// On a full disk a write that cannot reach the disk fails, says why, and leaves the old file.
TEST(FileReplacement, AFullDiskLeavesTheOldFile) {
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  const std::string path = disk.Path() + "/analysis.xml";
  zdtest::WriteFileBytes(path, "old content");
  const std::string bytes(64 * 1024 + 100, 'n');
  ASSERT_TRUE(disk.LeaveFree(zdtest::OnePageShortOf(bytes.size())));
  std::string reason;
  EXPECT_FALSE(ReplaceFileContent(path, bytes, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(zdtest::ReadFileBytes(path), "old content");
  EXPECT_EQ(ReplacedFolderNames(disk.Path()).size(), 2u);  // the file and the filler
  disk.Release();
  EXPECT_TRUE(ReplaceFileContent(path, bytes));
  EXPECT_EQ(zdtest::ReadFileBytes(path), bytes);
}

}  // namespace
