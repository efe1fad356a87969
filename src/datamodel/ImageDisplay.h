// How the pixels of an image are stored and turned into displayed values: the Image Pixel
// module, display windows, look-up tables and the modality and VOI transformations. The
// adapters fill and write these values attribute by attribute; the volume loader and writer
// read and set windows, tables and rescale values.
#pragma once

#include <cstdint>
#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/CoreDataType.h"
#include "datamodel/DicomEnumerations.h"
#include "datamodel/FrameContainerDataType.h"
#include "datamodel/FrameGeometry.h"
#include "datamodel/MemberList.h"
#include "datamodel/MultiDataType.h"
#include "datamodel/PointerDataType.h"
#include "datamodel/RescaleDataType.h"
#include "datamodel/WStringDataType.h"

namespace ZenaraDental {
namespace DataModule {

// The three palette colour tables.
namespace PaletteColor {
enum Enum : int32_t { Red = 0, Green = 1, Blue = 2 };
}  // namespace PaletteColor

#define ZD_WINDOW_MEMBERS(X)        \
  X(NumberDataType<double>, center) \
  X(NumberDataType<double>, width)  \
  X(WStringDataType, explanation)

// One display window: the i-th values of Window Center (0028,1050), Window Width (0028,1051)
// and Window Center & Width Explanation (0028,1055).
class WindowDataType {
 public:
  WindowDataType() = default;
  WindowDataType(const WindowDataType& other);
  virtual ~WindowDataType();

  WindowDataType& operator=(const WindowDataType& other);

  void Clear();
  // The centre or the width is missing; such a window counts as no window in a list.
  bool IsIncomplete() const;
  bool IsEmpty() const { return IsIncomplete(); }
  bool IsPresent() const;
  void SetPresent(bool present);
  // "center<sep>width<sep>explanation", the numbers in scientific notation.
  std::string ToString(const std::string& separator) const;

  ZD_WINDOW_MEMBERS(ZD_DECLARE_MEMBER)
};

// The three values of a LUT descriptor as they are stored in a file.
struct LUTDescriptor {
  int32_t entries = 0;       // 0 stands for 65536
  int32_t firstMapped = 0;   // the first stored pixel value mapped
  int32_t bitsPerEntry = 0;  // the bits stored of one entry
};

#define ZD_LUT_MEMBERS(X)                                                \
  X(NumberDataType<int>, numberOfEntries)                                \
  X(NumberDataType<int>, firstMappedValue)                               \
  X(NumberDataType<int>, bitsAllocated)                                  \
  X(NumberDataType<int>, bitsStored)                                     \
  X(NumberDataType<int>, highBit)                                        \
  X(CodedNumberDataType<PixelRepresentation::Enum>, pixelRepresentation) \
  X(WStringDataType, explanation)                                        \
  X(PointerDataType, data)                                               \
  X(CodedStringDataType<ModalityLUTType::Enum>, lutType)

// One look-up table: an item of the Modality LUT Sequence (0028,3000) or of the VOI LUT
// Sequence (0028,3010), or one palette colour table. It is described like a small image, so
// that its data go through the same code as pixel data.
class LUTDataType {
 public:
  LUTDataType() = default;
  LUTDataType(const LUTDataType& other);
  virtual ~LUTDataType();

  // Copies `present` and the present flag of the data too.
  LUTDataType& operator=(const LUTDataType& other);

  // Resets the members; `present` stays, but resetting the data clears the data's present
  // flag, so IsPresent is false afterwards.
  void Clear();
  bool IsDataEmpty() const { return data.IsNull(); }
  // The item exists and so does its data.
  bool IsPresent() const { return present && data.IsPresent(); }
  void SetPresent(bool isPresent);
  bool IsDataPresent() const { return data.IsPresent(); }
  void SetDataPresent(bool isPresent) { data.SetPresent(isPresent); }

  // Takes the three descriptor values as read: a count of 0 means 65536 entries, an entry
  // of more than 8 bits takes 16 bits in memory. False, with nothing changed, unless all
  // three are set; else the table is marked present.
  bool SetDescriptor(const NumberDataType<int>& entries, const NumberDataType<int>& firstMapped,
                     const NumberDataType<int>& bitsPerEntry);
  // The descriptor to write: the inverse of SetDescriptor, so that a 12-bit table is written
  // as 12 bits (its bits allocated only when no bits stored were given).
  LUTDescriptor GetDescriptor() const;

  bool present = false;
  ZD_LUT_MEMBERS(ZD_DECLARE_MEMBER)
};

#define ZD_MODALITY_LUT_MEMBERS(X) \
  X(LUTDataType, lut)              \
  X(RescaleDataType, rescale)

// The modality transformation: the single item of the Modality LUT Sequence (0028,3000) and
// the rescale values.
class ModalityLUTDataType {
 public:
  ModalityLUTDataType() = default;
  ModalityLUTDataType(const ModalityLUTDataType& other);
  virtual ~ModalityLUTDataType();

