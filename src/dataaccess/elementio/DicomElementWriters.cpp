/*
 * Writes typed values into the data elements of a DICOM file, finding or creating an element by
 * attribute id and parent item. The WriteElement overloads for plain values share WriteValue,
 * which decides from the null and present flags whether to write. Composite values go to
 * WriteSequenceItem with a callback to WriteItem, which calls WriteElement again for the fields.
 * Pixel data takes its own path through m_pixelEncoder, either frame by frame or as one joined
 * value. False means a failure; what was written before it stays in the data set.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "dataaccess/controllers/DicomFileDataController.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/elementio/ElementIOAttributeIds.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/transformers/DataTransformer.h"
#include "datamodel/DataError.h"
#include "datamodel/ModalityImageRows.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace DicomCodecModule {

namespace {

// Text values: whether the target set holds all of their text.
bool HoldsAll(const WStringDataType& value, const MultiCharSetDataType& target) {
  // The converted text is thrown away; the result of the conversion is what counts.
  std::string text;
  return value.TryGetDicomValue(target, text);
}
bool HoldsAll(const PersonNameDataType& value, const MultiCharSetDataType& target) {
  std::string text;
  return value.TryGetDicomValue(target, text);
}
// The list is tested as one text joined by the backslash, the DICOM separator of multiple values.
bool HoldsAll(const CodecValue::WStringList& value, const MultiCharSetDataType& target) {
  std::string text;
  return value.TryGetDicomValue(target, std::string(1, '\\'), text);
}
bool HoldsAll(const CodecValue::PersonNameList& value, const MultiCharSetDataType& target) {
  // Names are tested one by one up to the first that does not fit. Empty names are passed over,
  // and a list without names counts as held.
  for (const auto& entry : value.GetItems())
    if (!entry.second.IsEmpty() && !HoldsAll(entry.second, target)) return false;
  return true;
}

// Selects the types WriteValue checks against the character set. A type added here needs a
// HoldsAll overload, and an overload added without its type here is not used by WriteValue.
template <class T>
constexpr bool kIsText =
    std::is_same<T, WStringDataType>::value || std::is_same<T, PersonNameDataType>::value ||
    std::is_same<T, CodecValue::WStringList>::value ||
    std::is_same<T, CodecValue::PersonNameList>::value;

// Hands one item's writer to the sequence writers.
template <class Item>
bool WriteOneItem(DicomFileDataAdapter& adapter, const Item& value, DicomDataElement* item) {
  // WriteItem is an overloaded member and cannot be passed on by name alone; the Item of this
  // template picks the overload.
  return adapter.WriteItem(value, item);
}

}  // namespace

void DicomFileDataAdapter::PrepareTextElement(DicomDataElement& element, bool complete,
                                              const int32_t& id) {
  // WriteValue calls this before it hands the text to the codec, so the element already has its
  // character set by then.
  element.SetCharacterSet(GetCharacterSet());
  // Lost text does not stop the write: it is reported as a warning, or passes unreported when
  // there is no controller.
  if (complete || m_dataController == nullptr) return;
  m_dataController->AddError(DataErrorSeverity::Warning, DataErrorCode::IncompatibleValue, id,
                             "Text the Specific Character Set cannot hold is left out");
}

template <class T>
bool DicomFileDataAdapter::WriteValue(const int32_t& id, const T& value, DicomDataElement* parent) {
  const bool null = ElementValue::IsNull(value);
  // Null and not present means nothing to write, which is a success and creates no element. Null
  // but present goes on, so that the element exists. A value that is not null is written whatever
  // its present flag says.
  if (null && !value.IsPresent()) return true;
  const DicomElementPtr element(FindOrCreateElement(id, parent, false));
  if (!element) return false;
  // A type-2 attribute without value stays empty, or keeps the value it already has.
  if (null) return true;
  if constexpr (kIsText<T>) PrepareTextElement(*element, HoldsAll(value, GetCharacterSet()), id);
  element->GetCodec().Set(value);
  return true;
}

#define ZD_DEFINE_WRITE_ELEMENT(Type)                                           \
  bool DicomFileDataAdapter::WriteElement(const int32_t& id, const Type& value, \
                                          DicomDataElement* parent) {           \
    return WriteValue(id, value, parent);                                       \
  }
// A type added to this list gets its WriteElement here and its ReadElement in the reader, which
// expands the same list.
ZD_ELEMENT_IO_VALUE_TYPES(ZD_DEFINE_WRITE_ELEMENT)
#undef ZD_DEFINE_WRITE_ELEMENT

#define ZD_DEFINE_WRITE_SEQUENCE_ITEM(Item)                                              \
  bool DicomFileDataAdapter::WriteElement(const int32_t& id,                             \
                                          const SingleSequenceItemDataType<Item>& value, \
                                          DicomDataElement* parent) {                    \
    return WriteSequenceItem(id, value, parent, WriteOneItem<Item>);                     \
  }
ZD_DEFINE_WRITE_SEQUENCE_ITEM(PixelMeasuresDataType)
ZD_DEFINE_WRITE_SEQUENCE_ITEM(PlanePositionDataType)
ZD_DEFINE_WRITE_SEQUENCE_ITEM(PlaneOrientationDataType)
ZD_DEFINE_WRITE_SEQUENCE_ITEM(XRay3DFrameTypeDataType)
ZD_DEFINE_WRITE_SEQUENCE_ITEM(RescaleDataType)
#undef ZD_DEFINE_WRITE_SEQUENCE_ITEM

bool DicomFileDataAdapter::WriteItem(const RescaleDataType& value, DicomDataElement* item) {
  // An empty value marked present goes on to its fields, where the flags of each field decide
  // whether an empty element is made.
  if (value.IsEmpty() && !value.IsPresent()) return true;
  return WriteElement(ElementIOAttributeId::RescaleSlope, value.rescaleSlope, item) &&
         WriteElement(ElementIOAttributeId::RescaleIntercept, value.rescaleIntercept, item) &&
         WriteElement(ElementIOAttributeId::RescaleType, value.rescaleType, item);
}

bool DicomFileDataAdapter::WriteItem(const PixelMeasuresDataType& value, DicomDataElement* item) {
  if (value.IsEmpty() && !value.IsPresent()) return true;
  return WriteElement(ElementIOAttributeId::PixelSpacing, value.pixelSpacing, item) &&
         WriteElement(ElementIOAttributeId::SliceThickness, value.sliceThickness, item);
}

bool DicomFileDataAdapter::WriteItem(const PlanePositionDataType& value, DicomDataElement* item) {
  if (value.IsEmpty() && !value.IsPresent()) return true;
  return WriteElement(ElementIOAttributeId::ImagePositionPatient, value.imagePositionPatient, item);
}

bool DicomFileDataAdapter::WriteItem(const PlaneOrientationDataType& value,
                                     DicomDataElement* item) {
  if (value.IsEmpty() && !value.IsPresent()) return true;
  return WriteElement(ElementIOAttributeId::ImageOrientationPatient, value.imageOrientationPatient,
                      item);
}

bool DicomFileDataAdapter::WriteItem(const XRay3DFrameTypeDataType& value, DicomDataElement* item) {
  if (value.IsEmpty() && !value.IsPresent()) return true;
  // The chain stops at the first failure: if PixelPresentation fails, FrameType stays in the item
  // and the last three fields are not tried.
  return WriteElement(ElementIOAttributeId::FrameType, value.frameType, item) &&
         WriteElement(ElementIOAttributeId::PixelPresentation, value.pixelPresentation, item) &&
         WriteElement(ElementIOAttributeId::VolumetricProperties, value.volumetricProperties,
                      item) &&
         WriteElement(ElementIOAttributeId::VolumeBasedCalculationTechnique,
                      value.volumeBasedCalculationTechnique, item) &&
         WriteElement(ElementIOAttributeId::ReconstructionIndex, value.reconstructionIndex, item);
}

bool DicomFileDataAdapter::WriteItem(const InstanceReferenceDataType& value,
                                     DicomDataElement* item) {
  if (value.IsEmpty() && !value.IsPresent()) return true;
  // A field that is null and not present is skipped without failing, so a reference without frame
  // numbers can consist of the two UIDs.
  return WriteElement(ElementIOAttributeId::ReferencedSOPClassUID, value.referencedSOPClass,
                      item) &&
         WriteElement(ElementIOAttributeId::ReferencedSOPInstanceUID,
                      value.referencedSOPInstanceUID, item) &&
         WriteElement(ElementIOAttributeId::ReferencedFrameNumber, value.referencedFrameNumbers,
                      item);
}

// One date-time value feeds two elements. The date follows the same null and present rules as
// WriteValue, spelled out here; the time gets them through WriteElement.
bool DicomFileDataAdapter::WriteSecondaryCaptureDateTime(const ScImageDataRow& row) {
  const DateTimeDataType& value = row.dateOfSecondaryCapture;
  if (!value.IsUnset() || value.IsPresent()) {
    const DicomElementPtr date(
        FindOrCreateElement(ElementIOAttributeId::DateOfSecondaryCapture, nullptr, false));
    if (!date) return false;
    if (!value.IsUnset()) date->GetCodec().Set(value);
  }
  return WriteElement(ElementIOAttributeId::TimeOfSecondaryCapture, value, nullptr);
}

bool DicomFileDataAdapter::WritePixelData(const int32_t& id, const FrameContainerDataType& frames,
                                          DicomDataElement* parent) {
  // An incomplete container marked present goes on, and encode then refuses the first frame that
  // is incomplete.
  if (frames.IsIncomplete() && !frames.IsPresent()) return true;
  if (m_pixelEncoder == nullptr) return false;
  // Each encoded frame goes to the codec as the one item of frame 0 of a container of the
  // source's depth; the frame's number says which frame it is.
  FrameContainerDataType carrier;
  carrier.GetBitsAllocated() = frames.GetBitsAllocated();
  carrier.GetBitsStored() = frames.GetBitsStored();
  FrameDataType* frame = carrier.AddFrame(0);
  if (frame == nullptr) return false;
  const uint32_t count = frames.GetFrameCount();
  // The tests run in this order because the source must exist before it is dereferenced. An
  // encoder that succeeds but yields no bytes counts as a failure too.
  auto encode = [&](uint32_t index, PointerDataType& encoded) {
    const FrameDataType* source = frames.GetFrame(index);
    return source != nullptr && !source->IsFrameIncomplete() &&
           m_pixelEncoder->Encode(*source, encoded) && !encoded.IsNull();
  };

  if (m_pixelEncoder->GetEncapsulation() != 0) {
    carrier.GetEncapsulated() = true;
    // The element is told the number of frames before the first one arrives.
    const DicomElementPtr element(FindOrCreatePixelDataElement(id, parent, &count));
    if (!element) return false;
    for (uint32_t index = 0; index < count; ++index) {
      PointerDataType encoded;
      // A failure at frame 3 leaves frames 0 to 2 already handed to the codec.
      if (!encode(index, encoded)) return false;
      frame->SetNumber(index);
      if (!frame->SetFramePixelItem(encoded.GetData(), encoded.GetSize(), 0, false)) return false;
      element->GetCodec().Set(*frame);
      // The item merely refers to the bytes of `encoded`, which is destroyed at the end of this
      // pass, so it has to be dropped first. This also frees item 0 for the next frame.
      frame->ClearFrameItems();
    }
    return true;
  }

  carrier.GetEncapsulated() = false;
  const DicomElementPtr element(FindOrCreateElement(id, parent, false));
  if (!element) return false;
  std::unique_ptr<unsigned char[]> value;
  // 64 bits wide so that the products below do not wrap: 3 frames of 2,000,000,000 bytes give
  // 6,000,000,000, which the limit then refuses.
  uint64_t frameLength = 0;
  for (uint32_t index = 0; index < count; ++index) {
    PointerDataType encoded;
    if (!encode(index, encoded)) return false;
    if (index == 0) {
      // The first frame sets the length for all. With 3 frames of 1000 bytes the value has 3000
      // bytes, and frame 2 starts at offset 2000.
      frameLength = encoded.GetSize();
      // The frames share one value, whose length DICOM counts in 32 bits.
      if (count * frameLength > UINT32_MAX) return false;
      // The nothrow form turns a lack of memory into a false result instead of an exception.
      value.reset(new (std::nothrow) unsigned char[count * frameLength]);
      if (!value) return false;
    } else if (encoded.GetSize() != frameLength) {
      // One value holds equal frames one after the other: a frame of another length has no
      // place in it.
      return false;
    }
    std::memcpy(value.get() + index * frameLength, encoded.GetData(), frameLength);
  }
  if (!frame->SetFramePixelItem(value.get(), count * frameLength, 0, true)) return false;
  // The frame owns the buffer from here on, so the unique_ptr must let go or it would be freed
  // twice. Releasing after the successful call keeps the buffer from leaking on the failure path
  // above.
  value.release();
  element->GetCodec().Set(*frame);
  return true;
}

}  // namespace DicomCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
