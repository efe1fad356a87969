// The image references of grayscale presentation states.
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

// Wraps one frame number as a list with the single key 0, so that the single-frame calls can use
// the same path as the list calls.
FrameNumberListDataType OneFrame(uint32_t frameNumber) {
  FrameNumberListDataType frames;
  frames[0] = frameNumber;
  return frames;
}

}  // namespace

// Finds the entry of a series or appends one. An unset UID matches only an entry whose UID is also
// unset, so references without a known series gather in one entry instead of adding a new one each
// time.
SeriesReferenceDataType& GrayscalePresentationStateDataRow::SeriesEntry(
    const UIDDataType& seriesUID) {
  for (auto& entry : referencedSeriesSequence.GetItems()) {
    const UIDDataType& uid = entry.second.seriesInstanceUID;
    const bool matches = seriesUID.IsUnset() ? uid.IsUnset() : uid.Equals(seriesUID);
    if (matches) return referencedSeriesSequence[entry.first];
  }
  const auto& items = referencedSeriesSequence.GetItems();
  // The new key follows the last one: with keys 0 and 3 it is 4, and an empty sequence starts at
  // 0. Using the count, 2 here, could land on a key already taken once there are gaps.
  const unsigned int index = items.empty() ? 0u : items.rbegin()->first + 1u;
  SeriesReferenceDataType& entry = referencedSeriesSequence[index];
  if (!seriesUID.IsUnset()) entry.seriesInstanceUID = seriesUID;
  return entry;
}

// The common end of all the adding methods. It builds the reference and leaves the decision to
// AddInstance, which refuses one without SOP class or instance UID and an instance the series
// already holds. The duplicate check covers this series entry only, not the whole sequence.
bool GrayscalePresentationStateDataRow::AddReference(
    const UIDDataType& seriesUID, const UIDDataType& sopInstanceUID,
    const CodedStringDataType<SOPClass::Enum>& sopClass, const FrameNumberListDataType* frames) {
  SeriesReferenceDataType& entry = SeriesEntry(seriesUID);
  InstanceReferenceDataType reference;
  reference.referencedSOPClass = sopClass;             // with its code
  reference.referencedSOPClass = sopClass.GetValue();  // and set, whatever the source was
  if (!sopInstanceUID.IsUnset()) reference.referencedSOPInstanceUID = sopInstanceUID;
  // A null pointer means that no frames were named, and the list stays empty. Frames for an
  // instance already referenced are not merged into it: the whole call returns false.
  if (frames != nullptr) reference.referencedFrameNumbers = *frames;
  return entry.AddInstance(reference);
}

// Takes the series UID from the series the row belongs to, and the instance UID and SOP class from
// the row itself. Without a series nothing is added.
bool GrayscalePresentationStateDataRow::AddRowReference(InstanceDataRow* row,
                                                        const FrameNumberListDataType* frames) {
  SeriesDataRow* series = GetSeriesOfInstanceRow(row);
  if (series == nullptr) return false;
  return AddReference(series->seriesInstanceUID, row->sopInstanceUID, row->sopClass, frames);
}

bool GrayscalePresentationStateDataRow::AddReferencedImage(const UIDDataType& seriesUID,
                                                           const UIDDataType& sopInstanceUID,
                                                           SOPClass::Enum sopClass,
                                                           const FrameNumberListDataType& frames) {
  return AddReference(seriesUID, sopInstanceUID, CodedStringDataType<SOPClass::Enum>(sopClass),
                      &frames);
}

bool GrayscalePresentationStateDataRow::AddReferencedFrame(const UIDDataType& seriesUID,
                                                           const UIDDataType& sopInstanceUID,
                                                           SOPClass::Enum sopClass,
                                                           uint32_t frameNumber) {
  // The temporary list lives until the call returns, and the reference keeps its own copy.
  return AddReferencedImage(seriesUID, sopInstanceUID, sopClass, OneFrame(frameNumber));
}

bool GrayscalePresentationStateDataRow::AddReferencedImage(const UIDDataType& seriesUID,
                                                           const UIDDataType& sopInstanceUID,
                                                           SOPClass::Enum sopClass) {
  return AddReference(seriesUID, sopInstanceUID, CodedStringDataType<SOPClass::Enum>(sopClass),
                      nullptr);
}

bool GrayscalePresentationStateDataRow::AddReferencedImageRow(
    InstanceDataRow* row, const FrameNumberListDataType& frames) {
  return AddRowReference(row, &frames);
}

bool GrayscalePresentationStateDataRow::AddReferencedImageRowFrame(InstanceDataRow* row,
                                                                   uint32_t frameNumber) {
  // A named list is needed because AddRowReference takes a pointer, where null would mean no
  // frames.
  const FrameNumberListDataType frames = OneFrame(frameNumber);
  return AddRowReference(row, &frames);
}

bool GrayscalePresentationStateDataRow::AddReferencedImageRow(InstanceDataRow* row) {
  return AddRowReference(row, nullptr);
}

// Searches every series, since the caller gives no series UID. A reference added without frame
// numbers does not match here, whatever the number; ReferencesInstance is the question to ask for
// it.
bool GrayscalePresentationStateDataRow::ReferencesFrame(const UIDDataType& sopInstanceUID,
                                                        uint32_t frameNumber) const {
  for (const auto& entry : referencedSeriesSequence.GetItems())
    if (entry.second.ContainsFrame(sopInstanceUID, frameNumber)) return true;
  return false;
}

bool GrayscalePresentationStateDataRow::ReferencesInstance(
    const UIDDataType& sopInstanceUID) const {
  for (const auto& entry : referencedSeriesSequence.GetItems())
    if (entry.second.ContainsInstance(sopInstanceUID)) return true;
  return false;
}

// A null row counts as not referenced, so callers need not check it first.
bool GrayscalePresentationStateDataRow::ReferencesRowFrame(const InstanceDataRow* row,
                                                           uint32_t frameNumber) const {
  return row != nullptr && ReferencesFrame(row->sopInstanceUID, frameNumber);
}

bool GrayscalePresentationStateDataRow::ReferencesRow(const InstanceDataRow* row) const {
  return row != nullptr && ReferencesInstance(row->sopInstanceUID);
}

}  // namespace DataModule
}  // namespace ZenaraDental
