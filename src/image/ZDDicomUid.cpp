/*
 * Checks and generates DICOM UIDs under a root that can be changed at run time. The root is shared
 * state behind one mutex, and GenerateDicomUid works from a copy taken under it. An atomic counter
 * separates UIDs made in the same second by one process.
 */
#include "image/ZDDicomUid.h"

#include <unistd.h>

#include <atomic>
#include <ctime>
#include <mutex>

#include "common/UniqueNumbers.h"

namespace {

constexpr size_t kMaxUidLength = 64;
// The program's organisation root, as the data model's UID generator uses it.
const char kDefaultRoot[] = "1.3.6.1.4.1.59642";

// Built on first use, so initialisers of other files can already call in.
std::mutex& RootMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& Root() {
  static std::string root = kDefaultRoot;
  return root;
}

}  // namespace

bool IsValidDicomUid(const std::string& uid) {
  if (uid.empty() || uid.size() > kMaxUidLength) return false;
  size_t start = 0;
  for (;;) {
    const size_t dot = uid.find('.', start);
    const size_t end = dot == std::string::npos ? uid.size() : dot;
    // An empty component means a leading, trailing or doubled dot, as in "1..2".
    if (end == start) return false;
    // A lone "0" is a valid component, "05" is not.
    if (uid[start] == '0' && end - start > 1) return false;
    for (size_t i = start; i < end; ++i)
      if (uid[i] < '0' || uid[i] > '9') return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

bool SetDicomUidRoot(const std::string& root) {
  if (!IsValidDicomUid(root)) return false;
  std::lock_guard<std::mutex> lock(RootMutex());
  Root() = root;
  return true;
}

std::string GetDicomUidRoot() {
  std::lock_guard<std::mutex> lock(RootMutex());
  return Root();
}

std::string GenerateDicomUid(int type) {
  static std::atomic<unsigned> counter{1};
  char stamp[16] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  const std::string tail = std::string(stamp) + "." + std::to_string(getpid()) + "." +
                           std::to_string(counter.fetch_add(1));
  const std::string head = GetDicomUidRoot() + "." + std::to_string(type) + ".";
  const uint32_t machine = ZenaraDental::MachineIdNumber();
  if (machine != 0) {
    const std::string uid = head + std::to_string(machine) + "." + tail;
    // With the default root, a one-digit type and a ten-digit machine number, 31 characters
    // precede the tail, which leaves 33 for it.
    if (uid.size() <= kMaxUidLength) return uid;
  }
  if (head.size() + tail.size() <= kMaxUidLength) return head + tail;
  return ZenaraDental::UuidDerivedUid();
}
