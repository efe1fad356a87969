#include "image/ZDDicomUid.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>

namespace {

constexpr size_t kMaxUidLength = 64;
// UUID 98b94726-3505-48cc-a43b-a31a110ba6f9, drawn once for this program.
const char kProgramImplementationClassUid[] = "2.25.203004673356297284538287895010716919545";

std::mutex& RootMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& Root() {
  static std::string root;
  return root;
}

std::string UuidDerivedUid() {
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  unsigned __int128 value;
  {
    std::lock_guard<std::mutex> lock(mutex);
    value = (static_cast<unsigned __int128>(engine()) << 64) | engine();
  }
  // Version 4 (random) and the RFC 4122 variant.
  value &= ~(static_cast<unsigned __int128>(0xF000) << 64);
  value |= static_cast<unsigned __int128>(0x4000) << 64;
  value &= ~(static_cast<unsigned __int128>(0xC0) << 56);
  value |= static_cast<unsigned __int128>(0x80) << 56;
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return "2.25." + digits;
}

// The first 8 hex digits of the machine id as a decimal number; empty when it cannot be read.
std::string MachineNumber() {
  static const std::string number = [] {
    std::ifstream in("/etc/machine-id");
    std::string id;
    if (!(in >> id) || id.size() < 8) return std::string();
    unsigned long value = 0;
    for (size_t i = 0; i < 8; ++i) {
      const char c = id[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return std::string();
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return std::to_string(value);
  }();
  return number;
}

}  // namespace

bool IsValidDicomUid(const std::string& uid) {
  if (uid.empty() || uid.size() > kMaxUidLength) return false;
  size_t start = 0;
  for (;;) {
    const size_t dot = uid.find('.', start);
    const size_t end = dot == std::string::npos ? uid.size() : dot;
    if (end == start) return false;
    if (uid[start] == '0' && end - start > 1) return false;
    for (size_t i = start; i < end; ++i)
      if (uid[i] < '0' || uid[i] > '9') return false;
    if (dot == std::string::npos) return true;
    start = dot + 1;
  }
}

bool SetDicomUidRoot(const std::string& root) {
  if (!root.empty() && !IsValidDicomUid(root)) return false;
  std::lock_guard<std::mutex> lock(RootMutex());
  Root() = root;
  return true;
}

std::string GetDicomUidRoot() {
  std::lock_guard<std::mutex> lock(RootMutex());
  return Root();
}

std::string DicomImplementationClassUid() {
  const std::string root = GetDicomUidRoot();
  return root.empty() ? std::string(kProgramImplementationClassUid) : root;
}

std::string GenerateDicomUid(int type) {
  static std::atomic<unsigned> counter{1};
  const std::string root = GetDicomUidRoot();
  if (root.empty()) return UuidDerivedUid();

  char stamp[16] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
  const std::string tail = std::string(stamp) + "." + std::to_string(getpid()) + "." +
                           std::to_string(counter.fetch_add(1));
  const std::string head = root + "." + std::to_string(type) + ".";
  const std::string machine = MachineNumber();
  if (!machine.empty() && head.size() + machine.size() + 1 + tail.size() <= kMaxUidLength)
    return head + machine + "." + tail;
  if (head.size() + tail.size() <= kMaxUidLength) return head + tail;
  return UuidDerivedUid();
}
