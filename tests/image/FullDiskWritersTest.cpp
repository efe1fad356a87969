// Every image writer on a full disk: the save fails and the old file stays whole (a writer that
// lost its last buffered bytes unseen replaced the file by a cut one and said success).
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdint>
#include <string>

#include "CodecTestData.h"
#include "SmallFileSystem.h"
#include "TestData.h"
#include "VolumeSamples.h"
#include "image/RawVolumeFile.h"
#include "image/ZDBuffer.h"

namespace {

std::size_t FullDiskFolderSize(const std::string& folder) {
  std::size_t count = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.' || (entry->d_name[1] != 0 && entry->d_name[1] != '.')) ++count;
    ::closedir(dir);
  }
  return count;
}

// Saves with `save` onto a disk with room for all but the last page of the file, and with no
// room at all: each save fails, the old file keeps its bytes and nothing else is left.
template <class Save>
void ExpectFullDiskRefused(zdtest::SmallFileSystem& disk, const std::string& name, Save save) {
  SCOPED_TRACE(name);
  const std::string measured = zdtest::MakeTempDir() + "/" + name;
  ASSERT_TRUE(save(measured));
  const std::uint64_t size = zdtest::ReadFileBytes(measured).size();
  const std::string path = disk.Path() + "/" + name;
  zdtest::WriteFileBytes(path, "the old file");
  for (const std::uint64_t room : {zdtest::OnePageShortOf(size), std::uint64_t(0)}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(disk.LeaveFree(room));
    EXPECT_FALSE(save(path));
    EXPECT_EQ(zdtest::ReadFileBytes(path), "the old file");
    EXPECT_EQ(FullDiskFolderSize(disk.Path()), 2u) << "left behind beside the file and the filler";
  }
  disk.Release();
  ::unlink(path.c_str());
}

TEST(FullDiskWriters, ImagesAndVolumesFailAndKeepTheOldFile) {
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  ZDImage image;
  codectest::FillPattern(image, 320, 240, 3, 8);
  for (const char* name : {"a.jpg", "a.tif", "a.j2k", "a.png", "a.bmp", "a.dcm"})
    ExpectFullDiskRefused(disk, name, [&image](const std::string& path) {
      return image.Save(path, nullptr, nullptr, 0);
    });
  CVolumeBuffer volume({64, 64, 8}, 2, 12, false);
  ExpectFullDiskRefused(disk, "v.vol", [&volume](const std::string& path) {
    return volume.SaveRaw(path, 0);
  });
}

}  // namespace
