/*
 * Treats intercept and slope as one rescale that is usable only when both are set.
 */
#include "datamodel/RescaleDataType.h"

#include <ios>

namespace ZenaraDental {
namespace DataModule {

ZD_DEFINE_COMPOSITE_VALUE(RescaleDataType, ZD_RESCALE_MEMBERS)

bool RescaleDataType::IsEmpty() const {
  // One missing number is enough to make it empty. The rescale type has no say, neither here nor
  // in the present state.
  return rescaleIntercept.IsUnset() || rescaleSlope.IsUnset();
}

bool RescaleDataType::IsPresent() const {
  return rescaleIntercept.IsPresent() && rescaleSlope.IsPresent();
}

void RescaleDataType::SetPresent(bool present) {
  rescaleSlope.SetPresent(present);
  rescaleIntercept.SetPresent(present);
}

std::string RescaleDataType::ToString(const std::string& separator) const {
  return rescaleIntercept.ToString(std::ios_base::scientific) + separator +
         rescaleSlope.ToString(std::ios_base::scientific) + separator + rescaleType.ToString();
}

}  // namespace DataModule
}  // namespace ZenaraDental
