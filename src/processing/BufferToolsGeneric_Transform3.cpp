// Three-plane matrix transform, portable variant.

#include "processing/BufferTools.h"

// Not built yet: every operation of this family answers failure.

bool BufferTools::Transform3Planes8u(const PlaneTriple*, const PlaneTriple*, const int32_t*,
                                     int32_t, const int32_t&, const int32_t&, const int32_t&,
                                     const int32_t&) {
  return false;
}

bool BufferTools::Transform3Planes16u(const PlaneTriple*, const PlaneTriple*, const int32_t*,
                                      int32_t, const int32_t&, const int32_t&, const int32_t&,
                                      const int32_t&) {
  return false;
}
