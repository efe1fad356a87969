// One pixel zone of an image, as the maker's private attributes Number of Image Pixel Zones
// (0009,1123) and Image Zone Coordinates (0009,1124) carry it: 16 bits of start position and
// 16 bits of width per zone, zones in index order.
#pragma once

#include <string>

#include "datamodel/CoreDataType.h"
#include "datamodel/MultiDataType.h"

namespace ZenaraDental {
namespace DataModule {

class ImageZoneDataType {
 public:
  ImageZoneDataType() = default;
  ImageZoneDataType(const ImageZoneDataType& other) = default;
  virtual ~ImageZoneDataType() = default;

  ImageZoneDataType& operator=(const ImageZoneDataType& other);

  void Clear();
  // A zone lacks its position or its width.
  bool IsIncomplete() const;
  // "Position: 12, Width: 40"
  std::string Describe() const;

  NumberDataType<int> position;
  NumberDataType<int> width;
};

// In a list of zones an incomplete zone is an empty value.
template <>
struct MultiItemTraits<ImageZoneDataType> {
  static void Reset(ImageZoneDataType& item) { item.Clear(); }
  static bool IsNull(const ImageZoneDataType& item) { return item.IsIncomplete(); }
  static std::string Describe(const ImageZoneDataType& item) { return item.Describe(); }
};

}  // namespace DataModule
}  // namespace ZenaraDental
