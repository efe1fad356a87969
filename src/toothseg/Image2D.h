#pragma once
// The slice image of the tooth segmentation: a 2D image that also knows where it lies in
// space (origin and spacing in millimetres), and its exchange with VTK images.

#include <cstdint>
#include <memory>

#include "image/ZDBuffer.h"

class vtkImageData;
class ZDVolume;

class Image2D : public ZDImage {
 public:
  Image2D() = default;
  ~Image2D() override;

  // Allocates origin and spacing (3 doubles each, zero).
  bool AllocateGeometry();
  bool HasGeometry() const { return m_origin != nullptr && m_spacing != nullptr; }
  double* Origin() { return m_origin.get(); }
  double* Spacing() { return m_spacing.get(); }
  const double* Origin() const { return m_origin.get(); }
  const double* Spacing() const { return m_spacing.get(); }
  // Copies origin and spacing (allocating them) from another image; false when it has none.
  bool CopyGeometry(const Image2D& other);

 private:
  std::unique_ptr<double[]> m_origin;
  std::unique_ptr<double[]> m_spacing;
};

namespace toothseg {

// `out` becomes a view of slice `index` of a one-component volume (sharing its samples), at
// origin (0, 0, 0) with the given spacing.
bool SliceImage(const ZDVolume& volume, const double spacing[3], int32_t index, Image2D& out);

// A 16-bit image of the size whose every byte is the low byte of `fill` (1 gives 257).
bool CreateFilledImage2D(const int32_t size[3], const double origin[3], const double spacing[3],
                         int32_t fill, Image2D& out);

// A deep copy into `target` (8 bits: unsigned char; 16 bits: unsigned short or short by the
// pixel type; 32 bits: int). Other sample sizes fail.
bool Image2DToVtkImage(const Image2D& image, vtkImageData* target);
// One component of the image's samples (8, 16 or 32 bits), origin and spacing copied.
bool VtkImageToImage2D(vtkImageData* image, Image2D& out);

// Gaussian smoothing through the buffer library, sigma in hundredths of a pixel; origin and
// spacing travel to the output.
bool SmoothImage2D(const Image2D& input, Image2D& output, int sigmaHundredths);

// A zero-filled 16-bit unsigned image with the given geometry (origin and spacing may be null).
bool AllocateImage2D16(int32_t width, int32_t height, const double origin[3],
                       const double spacing[3], Image2D& out);

// Rows of the first plane of a 16-bit image.
inline uint16_t* Row16(Image2D& image, int32_t y) {
  return reinterpret_cast<uint16_t*>(image.planes[0] + image.RowOffset(y));
}
inline const uint16_t* Row16(const Image2D& image, int32_t y) {
  return reinterpret_cast<const uint16_t*>(image.planes[0] + image.RowOffset(y));
}

// The rectangle (x0, y0, w, h) in pixels; the origin moves by (x0 sx, y0 sy). False unless
// the rectangle lies inside the image.
bool CropImage2D(const int32_t origin[2], const int32_t size[2], const Image2D& image,
                 Image2D& out);

}  // namespace toothseg
