// The image stages of the arch detection that run on VTK imaging filters, and the exchange of
// images and volumes with VTK.
#include <vtkAlgorithm.h>
#include <vtkImageCast.h>
#include <vtkImageContinuousDilate3D.h>
#include <vtkImageContinuousErode3D.h>
#include <vtkImageData.h>
#include <vtkImageEllipsoidSource.h>
#include <vtkImageGradientMagnitude.h>
#include <vtkImageImport.h>
#include <vtkImageIslandRemoval2D.h>
#include <vtkImageLaplacian.h>
#include <vtkImageMask.h>
#include <vtkImageThreshold.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>
#include <vtkTrivialProducer.h>
#include <vtkType.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/ZDBuffer.h"
#include "image/ZDVolume.h"
#include "processing/ArchDetection.h"

namespace {

// Bright regions of the projection: the level that counts as something at all, the smallest
// region kept before and after the second threshold, and how far above the mean that lies.
constexpr double kProjectionFloor = 20.0;
// Pixel counts for an area scale of 1. CleanProjection passes both limits through ScaledArea, so a
// picture of another resolution needs another scale, not other constants.
constexpr int kLargeRegionArea = 2250;
constexpr int kSmallRegionArea = 250;
// An offset, not a level in itself: CleanProjection adds it to the mean measured after the first
// masking.
constexpr double kAboveMeanLevel = 402.0;
// Projection level of the dense bone whose edges are kept.
constexpr double kDenseLevel = 1297.0;
// Closing of the edges: structuring element and the largest hole filled.
constexpr int kClosingSize = 15;
// An area in pixels, so CloseArchEdges scales it by the square of the length scale while the
// kernel size follows the length scale itself.
constexpr int kLargestFilledHole = 2500;

// Picks the toolkit type by storage size. Signedness matters at two bytes alone: one byte is taken
// as unsigned and four bytes as signed int. Other sizes give -1, which the callers test as type <
// 0.
int VtkScalarTypeFor(const ZDPixelType& type) {
  switch (type.GetStorageBytes()) {
    case 1:
      return VTK_UNSIGNED_CHAR;
    case 2:
      return type.isUnsigned ? VTK_UNSIGNED_SHORT : VTK_SHORT;
    case 4:
      return VTK_INT;
    default:
      return -1;
  }
}

// Both ends of a toolkit extent are inclusive, hence the + 1: 0..511 gives 512 samples, and the
// empty extent 0..-1 gives 0.
int32_t ExtentSize(const int* extent, int axis) {
  return extent[2 * axis + 1] - extent[2 * axis] + 1;
}

// The maximum starts at 0, so it stays 0 for an image without positive samples; DetectArchEdges
// relies on this to notice that no gradient is left.
struct ScalarMoments {
  double mean = 0.0;
  double deviation = 0.0;
  double maximum = 0.0;
};

// Takes two passes, since the deviation needs the finished mean. It divides by the count, not by
// the count less one: samples 0, 0, 6 give mean 2, squares 4 + 4 + 16 = 24 and deviation sqrt(8),
// about 2.83.
template <class T>
ScalarMoments MomentsOf(const T* samples, size_t count) {
  ScalarMoments m;
  // An empty image would otherwise divide by zero below.
  if (count == 0) return m;
  double sum = 0.0;
  for (size_t i = 0; i < count; ++i) {
    sum += static_cast<double>(samples[i]);
    if (samples[i] > m.maximum) m.maximum = static_cast<double>(samples[i]);
  }
  m.mean = sum / static_cast<double>(count);
  double squares = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double d = static_cast<double>(samples[i]) - m.mean;
    squares += d * d;
  }
  m.deviation = std::sqrt(squares / static_cast<double>(count));
  return m;
}

// Mean, standard deviation and maximum over every pixel of a one-component image.
bool Moments(vtkImageData* image, ScalarMoments& out) {
  // The number of points is used as the number of samples, which holds for a single component
  // only.
  if (image == nullptr || image->GetNumberOfScalarComponents() != 1) return false;
  void* data = image->GetScalarPointer();
  if (data == nullptr) return false;
  const auto count = static_cast<size_t>(image->GetNumberOfPoints());
  switch (image->GetScalarType()) {
    // The macro expands to one case per toolkit scalar type, with VTK_TT standing for the matching
    // C++ type.
    vtkTemplateMacro(out = MomentsOf(static_cast<const VTK_TT*>(data), count));
    default:
      return false;
  }
  return true;
}

