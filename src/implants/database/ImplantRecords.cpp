/*
 * Builds a filter whose ignore flags all start at one value, and carries a sort choice from one
 * filter to another while the values to match stay as they are.
 */
#include "implants/database/ImplantRecords.h"

namespace ZenaraDental {

// False makes the seven fields count; `favorite` has no ignore flag.
sImplantFilter::sImplantFilter(bool ignoreAll)
    : ignoreManufacturer(ignoreAll),
      ignoreBrand(ignoreAll),
      ignoreModel(ignoreAll),
      ignoreLength(ignoreAll),
      ignoreApicalDiameter(ignoreAll),
      ignoreDiameter(ignoreAll),
      ignoreIsSystem(ignoreAll) {}

void CopyFilterOptions(const sImplantFilter& from, sImplantFilter& to) {
  to.orderByManufacturer = from.orderByManufacturer;
  to.orderByBrand = from.orderByBrand;
  to.orderByModel = from.orderByModel;
  to.orderByLength = from.orderByLength;
  to.orderByDiameter = from.orderByDiameter;
  to.orderByApicalDiameter = from.orderByApicalDiameter;
  to.descending = from.descending;
}

}  // namespace ZenaraDental
