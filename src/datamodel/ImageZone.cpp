/*
 * Copies, clears and describes one pixel zone, which is complete once both its position and its
 * width are set.
 */
#include "datamodel/ImageZone.h"

namespace ZenaraDental {
namespace DataModule {

ImageZoneDataType& ImageZoneDataType::operator=(const ImageZoneDataType& other) {
  // Without this test, assigning a zone to itself would clear its values before they were copied.
  if (this == &other) return *this;
  Clear();
  position = other.position;
  width = other.width;
  return *this;
}

void ImageZoneDataType::Clear() {
  position.Reset();
  width.Reset();
}

bool ImageZoneDataType::IsIncomplete() const {
  return position.IsUnset() || width.IsUnset();
}

std::string ImageZoneDataType::Describe() const {
  return "Position: " + IntToString(position.GetValue()) +
         ", Width: " + IntToString(width.GetValue());
}

}  // namespace DataModule
}  // namespace ZenaraDental