// Runs the filter and hands back its output when it has scalars over the expected extent.
vtkImageData* Run(vtkAlgorithm* filter, const int* extent) {
  // Update executes the whole chain upstream of the filter. The image returned belongs to the
  // filter, so the caller must keep the filter alive while using it.
  filter->Update();
  auto* image = vtkImageData::SafeDownCast(filter->GetOutputDataObject(0));
  if (image == nullptr || image->GetScalarPointer() == nullptr) return nullptr;
  // A differing extent would misalign the result with the input picture, so it counts as a
  // failure.
  const int* got = image->GetExtent();
  for (int i = 0; i < 6; ++i)
    if (got[i] != extent[i]) return nullptr;
  return image;
}

// Gives 1 at or above the level and 0 below it. A negative outputType leaves the filter's default,
// which keeps the scalar type of the input; such a mask needs CastTo before MaskBy can use it.
vtkSmartPointer<vtkImageThreshold> Binarise(vtkAlgorithmOutput* input, double level,
                                            int outputType) {
  auto threshold = vtkSmartPointer<vtkImageThreshold>::New();
  threshold->SetInputConnection(input);
  threshold->ThresholdByUpper(level);
  threshold->SetInValue(1);
  threshold->SetOutValue(0);
  threshold->ReplaceInOn();
  threshold->ReplaceOutOn();
  if (outputType >= 0) threshold->SetOutputScalarType(outputType);
  return threshold;
}

// Regions of `value` smaller than `area` pixels become `replacement`.
vtkSmartPointer<vtkImageIslandRemoval2D> RemoveIslands(vtkAlgorithmOutput* input, double value,
                                                       int area, double replacement) {
  auto islands = vtkSmartPointer<vtkImageIslandRemoval2D>::New();
  islands->SetInputConnection(input);
  islands->SetIslandValue(value);
  islands->SetAreaThreshold(area);
  islands->SetReplaceValue(replacement);
  return islands;
}

// The image where the mask is not 0, 0 elsewhere; the mask must hold unsigned chars.
vtkSmartPointer<vtkImageMask> MaskBy(vtkAlgorithmOutput* image, vtkAlgorithmOutput* mask) {
  auto masked = vtkSmartPointer<vtkImageMask>::New();
  masked->SetInputConnection(0, image);
  masked->SetInputConnection(1, mask);
  return masked;
}

// No clamping is switched on. The uses here narrow masks of 0 and 1 to bytes or turn samples into
// floats, so no value leaves the target range.
vtkSmartPointer<vtkImageCast> CastTo(vtkAlgorithmOutput* input, int type) {
  auto cast = vtkSmartPointer<vtkImageCast>::New();
  cast->SetInputConnection(input);
  cast->SetOutputScalarType(type);
  return cast;
}

// The toolkit copy of a stage's input, fed to the filters through a producer port.
struct VtkCopy {
  vtkNew<vtkImageData> image;
  vtkNew<vtkTrivialProducer> producer;
  // Starts as an empty extent; Take replaces it, and the stages then pass it to Run as the extent
  // to expect.
  int extent[6] = {0, -1, 0, -1, 0, -1};

  // Must succeed before Port is connected to a filter. Invalid or empty buffers are turned away
  // first, so the filters never see a picture without pixels.
  bool Take(const ZDBuffer2D& buffer) {
    if (!buffer.IsValid() || buffer.width <= 0 || buffer.height <= 0) return false;
    if (!ExportImageToVtk(&buffer, image)) return false;
    image->GetExtent(extent);
    producer->SetOutput(image);
    return true;
  }
  // The producer owns the port, so this object has to outlive the updates of the filters connected
  // to it.
  vtkAlgorithmOutput* Port() { return producer->GetOutputPort(); }
};

// Keeps the first component of each pixel. Source rows are packed, target rows are found through
// RowOffset and may be padded. With 3 components, pixel x = 2 is read from sample 6 of its row.
template <class T>
void CopyComponentRows(const T* samples, int components, ZDImageMemory& target) {
  const auto width = static_cast<size_t>(target.width);
  for (int32_t y = 0; y < target.height; ++y) {
    auto* row = reinterpret_cast<T*>(target.planes[0] + target.RowOffset(y));
    const T* from = samples + static_cast<size_t>(y) * width * components;
    for (size_t x = 0; x < width; ++x) row[x] = from[x * components];
  }
}

}  // namespace

