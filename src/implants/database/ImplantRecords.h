// One implant's description and a query filter, exchanged between the implant database, the
// catalogue manager and the library windows; and the receiver of query rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZenaraDental {

struct sImplant {
  std::string modelName;
  std::string templateName;
  double length = 0.0;
  double apicalDiameter = 0.0;
  double diameter = 0.0;
  bool isSystem = false;
  bool favorite = false;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
  // The installed version of the manufacturer's library.
  std::string manufacturerCustomData = "0";
  std::string version = "0";
  std::string insertTime;
  std::string updateTime;
  std::string manufacturerName;
  std::string brandName;
};

using ImplantVector = std::vector<sImplant>;

// The embedded implant holds the values to match. `favorite` set restricts to favourites.
struct sImplantFilter : sImplant {
  // True: a filter that matches everything (clear the flags of the fields to test).
  explicit sImplantFilter(bool ignoreAll = true);

  bool ignoreManufacturer, ignoreBrand, ignoreModel, ignoreLength, ignoreApicalDiameter,
      ignoreDiameter, ignoreIsSystem;
  bool orderByManufacturer = false, orderByBrand = false, orderByModel = false,
       orderByLength = false, orderByDiameter = false, orderByApicalDiameter = false,
       orderByUpdateTime = false, orderByInsertTime = false;
  bool exactManufacturer = false, exactBrand = false, exactModel = false;
  bool descending = false;
};

// Copies the sort choice (six order flags and the direction; not the two time orders).
void CopyFilterOptions(const sImplantFilter& from, sImplantFilter& to);

// Receives the rows of a query.
class IDataDestImplant {
 public:
  virtual bool Add(const sImplant& implant) = 0;
  virtual void Clear() = 0;
  virtual ~IDataDestImplant() = default;
};

// A statement the data base file could not take: whether its disk was full, and SQLite's
// words for it.
struct sRefusal {
  bool diskFull = false;
  std::string message;
};

}  // namespace ZenaraDental
