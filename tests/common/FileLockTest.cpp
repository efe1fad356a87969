// The lock programs hold while they check and then write shared files: another holder is waited
// for a bounded time, the end of the hold releases it, and where no lock can be had that is said,
// never waited for.
#include "common/FileLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "TestData.h"

namespace {

using ZenaraDental::FileLock;
using namespace std::chrono_literals;

// Whether a holder of its own (another program) could take the lock now.
bool FreeForAnother(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool free = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
  if (descriptor >= 0) ::close(descriptor);
  return free;
}

TEST(FileLock, AnotherHolderIsWaitedForABoundedTimeAndTheEndOfAHoldReleasesIt) {
  const std::string path = zdtest::MakeTempDir() + "/.lock";
  {
    const FileLock held(path, 0ms);
    ASSERT_TRUE(held.Held()) << held.Reason();
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_size, 0);
    EXPECT_FALSE(FreeForAnother(path));
    FileLock::State elsewhere = FileLock::State::kHeld;
    std::thread([&] { elsewhere = FileLock(path, 20ms).GetState(); }).join();
    EXPECT_EQ(elsewhere, FileLock::State::kBusy) << "another thread shared this one's hold";
  }
  EXPECT_TRUE(FreeForAnother(path)) << "kept after the hold ended";

  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  const auto start = std::chrono::steady_clock::now();
  {
    const FileLock waiting(path, 200ms);
    EXPECT_EQ(waiting.GetState(), FileLock::State::kBusy);
    EXPECT_FALSE(waiting.Reason().empty());
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  // Released while it is waited for: taken then.
  std::thread release([other] {
    std::this_thread::sleep_for(50ms);
    ::close(other);
  });
  const FileLock taken(path, 60s);
  release.join();
  EXPECT_TRUE(taken.Held()) << taken.Reason();
}

// A step held as a whole calls one that holds the lock for itself (a save that reads the
// analysis): the thread's own hold is shared at once, never waited for, and the lock stays taken
// until the outer hold ends, whichever ends first.
TEST(FileLock, TheHoldingThreadsNextHoldSharesItsHold) {
  const std::string path = zdtest::MakeTempDir() + "/.lock";
  auto outer = std::make_unique<FileLock>(path, 0ms);
  ASSERT_TRUE(outer->Held()) << outer->Reason();
  {
    const FileLock inner(path, 0ms);
    EXPECT_TRUE(inner.Held()) << inner.Reason();
    const FileLock deeper(path, 0ms);
    EXPECT_TRUE(deeper.Held()) << deeper.Reason();
  }
  EXPECT_FALSE(FreeForAnother(path)) << "released by the end of an inner hold";
  FileLock::State elsewhere = FileLock::State::kHeld;
  std::thread([&] { elsewhere = FileLock(path, 20ms).GetState(); }).join();
  EXPECT_EQ(elsewhere, FileLock::State::kBusy) << "another thread shared this one's hold";
  auto inner = std::make_unique<FileLock>(path, 0ms);
  ASSERT_TRUE(inner->Held());
  outer.reset();
  EXPECT_FALSE(FreeForAnother(path)) << "released while a hold of the thread goes on";
  inner.reset();
  EXPECT_TRUE(FreeForAnother(path)) << "kept after the last hold ended";
}

TEST(FileLock, WhereNoLockFileCanBeHadItIsUnavailableAtOnce) {
  const std::string folder = zdtest::MakeTempDir();
  std::filesystem::create_directory(folder + "/folder");
  ASSERT_EQ(::symlink((folder + "/target").c_str(), (folder + "/link").c_str()), 0);
  for (const std::string name : {"missing/.lock", "folder", "link"}) {
    SCOPED_TRACE(name);
    const FileLock lock(folder + "/" + name, 60s);
    EXPECT_EQ(lock.GetState(), FileLock::State::kUnavailable);
    EXPECT_FALSE(lock.Reason().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/target")) << "made through a symbolic link";
}

}  // namespace