// Copies planar rows into the packed, interleaved layout of the toolkit, so the target shares no
// memory with the image. Null arguments count as nothing to do and answer true.
bool ExportImageToVtk(const ZDBuffer2D* image, vtkImageData* target) {
  if (image == nullptr || target == nullptr) return true;
  const int type = VtkScalarTypeFor(*image);
  if (type < 0 || !image->HasPlanes() || image->width <= 0 || image->height <= 0) return false;
  const int components = image->components;
  // Upper bounds are inclusive, and 0..0 in z makes a single slice. The extent has to be set
  // before AllocateScalars, which sizes the memory from it.
  target->SetExtent(0, image->width - 1, 0, image->height - 1, 0, 0);
  target->SetOrigin(0.0, 0.0, 0.0);
  target->SetSpacing(1.0, 1.0, 1.0);
  target->AllocateScalars(type, components);
  auto* out = static_cast<uint8_t*>(target->GetScalarPointer());
  if (out == nullptr) return false;

  const size_t bytes = static_cast<size_t>(image->GetStorageBytes());
  const size_t rowBytes = static_cast<size_t>(image->width) * bytes;
  for (int32_t y = 0; y < image->height; ++y) {
    // Target rows follow each other without padding: a width of 5 with 3 components of 2 bytes
    // makes a row of 30 bytes, whatever the row step of the source.
    uint8_t* to = out + static_cast<size_t>(y) * rowBytes * components;
    if (components == 1) {
      std::memcpy(to, image->planes[0] + image->RowOffset(y), rowBytes);
      continue;
    }
    // The toolkit keeps the components of a pixel together.
    for (int c = 0; c < components; ++c) {
      // Each plane is spread over every components-th sample of the target. For component 1 of 3
      // with 2-byte samples, pixel x = 2 lands at byte (2 * 3 + 1) * 2 = 14.
      const uint8_t* from = image->planes[c] + image->RowOffset(y);
      for (int32_t x = 0; x < image->width; ++x)
        std::memcpy(to + (static_cast<size_t>(x) * components + c) * bytes, from + x * bytes,
                    bytes);
    }
  }
  return true;
}

// Reduces the scalar type to its width in bits and copies the first component bit for bit; signed
// samples travel as unsigned ones of the same size, so their bit patterns survive.
bool ImportImageFromVtk(vtkImageData* output, ZDImageMemory* image) {
  if (output == nullptr || image == nullptr) return false;
  int bits = 0;
  switch (output->GetScalarType()) {
    case VTK_CHAR:
    case VTK_SIGNED_CHAR:
    case VTK_UNSIGNED_CHAR:
      bits = 8;
      break;
    case VTK_SHORT:
    case VTK_UNSIGNED_SHORT:
      bits = 16;
      break;
    case VTK_INT:
    case VTK_UNSIGNED_INT:
      bits = 32;
      break;
    // Float, double and the other remaining types have no counterpart here: the image stays
    // untouched and the answer is true.
    default:
      return true;
  }
  const int* extent = output->GetExtent();
  const int32_t width = ExtentSize(extent, 0);
  const int32_t height = ExtentSize(extent, 1);
  const int components = output->GetNumberOfScalarComponents();
  const void* samples = output->GetScalarPointer();
  if (width <= 0 || height <= 0 || components < 1 || samples == nullptr) return false;
  if (!image->AllocateImage(width, height, 1, bits, 1)) return false;
  switch (bits) {
    case 8:
      CopyComponentRows(static_cast<const uint8_t*>(samples), components, *image);
      break;
    case 16:
      CopyComponentRows(static_cast<const uint16_t*>(samples), components, *image);
      break;
    default:
      CopyComponentRows(static_cast<const uint32_t*>(samples), components, *image);
      break;
  }
  return true;
}

