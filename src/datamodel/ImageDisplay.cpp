/*
 * Holds the display windows, look-up tables and pixel values of an image, and tells which of them
 * carry usable content. A table's descriptor is widened to in-memory sizes when set and narrowed
 * again when fetched for writing. The emptiness tests build on each other, from window and table
 * up to the modality and VOI transformations.
 */
#include "datamodel/ImageDisplay.h"

#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {

ZD_DEFINE_COMPOSITE_VALUE(WindowDataType, ZD_WINDOW_MEMBERS)

bool WindowDataType::IsIncomplete() const {
  return center.IsUnset() || width.IsUnset();
}

bool WindowDataType::IsPresent() const {
  return center.IsPresent() && width.IsPresent();
}

// The explanation's own flag is left alone, matching IsPresent, which ignores it too.
void WindowDataType::SetPresent(bool present) {
  center.SetPresent(present);
  width.SetPresent(present);
}

std::string WindowDataType::ToString(const std::string& separator) const {
  // The same form as a rescale's.
  return center.ToString(std::ios_base::scientific) + separator +
         width.ToString(std::ios_base::scientific) + separator + explanation.ToString();
}

ZD_DEFINE_COMPOSITE_VALUE(LUTDataType, ZD_LUT_MEMBERS, present = other.present;)

void LUTDataType::SetPresent(bool isPresent) {
  present = isPresent;
  data.SetPresent(isPresent);
}

// For example, 0 entries of 12 bits become 65536 entries with 16 bits allocated, 12 stored and
// high bit 11.
bool LUTDataType::SetDescriptor(const NumberDataType<int>& entries,
                                const NumberDataType<int>& firstMapped,
                                const NumberDataType<int>& bitsPerEntry) {
  // Tested before anything is assigned, so a partial descriptor leaves the table as it was.
  if (entries.IsUnset() || firstMapped.IsUnset() || bitsPerEntry.IsUnset()) return false;
  SetPresent(true);
  const int32_t count = entries.GetValue();
  numberOfEntries = count == 0 ? 65536 : count;
  firstMappedValue = firstMapped;
  const int32_t bits = bitsPerEntry.GetValue();
  bitsAllocated = bits <= 8 ? 8 : 16;
  bitsStored = bitsPerEntry;
  highBit = bits - 1;
  return true;
}

LUTDescriptor LUTDataType::GetDescriptor() const {
  LUTDescriptor descriptor;
  const int32_t count = numberOfEntries.GetValue();
  // 65536 does not fit the 16-bit descriptor value, so it goes back to 0.
  descriptor.entries = count == 65536 ? 0 : count;
  descriptor.firstMapped = firstMappedValue.GetValue();
  descriptor.bitsPerEntry = bitsStored.IsUnset() ? bitsAllocated.GetValue() : bitsStored.GetValue();
  return descriptor;
}

ZD_DEFINE_COMPOSITE_VALUE(ModalityLUTDataType, ZD_MODALITY_LUT_MEMBERS)

bool ModalityLUTDataType::IsEmpty() const {
  // A table with a descriptor but no data does not count.
  return lut.IsDataEmpty() && rescale.IsEmpty();
}

ZD_DEFINE_COMPOSITE_VALUE(VOILUTDataType, ZD_VOI_LUT_MEMBERS)

bool VOILUTDataType::IsEmpty() const {
  return luts.IsNull() && windows.IsNull();
}

ZD_DEFINE_COMPOSITE_VALUE(ImagePixelDataType, ZD_IMAGE_PIXEL_MEMBERS)

bool ImagePixelDataType::HasNoPixelData() const {
  return frames.IsIncomplete() && pixelData.IsNull();
}

}  // namespace DataModule
}  // namespace ZenaraDental
