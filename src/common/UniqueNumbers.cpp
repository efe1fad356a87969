/*
 * Computes a machine number and random decimal UIDs, keeping the number and the random engine in
 * function-local statics set up on first use.
 */
#include "common/UniqueNumbers.h"

#include <fstream>
#include <mutex>
#include <random>

namespace ZenaraDental {

namespace {

uint32_t ReadMachineIdNumber() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    // An unreadable file or an id under 8 characters moves on to the next path.
    if (!(in >> id) || id.size() < 8) continue;
    uint32_t value = 0;
    bool hex = true;
    for (std::size_t i = 0; i < 8 && hex; ++i) {
      const char c = id[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      hex = digit >= 0;
      // Each digit pushes the earlier ones up four bits: "1a2b3c4d" gives 0x1A2B3C4D.
      value = (value << 4) | static_cast<uint32_t>(digit & 0xF);
    }
    if (hex) return value;
  }
  return 0;
}

}  // namespace

uint32_t MachineIdNumber() {
  // A result of 0 is kept too, so an id file appearing later goes unnoticed.
  static const uint32_t number = ReadMachineIdNumber();
  return number;
}

std::string UuidDerivedUid() {
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  unsigned __int128 value;
  {
    // The engine is shared between threads, and both draws change its state.
    std::lock_guard<std::mutex> lock(mutex);
    value = (static_cast<unsigned __int128>(engine()) << 64) | engine();
  }
  // Version 4 and the RFC 4122 variant.
  value = (value & ~(static_cast<unsigned __int128>(0xF000) << 64)) |
          (static_cast<unsigned __int128>(0x4000) << 64);
  // Only the low half's top two bits change: a top byte 0xFF becomes 0xBF.
  value = (value & ~(static_cast<unsigned __int128>(0xC0) << 56)) |
          (static_cast<unsigned __int128>(0x80) << 56);
  std::string digits;
  // Digits come lowest first, hence the insertion in front: 123 grows as 3, 23, 123.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return "2.25." + digits;
}

}  // namespace ZenaraDental
