/*
 * Splits interleaved three-channel samples into separate planes and merges them back, for 8- and
 * 16-bit samples. The public overloads forward to one template per direction, which runs a 16-byte
 * block loop if the processor check passes and then finishes in a scalar loop from the element
 * where the blocks stopped. Shuffle masks computed at compile time decide where each byte goes, so
 * both sample sizes share the same vector code.
 */
#include "image/ZDPixelConvert.h"

#include <tmmintrin.h>

#include <array>

#include "image/ZDInstructionSet.h"

// Byte shuffles (SSSE3) move 16 bytes of each of three planes to and from 48 interleaved bytes
// at a time; the rest, and processors without SSSE3, take the plain loop.

namespace zdpixel {
namespace {

using Mask = std::array<uint8_t, 16>;
constexpr uint8_t kZero = 0x80;  // a shuffle index that writes 0

// Byte i of plane `channel` taken from interleaved block `block` (elements of `size` bytes).
constexpr Mask DeinterleaveMask(int size, int channel, int block) {
  Mask mask{};
  for (int i = 0; i < 16; ++i) {
    // Finds the sample that holds byte i, moves to its place in the triples, then adds the byte
    // within the sample. With size 2 and channel 1, byte 5 is in sample 2, so source is (3 * 2 +
    // 1) * 2 + 1 = 15: block 0, index 15. Byte 6 gives 20: block 1, index 4.
    const int source = (3 * (i / size) + channel) * size + i % size;
    mask[i] = source / 16 == block ? static_cast<uint8_t>(source % 16) : kZero;
  }
  return mask;
}

// Byte i of interleaved block `block` taken from plane `channel`.
constexpr Mask InterleaveMask(int size, int channel, int block) {
  Mask mask{};
  for (int i = 0; i < 16; ++i) {
    // The inverse mapping. With size 2, byte 3 of block 1 is byte 19 of the triples, in element 9;
    // 9 % 3 = 0 selects channel 0, and its index there is 9 / 3 * 2 + 1 = 7.
    const int byte = 16 * block + i;
    const int element = byte / size;
    mask[i] = element % 3 == channel ? static_cast<uint8_t>(element / 3 * size + byte % size)
                                     : kZero;
  }
  return mask;
}

template <int Size>
struct Masks {
  Mask de[3][3];  // [channel][block]
  Mask in[3][3];  // [block][channel]
  // Before C++20 a constexpr constructor must initialise its members, hence the empty initialisers
  // ahead of the loops.
  constexpr Masks() : de(), in() {
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        de[a][b] = DeinterleaveMask(Size, a, b);
        // The last index of both tables runs over the three loaded registers, so here a is the
        // block and b the channel, and the arguments are swapped.
        in[a][b] = InterleaveMask(Size, b, a);
      }
  }
};

template <int Size>
const Masks<Size>& MasksFor() {
  static constexpr Masks<Size> kMasks;
  return kMasks;
}

// The target attribute enables SSSE3 for this function alone, so it may run only after HaveSsse3
// has said yes. The mask array has no 16-byte alignment, which calls for the unaligned load.
__attribute__((target("ssse3"))) inline __m128i Shuffle(__m128i v, const Mask& mask) {
  return _mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data())));
}

// Returns the number of bytes of each plane done (a multiple of 16).
template <int Size>
__attribute__((target("ssse3"))) size_t DeinterleaveBlocks(const uint8_t* source, uint8_t* p0,
                                                          uint8_t* p1, uint8_t* p2, size_t bytes) {
  const Masks<Size>& m = MasksFor<Size>();
  uint8_t* planes[3] = {p0, p1, p2};
  size_t done = 0;
  // Only whole blocks are done, so nothing is read or written past the buffers. With 40 bytes per
  // plane the loop stops at 32 and leaves 8 to the caller.
  for (; done + 16 <= bytes; done += 16, source += 48) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32));
    for (int ch = 0; ch < 3; ++ch) {
      // An output byte comes from exactly one of the three blocks and the other two masks write 0
      // there, so OR joins the parts without mixing them.
      const __m128i v = _mm_or_si128(_mm_or_si128(Shuffle(a, m.de[ch][0]), Shuffle(b, m.de[ch][1])),
                                     Shuffle(c, m.de[ch][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[ch] + done), v);
    }
  }
  return done;
}

