// Opening user paths: only a regular file is read, told by the opened file itself, and the open
// never waits on a pipe.
#include "common/RegularFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "PipeWatch.h"
#include "TestData.h"

using ZenaraDental::ReadRegularFile;
using ZenaraDental::RegularFile;
using ZenaraDental::WholeFileRead;

namespace {

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

// What each kind of path gives: a regular file (also through a link) opens and reads; a pipe, a
// folder and a device (an endless one, through a link) are refused as no regular file, a pipe
// without waiting for a writer; a missing path is refused as not opened.
TEST(RegularFile, OnlyARegularFileOpens) {
  const std::string dir = zdtest::MakeTempDir();
  Write(dir + "/file", "contents");
  ASSERT_EQ(::symlink((dir + "/file").c_str(), (dir + "/link").c_str()), 0);
  ASSERT_TRUE(zdtest::MakePipe(dir + "/pipe"));
  ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero").c_str()), 0);
  struct Case {
    std::string path;
    bool opens;
    const char* refusal;
  } cases[] = {
      {dir + "/file", true, ""},
      {dir + "/link", true, ""},
      {dir + "/pipe", false, " is not a regular file"},
      {dir, false, " is not a regular file"},
      {dir + "/zero", false, " is not a regular file"},
      {"/dev/null", false, " is not a regular file"},
      {dir + "/missing", false, " cannot be opened: No such file or directory"},
      {"", false, "no file is named"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes;
    const WholeFileRead read = zdtest::ReadWithoutWaitingOn(
        dir + "/pipe", [&] { return ReadRegularFile(c.path, bytes, 1 << 20); }, "the open");
    EXPECT_EQ(static_cast<bool>(read), c.opens);
    EXPECT_EQ(read.outcome,
              c.opens ? WholeFileRead::Outcome::Read : WholeFileRead::Outcome::NotOpened);
    EXPECT_EQ(bytes, c.opens ? "contents" : "");
    EXPECT_EQ(read.refusal, c.refusal[0] == ' ' ? c.path + c.refusal : std::string(c.refusal));
    const RegularFile file(c.path);
    EXPECT_EQ(file.NotRegular(), std::string(c.refusal) == " is not a regular file");
  }
  // The open file reads in blocking mode and as a stream.
  RegularFile file(dir + "/file");
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(::fcntl(file.Descriptor(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(file.Size(), 8u);
  FILE* stream = file.ReleaseAsStream("rb");
  ASSERT_NE(stream, nullptr);
  char text[9] = {};
  EXPECT_EQ(std::fread(text, 1, 8, stream), 8u);
  EXPECT_STREQ(text, "contents");
  std::fclose(stream);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ZenaraDental::OpenRegularFileStream(dir + "/pipe"), nullptr);
}

// A file of exactly the bound reads; one past it is refused by the size of the file as opened,
// with that size and before anything is read: a sparse file of 5 GB leaves the descriptor at its
// start. A file that gives no size (the kernel's) or grows past the bound once opened is read
// no further than one byte past the bound.
TEST(RegularFile, AFilePastTheBoundIsRefusedByItsSizeUnread) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string path = dir + "/file";
  Write(path, std::string(100000, 'x'));
  std::string bytes;
  EXPECT_TRUE(ReadRegularFile(path, bytes, 100000));
  EXPECT_EQ(bytes.size(), 100000u);
  WholeFileRead read = ReadRegularFile(path, bytes, 99999);
  EXPECT_TRUE(read.TooLarge());
  EXPECT_EQ(read.size, 100000u);
  EXPECT_TRUE(bytes.empty());

  const std::string sparse = dir + "/sparse";
  Write(sparse, "x");
  ASSERT_EQ(::truncate(sparse.c_str(), off_t{5} << 30), 0);
  {
    RegularFile file(sparse);
    ASSERT_TRUE(file.IsOpen());
    read = ReadRegularFile(file, bytes, 1 << 20);
    EXPECT_TRUE(read.TooLarge());
    EXPECT_EQ(read.size, uint64_t{5} << 30);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(::lseek(file.Descriptor(), 0, SEEK_CUR), 0) << "read from";
  }
  ASSERT_EQ(::unlink(sparse.c_str()), 0);

  Write(path, std::string(10, 'x'));
  RegularFile growing(path);
  ASSERT_TRUE(growing.IsOpen());
  std::ofstream(path, std::ios::binary | std::ios::app) << std::string(200, 'y');
  read = ReadRegularFile(growing, bytes, 100);
  EXPECT_TRUE(read.TooLarge());
  EXPECT_EQ(read.size, 101u);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(::lseek(growing.Descriptor(), 0, SEEK_CUR), 101);

  RegularFile status("/proc/self/status");
  ASSERT_TRUE(status.IsOpen());
  ASSERT_EQ(status.Size(), 0u);
  EXPECT_TRUE(ReadRegularFile(status, bytes, 1 << 20));
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
  read = ReadRegularFile(status, bytes, 10);
  EXPECT_TRUE(read.TooLarge());
  EXPECT_EQ(read.size, 11u);
}

// The descriptor's name leads to the file opened, whatever its own name leads to by then: a
// pipe put in its place is never reached through it.
TEST(RegularFile, TheDescriptorsNameLeadsToTheFileOpened) {
  const std::string dir = zdtest::MakeTempDir();
  Write(dir + "/file", "first");
  const RegularFile file(dir + "/file");
  ASSERT_TRUE(file.IsOpen());
  ASSERT_EQ(::unlink((dir + "/file").c_str()), 0);
  ASSERT_TRUE(zdtest::MakePipe(dir + "/file"));
  std::string bytes;
  EXPECT_TRUE(zdtest::ReadWithoutWaitingOn(
      dir + "/file", [&] { return ReadRegularFile(file.DescriptorPath(), bytes, 100); },
      "the descriptor's name"));
  EXPECT_EQ(bytes, "first");
  struct stat now {};
  ASSERT_EQ(::stat((dir + "/file").c_str(), &now), 0);
  EXPECT_FALSE(file.IsSameFile(now));
  EXPECT_TRUE(file.IsSameFile(file.Status()));
}

// A path that a thread turns again and again from a regular file into a pipe and back (each
// step one atomic rename of a link to one or the other): every open either reads the file
// whole or refuses a pipe, and none waits.
TEST(RegularFile, APipeSwappedInNeverHangsTheOpen) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string path = dir + "/swapped", pipe = dir + "/pipe", file = dir + "/file";
  Write(file, "contents");
  ASSERT_TRUE(zdtest::MakePipe(pipe));
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    for (int turn = 0; !stop; ++turn) {
      const std::string next = dir + "/next";
      ::unlink(next.c_str());
      if (::link((turn % 2 ? pipe : file).c_str(), next.c_str()) == 0)
        ::rename(next.c_str(), path.c_str());
    }
  });
  int read = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    const WholeFileRead opened = zdtest::ReadWithoutWaitingOn(
        pipe, [&] { return ReadRegularFile(path, bytes, 100); }, "the open", 5);
    if (opened) {
      EXPECT_EQ(bytes, "contents");
      ++read;
    } else if (opened.refusal == path + " is not a regular file") {
      ++refused;
    }
  }
  stop = true;
  swapper.join();
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
}
