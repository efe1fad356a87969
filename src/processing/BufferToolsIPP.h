#pragma once
// The optimised variant: the processor-optimised primitives kit reached through five
// tables of entry points. Where a table cannot be bound the variant answers unavailable
// and the instance falls back to the SSE or portable variant.

#include <string>

#include "processing/BufferTools.h"

// The version record a domain's version query returns.
struct KitVersionRecord {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t majorBuild = 0;
  int32_t build = 0;
  char targetCpu[4] = {0, 0, 0, 0};
  const char* name = "";
  const char* version = "";
  const char* buildDate = "";
};

namespace KitVersion {
// The record exists and is version major.minor or newer.
bool IsAtLeast(const KitVersionRecord* record, int32_t major, int32_t minor);
// "name version date major.minor.majorBuild.build"; empty for no record.
std::string ToText(const KitVersionRecord* record);
}  // namespace KitVersion

using KitEntry = void (*)();
using KitVersionQuery = const KitVersionRecord* (*)();

class API_Base {
 public:
  virtual ~API_Base() = default;
  virtual const char* GetLibraryKind() = 0;
  virtual const char* GetLinkage() = 0;
  virtual bool Init() = 0;
};

// A statically linked kit.
class API_Static : public API_Base {
 public:
  const char* GetLibraryKind() override;
  const char* GetLinkage() override;
};

// One domain of the kit: `Count` entries, entry 1 (index 0) being the version query.
template <int Count>
class API_Table : public API_Static {
 public:
  static constexpr int kEntryCount = Count;

  // Binds every entry to the kit's functions; false when the kit is not linked.
  bool Init() override { return false; }

  const KitVersionRecord* Version() const {
    return entry[0] ? reinterpret_cast<KitVersionQuery>(entry[0])() : nullptr;
  }

  KitEntry entry[Count] = {};
};

class API_IPPI : public API_Table<109> {};  // image processing
class API_IPPJ : public API_Table<2> {};    // JPEG
class API_IPPCV : public API_Table<5> {};   // computer vision
class API_IPPCC : public API_Table<5> {};   // colour conversion
class API_IPPS : public API_Table<19> {};   // signal processing

// The tables, created on first request and kept for the process; null when a table
// could not be bound (never requested again).
API_IPPI* GetApiIppi();
API_IPPJ* GetApiIppj();
API_IPPCV* GetApiIppcv();
API_IPPCC* GetApiIppcc();
API_IPPS* GetApiIpps();

// The kit's processor dispatch set-up.
bool InitKitDispatch();

class BufferToolsIPP : public BufferTools {
 public:
  explicit BufferToolsIPP(uint8_t option);

  const char* GetDescription() override;
  const char* GetName() override { return "IPP"; }
  int32_t GetType() override { return 2; }
  const char* GetLinkage() override;
  bool IsAvailable() override;

  // The availability test on a given set of tables (null: missing): the image-domain
  // table must exist, and every existing table must be version 6.1 or newer.
  static bool TablesAcceptable(const API_IPPI* ippi, const API_IPPJ* ippj, const API_IPPCV* ippcv,
                               const API_IPPCC* ippcc, const API_IPPS* ipps);
  // The version texts of the existing tables, joined by ", ".
  static std::string DescribeTables(const API_IPPI* ippi, const API_IPPJ* ippj,
                                    const API_IPPCV* ippcv, const API_IPPCC* ippcc,
                                    const API_IPPS* ipps);
};
