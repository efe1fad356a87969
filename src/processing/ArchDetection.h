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

// The whole pipeline. The listener (may be null) hears 0 first and then the fraction reached
// after each stage; setting its cancel flag ends the detection with false at the next stage
// boundary. False also when a stage fails or the volume holds no arch; `output` is written by
// the last stage only.
bool DetectDentalArch(const ZDVolume& volume, ArchPointList& output, FilterProgress* progress);

// The axial projection: every second slice, from the last one towards slice 0, is clamped to 12
// bits, median filtered and binarised above its soft-tissue peak; the binary slices are summed
// with weights that grow towards slice 0 and the sum is stretched onto 0 .. 4095. `projection`
// is a 12-bit unsigned image of slice size. A sum without contrast (no slice has anything bright)
// leaves the projection at 0.
bool ProjectVolumeSlices(const ZDVolume& volume, ZDBuffer2D& projection);

// Keeps the large bright regions of the projection and clears the rest; `out` becomes a 16-bit
// image of the same size. `in` and `out` may be the same image.
bool CleanProjection(const ZDBuffer2D& in, ZDImageMemory& out);

// Marks with 1 the strong edges of the dense regions of the projection (gradient magnitude on the
// convex side, above the mean by one standard deviation); 0 elsewhere, and 0 everywhere when the
// projection has no such edge. `edges` becomes a 16-bit image.
bool DetectArchEdges(const ZDBuffer2D& projection, ZDImageMemory& edges);

// Closes the edge image into the arch region: limited to the inscribed ellipse, dilated, small
// holes filled, eroded. `in` and `out` may be the same image.
bool CloseArchEdges(const ZDBuffer2D& in, ZDImageMemory& out);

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
