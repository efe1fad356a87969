/*
 * Creates, converts, crops and smooths 2D images that carry their own origin and spacing. The
 * functions follow one pattern: check the arguments, give the output its samples, allocate its
 * geometry and then fill that in, because Origin and Spacing return null before AllocateGeometry.
 * Samples lie in one plane per component with rows found through RowOffset, while VTK packs its
 * rows and interleaves components, so the exchange copies row by row. A false return can leave an
 * output partly set up.
 */
#include "toothseg/Image2D.h"

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkType.h>

#include <cstring>
#include <new>

#include "image/ZDVolume.h"
#include "processing/Algorithm_Gaussian.h"
#include "processing/BufferTools.h"

Image2D::~Image2D() = default;

// Leaves either both arrays or neither, so HasGeometry never sees half a geometry. Existing arrays
// are replaced by zeroed ones, which makes pointers taken earlier from Origin or Spacing invalid.
bool Image2D::AllocateGeometry() {
  m_origin.reset(new (std::nothrow) double[3]{0, 0, 0});
  m_spacing.reset(new (std::nothrow) double[3]{0, 0, 0});
  if (!m_origin || !m_spacing) {
    m_origin.reset();
    m_spacing.reset();
    return false;
  }
  return true;
}

// `other` has to be a different image, because the allocation zeroes this one's arrays before the
// copy. If `other` has no geometry, this image keeps what it had.
bool Image2D::CopyGeometry(const Image2D& other) {
  if (!other.HasGeometry() || !AllocateGeometry()) return false;
  std::memcpy(m_origin.get(), other.Origin(), 3 * sizeof(double));
  std::memcpy(m_spacing.get(), other.Spacing(), 3 * sizeof(double));
  return true;
}

