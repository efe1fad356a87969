/*
 * Checks the pixel type arithmetic, the memory block, the buffer view and the owning image, from
 * the smallest piece up to file loading and saving. ZDPixelType decides storage size and value
 * range. ZDImage turns those into a stride and plane pointers inside its ZDMemory block, and
 * ZDBuffer2D works on such planes without needing to own them. Expected strides, sizes and offsets
 * are written out as numbers, so a change to the layout rules shows up here first. The last test
 * goes through the codec table, which a stub replaces for as long as the stub object lives.
 */
#include "image/ZDBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "StubCodecs.h"
#include "TestData.h"
#include "image/ZDImageCodec.h"

namespace {

ZDPixelType Type(int components, int bits, bool isUnsigned) {
  ZDPixelType t;
  t.components = components;
  t.bits = bits;
  t.isUnsigned = isUnsigned;
  return t;
}

// Copies the two bytes out with memcpy, because a cast to uint16_t* would depend on the alignment
// and aliasing of a byte buffer. The caller must pass a plane that is set and holds 16-bit
// storage; a 12-bit type qualifies as well.
uint16_t Sample16(const ZDBuffer2D& b, int c, int x, int y) {
  uint16_t v;
  std::memcpy(&v, b.planes[c] + b.RowOffset(y) + x * 2, 2);
  return v;
}

TEST(ZDPixelType, StorageBitsAndRange) {
  // Storage rounds up to 8, 16, 32 or 64 bits, so the cases sit on both sides of the steps: 8
  // stays in one byte while 9 needs two, and 24 takes a full 32-bit slot. Zero bits need no
  // storage.
  struct Case {
    int bits;
    int storage;
  } cases[] = {{0, 0}, {1, 8}, {8, 8}, {9, 16}, {12, 16}, {16, 16}, {17, 32}, {24, 32}, {33, 64}};
  for (const auto& c : cases)
    EXPECT_EQ(Type(1, c.bits, true).GetStorageBits(), c.storage) << c.bits << " bits";

  // The flag limits the result to what an int32 can carry. It matters for unsigned 32-bit samples,
  // where the true maximum 4294967295 becomes 2147483647; 12 bits give 4095, which fits anyway.
  EXPECT_EQ(Type(1, 32, true).GetMaxValue(true), 2147483647);
  EXPECT_EQ(Type(1, 32, true).GetMaxValue(false), 4294967295LL);
  EXPECT_EQ(Type(1, 12, true).GetMaxValue(true), 4095);
  EXPECT_EQ(Type(1, 16, false).GetMinValue(), -32768);
  EXPECT_EQ(Type(1, 16, false).GetMaxValue(true), 32767);
  EXPECT_EQ(Type(1, 16, true).GetMinValue(), 0);
}

TEST(ZDPixelType, ClampAndShift) {
  const ZDPixelType u16 = Type(1, 16, true);
  EXPECT_EQ(u16.Clamp(70000), 65535);
  EXPECT_EQ(u16.Clamp(-1), 0);
  EXPECT_EQ(u16.Clamp(1234), 1234);
  // A signed 12-bit sample spans -2^11 to 2^11 - 1, that is -2048 to 2047, although it is stored
  // in 16 bits. Clamping follows the declared bits, not the storage.
  const ZDPixelType s12 = Type(1, 12, false);
  EXPECT_EQ(s12.Clamp(-5000), -2048);
  EXPECT_EQ(s12.Clamp(5000), 2047);
  // An unsigned 32-bit type clamps to the int32 range instead of wrapping.
  EXPECT_EQ(Type(1, 32, true).Clamp(-7), 0);
  EXPECT_EQ(Type(1, 32, false).Clamp(INT32_MIN), INT32_MIN);

  EXPECT_EQ(ShiftValue(-5, 1), -2);  // toward zero, not -3
  EXPECT_EQ(ShiftValue(5, 1), 2);
  // A negative count shifts the other way, so -2 multiplies by four.
  EXPECT_EQ(ShiftValue(3, -2), 12);
  EXPECT_EQ(ShiftValue(-3, -2), -12);
  EXPECT_EQ(ShiftValue(77, 0), 77);
  // INT32_MIN has no positive counterpart in 32 bits, so rounding toward zero must not negate it
  // in an int32.
  EXPECT_EQ(ShiftValue(INT32_MIN, 1), -1073741824);
  // A count beyond the width of the type must still give 0; the plain C++ shift operator is
  // undefined there.
  EXPECT_EQ(ShiftValue(-1, 40), 0);
  // The shift comes before the clamp: 4095 / 16 is 255, which just fits 8 bits. Clamping first
  // would give 255 / 16 = 15.
  EXPECT_EQ(Type(1, 8, true).ClampShifted(4095, 4), 255);
  EXPECT_EQ(Type(1, 8, true).ClampShifted(-4095, 4), 0);

  EXPECT_EQ(BitsForValue(0), 0);
  EXPECT_EQ(BitsForValue(1), 1);
  EXPECT_EQ(BitsForValue(255), 8);
  EXPECT_EQ(BitsForValue(256), 9);
  EXPECT_EQ(BitsForValue(4095), 12);
  // Two's complement reaches one further on the negative side, so -256 fits in 9 signed bits,
  // whereas +256 would need 10.
  EXPECT_EQ(BitsForSignedValue(-256), 9);
  EXPECT_EQ(BitsForSignedValue(INT64_MIN), 64);
}

TEST(ZDPixelType, CanHoldAndCompatibility) {
  // The type on the left may have fewer components than its argument, but not more. A difference
  // in bits, even towards a deeper argument, or in signedness is refused.
  EXPECT_TRUE(Type(1, 12, true).CanHold(Type(3, 12, true)));
  EXPECT_FALSE(Type(3, 12, true).CanHold(Type(1, 12, true)));
  EXPECT_FALSE(Type(1, 12, true).CanHold(Type(1, 16, true)));
  EXPECT_FALSE(Type(1, 16, true).CanHold(Type(1, 16, false)));
  EXPECT_TRUE(Type(1, 8, true) == Type(1, 8, true));
  EXPECT_TRUE(Type(1, 8, true) != Type(1, 8, false));

  // Compatibility has a direction: the argument may be wider and have more components than the
  // object asked. Swapping the two therefore turns the answer around.
  const ZDBuffer2DInfo small(10, 10, 1, 8, true), large(20, 10, 3, 8, true);
  EXPECT_TRUE(small.IsCompatible(large));
  EXPECT_FALSE(large.IsCompatible(small));
  EXPECT_TRUE(large.IsCompatible(large));
}

TEST(ZDImageMemory, AllocationLayout) {
  ZDImage image;
  ASSERT_TRUE(image.AllocateImage(1000, 800, 1, 12, 0));
  // A row holds 1000 samples of 2 bytes, 2000 in all, and rounds up to 2016, the next multiple of
  // 32. The block is 2016 * 800 = 1612800 bytes plus 31 spare ones, which let plane 0 move up to
  // an aligned address wherever the block starts.
  EXPECT_EQ(image.stride, 2016);
  EXPECT_EQ(image.GetMemory().GetSize(), 1612831u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.planes[0]) % 32, 0u);
  EXPECT_EQ(image.planes[1], nullptr);
  EXPECT_TRUE(image.isUnsigned);

