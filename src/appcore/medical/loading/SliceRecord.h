// What the sort of a DICOM load keeps of each file it lists, before any pixel is read: the record
// of a slice file (or of one frame of a multi-frame file, from its functional groups) that the
// stack is checked and planned from, and what a listed file's image is beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "datamodel/CodedDataType.h"
#include "datamodel/TransferSyntax.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

// What the sort keeps of one usable slice file (attributes only), or what a multi-frame file's
// functional groups give of one of its frames.
struct SliceRecord {
  std::string path;
  int32_t frame = -1;  // the frame of the file at `path` (0 first); -1 for a single-frame file
  // The frames of the file at `path` when it holds several: a volume of its own, no slice.
  int32_t framesInFile = 1;
  double distance = 0.0;  // Image Position (Patient) projected on the slice normal
  double position[3] = {0.0, 0.0, 0.0};
  double orientation[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  bool hasPosition = false;
  bool hasOrientation = false;
  int rows = 0, columns = 0, bitsAllocated = 0, bitsStored = 0, pixelRepresentation = 0;
  int storedShift = 0;  // the lowest stored bit of a sample's word (High Bit + 1 - Bits Stored)
  int highBit = -1;     // as given; -1 when absent
  bool hasPixelRepresentation = false;
  int pixelRepresentationNumber = 0;  // as given (pixelRepresentation is -1 for any but 0 and 1)
  double rescaleSlope = 1.0, rescaleIntercept = 0.0;
  // How the file leaves a rescale value out (read as 1 or 0 until the stack is planned).
  enum class Missing : uint8_t {
    No,
    Empty,   // the attribute is there without a value
    Absent,  // not there, while the other value of its rescale is
    Rescale  // not there, nor the other value: the file gives no rescale
  };
  Missing rescaleSlopeMissing = Missing::No, rescaleInterceptMissing = Missing::No;
  // What the shared functional groups give for a value the frame's own Pixel Value
  // Transformation leaves empty or out (it stands for the shared one), for the stack's plan to
  // read the frame on where no other frame gives the value; none for a value given, or for a
  // slice of a CT file.
  std::optional<double> sharedRescaleSlope, sharedRescaleIntercept;
  // The values written with a comma for their decimal point (CommaDecimal bits).
  unsigned commaDecimals = 0;
  // A frame's own functional groups that are there but empty, the shared ones taken
  // (OwnGroupEmpty bits).
  unsigned ownGroupsEmpty = 0;
  // The file's, for a reading of its pixels that fails to say why.
  CodedStringDataType<TransferSyntax::Enum> transferSyntax;
  double sliceThickness = 0.0;
  bool hasSliceThickness = false;
  bool sliceThicknessUnreadable = false;  // the attribute is there but gives no number
  double pixelSpacing[2] = {0.0, 0.0};  // as stored: row spacing, column spacing
  bool hasPixelSpacing = false;
  double doseAreaProduct = 0.0;  // Image and Fluoroscopy Area Dose Product
  bool hasDoseAreaProduct = false;
  // Why the slice cannot be placed in the stack (its position does not read as three finite
  // numbers of a plausible size, or the file holds several frames): the slice is left out.
  // Empty when it can.
  std::string positionFault;
  // Why no slice of its series can be shown right (an orientation without a normal or far from
  // unit cosines, a rescale past any finite range): the series is refused. Empty when none.
  std::string seriesFault;
  // Why the Pixel Spacing given cannot be right (hasPixelSpacing is then false). Empty when it is
  // absent or plausible.
  std::string pixelSpacingFault;
};

// What a file of a sort's list is beside its slice record: the series of its image (empty when
// it gives none) and its study, whether the image is of a volume's class by its own SOP class,
// its frames, and whether it is a localizer (its Image Type's third value is LOCALIZER: a scout
// view, which places the slices of a scan but is none of them).
struct ListedImage {
  std::string series;
  std::string study;
  bool volumeClass = false;
  int32_t frames = 1;
  bool localizer = false;
};

// The values of a slice that may be written with a comma for the decimal point, as bits of
// SliceRecord::commaDecimals.
namespace CommaDecimal {
enum : unsigned {
  PixelSpacing = 1u,
  ImagePosition = 2u,
  ImageOrientation = 4u,
  SliceThickness = 8u,
  RescaleSlope = 16u,
  RescaleIntercept = 32u,
};
}  // namespace CommaDecimal

// A frame's own functional groups, as bits of SliceRecord::ownGroupsEmpty.
namespace OwnGroupEmpty {
enum : unsigned {
  PlaneOrientation = 1u,
  PixelMeasures = 2u,
};
}  // namespace OwnGroupEmpty

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