namespace toothseg {

namespace {

// Needs AllocateGeometry to have succeeded. A null spacing becomes 1 rather than the 0 that the
// allocation leaves.
void SetGeometry(Image2D& image, const double origin[3], const double spacing[3]) {
  for (int i = 0; i < 3; ++i) {
    image.Origin()[i] = origin ? origin[i] : 0.0;
    image.Spacing()[i] = spacing ? spacing[i] : 1.0;
  }
}

}  // namespace

bool SliceImage(const ZDVolume& volume, const double spacing[3], int32_t index, Image2D& out) {
  if (volume.components > 1 || index < 0 || index >= volume.depth) return false;
  ZDBuffer2D slice;
  if (!volume.GetSliceBuffer(slice, index)) return false;
  out.Release();
  out.width = slice.width;
  out.height = slice.height;
  out.components = 1;
  out.bits = slice.bits;
  out.isUnsigned = slice.isUnsigned;
  out.ResetPlanes(slice.stride);
  if (!out.SetPlane(slice.planes[0], 0)) return false;
  if (!out.AllocateGeometry()) return false;
  // The slice index does not enter the geometry: slices 3 and 40 both lie at z = 0, so a caller
  // that needs the height has to keep the index.
  const double zero[3] = {0, 0, 0};
  SetGeometry(out, zero, spacing);
  return true;
}

bool CreateFilledImage2D(const int32_t size[3], const double origin[3], const double spacing[3],
                         int32_t fill, Image2D& out) {
  // size[2] is the number of components, 1 to 4, not a depth.
  if (size[0] <= 0 || size[1] <= 0 || size[2] <= 0 || size[2] > 4) return false;
  if (!out.AllocateImage(size[0], size[1], size[2], 16, 1)) return false;
  // Just the low byte counts: a fill of 256 gives an image of zeros.
  const uint8_t byte = static_cast<uint8_t>(fill & 0xff);
  for (int32_t c = 0; c < size[2]; ++c)
    for (int32_t y = 0; y < size[1]; ++y)
      std::memset(out.planes[c] + out.RowOffset(y), byte, static_cast<size_t>(size[0]) * 2);
  if (!out.AllocateGeometry()) return false;
  SetGeometry(out, origin, spacing);
  return true;
}

bool Image2DToVtkImage(const Image2D& image, vtkImageData* target) {
  if (target == nullptr || !image.IsValid() || image.width <= 0 || image.height <= 0) return false;
  int type;
  switch (image.GetStorageBits()) {
    case 8:
      type = VTK_UNSIGNED_CHAR;
      break;
    case 16:
      // The sign of the pixels matters for 16 bits alone; 8-bit samples go out as unsigned and
      // 32-bit ones as signed.
      type = image.isUnsigned ? VTK_UNSIGNED_SHORT : VTK_SHORT;
      break;
    case 32:
      type = VTK_INT;
      break;
    default:
      return false;
  }
  const int components = image.components;
  // The dimensions must be set before AllocateScalars, which takes the size of the buffer from
  // them.
  target->SetDimensions(image.width, image.height, 1);
  target->AllocateScalars(type, components);
  // Without geometry the target keeps the origin and spacing it already had.
  if (image.HasGeometry()) {
    target->SetOrigin(image.Origin()[0], image.Origin()[1], image.Origin()[2]);
    target->SetSpacing(image.Spacing()[0], image.Spacing()[1], image.Spacing()[2]);
  }
  const int bytes = image.GetStorageBytes();
  auto* out = static_cast<uint8_t*>(target->GetScalarPointer());
  if (out == nullptr) return false;
  // VTK interleaves the components; the image keeps them in planes.
  for (int32_t y = 0; y < image.height; ++y) {
    for (int c = 0; c < components; ++c) {
      const uint8_t* row = image.planes[c] + image.RowOffset(y);
      // Start of component c in row y. For width 4, 3 components and 2 bytes, row 1 and component
      // 2 begin at (1 * 4 * 3 + 2) * 2 = 28.
      uint8_t* d = out + (static_cast<size_t>(y) * image.width * components + c) * bytes;
      if (components == 1) {
        std::memcpy(d, row, static_cast<size_t>(image.width) * bytes);
        continue;
      }
      // Consecutive samples of a plane land `components` samples apart, leaving room for the other
      // planes.
      for (int32_t x = 0; x < image.width; ++x)
        std::memcpy(d + static_cast<size_t>(x) * components * bytes, row + x * bytes, bytes);
    }
  }
  // VTK does not notice writes through the raw pointer; without this call, filters fed by the
  // target could keep their old results.
  target->Modified();
  return true;
}

bool VtkImageToImage2D(vtkImageData* image, Image2D& out) {
  if (image == nullptr || image->GetPointData()->GetScalars() == nullptr) return false;
  int bits;
  bool isUnsigned = true;
  switch (image->GetScalarType()) {
    // Plain char counts as signed here.
    case VTK_CHAR:
    case VTK_SIGNED_CHAR:
      bits = 8;
      isUnsigned = false;
      break;
    case VTK_UNSIGNED_CHAR:
      bits = 8;
      break;
    case VTK_SHORT:
      bits = 16;
      isUnsigned = false;
      break;
    case VTK_UNSIGNED_SHORT:
      bits = 16;
      break;
    case VTK_INT:
      bits = 32;
      isUnsigned = false;
      break;
    case VTK_UNSIGNED_INT:
      bits = 32;
      break;
    default:
      return false;
  }
  int dims[3];
  image->GetDimensions(dims);
  if (dims[0] <= 0 || dims[1] <= 0) return false;
  if (!out.AllocateImage(dims[0], dims[1], 1, bits, 1)) return false;
  out.isUnsigned = isUnsigned;
  // Source steps use the full number of components although just the first is kept: an RGB image
  // yields its red plane. Of a stack, the first slice is read.
  const int bytes = bits / 8, components = image->GetNumberOfScalarComponents();
  const auto* in = static_cast<const uint8_t*>(image->GetScalarPointer());
  for (int32_t y = 0; y < dims[1]; ++y) {
    uint8_t* row = out.planes[0] + out.RowOffset(y);
    const uint8_t* s = in + static_cast<size_t>(y) * dims[0] * components * bytes;
    if (components == 1) {
      std::memcpy(row, s, static_cast<size_t>(dims[0]) * bytes);
      continue;
    }
    for (int32_t x = 0; x < dims[0]; ++x)
      std::memcpy(row + x * bytes, s + static_cast<size_t>(x) * components * bytes, bytes);
  }
  if (!out.AllocateGeometry()) return false;
  // VTK writes its three values straight into the arrays allocated just before.
  image->GetOrigin(out.Origin());
  image->GetSpacing(out.Spacing());
  return true;
}

bool CropImage2D(const int32_t origin[2], const int32_t size[2], const Image2D& image,
                 Image2D& out) {
  const int32_t x0 = origin[0], y0 = origin[1], w = size[0], h = size[1];
  if (!image.IsValid() || x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > image.width ||
      y0 + h > image.height)
    return false;
  // The view addresses the source's samples, and `out` is released before they are copied, so
  // `out` must not be the source image itself.
  ZDBuffer2D view;
  if (!image.GetSubBuffer(view, x0, y0, w, h)) return false;
  out.Release();
  out.isUnsigned = image.isUnsigned;
  if (!out.AllocateImage(w, h, image.components, image.bits, 1)) return false;
  out.isUnsigned = image.isUnsigned;
  if (!view.CopyTo(out)) return false;
  if (!out.AllocateGeometry()) return false;
  if (image.HasGeometry()) {
    // With x0 = 10, spacing 0.2 and origin 5, the crop starts at 10 * 0.2 + 5 = 7, so a pixel
    // keeps its physical place.
    out.Origin()[0] = x0 * image.Spacing()[0] + image.Origin()[0];
    out.Origin()[1] = y0 * image.Spacing()[1] + image.Origin()[1];
    out.Origin()[2] = image.Origin()[2];
    for (int i = 0; i < 3; ++i) out.Spacing()[i] = image.Spacing()[i];
  } else {
    // Without geometry the crop records its pixel offset at spacing 1, so its place in the source
    // can still be found.
    out.Origin()[0] = x0, out.Origin()[1] = y0;
    out.Spacing()[0] = out.Spacing()[1] = out.Spacing()[2] = 1.0;
  }
  return true;
}

// A sigma of 150 means 1.5 pixels. `output` must be a different image, because it is released
// after the filter has been given `input` and before it runs.
bool SmoothImage2D(const Image2D& input, Image2D& output, int sigmaHundredths) {
  if (!input.IsValid() || input.components != 1 || sigmaHundredths < 0) return false;
  uint8_t option = 0;
  BufferTools* tools = BufferTools::GetInstance(3, option);
  if (tools == nullptr) return false;
  Algorithm_Gaussian gaussian(tools, static_cast<uint32_t>(sigmaHundredths));
  // The filter is prepared and given its input before the output exists; Execute comes last, once
  // the output has its size and sample format.
  if (!gaussian.Initialize(&input) || !gaussian.SetInput(&input)) return false;
  output.Release();
  if (!output.AllocateImage(input.width, input.height, 1, input.bits, 1)) return false;
  output.isUnsigned = input.isUnsigned;
  if (input.HasGeometry()) {
    if (!output.CopyGeometry(input)) return false;
  } else if (!output.AllocateGeometry()) {
    return false;
  }
  return gaussian.Execute(&output);
}

bool AllocateImage2D16(int32_t width, int32_t height, const double origin[3],
                       const double spacing[3], Image2D& out) {
  if (width <= 0 || height <= 0) return false;
  out.Release();
  if (!out.AllocateImage(width, height, 1, 16, 1)) return false;
  // Clears the pixels of each row, width * 2 bytes, so the zero fill does not depend on what
  // AllocateImage leaves there.
  for (int32_t y = 0; y < height; ++y)
    std::memset(out.planes[0] + out.RowOffset(y), 0, static_cast<size_t>(width) * 2);
  if (!out.AllocateGeometry()) return false;
  SetGeometry(out, origin, spacing);
  return true;
}

}  // namespace toothseg
