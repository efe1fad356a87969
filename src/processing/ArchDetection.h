// Automatic detection of the dental arch in a cone-beam volume: the volume is projected into one
// axial image where bone and teeth stand out, the arch edges are found and closed, and the arch
// region becomes the curve that the automatic panoramic line follows (pixel coordinates of an
// axial slice). The image stages run on ZDImage buffers and on VTK imaging filters; this header
// also holds the exchange between the two.
#pragma once

#include "processing/ArchCurve.h"

class FilterProgress;
class ZDBuffer2D;
class ZDImageMemory;
class ZDVolume;
class vtkAlgorithm;
class vtkImageData;

// Which end of the stack of slices holds the teeth.
enum class ArchTeethEnd { Unknown, FirstSlice, LastSlice };

// The end of the teeth for slices whose normal (row x column direction, patient coordinates
// with z towards the head) is `normal`: slices running up the patient start at the jaws. Unknown
// for slices that are not roughly axial.
ArchTeethEnd TeethEndOfSliceNormal(const double normal[3]);

// What the caller knows of the samples and pixels of the volume. Without it the volume is taken
// as the detection was tuned for: unsigned samples with air stored as 0 (signed samples as
// Hounsfield units) and pixels of the reference size below.
//
// The detection works on a 12-bit scale of Hounsfield units counted from -1024 HU, or from the
// lowest value the storage holds where that lies higher (unsigned samples without a rescale, as
// the tuning had them, keep their values): so a volume stored signed, unsigned with an
// intercept, or rescaled otherwise gives the same projection as long as its HU are the same.
struct ArchScanInfo {
  // Rescale to Hounsfield units (HU = slope * sample + intercept); used when hasRescale is set
  // and the slope is positive. Air lies near -1000 HU whatever its stored value.
  bool hasRescale = false;
  double slope = 1.0;
  double intercept = 0.0;
  // In-plane pixel size in millimetres; 0 when unknown.
  double pixelSpacing = 0.0;
  // Where the teeth are along the stack (the projection weighs the slices near them more).
  // Unknown: the end whose outer third holds more voxels of enamel density (`kArchEnamelHu`;
  // the first slice when neither holds any).
  ArchTeethEnd teethEnd = ArchTeethEnd::Unknown;

  // The pixel size, in millimetres, the pixel-count limits of the detection were made for (a
  // common dental cone-beam voxel). With a known pixel spacing, limits counted in pixels scale
  // with the pixel area (lengths with the pixel size) from this one.
  static constexpr double kReferencePixelSpacing = 0.15;
  // reference / spacing, 1 when the spacing is unknown.
  double LengthScale() const;
  double AreaScale() const { return LengthScale() * LengthScale(); }
  // The largest value of the 12-bit scale whose slice peak counts as air: the value of -800 HU
  // (at least 0), for unsigned or signed storage of `bits` bits.
  int32_t AirLimit(bool isSigned = false, int32_t bits = 16) const;
  // The Hounsfield value that the scale's 0 stands for (see above).
  double ScaleFloorHu(bool isSigned, int32_t bits) const;
};

// The detection's margins around the teeth, in millimetres: an arm of the curve ends this far
// past the last tooth pixel on its side (along the curve); a curve point within `kArchToothReachMm`
// of a tooth pixel lies on the teeth, and a stretch of more than `kArchToothGapMm` without any
// ends them (two or three teeth missing side by side are bridged). Tooth pixels are those whose
// densest median-filtered sample reaches `kArchToothHu`.
constexpr double kArchArmMarginMm = 5.0;
constexpr double kArchToothReachMm = 5.0;
constexpr double kArchToothGapMm = 20.0;
constexpr double kArchToothHu = 1500.0;
constexpr double kArchEnamelHu = 2000.0;

