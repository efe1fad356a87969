/*
 * Builds a UID from a root, a type number and either the caller's suffix or a tail of date-time,
 * process id and counter. GenerateUID and UIDDataType::Generate both go through the single
 * generator, so they share one root and one process-wide counter, which is advanced under a mutex.
 * A UIDDataType keeps the generated text as both default and value, and a flag tells whether it
 * counts as set.
 */
#include "datamodel/UIDGenerator.h"

#include <unistd.h>

#include <mutex>

#include "common/Mutex.h"
#include "common/UniqueNumbers.h"
#include "datamodel/DateTimeDataType.h"
#include "datamodel/OrganisationUID.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

ZenaraDental::Mutex& CounterMutex() {
  static ZenaraDental::Mutex mutex;
  return mutex;
}

int32_t g_counter = 1;

}  // namespace

UIDGenerator& UIDGenerator::GetInstance() {
  static UIDGenerator generator(GetOrganisationUIDRoot());
  return generator;
}

std::string UIDGenerator::Generate(const std::string& root, int32_t type,
                                   const std::string& suffix) const {
  const std::string head = root + "." + IntToString(type) + ".";
  // A suffix that would pass the limit is dropped whole, not cut, and the generated tail takes its
  // place. With a root of 20 characters and type 2 the head has 23, so a suffix of up to 41 is
  // used.
  if (!suffix.empty() && head.size() + suffix.size() <= kMaxUIDLength) return head + suffix;

  const uint32_t serial = GetSystemVolumeSerial();
  const pid_t processId = getpid();
  std::string tail = DateTimeDataType(date_time::Now()).Format(DateTimeKind::DateTime) + ".";
  if (processId != 0) tail += IntToString(static_cast<int32_t>(processId)) + ".";
  const int32_t counter = GetNextUIDCounter();
  if (counter != 0) tail += UIntToString(static_cast<uint32_t>(counter));

  const std::string machine = serial != 0 ? UIntToString(serial) + "." : std::string();
  if (head.size() + machine.size() + tail.size() <= kMaxUIDLength) return head + machine + tail;
  if (head.size() + tail.size() <= kMaxUIDLength) return head + tail;
  return UuidDerivedUid();
}

std::string GenerateUID(int32_t type, const std::string& suffix) {
  static UIDGenerator& generator = UIDGenerator::GetInstance();
  return generator.GenerateUID(type, suffix);
}

int32_t GetNextUIDCounter() {
  std::lock_guard<ZenaraDental::Mutex> lock(CounterMutex());
  const int32_t value = g_counter;
  // Wraps as the 32-bit counter always did, without signed overflow.
  g_counter = static_cast<int32_t>(static_cast<uint32_t>(g_counter) + 1u);
  return value;
}

uint32_t GetSystemVolumeSerial() { return MachineIdNumber(); }

void UIDDataType::Generate(int32_t type, const std::string& suffix) {
  const std::string uid = UIDGenerator::GetInstance().GenerateUID(type, suffix);
  m_default = uid;
  m_value = uid;
  m_unset = true;
}

void UIDDataType::AssignDefault() {
  m_value = m_default;
  m_unset = false;
}

}  // namespace DataModule
}  // namespace ZenaraDental