  ASSERT_TRUE(image.AllocateImage(1000, 800, 3, 12, 0));
  const ptrdiff_t planeBytes = 2016 * 800;
  EXPECT_EQ(image.planes[1] - image.planes[0], planeBytes);
  EXPECT_EQ(image.planes[2] - image.planes[0], 2 * planeBytes);
  EXPECT_EQ(image.planes[3], nullptr);
  // The last plane ends inside the block.
  EXPECT_LE(image.planes[2] + planeBytes,
            image.GetMemory().GetData() + image.GetMemory().GetSize());

  // Alignment 1 leaves rows unpadded, so the stride equals the row's bytes. With 64, a row of 3 *
  // 2 = 6 bytes grows to 64, and the fourth plane still starts on a 64-byte boundary.
  ASSERT_TRUE(image.AllocateImage(1001, 3, 1, 8, 1));
  EXPECT_EQ(image.stride, 1001);
  ASSERT_TRUE(image.AllocateImage(3, 3, 4, 16, 64));
  EXPECT_EQ(image.stride, 64);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.planes[3]) % 64, 0u);
}

TEST(ZDImageMemory, RefusedAllocationsLeaveNoPlanes) {
  // Components must be 1 to 4, both sides positive, and the alignment a power of two: 24 fails
  // although it is a multiple of 8.
  struct Case {
    int width, height, components, bits, alignment;
  } cases[] = {
      {10, 10, 5, 8, 0},   {10, 10, 0, 8, 0},   {0, 10, 1, 8, 0}, {10, -1, 1, 8, 0},
      {10, 10, 1, 8, 24},  {10, 10, 1, 8, -32},
      {INT32_MAX, 1, 1, 64, 0},  // a row longer than a 32-bit stride can span
  };
  for (const auto& c : cases) {
    ZDImage image;
    EXPECT_FALSE(image.AllocateImage(c.width, c.height, c.components, c.bits, c.alignment))
        << c.width << "x" << c.height << " c" << c.components << " a" << c.alignment;
    EXPECT_EQ(image.planes[0], nullptr);
    EXPECT_EQ(image.GetMemory().GetData(), nullptr);
  }
}