  ModalityLUTDataType& operator=(const ModalityLUTDataType& other);

  void Clear();
  // No table data and an incomplete rescale.
  bool IsEmpty() const;

  ZD_MODALITY_LUT_MEMBERS(ZD_DECLARE_MEMBER)
};

using LUTListDataType = CoreMultiDataType<LUTDataType, unsigned int>;
using WindowListDataType = CoreMultiDataType<WindowDataType, unsigned int>;

#define ZD_VOI_LUT_MEMBERS(X)    \
  X(LUTListDataType, luts)       \
  X(WindowListDataType, windows) \
  X(CodedStringDataType<VOILUTFunction::Enum>, voiLutFunction)

// The VOI transformation: the items of the VOI LUT Sequence (0028,3010), the windows and the
// VOI LUT Function (0028,1056).
class VOILUTDataType {
 public:
  VOILUTDataType() = default;
  VOILUTDataType(const VOILUTDataType& other);
  virtual ~VOILUTDataType();

  VOILUTDataType& operator=(const VOILUTDataType& other);

  void Clear();
  // No table with data and no complete window; the function is not looked at.
  bool IsEmpty() const;

  ZD_VOI_LUT_MEMBERS(ZD_DECLARE_MEMBER)
};

using PixelAspectRatioDataType = MultiCodedStringDataType<NumberDataType<int>, PixelAxes::Enum>;
using PaletteColorLUTsDataType = CoreMultiDataType<LUTDataType, PaletteColor::Enum>;

// Samples per Pixel (0028,0002) to Pixel Representation (0028,0103), Pixel Data (7FE0,0010)
// held as one buffer or frame by frame, Planar Configuration (0028,0006), Pixel Aspect Ratio
// (0028,0034), Smallest and Largest Image Pixel Value (0028,0106/0107), the two
// transformations and the palette tables.
#define ZD_IMAGE_PIXEL_MEMBERS(X)                                                    \
  X(NumberDataType<int>, samplesPerPixel)                                            \
  X(CodedStringDataType<PhotometricInterpretation::Enum>, photometricInterpretation) \
  X(NumberDataType<int>, rows)                                                       \
  X(NumberDataType<int>, columns)                                                    \
  X(NumberDataType<int>, bitsAllocated)                                              \
  X(NumberDataType<int>, bitsStored)                                                 \
  X(NumberDataType<int>, highBit)                                                    \
  X(CodedNumberDataType<PixelRepresentation::Enum>, pixelRepresentation)             \
  X(PointerDataType, pixelData)                                                      \
  X(FrameContainerDataType, frames)                                                  \
  X(CodedNumberDataType<PlanarConfiguration::Enum>, planarConfiguration)             \
  X(PixelAspectRatioDataType, pixelAspectRatio)                                      \
  X(NumberDataType<int>, smallestImagePixelValue)                                    \
  X(NumberDataType<int>, largestImagePixelValue)                                     \
  X(ModalityLUTDataType, modalityLut)                                                \
  X(VOILUTDataType, voiLut)                                                          \
  X(PaletteColorLUTsDataType, paletteColorLuts)

// The Image Pixel module of one image (or of its icon, written inside an item of the Icon
// Image Sequence (0088,0200)) with the transformations that apply to it. Writers take the
// frames when they are complete, else the buffer.
class ImagePixelDataType {
 public:
  ImagePixelDataType() = default;
  // The icon flag belongs to the owner's member, so a copy starts as a non-icon value.
  ImagePixelDataType(const ImagePixelDataType& other);
  virtual ~ImagePixelDataType();

  // Every member but the icon flag.
  ImagePixelDataType& operator=(const ImagePixelDataType& other);

  void Clear();
  // Neither complete frames nor a buffer.
  bool HasNoPixelData() const;

  bool IsIcon() const { return icon; }
  void SetIcon(bool isIcon) { icon = isIcon; }

  bool icon = false;
  ZD_IMAGE_PIXEL_MEMBERS(ZD_DECLARE_MEMBER)
};

// In a described list of windows or tables an incomplete window and a table without data are
// empty values; the others are only marked.
template <>
struct MultiItemTraits<WindowDataType> {
  static void Reset(WindowDataType& item) { item.Clear(); }
  static bool IsNull(const WindowDataType& item) { return item.IsIncomplete(); }
  static std::string Describe(const WindowDataType&) { return "WIP...."; }
};

template <>
struct MultiItemTraits<LUTDataType> {
  static void Reset(LUTDataType& item) { item.Clear(); }
  static bool IsNull(const LUTDataType& item) { return item.IsDataEmpty(); }
  static std::string Describe(const LUTDataType&) { return "WIP...."; }
};

}  // namespace DataModule
}  // namespace ZenaraDental