// Hands the voxels over without copying them. The volume must therefore stay alive, with its
// voxels in place, for as long as the consumer may read its input.
bool ConnectVolumeToVtk(const ZDVolume& volume, vtkAlgorithm* consumer) {
  if (consumer == nullptr || volume.voxels == nullptr || volume.components < 1) return false;
  const int type = VtkScalarTypeFor(volume);
  // The importer reads one contiguous block, so another memory layout cannot be passed on.
  if (type < 0 || volume.GetLayoutState() != kZDVolumeLinear) return false;
  if (volume.width <= 0 || volume.height <= 0 || volume.depth <= 0) return false;
  // The importer has no notion of padded rows. With 512 voxels of one 2-byte component the stride
  // must be exactly 1024.
  if (volume.stride !=
      static_cast<int64_t>(volume.width) * volume.components * volume.GetStorageBytes())
    return false;

  vtkNew<vtkImageImport> import;
  import->SetDataScalarType(type);
  import->SetNumberOfScalarComponents(volume.components);
  import->SetWholeExtent(0, volume.width - 1, 0, volume.height - 1, 0, volume.depth - 1);
  import->SetDataExtentToWholeExtent();
  // Flag 1: the toolkit never frees the voxels, they stay the volume's.
  import->SetImportVoidPointer(volume.voxels, 1);
  import->Update();
  // The consumer keeps the imported image alive after the import object is gone.
  consumer->SetInputDataObject(0, import->GetOutputDataObject(0));
  return true;
}

namespace {

// Rounds to whole pixels and stays at 1 or more. A scale of zero, below zero, infinite or NaN
// leaves the area as it is; the negated comparison is what catches NaN. Example: 2250 * 0.25 =
// 562.5 gives 563.
int ScaledArea(int area, double scale) {
  if (!(scale > 0.0) || !std::isfinite(scale)) return area;
  return std::max(1, static_cast<int>(std::lround(area * scale)));
}

}  // namespace

// Narrows a mask in two rounds, first by size at a low level, then by brightness and size, and
// finally applies it to the untouched input, so surviving pixels keep their original samples.
bool CleanProjection(const ZDBuffer2D& in, ZDImageMemory& out, double areaScale) {
  VtkCopy image;
  if (!image.Take(in)) return false;

  // Large regions of anything at all.
  auto anything = Binarise(image.Port(), kProjectionFloor, -1);
  auto large = RemoveIslands(anything->GetOutputPort(), 1, ScaledArea(kLargeRegionArea, areaScale), 0);
  // The threshold kept the input's scalar type, while the mask input takes unsigned chars.
  auto largeMask = CastTo(large->GetOutputPort(), VTK_UNSIGNED_CHAR);
  auto inLarge = MaskBy(image.Port(), largeMask->GetOutputPort());
  ScalarMoments moments;
  // The first half has to run here because the next threshold needs its mean as a number. Pixels
  // zeroed by the mask count too, so a mostly empty picture has a low mean.
  if (!Moments(Run(inLarge, image.extent), moments)) return false;

  // Of those, what stands clearly above the mean of the whole picture.
  auto bright = vtkSmartPointer<vtkImageThreshold>::New();
  // Samples at or above the level keep their value and the rest become 0. With a mean of 150 the
  // level is 552: 552 stays, 551 turns to 0.
  bright->SetInputConnection(inLarge->GetOutputPort());
  bright->ThresholdByUpper(moments.mean + kAboveMeanLevel);
  bright->ReplaceInOff();
  bright->ReplaceOutOn();
  bright->SetOutValue(0);
  // Samples in inLarge are 0 or at least 20, so the mean is not negative and survivors of the last
  // step are 402 or more. The low floor thus simply separates them from the zeros.
  auto brightMask = Binarise(bright->GetOutputPort(), kProjectionFloor, -1);
  auto kept = RemoveIslands(brightMask->GetOutputPort(), 1, ScaledArea(kSmallRegionArea, areaScale), 0);
  auto keptMask = CastTo(kept->GetOutputPort(), VTK_UNSIGNED_CHAR);
  auto cleaned = MaskBy(image.Port(), keptMask->GetOutputPort());
  vtkImageData* result = Run(cleaned, image.extent);
  return result != nullptr && ImportImageFromVtk(result, &out);
}