TEST(ZDImageMemory, ReleaseAndReuse) {
  ZDImage image;
  ASSERT_TRUE(image.AllocateAs(ZDBuffer2DInfo(16, 8, 2, 16, false), 0));
  EXPECT_FALSE(image.isUnsigned);
  // Kept as a plain address to compare with later; the image still owns the block.
  const uint8_t* block = image.GetMemory().GetData();
  // Laying out the same description again keeps the block.
  ASSERT_TRUE(image.Allocate(0));
  EXPECT_EQ(image.GetMemory().GetData(), block);

  image.Release();
  EXPECT_EQ(image.components, 0);
  EXPECT_EQ(image.bits, 0);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.height, 0);
  EXPECT_FALSE(image.isUnsigned);
  EXPECT_EQ(image.planes[0], nullptr);
  EXPECT_EQ(image.stride, 0);
  EXPECT_EQ(image.GetMemory().GetData(), nullptr);

  // Re-allocating from its own description works.
  ZDImage other;
  ASSERT_TRUE(other.AllocateImage(5, 5, 1, 8, 0));
  // The argument is the image itself, so its description has to survive whatever the allocation
  // resets. Otherwise width would read 0 instead of 5.
  ASSERT_TRUE(other.AllocateAs(other, 0));
  EXPECT_EQ(other.width, 5);
}

TEST(ZDMemory, Resize) {
  ZDMemory memory;
  uint8_t* a = memory.Resize(100);
  ASSERT_NE(a, nullptr);
  // Asking for the size already held returns the same pointer, so callers may repeat the request
  // without losing content.
  EXPECT_EQ(memory.Resize(100), a);
  EXPECT_EQ(memory.GetSize(), 100u);
  EXPECT_EQ(memory.Resize(0), nullptr);
  EXPECT_EQ(memory.GetSize(), 0u);
  EXPECT_NE(memory.Resize(7), nullptr);
  EXPECT_TRUE(memory.Free());
  EXPECT_EQ(memory.GetData(), nullptr);
}

// Volume blocks: large ones start on a 2 MB boundary (huge pages), and a zeroed block reads 0
// whether it is fresh, the kept block of the same size, or a new one after stale content.
TEST(ZDMemory, VolumeBlocksAreAlignedAndZeroedWhenAsked) {
  constexpr size_t kMb = size_t(1) << 20;
  // The sizes lie just below, on and just above the 2 MB limit, so both ways of allocating are
  // used. Adding one byte further down also takes 2 MB - 1 across the limit.
  const size_t sizes[] = {100, 2 * kMb - 1, 2 * kMb, 2 * kMb + 1, 5 * kMb + 3};
  auto allZero = [](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (p[i] != 0) return false;
    return true;
  };
  for (size_t size : sizes) {
    ZDMemory memory(true);
    uint8_t* block = memory.ResizeZeroed(size);
    ASSERT_NE(block, nullptr) << size;
    EXPECT_EQ(memory.GetSize(), size);
    if (size >= ZDMemory::kLargeBlockAlignment) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % ZDMemory::kLargeBlockAlignment, 0u) << size;
    }
    EXPECT_TRUE(allZero(block, size)) << size;
    std::memset(block, 0xAB, size);
    // The same size keeps the block, which must not show the old content.
    EXPECT_EQ(memory.ResizeZeroed(size), block);
    EXPECT_TRUE(allZero(block, size)) << size;
    // Dirties the memory before it is freed, so that an allocator handing the same bytes back
    // would expose a block that was not cleared.
    std::memset(block, 0xCD, size);
    memory.Free();
    block = memory.ResizeZeroed(size + 1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(allZero(block, size + 1)) << size;
    block[size] = 1;  // the whole size is writable
    // Resize keeps the content contract of plain blocks: same size, same block.
    EXPECT_EQ(memory.Resize(size + 1), block);
    EXPECT_EQ(block[size], 1);
  }
}

