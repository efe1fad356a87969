// 8-bit lossy JPEG coding with libjpeg-turbo (the fast path; it has no lossless coding).
// This file must include no other jpeglib.h: a second one would be skipped silently.
#include <cstdio>

// jpeglib.h first: jerror.h uses its types.
#include <jpeglib.h>

#include <jerror.h>

#define ZDJPEG_BUILD Turbo8
#define ZDJPEG_HAS_LOSSLESS 0
#define ZDJPEG_BOUNDS_MEMORY 1
#include "image/ZDJpegBackend.inc"