// The whole pipeline. The listener (may be null) hears 0 first and then the fraction reached
// after each stage; setting its cancel flag ends the detection with false at the next stage
// boundary. False also when a stage fails or the volume holds no arch; `output` is written by
// the last stage only.
// Before it answers true, the curve is checked to be a dental arch: a U (a parabola whose apex lies
// between the ends of the band it was fitted to and that is deep enough for its width) lying on
// the bright band of the projection along most of its length and, with a known pixel spacing, of
// the size of a human arch. Anything else is a failed detection.
bool DetectDentalArch(const ZDVolume& volume, ArchPointList& output, FilterProgress* progress);
bool DetectDentalArch(const ZDVolume& volume, const ArchScanInfo& scan, ArchPointList& output,
                      FilterProgress* progress);

// The axial projection: every second slice, from the far end towards the teeth, is brought to
// the 12-bit scale above, median filtered and binarised above its soft-tissue peak; the binary
// slices are summed with weights that grow towards the teeth and the sum is stretched onto
// 0 .. 4095. `projection` is a 12-bit unsigned image of slice size. A sum without contrast (no
// slice has anything bright) leaves the projection at 0. A slice counts as mostly air when its
// peak lies at or below the scale's air limit; it is then cut 2510 above that peak. With
// `densest` (may be null), that image becomes the largest median-filtered value of each pixel
// over the sampled slices, on the same scale.
bool ProjectVolumeSlices(const ZDVolume& volume, ZDBuffer2D& projection);
bool ProjectVolumeSlices(const ZDVolume& volume, const ArchScanInfo& scan,
                         ZDBuffer2D& projection, ZDImageMemory* densest = nullptr);

// The slice the arch lies at: the median slice of the voxels of tooth density
// (`kArchToothHu`) under the curve's points (pixel coordinates of an axial slice); -1 when no
// such voxel lies under the curve.
int32_t FindArchLevel(const ZDVolume& volume, const ArchScanInfo& scan, const ArchPointList& arch);

// The end of the stack that holds the teeth: the scan's when it says, else as ArchScanInfo
// tells.
ArchTeethEnd FindTeethEnd(const ZDVolume& volume, const ArchScanInfo& scan);

// Keeps the large bright regions of the projection and clears the rest; `out` becomes a 16-bit
// image of the same size. `in` and `out` may be the same image. The region sizes are multiplied by
// `areaScale`.
bool CleanProjection(const ZDBuffer2D& in, ZDImageMemory& out, double areaScale = 1.0);

// Marks with 1 the strong edges of the dense regions of the projection (gradient magnitude on the
// convex side, above the mean by one standard deviation); 0 elsewhere, and 0 everywhere when the
// projection has no such edge. `edges` becomes a 16-bit image.
bool DetectArchEdges(const ZDBuffer2D& projection, ZDImageMemory& edges);

// Closes the edge image into the arch region: limited to the inscribed ellipse, dilated, small
// holes filled, eroded. `in` and `out` may be the same image. The structuring element scales with
// `lengthScale` (kept odd, at least 3), the largest filled hole with its square.
bool CloseArchEdges(const ZDBuffer2D& in, ZDImageMemory& out, double lengthScale = 1.0);

// Copies the image (its planes interleaved) into `target` with origin 0 and spacing 1: unsigned
// char for 8-bit, unsigned short or short for 16-bit, int for 32-bit samples; other sizes fail.
// A null image or target is a success with nothing done.
bool ExportImageToVtk(const ZDBuffer2D* image, vtkImageData* target);

// Copies component 0 of the first slice of `output` into `image`, newly allocated with one
// unsigned component of 8 (char types), 16 (short types) or 32 bits (int types), rows packed.
// Other scalar types leave the image as it was and still answer true. Null arguments fail.
bool ImportImageFromVtk(vtkImageData* output, ZDImageMemory* image);

// Hands the voxels to `consumer` as its input image, without copying them: the volume must stay
// alive and unchanged while the consumer runs. Fails for sample sizes other than 1, 2 or 4
// bytes, for rows that are not packed and for a volume in brick layout.
bool ConnectVolumeToVtk(const ZDVolume& volume, vtkAlgorithm* consumer);