TEST(ZDBuffer2D, PlanesAndViews) {
  // The stride of 16 is larger than the 10 bytes of a row, and 16 * 4 rows gives the 64 bytes of
  // each array below. A view is valid only once both of its two planes are set.
  ZDBuffer2D view(10, 4, 2, 8, 16, true);
  EXPECT_FALSE(view.IsValid());
  uint8_t plane0[64], plane1[64];
  EXPECT_TRUE(view.SetPlane(plane0, 0));
  EXPECT_TRUE(view.SetPlane(plane1, 1));
  EXPECT_FALSE(view.SetPlane(plane1, 4));
  EXPECT_TRUE(view.IsValid());

  ZDBuffer2D plane;
  EXPECT_FALSE(view.GetPlaneBuffer(plane, 2));
  ASSERT_TRUE(view.GetPlaneBuffer(plane, 1));
  EXPECT_EQ(plane.components, 1);
  EXPECT_EQ(plane.planes[0], plane1);
  EXPECT_EQ(plane.planes[1], nullptr);
  EXPECT_EQ(plane.stride, 16);
  EXPECT_EQ(plane.width, 10);

  view.Detach();
  EXPECT_EQ(view.stride, 0);
  EXPECT_FALSE(view.IsValid());

  // Offsets of far rows are formed in 64 bits.
  const ZDBuffer2D tall(65536, 40000, 1, 8, 65536, true);
  // The offset is 2621374464, above the int32 maximum of 2147483647, so a 32-bit product would
  // overflow. No plane is needed to compute it.
  EXPECT_EQ(tall.RowOffset(39999), int64_t{39999} * 65536);
}

TEST(ZDBuffer2D, SubBuffers) {
  ZDImage image;
  ASSERT_TRUE(image.AllocateImage(100, 50, 2, 16, 0));
  // Bytes per 16-bit sample. The stride here is 224 (200 rounded up to 32), so the corner at x 10,
  // y 5 lies 5 * 224 + 10 * 2 = 1140 bytes into each plane.
  const int sb = 2;

  ZDBuffer2D sub;
  ASSERT_TRUE(image.GetSubBuffer(sub, 10, 5, 20, 7));
  EXPECT_EQ(sub.width, 20);
  EXPECT_EQ(sub.height, 7);
  EXPECT_EQ(sub.stride, image.stride);
  EXPECT_EQ(sub.planes[0], image.planes[0] + 5 * image.stride + 10 * sb);
  EXPECT_EQ(sub.planes[1], image.planes[1] + 5 * image.stride + 10 * sb);
  EXPECT_EQ(sub.planes[2], nullptr);
  ASSERT_TRUE(image.GetSubBuffer(sub, 0, 0, 100, 50));

  // Rectangles reaching outside the buffer are refused and leave the view as it was.
  const ZDBuffer2D before = sub;
  // The limits are exact: 95 + 6 is one column too many, and x = 100 is already outside. With 1 +
  // INT32_MAX a 32-bit sum would overflow, and a wrapped negative result would pass a simple
  // comparison with the width.
  struct Rect {
    int x, y, w, h;
  } outside[] = {{-1, 0, 10, 10}, {95, 0, 6, 1}, {0, 45, 1, 6}, {0, -3, 1, 1},
                 {0, 0, -1, 1},   {1, 1, INT32_MAX, 1}, {100, 0, 1, 1}};
  for (const auto& r : outside) {
    EXPECT_FALSE(image.GetSubBuffer(sub, r.x, r.y, r.w, r.h)) << r.x << "," << r.y;
    EXPECT_EQ(sub.planes[0], before.planes[0]);
    EXPECT_EQ(sub.width, before.width);
  }

  // Clipping keeps the overlap: x -10 with width 30 covers -10 to 19, which leaves x 0 and width
  // 20. Where nothing overlaps the call returns false, and cx to ch are not looked at.
  struct Clip {
    int x, y, w, h;
    bool ok;
    int cx, cy, cw, ch;
  } clips[] = {
      {-10, 0, 30, 5, true, 0, 0, 20, 5},   {95, 0, 30, 5, true, 95, 0, 5, 5},
      {100, 0, 30, 5, false, 0, 0, 0, 0},   {0, -10, 5, 30, true, 0, 0, 5, 20},
      {0, 45, 5, 30, true, 0, 45, 5, 5},    {0, 50, 5, 5, false, 0, 0, 0, 0},
      {-40, -40, 30, 30, false, 0, 0, 0, 0}, {-5, -5, 200, 200, true, 0, 0, 100, 50},
      {INT32_MAX, 0, INT32_MAX, 5, false, 0, 0, 0, 0},
  };
  for (const auto& c : clips) {
    ZDBuffer2D out;
    EXPECT_EQ(image.GetSubBufferClipped(out, c.x, c.y, c.w, c.h), c.ok) << c.x << "," << c.y;
    if (!c.ok) continue;
    EXPECT_EQ(out.width, c.cw);
    EXPECT_EQ(out.height, c.ch);
    EXPECT_EQ(out.planes[0], image.planes[0] + c.cy * image.stride + c.cx * sb);
  }

  // The view may be taken into the buffer itself.
  ZDBuffer2D self = image;
  // Source and result are one object here, so every plane must be offset with the old stride and
  // position. Plane 1 is checked because it would show a shift applied after the fields had
  // changed.
  ASSERT_TRUE(self.GetSubBuffer(self, 1, 1, 2, 2));
  EXPECT_EQ(self.planes[1], image.planes[1] + image.stride + sb);
}

