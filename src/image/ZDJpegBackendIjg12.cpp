// JPEG coding with the IJG build for 12-bit samples (lossy and lossless).
// This file must include no other jpeglib.h: a second one would be skipped silently.
#include <cstdio>

extern "C" {
#include "gdcmjpeg/12/jpeglib.h"
#include "gdcmjpeg/12/jerror.h"
}

#define ZDJPEG_BUILD Ijg12
#define ZDJPEG_HAS_LOSSLESS 1
// The IJG headers describe the memory manager without the extra method their lossless build
// has, so its limit field lies elsewhere than they say and cannot be set from here; the frame a
// stream declares is checked before decoding instead.
#define ZDJPEG_BOUNDS_MEMORY 0
#include "image/ZDJpegBackend.inc"