// Marks with 1 the pixels whose gradient, limited to dense and convex places, reaches the mean
// plus one deviation; the others get 0. A mean of 10 and a deviation of 25 put the level at 35.
bool DetectArchEdges(const ZDBuffer2D& projection, ZDImageMemory& edges) {
  VtkCopy image;
  if (!image.Take(projection)) return false;

  vtkNew<vtkImageGradientMagnitude> gradient;
  gradient->SetDimensionality(2);
  gradient->SetInputConnection(image.Port());
  // Second derivatives can be negative and the Laplacian filter writes the type it reads, so
  // unsigned samples would lose the sign that the next threshold tests.
  auto asFloat = CastTo(image.Port(), VTK_FLOAT);
  vtkNew<vtkImageLaplacian> laplacian;
  laplacian->SetDimensionality(2);
  laplacian->SetInputConnection(asFloat->GetOutputPort());
  // The gradient where the picture bends upwards (the foot of a bright region) and is dense.
  auto convex = Binarise(laplacian->GetOutputPort(), 0.0, VTK_UNSIGNED_CHAR);
  auto dense = Binarise(image.Port(), kDenseLevel, VTK_UNSIGNED_CHAR);
  // Chaining the two masks keeps a gradient only where both are set.
  auto onConvex = MaskBy(gradient->GetOutputPort(), convex->GetOutputPort());
  auto onDense = MaskBy(onConvex->GetOutputPort(), dense->GetOutputPort());
  ScalarMoments moments;
  // The statistics include the pixels set to 0 by the masks, so the level depends on how much of
  // the picture survived.
  if (!Moments(Run(onDense, image.extent), moments)) return false;

  auto strong = Binarise(onDense->GetOutputPort(), moments.mean + moments.deviation, -1);
  // Without any gradient left the level is 0 and would mark every pixel as an edge.
  if (moments.maximum <= 0.0) strong->SetInValue(0);
  vtkImageData* result = Run(strong, image.extent);
  return result != nullptr && ImportImageFromVtk(result, &edges);
}

bool CloseArchEdges(const ZDBuffer2D& in, ZDImageMemory& out, double lengthScale) {
  // An unusable scale, NaN included, falls back to unscaled sizes. At 1.0 the kernel is 2 * 7 + 1
  // = 15; at 0.5, 3.5 rounds to 4 and the kernel is 9.
  if (!(lengthScale > 0.0) || !std::isfinite(lengthScale)) lengthScale = 1.0;
  // An odd kernel keeps the closing centred.
  const int kernel = std::max(3, 2 * static_cast<int>(std::lround((kClosingSize - 1) / 2.0 * lengthScale)) + 1);
  // At a length scale of 0.5 the largest hole is 2500 * 0.25 = 625 pixels.
  const int hole = ScaledArea(kLargestFilledHole, lengthScale * lengthScale);
  VtkCopy image;
  if (!image.Take(in)) return false;

  const int32_t width = in.width;
  const int32_t height = in.height;
  // An ellipse inscribed in the picture clears the corners before the dilation could spread marks
  // found there.
  vtkNew<vtkImageEllipsoidSource> ellipse;
  ellipse->SetWholeExtent(image.extent);
  ellipse->SetOutputScalarTypeToUnsignedChar();
  ellipse->SetInValue(1);
  ellipse->SetOutValue(0);
  ellipse->SetCenter(width / 2, height / 2, 0);
  // Only the x and y radii are to change, so the z radius is read back and passed on as it was.
  double radius[3];
  ellipse->GetRadius(radius);
  ellipse->SetRadius(width / 2, height / 2, radius[2]);
  auto inEllipse = MaskBy(image.Port(), ellipse->GetOutputPort());

  vtkNew<vtkImageContinuousDilate3D> dilate;
  dilate->SetKernelSize(kernel, kernel, 1);
  dilate->SetInputConnection(inEllipse->GetOutputPort());
  // Works on the dilated picture, where gaps have already shrunk or closed: background regions
  // below the limit become 1. Done before the dilation, an open outline would leave its inside
  // joined to the background.
  auto filled = RemoveIslands(dilate->GetOutputPort(), 0, hole, 1);
  // Eroding with the same kernel takes back the thickening of the outer contours, while the holes
  // filled in between stay filled.
  vtkNew<vtkImageContinuousErode3D> erode;
  erode->SetKernelSize(kernel, kernel, 1);
  erode->SetInputConnection(filled->GetOutputPort());
  vtkImageData* result = Run(erode, image.extent);
  return result != nullptr && ImportImageFromVtk(result, &out);
}