template <int Size>
__attribute__((target("ssse3"))) size_t InterleaveBlocks(const uint8_t* p0, const uint8_t* p1,
                                                        const uint8_t* p2, uint8_t* destination,
                                                        size_t bytes) {
  const Masks<Size>& m = MasksFor<Size>();
  size_t done = 0;
  // Here the planes advance by `done` while the destination pointer itself moves 48 bytes a turn.
  for (; done + 16 <= bytes; done += 16, destination += 48) {
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + done));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + done));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p2 + done));
    for (int block = 0; block < 3; ++block) {
      const __m128i v =
          _mm_or_si128(_mm_or_si128(Shuffle(r, m.in[block][0]), Shuffle(g, m.in[block][1])),
                       Shuffle(b, m.in[block][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 16 * block), v);
    }
  }
  return done;
}

bool HaveSsse3() {
  return zdsimd::Allows(zdsimd::InstructionSet::Ssse3);
}

template <typename T>
void DeinterleaveSame(const T* source, T* p0, T* p1, T* p2, size_t count) {
  size_t k = 0;
  // The block loop counts bytes, a multiple of 16, so dividing by the sample size leaves whole
  // samples. For 20 samples of 16 bits it does 32 of 40 bytes, k becomes 16, and the loop below
  // handles samples 16 to 19.
  if (HaveSsse3())
    k = DeinterleaveBlocks<sizeof(T)>(reinterpret_cast<const uint8_t*>(source),
                                      reinterpret_cast<uint8_t*>(p0),
                                      reinterpret_cast<uint8_t*>(p1),
                                      reinterpret_cast<uint8_t*>(p2), count * sizeof(T)) /
        sizeof(T);
  for (; k < count; ++k) {
    p0[k] = source[3 * k];
    p1[k] = source[3 * k + 1];
    p2[k] = source[3 * k + 2];
  }
}

template <typename T>
void InterleaveSame(const T* p0, const T* p1, const T* p2, T* destination, size_t count) {
  size_t k = 0;
  // As in DeinterleaveSame, k stays 0 without SSSE3 and the scalar loop then does the whole run.
  if (HaveSsse3())
    k = InterleaveBlocks<sizeof(T)>(reinterpret_cast<const uint8_t*>(p0),
                                    reinterpret_cast<const uint8_t*>(p1),
                                    reinterpret_cast<const uint8_t*>(p2),
                                    reinterpret_cast<uint8_t*>(destination), count * sizeof(T)) /
        sizeof(T);
  for (; k < count; ++k) {
    destination[3 * k] = p0[k];
    destination[3 * k + 1] = p1[k];
    destination[3 * k + 2] = p2[k];
  }
}

}  // namespace

void Deinterleave3(const uint8_t* source, uint8_t* p0, uint8_t* p1, uint8_t* p2, size_t count) {
  DeinterleaveSame(source, p0, p1, p2, count);
}
void Deinterleave3(const uint16_t* source, uint16_t* p0, uint16_t* p1, uint16_t* p2,
                   size_t count) {
  DeinterleaveSame(source, p0, p1, p2, count);
}
void Interleave3(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* destination,
                 size_t count) {
  InterleaveSame(p0, p1, p2, destination, count);
}
void Interleave3(const uint16_t* p0, const uint16_t* p1, const uint16_t* p2,
                 uint16_t* destination, size_t count) {
  InterleaveSame(p0, p1, p2, destination, count);
}

}  // namespace zdpixel
