#include "datamodel/RescaleDataType.h"

#include <ios>

namespace ZenaraDental {
namespace DataModule {

RescaleDataType::RescaleDataType(const RescaleDataType& other) { CopyMembers(other); }

RescaleDataType::~RescaleDataType() { Clear(); }

RescaleDataType& RescaleDataType::operator=(const RescaleDataType& other) {
  if (this == &other) return *this;
  Clear();
  CopyMembers(other);
  return *this;
}

void RescaleDataType::CopyMembers(const RescaleDataType& other) {
  ZD_RESCALE_MEMBERS(ZD_COPY_MEMBER)
}

void RescaleDataType::Clear() { ZD_RESCALE_MEMBERS(ZD_RESET_MEMBER) }

bool RescaleDataType::IsEmpty() const {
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
