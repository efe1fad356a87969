// The lock programs hold while they check and then write shared files: another holder is waited
// for a bounded time, the end of the hold releases it, and where no lock can be had that is said,
// never waited for.
#include "common/FileLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Whether a descriptor of this process other than `except` has the file of `status` open.
bool OpenHere(const struct stat& status, int except) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int descriptor = std::atoi(entry.path().filename().c_str());
    struct stat open {};
    if (descriptor != except && ::fstat(descriptor, &open) == 0 &&
        open.st_dev == status.st_dev && open.st_ino == status.st_ino)
      return true;
  }
  return false;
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

// A wait for another holder is told to the waiting thread at once and then as it goes on, with
// the share of the wait spent; a lock free at once tells nothing.
TEST(FileLock, AWaitForAnotherHolderIsToldAsItGoesOn) {
  const std::string path = zdtest::MakeTempDir() + "/.lock";
  std::vector<double> told;
  const auto tell = [&told](double spent) { told.push_back(spent); };
  EXPECT_TRUE(FileLock(path, 300ms, tell).Held());
  EXPECT_TRUE(told.empty()) << "a lock free at once told a wait";
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(FileLock(path, 300ms, tell).GetState(), FileLock::State::kBusy);
  ::close(other);
  ASSERT_FALSE(told.empty()) << "the wait was not told";
  EXPECT_EQ(told.front(), 0.0);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_LT(told.back(), 1.0);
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

// The lock file removed (a user tidying the folder, a sync tool) while one program holds it and
// another waits for it, and made again by a third that locks the new file: when the first ends,
// the waiting one takes its turn on the file now at the path, after the third, not on the
// removed file beside the third.
TEST(FileLock, ALockFileReplacedWhileItIsWaitedForIsTakenAgainAtItsPath) {
  const std::string path = zdtest::MakeTempDir() + "/.lock";
  const int first = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_EQ(::flock(first, LOCK_EX | LOCK_NB), 0);
  struct stat removed {};
  ASSERT_EQ(::fstat(first, &removed), 0);
  std::atomic<bool> done{false}, thirdHolds{true};
  FileLock::State state = FileLock::State::kUnavailable;
  bool tookWhileTheThirdHeld = false, newFileHeld = false;
  std::thread waiting([&] {
    const FileLock lock(path, 60s);
    state = lock.GetState();
    tookWhileTheThirdHeld = thirdHolds;
    newFileHeld = !FreeForAnother(path);
    done = true;
  });
  while (!OpenHere(removed, first)) std::this_thread::yield();  // it waits on the first file
  ASSERT_EQ(::unlink(path.c_str()), 0);
  const int third = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_EQ(::flock(third, LOCK_EX | LOCK_NB), 0);
  struct stat made {};
  ASSERT_EQ(::fstat(third, &made), 0);
  ::close(first);
  // The third ends its hold once the waiting one has the new file open (or has ended).
  while (!done && !OpenHere(made, third)) std::this_thread::yield();
  thirdHolds = false;
  ::close(third);
  waiting.join();
  EXPECT_EQ(state, FileLock::State::kHeld);
  EXPECT_FALSE(tookWhileTheThirdHeld) << "held the removed file while another held the new one";
  EXPECT_TRUE(newFileHeld) << "the file at the path was left free";
}

// Every user who may reach the analyses' folder takes turns on its lock file, whatever the umask
// of the program that made it (a user with read access alone gets no lock on a network share).
// A lock file another made keeps its mode.
TEST(FileLock, TheLockFileMadeIsWritableForEveryUserAndOneFoundKeepsItsMode) {
  const std::string folder = zdtest::MakeTempDir();
  for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
    SCOPED_TRACE(mask);
    const std::string path = folder + "/.lock" + std::to_string(mask);
    const mode_t before = ::umask(mask);
    const bool held = FileLock(path, 0ms).Held();
    ::umask(before);
    EXPECT_TRUE(held);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);
  }
  const std::string found = folder + "/.found";
  const int descriptor = ::open(found.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(::fchmod(descriptor, 0640), 0);
  ::close(descriptor);
  EXPECT_TRUE(FileLock(found, 0ms).Held());
  struct stat info {};
  ASSERT_EQ(::stat(found.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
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
