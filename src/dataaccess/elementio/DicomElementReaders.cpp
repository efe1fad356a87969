#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/elementio/ElementIOAttributeIds.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/ModalityImageRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// Stores the frame read as the frame's pixel items: one item per sample plane when the
// container is laid out by planes and the read holds the whole native frame, else one item.
// The first item takes over the bytes (or refers to them, when they are memory of the caller's:
// `owned` false); the planes after it point into them.
bool StoreFrame(FrameContainerDataType& frames, FrameDataType& frame, PointerDataType& read,
                uint32_t size, bool owned) {
  const NumberDataType<unsigned int>& samples = frames.GetSamplesPerPixel();
  const CoreDataType<Interlacing::Enum>& interlacing = frames.GetInterlacing();
  const bool byPlanes = !samples.IsUnset() && samples.GetValue() > 1 && !interlacing.IsUnset() &&
                        interlacing.GetValue() == Interlacing::Planar;
  // Compressed bytes, or a read that came back short, are no planes: splitting them at a
  // third of the frame size would point past the bytes read.
  if (!byPlanes || read.IsNull() || read.GetSize() != size) {
    if (!frame.SetFramePixelItem(read.GetData(), read.GetSize(), 0, owned)) return false;
    read.SetOwnership(false);
    return true;
  }
  const uint32_t plane = size / samples.GetValue();
  unsigned char* bytes = read.GetData();
  if (!frame.SetFramePixelItem(bytes, plane, 0, owned)) return false;
  read.SetOwnership(false);
  for (uint32_t k = 1; k < samples.GetValue(); ++k)
    if (!frame.SetFramePixelItem(bytes + uint64_t(k) * plane, plane, k, false)) return false;
  return true;
}

}  // namespace

template <class T>
bool DicomFileDataAdapter::ReadValue(const int32_t& id, T& value, DicomDataElement* parent) {
  if (!ElementValue::IsNull(value)) ElementValue::Reset(value);
  value.SetPresent(false);
  const DicomElementPtr element(FindElement(id, parent, 0));
  if (!element) return true;
  // A list takes the codec's items and keeps its own present flag; a single value takes the
  // codec's value and null flag and keeps its own default.
  value = element->GetCodec().Get(CodecTag<T>());
  value.SetPresent(true);
  return true;
}

#define ZD_DEFINE_READ_ELEMENT(Type)                                     \
  bool DicomFileDataAdapter::ReadElement(const int32_t& id, Type& value, \
                                         DicomDataElement* parent) {     \
    return ReadValue(id, value, parent);                                 \
  }
ZD_ELEMENT_IO_VALUE_TYPES(ZD_DEFINE_READ_ELEMENT)
#undef ZD_DEFINE_READ_ELEMENT

bool DicomFileDataAdapter::ReadElement(const int32_t& id,
                                       SingleSequenceItemDataType<RescaleDataType>& value,
                                       DicomDataElement* parent) {
  return ReadSequenceItem(
      id, value, parent,
      [](DicomFileDataAdapter& adapter, RescaleDataType& rescale, DicomDataElement* item) {
        return adapter.ReadRescale(item, rescale);
      });
}

bool DicomFileDataAdapter::ReadRescale(DicomDataElement* item, RescaleDataType& value) {
  if (!value.IsEmpty()) value.Clear();
  value.SetPresent(false);
  return ReadElement(ElementIOAttributeId::RescaleSlope, value.rescaleSlope, item) &&
         ReadElement(ElementIOAttributeId::RescaleIntercept, value.rescaleIntercept, item) &&
         ReadElement(ElementIOAttributeId::RescaleType, value.rescaleType, item);
}

bool DicomFileDataAdapter::ReadDateAndTime(const int32_t& dateId, const int32_t& timeId,
                                           DateTimeDataType& value, DicomDataElement* parent) {
  value.Reset();
  value.SetPresent(false);
  const DicomElementPtr date(FindElement(dateId, parent, 0));
  if (!date) return true;
  value.SetDateTimeText(date->GetCodec().GetText());
  value.SetPresent(true);
  const DicomElementPtr time(FindElement(timeId, parent, 0));
  if (time) value.SetTimeText(time->GetCodec().GetText());
  return true;
}

bool DicomFileDataAdapter::ReadSecondaryCaptureDateTime(ScImageDataRow& row) {
  return ReadDateAndTime(ElementIOAttributeId::DateOfSecondaryCapture,
                         ElementIOAttributeId::TimeOfSecondaryCapture, row.dateOfSecondaryCapture,
                         nullptr);
}

bool DicomFileDataAdapter::ReadPixelFrame(const int32_t& id, uint32_t index, uint32_t size,
                                          PointerDataType& buffer, DicomDataElement* parent) {
  return ReadPixelFrameInto(id, index, size, buffer, parent, false);
}

bool DicomFileDataAdapter::ReadPixelFrameInto(const int32_t& id, uint32_t index, uint32_t size,
                                              PointerDataType& buffer, DicomDataElement* parent,
                                              bool intoFrameMemory) {
  if (!buffer.IsNull()) buffer.Reset();
  buffer.SetPresent(false);
  const DicomElementPtr element(FindElement(id, parent, 0));
  if (!element) return true;
  element->SetFrameIndex(index);
  element->SetFrameSize(size);
  if (intoFrameMemory) element->SetFrameMemory(m_frameMemory, m_frameMemorySize);
  buffer = element->GetCodec().Get(CodecTag<PointerDataType>());
  buffer.SetPresent(true);
  return true;
}

bool DicomFileDataAdapter::ReadPixelFrames(const int32_t& id, uint32_t first, uint32_t end,
                                           uint32_t size, FrameContainerDataType& frames,
                                           DicomDataElement* parent) {
  // A complete container is read anew; an incomplete one is being filled frame by frame.
  if (!frames.IsIncomplete()) frames.ClearFrames();
  frames.SetPresent(false);
  // The caller's frame memory takes the image's one frame, never an icon's or one of many.
  const bool intoFrameMemory =
      m_frameMemory != nullptr && parent == nullptr && end > first && end - first == 1;
  bool ok = true;
  for (uint32_t index = first; index < end && ok; ++index) {
    FrameDataType* frame = frames.HasFrame(index) ? nullptr : frames.AddFrame(index);
    ok = frame != nullptr;
    if (!ok) break;
    PointerDataType read;
    ReadPixelFrameInto(id, index, size, read, parent, intoFrameMemory);
    // Rows, columns and Number of Frames are numbers of the file: a frame they place beyond the
    // bytes the element holds is refused, never handed on as an empty frame.
    if (read.IsPresent() && read.IsNull()) {
      if (!m_error.IsError())
        m_error.Set(DataAdapterErrorCode::FillRefused, 0,
                    "frame " + std::to_string(index) + " of " + std::to_string(size) +
                        " bytes is not in the Pixel Data of " + m_path);
      ok = false;
      break;
    }
    const bool callers = intoFrameMemory && !read.IsNull() && read.GetData() == m_frameMemory;
    ok = StoreFrame(frames, *frame, read, size, !callers);
  }
  if (!ok) {
    frames.ClearFrames();
    return false;
  }
  frames.SetPresent(frames.GetFrameCount() != 0);
  const DicomElementPtr element(FindElement(id, parent, 0));
  if (element) frames.GetEncapsulated() = IsEncodedPixelData(element.get());
  return true;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