TEST(ZDBuffer2D, Copy) {
  ZDImage source, wide, smaller, eightBit;
  // Alignment 1 gives this source a stride of 10, while the destination's is 32, so the copy has
  // to go row by row. Each sample is 100 * y + x, which makes a misplaced one recognisable: 204 is
  // column 4 of row 2.
  ASSERT_TRUE(source.AllocateImage(5, 3, 1, 16, 1));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint16_t v = static_cast<uint16_t>(100 * y + x);
      std::memcpy(source.planes[0] + y * source.stride + 2 * x, &v, 2);
    }
  ASSERT_TRUE(wide.AllocateImage(8, 4, 3, 16, 0));
  ASSERT_TRUE(wide.Fill(7));
  ASSERT_TRUE(smaller.AllocateImage(4, 3, 1, 16, 0));
  ASSERT_TRUE(eightBit.AllocateImage(5, 3, 1, 8, 0));

  EXPECT_FALSE(source.CopyTo(smaller));
  EXPECT_FALSE(source.CopyTo(eightBit));
  ASSERT_TRUE(source.CopyTo(wide));
  EXPECT_EQ(Sample16(wide, 0, 4, 2), 204);
  EXPECT_EQ(Sample16(wide, 0, 0, 1), 100);
  EXPECT_EQ(Sample16(wide, 0, 5, 2), 7);  // beyond the source's width
  EXPECT_EQ(Sample16(wide, 0, 0, 3), 7);  // beyond its height
  EXPECT_EQ(Sample16(wide, 1, 0, 0), 7);  // only plane 0 is copied
  EXPECT_EQ(Sample16(wide, 2, 4, 2), 7);

  // A destination that claims planes it lacks is refused before anything is written.
  ZDBuffer2D missing(8, 4, 2, 16, wide.stride, true);
  missing.SetPlane(wide.planes[0], 0);
  ZDBuffer2D twoPlanes(5, 3, 2, 16, wide.stride, true);
  twoPlanes.SetPlane(wide.planes[1], 0);
  twoPlanes.SetPlane(wide.planes[2], 1);
  // The destination is the first argument. It declares two components but has only plane 0 set,
  // while the source is complete and small enough to fit.
  EXPECT_FALSE(CopyBuffer2D(missing, twoPlanes));
}

