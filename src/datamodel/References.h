// References from an image or a presentation state to other instances and series: items of
// the Referenced Image Sequence (0008,1140) and of Referenced Series Sequence items.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/SOPClass.h"
#include "datamodel/UIDGenerator.h"

namespace ZenaraDental {
namespace DataModule {

// One referenced instance, with the frames referenced in it.
class InstanceReferenceDataType {
 public:
  InstanceReferenceDataType() = default;
  InstanceReferenceDataType(const InstanceReferenceDataType& other) = default;
  virtual ~InstanceReferenceDataType() = default;

  InstanceReferenceDataType& operator=(const InstanceReferenceDataType& other);

  // Resets the three values; their present flags stay.
  void Clear();
  // Neither the SOP class nor the instance UID is set.
  bool IsEmpty() const;
  // The SOP class and the instance UID are both present.
  bool IsPresent() const;
  void SetPresent(bool present);
  bool ContainsFrame(uint32_t frameNumber) const;

  CodedStringDataType<SOPClass::Enum> referencedSOPClass;  // (0008,1150)
  UIDDataType referencedSOPInstanceUID;                    // (0008,1155)
  MultiCodedStringDataType<NumberDataType<unsigned int>, unsigned int>
      referencedFrameNumbers;  // (0008,1160)
};

// One referenced series with the instances referenced in it.
class SeriesReferenceDataType {
 public:
  SeriesReferenceDataType() = default;
  SeriesReferenceDataType(const SeriesReferenceDataType& other) = default;
  virtual ~SeriesReferenceDataType() = default;

  SeriesReferenceDataType& operator=(const SeriesReferenceDataType& other);

  void Clear();
  // No series UID and no reference that is not empty.
  bool IsEmpty() const;
  // The series UID is present and so is the list of references.
  bool IsPresent() const;
  void SetPresent(bool present);

  bool ContainsInstance(const UIDDataType& sopInstanceUID) const;
  bool ContainsFrame(const UIDDataType& sopInstanceUID, uint32_t frameNumber) const;
  // Adds a copy after the last reference; false, adding nothing, for a reference without SOP
  // class or instance UID, or with an instance UID the series already holds.
  bool AddInstance(const InstanceReferenceDataType& reference);

  UIDDataType seriesInstanceUID;  // (0020,000E)
  CoreMultiDataType<InstanceReferenceDataType, unsigned int> referencedInstances;
};

// In a described list an empty reference is left out and the others are only marked.
template <class Reference>
struct ReferenceItemTraits {
  static void Reset(Reference& item) { item.Clear(); }
  static bool IsNull(const Reference& item) { return item.IsEmpty(); }
  static std::string Describe(const Reference&) { return "WIP...."; }
};

template <>
struct MultiItemTraits<InstanceReferenceDataType> : ReferenceItemTraits<InstanceReferenceDataType> {
};
template <>
struct MultiItemTraits<SeriesReferenceDataType> : ReferenceItemTraits<SeriesReferenceDataType> {};

}  // namespace DataModule
}  // namespace ZenaraDental
