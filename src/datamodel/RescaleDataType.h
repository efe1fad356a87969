// The rescale of stored pixel values to output units: Rescale Intercept (0028,1052), Rescale
// Slope (0028,1053) and Rescale Type (0028,1054), as an image carries them and as the Pixel
// Value Transformation Sequence (0028,9145) of an enhanced image does.
#pragma once

#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/MemberList.h"

namespace ZenaraDental {
namespace DataModule {

#define ZD_RESCALE_MEMBERS(X)                 \
  X(NumberDataType<double>, rescaleIntercept) \
  X(NumberDataType<double>, rescaleSlope)     \
  X(CodedStringDataType<ModalityLUTType::Enum>, rescaleType)

// Its present state is that of its two numbers: there is no flag of its own.
class RescaleDataType {
 public:
  RescaleDataType() = default;
  RescaleDataType(const RescaleDataType& other);
  virtual ~RescaleDataType();

  // Values, unset flags, present flags and code text; the defaults stay.
  RescaleDataType& operator=(const RescaleDataType& other);

  // Resets the members; their present flags stay.
  void Clear();
  // Without both numbers there is no rescale to apply (a missing slope is not taken as 1).
  bool IsEmpty() const;
  bool IsPresent() const;
  // The flags of the two numbers.
  void SetPresent(bool present);
  // "-1.02400000E+03 - 5.00000000E-01 - HU" for the separator " - ".
  std::string ToString(const std::string& separator) const;

  ZD_RESCALE_MEMBERS(ZD_DECLARE_MEMBER)
};

template <>
struct MultiItemTraits<RescaleDataType> : CompositeItemTraits<RescaleDataType> {};

}  // namespace DataModule
}  // namespace ZenaraDental
