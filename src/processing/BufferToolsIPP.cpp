/*
 * Creates five function tables on demand and decides from their version records whether the
 * variant built on them may be used. Each getter goes through the one Singletons object to a
 * holder, which builds and initialises its table once and then keeps returning the same pointer,
 * or null after a failure. IsAvailable and GetDescription fetch all five tables and hand them to
 * TablesAcceptable and DescribeTables, which work on their arguments alone. The image table is
 * required, while the other four may be absent.
 */
#include "processing/BufferToolsIPP.h"

#include <cstdint>
#include <mutex>

namespace {

// A table pointer holds this marker until the table is first requested.
template <class Table>
Table* Marker() {
  // The all-ones address stays distinct from null, which records a failed creation.
  return reinterpret_cast<Table*>(~static_cast<uintptr_t>(0));
}

// One holder per table type: creates the table on first request (thread-safe) and
// deletes it at exit.
template <class Table>
class API_Singleton {
 public:
  ~API_Singleton() {
    // The marker is not an object, so a holder that was never asked for its table must not delete
    // it.
    if (table_ != nullptr && table_ != Marker<Table>()) delete table_;
  }
  Table* Get() {
    // Concurrent first callers wait here until table_ is set. A failed Init stores null, and later
    // calls do not try again.
    std::call_once(once_, [this] {
      Table* table = new (std::nothrow) Table();
      if (table != nullptr && !table->Init()) {
        delete table;
        table = nullptr;
      }
      table_ = table;
    });
    return table_;
  }

 private:
  std::once_flag once_;
  Table* table_ = Marker<Table>();
};

// The five holders in one object, so that they are destroyed together and in reverse
// order (signal domain first, image domain last).
struct API_Singletons {
  API_Singleton<API_IPPI> ippi;
  API_Singleton<API_IPPJ> ippj;
  API_Singleton<API_IPPCV> ippcv;
  API_Singleton<API_IPPCC> ippcc;
  API_Singleton<API_IPPS> ipps;
};

API_Singletons& Singletons() {
  // A function-local static is built on first use, so the getters also work while other static
  // objects are being initialised.
  static API_Singletons singletons;
  return singletons;
}

template <class Table>
const KitVersionRecord* VersionOf(const Table* table) {
  return table ? table->Version() : nullptr;
}

}  // namespace

const char* API_Static::GetLibraryKind() {
  return "Static Lib";
}
const char* API_Static::GetLinkage() {
  return "Static Lib";
}

API_IPPI* GetApiIppi() {
  return Singletons().ippi.Get();
}
API_IPPJ* GetApiIppj() {
  return Singletons().ippj.Get();
}
API_IPPCV* GetApiIppcv() {
  return Singletons().ippcv.Get();
}
API_IPPCC* GetApiIppcc() {
  return Singletons().ippcc.Get();
}
API_IPPS* GetApiIpps() {
  return Singletons().ipps.Get();
}

bool InitKitDispatch() {
  return true;
}

namespace KitVersion {

bool IsAtLeast(const KitVersionRecord* record, int32_t major, int32_t minor) {
  if (record == nullptr) return false;
  // The minor number counts only when the majors match: against 6.1, version 7.0 passes and 6.0
  // fails.
  return record->major > major || (record->major == major && record->minor >= minor);
}

std::string ToText(const KitVersionRecord* record) {
  if (record == nullptr) return std::string();
  std::string text;
  // A null text is replaced by an empty one, since appending a null char pointer is undefined.
  text += record->name ? record->name : "";
  text += ' ';
  text += record->version ? record->version : "";
  text += ' ';
  text += record->buildDate ? record->buildDate : "";
  text += ' ';
  text += std::to_string(record->major) + '.' + std::to_string(record->minor) + '.' +
          std::to_string(record->majorBuild) + '.' + std::to_string(record->build);
  return text;
}

}  // namespace KitVersion

BufferToolsIPP::BufferToolsIPP(uint8_t option) : BufferToolsMMX(option) {
  IsMmxAvailable();
}

bool BufferToolsIPP::TablesAcceptable(const API_IPPI* ippi, const API_IPPJ* ippj,
                                      const API_IPPCV* ippcv, const API_IPPCC* ippcc,
                                      const API_IPPS* ipps) {
  if (ippi == nullptr || !KitVersion::IsAtLeast(ippi->Version(), 6, 1)) return false;
  const KitVersionRecord* others[] = {VersionOf(ippj), VersionOf(ippcv), VersionOf(ippcc),
                                      VersionOf(ipps)};
  // Presence is tracked apart from the record, because a null record alone could mean a missing
  // table, which is allowed, or a table without a version, which is rejected.
  const bool present[] = {ippj != nullptr, ippcv != nullptr, ippcc != nullptr, ipps != nullptr};
  for (int i = 0; i < 4; ++i) {
    if (present[i] && !KitVersion::IsAtLeast(others[i], 6, 1)) return false;
  }
  return true;
}

std::string BufferToolsIPP::DescribeTables(const API_IPPI* ippi, const API_IPPJ* ippj,
                                           const API_IPPCV* ippcv, const API_IPPCC* ippcc,
                                           const API_IPPS* ipps) {
  std::string text;
  if (ippi) text = KitVersion::ToText(ippi->Version());
  const KitVersionRecord* others[] = {VersionOf(ippj), VersionOf(ippcv), VersionOf(ippcc),
                                      VersionOf(ipps)};
  const bool present[] = {ippj != nullptr, ippcv != nullptr, ippcc != nullptr, ipps != nullptr};
  for (int i = 0; i < 4; ++i) {
    if (!present[i]) continue;
    if (!text.empty()) text += ", ";
    text += KitVersion::ToText(others[i]);
  }
  return text;
}

bool BufferToolsIPP::IsAvailable() {
  InitKitDispatch();
  return TablesAcceptable(GetApiIppi(), GetApiIppj(), GetApiIppcv(), GetApiIppcc(), GetApiIpps());
}

const char* BufferToolsIPP::GetDescription() {
  // Built once, when the kit's texts are first non-empty.
  static std::mutex mutex;
  static std::string description;
  std::lock_guard<std::mutex> lock(mutex);
  if (description.empty()) {
    description =
        DescribeTables(GetApiIppi(), GetApiIppj(), GetApiIppcv(), GetApiIppcc(), GetApiIpps());
  }
  // The pointer stays valid after the lock is released, as the string is not changed once it has
  // text.
  return description.c_str();
}

const char* BufferToolsIPP::GetLinkage() {
  API_IPPI* ippi = GetApiIppi();
  return ippi ? ippi->GetLinkage() : "";
}
