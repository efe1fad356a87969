/*
 * Keeps references to instances, grouped by series, and answers whether an instance or one of its
 * frames is among them. A series entry searches its instances and leaves the frame test to each of
 * them. AddInstance keeps instance UIDs unique within a series, but the lists are public, so code
 * that fills them directly bypasses that check.
 */
#include "datamodel/References.h"

namespace ZenaraDental {
namespace DataModule {

InstanceReferenceDataType& InstanceReferenceDataType::operator=(
    const InstanceReferenceDataType& other) {
  // Without this test, Clear would wipe the values before they are copied.
  if (this == &other) return *this;
  Clear();
  referencedSOPClass = other.referencedSOPClass;
  referencedSOPInstanceUID = other.referencedSOPInstanceUID;
  referencedFrameNumbers = other.referencedFrameNumbers;
  return *this;
}

void InstanceReferenceDataType::Clear() {
  referencedSOPClass.Reset();
  referencedSOPInstanceUID.Reset();
  referencedFrameNumbers.Reset();
}

// Frame numbers do not count: a reference holding nothing else is still empty. One with only a
// class or only a UID is not empty, yet AddInstance refuses it.
bool InstanceReferenceDataType::IsEmpty() const {
  return referencedSOPClass.IsUnset() && referencedSOPInstanceUID.IsUnset();
}

bool InstanceReferenceDataType::IsPresent() const {
  return referencedSOPClass.IsPresent() && referencedSOPInstanceUID.IsPresent();
}

// The frame list keeps its own present flag, which IsPresent does not consult either.
void InstanceReferenceDataType::SetPresent(bool present) {
  referencedSOPClass.SetPresent(present);
  referencedSOPInstanceUID.SetPresent(present);
}

// Unset entries are skipped, so their stored value cannot match by chance. An empty list contains
// no frame.
bool InstanceReferenceDataType::ContainsFrame(uint32_t frameNumber) const {
  for (const auto& entry : referencedFrameNumbers.GetItems())
    if (!entry.second.IsUnset() && entry.second.GetValue() == frameNumber) return true;
  return false;
}

SeriesReferenceDataType& SeriesReferenceDataType::operator=(const SeriesReferenceDataType& other) {
  if (this == &other) return *this;
  Clear();
  seriesInstanceUID = other.seriesInstanceUID;
  referencedInstances = other.referencedInstances;
  return *this;
}

void SeriesReferenceDataType::Clear() {
  seriesInstanceUID.Reset();
  referencedInstances.Reset();
}

bool SeriesReferenceDataType::IsEmpty() const {
  return seriesInstanceUID.IsUnset() && referencedInstances.IsNull();
}

bool SeriesReferenceDataType::IsPresent() const {
  return seriesInstanceUID.IsPresent() && referencedInstances.IsPresent();
}

void SeriesReferenceDataType::SetPresent(bool present) {
  seriesInstanceUID.SetPresent(present);
  referencedInstances.SetPresent(present);
}

bool SeriesReferenceDataType::ContainsInstance(const UIDDataType& sopInstanceUID) const {
  for (const auto& entry : referencedInstances.GetItems())
    if (entry.second.referencedSOPInstanceUID.Equals(sopInstanceUID)) return true;
  return false;
}

bool SeriesReferenceDataType::ContainsFrame(const UIDDataType& sopInstanceUID,
                                            uint32_t frameNumber) const {
  for (const auto& entry : referencedInstances.GetItems()) {
    const InstanceReferenceDataType& reference = entry.second;
    // Both conditions must hold for the same reference. The search goes on after a UID match
    // without the frame, as a directly filled list may hold that UID again.
    if (reference.referencedSOPInstanceUID.Equals(sopInstanceUID) &&
        reference.ContainsFrame(frameNumber))
      return true;
  }
  return false;
}

bool SeriesReferenceDataType::AddInstance(const InstanceReferenceDataType& reference) {
  if (reference.referencedSOPClass.IsUnset() || reference.referencedSOPInstanceUID.IsUnset())
    return false;
  if (ContainsInstance(reference.referencedSOPInstanceUID)) return false;
  // After the last key rather than at the count, so a list with a gap loses no reference.
  const auto& items = referencedInstances.GetItems();
  // With keys 0 and 2 the new key is 3; the count, 2, would overwrite the last reference.
  const unsigned int index = items.empty() ? 0u : items.rbegin()->first + 1u;
  referencedInstances[index] = reference;
  return true;
}

}  // namespace DataModule
}  // namespace ZenaraDental