TEST(ZDBuffer2D, Fill) {
  ZDImage image;
  ASSERT_TRUE(image.AllocateImage(5, 4, 2, 8, 0));
  // Marks the whole block, padding included, so that writes past the fifth column become visible.
  // The fill value 300 is then clamped to 255, the 8-bit maximum.
  std::memset(image.GetMemory().GetData(), 0xAB, image.GetMemory().GetSize());
  ASSERT_TRUE(image.Fill(300));
  for (int c = 0; c < 2; ++c)
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_EQ(image.planes[c][y * image.stride + x], 255);
      EXPECT_EQ(image.planes[c][y * image.stride + 5], 0xAB);  // row padding untouched
    }
  ASSERT_TRUE(image.Fill(0));
  EXPECT_EQ(image.planes[1][3 * image.stride + 4], 0);
  EXPECT_EQ(image.planes[1][3 * image.stride + 5], 0xAB);

  ZDImage deep;
  ASSERT_TRUE(deep.AllocateImage(3, 2, 1, 12, 0));
  ASSERT_TRUE(deep.Fill(70000));
  EXPECT_EQ(Sample16(deep, 0, 2, 1), 4095);

  ZDImage wide32;
  ASSERT_TRUE(wide32.AllocateImage(3, 2, 1, 24, 0));
  ASSERT_TRUE(wide32.Fill(-9));  // clamped to 0 for unsigned samples
  ASSERT_TRUE(wide32.Fill(0x123456));
  uint32_t v;
  // 24-bit samples take 4 bytes, so the third sample of the second row lies at one stride plus 8.
  std::memcpy(&v, wide32.planes[0] + wide32.stride + 8, 4);
  EXPECT_EQ(v, 0x123456u);

  ZDImage huge;
  ASSERT_TRUE(huge.AllocateImage(2, 2, 1, 64, 0));
  EXPECT_FALSE(huge.Fill(1));  // 8-byte samples are not filled
  // Zero is all zero bytes at any sample size, so it works even where other values are refused.
  EXPECT_TRUE(huge.Fill(0));

  // Unset planes and empty buffers: nothing is written.
  ZDBuffer2D noPlanes(4, 4, 1, 8, 4, true);
  EXPECT_FALSE(noPlanes.Fill(9));
  EXPECT_FALSE(noPlanes.Fill(0));
  // With height 0 the fill succeeds without touching the plane it was given; the ones in guard
  // would reveal a write.
  uint8_t guard[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ZDBuffer2D empty(4, 0, 1, 8, 4, true);
  empty.SetPlane(guard, 0);
  EXPECT_TRUE(empty.Fill(9));
  EXPECT_EQ(guard[0], 1);
}

TEST(ZDImage, FileEntryPointsDispatchThroughTheCodecTable) {
  const std::string dir = zdtest::MakeTempDir();
  ZDImage image;
  ZDBuffer2DInfo info;
  {
    // The program's table has no codec that reads or writes yet.
    EXPECT_FALSE(image.Load(dir + "/a.png", nullptr, nullptr, 0));
    EXPECT_FALSE(info.ReadInfo(dir + "/a.png", 0));
  }
  // From here to the end of the test, loads and saves reach the stub codecs, and the last call is
  // recorded in stubs.call.
  zdtest::StubCodecTable stubs;
  ASSERT_TRUE(image.Load(dir + "/a.png", nullptr, nullptr, kZDLoadPreview));
  EXPECT_EQ(stubs.call.codec, "PNG");
  EXPECT_EQ(stubs.call.flags, kZDLoadPreview);
  EXPECT_EQ(image.width, 4);
  EXPECT_FALSE(image.Load(dir + "/a.txt", nullptr, nullptr, 0));
  EXPECT_FALSE(image.Load("", nullptr, nullptr, 0));

  ASSERT_TRUE(info.Read(dir + "/scan.DCM", 0));
  EXPECT_EQ(stubs.call.codec, "DICOM");
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.bits, 12);

  // Clears the record, so an empty codec name afterwards proves that the signed buffer was turned
  // down before any codec was called. The same save goes through once kZDAllowSigned is given.
  stubs.call = zdtest::CodecCall();
  ZDBuffer2D signedBuffer(4, 4, 1, 16, 8, false);
  EXPECT_FALSE(signedBuffer.Save(dir + "/b.tif", nullptr, nullptr, 0));
  EXPECT_EQ(stubs.call.codec, "");
  EXPECT_TRUE(signedBuffer.Save(dir + "/b.tif", nullptr, nullptr, kZDAllowSigned));
  EXPECT_EQ(stubs.call.codec, "TIFF");
  EXPECT_EQ(stubs.call.flags, kZDAllowSigned);
  EXPECT_FALSE(image.Save(dir + "/b.raw", nullptr, nullptr, 0));
}

}  // namespace
