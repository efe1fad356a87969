// Colour-space conversions of planar images, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::RGB2YUV(const PlaneTriple*, const PlaneTriple*, const int32_t&, const int32_t&,
                          const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::YUV2RGB(const PlaneTriple*, const PlaneTriple*, const int32_t&, const int32_t&,
                          const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::RGB2Y(const PlaneTriple*, uint8_t*, const int32_t&, const int32_t&,
                        const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::RGB2HLS(const PlaneTriple*, const PlaneTriple*, const int32_t&, const int32_t&,
                          const int32_t&, const int32_t&) {
  return false;
}

bool BufferTools::HLS2RGB(const PlaneTriple*, const PlaneTriple*, const int32_t&, const int32_t&,
                          const int32_t&, const int32_t&) {
  return false;
}

// The fixed-point tables are built with the conversions.
void BufferTools::BuildRgbYuvTables() {}
void BufferTools::BuildYuvRgbTables() {}
