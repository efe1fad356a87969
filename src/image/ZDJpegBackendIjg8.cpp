// JPEG coding with the IJG build for 8-bit samples (lossy and lossless).
// This file must include no other jpeglib.h: a second one would be skipped silently.
#include <cstdio>

extern "C" {
#include "gdcmjpeg/8/jpeglib.h"
#include "gdcmjpeg/8/jerror.h"
}

#define ZDJPEG_BUILD Ijg8
#define ZDJPEG_HAS_LOSSLESS 1
// The IJG headers describe the memory manager without the extra method their lossless build
// has, so its limit field lies elsewhere than they say and cannot be set from here; the frame a
// stream declares is checked before decoding instead.
#define ZDJPEG_BOUNDS_MEMORY 0
#include "image/ZDJpegBackend.inc"
