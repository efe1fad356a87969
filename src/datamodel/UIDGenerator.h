// New DICOM unique identifiers under the organisation UID root: root "." type "." followed
// either by a caller's suffix or by [machine number "."] date-time "." [process id "."]
// counter. The type number tells what the UID is for (2 instances, 3 series, 4 studies, ...).
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CoreDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The longest UID DICOM allows.
constexpr std::size_t kMaxUIDLength = 64;

class UIDGenerator {
 public:
  explicit UIDGenerator(const std::string& root) : m_root(root) {}
  virtual ~UIDGenerator() = default;

  // The single generator, under the organisation UID root.
  static UIDGenerator& GetInstance();

  std::string GenerateUID(int32_t type, const std::string& suffix) const {
    return Generate(m_root, type, suffix);
  }
  // Never longer than 64 characters: the machine number is left out where it would not fit,
  // and a UID that still would not fit (a very long root or suffix) is replaced by one derived
  // from a random UUID under 2.25.
  virtual std::string Generate(const std::string& root, int32_t type,
                               const std::string& suffix) const;

  const std::string& GetRoot() const { return m_root; }

 private:
  std::string m_root;
};

std::string GenerateUID(int32_t type, const std::string& suffix);

// The process-wide counter of generated UIDs: 1 for the first, then 2, 3, ... Safe on any
// thread.
int32_t GetNextUIDCounter();

// A number that stands for this machine (the first 32 bits of systemd's machine id), or 0
// when there is none.
uint32_t GetSystemVolumeSerial();

// A UID text whose default value is a freshly generated UID: it counts as unset until it is
// assigned or AssignDefault is called, and Reset brings the generated UID back.
class UIDDataType : public StringDataType {
 public:
  UIDDataType() { Generate(1, std::string()); }
  UIDDataType(int32_t type, const std::string& suffix) { Generate(type, suffix); }
  // The text as a set value, over a freshly generated default.
  UIDDataType(const std::string& uid) {
    Generate(1, std::string());
    Assign(uid);
  }
  UIDDataType(const char* uid) : UIDDataType(std::string(uid ? uid : "")) {}
  UIDDataType(const UIDDataType& other) = default;
  UIDDataType& operator=(const UIDDataType& other) = default;
  using StringDataType::operator=;

  // A new UID becomes default and value; the value counts as unset.
  void Generate(int32_t type, const std::string& suffix);
  // The generated default becomes the set value.
  void AssignDefault();
};

}  // namespace DataModule
}  // namespace ZenaraDental
