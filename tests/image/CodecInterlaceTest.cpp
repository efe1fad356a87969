// Sample converters, copiers and the planar <-> interleaved row movers.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "image/ZDBuffer.h"
#include "image/ZDInterlace.h"
#include "image/ZDPixelConvert.h"

namespace {

// Narrowing drops the high bits without clamping (0x12345 becomes 0x2345), and widening fills up
// with zeros.
TEST(PixelConvert, CastAndShiftKeepTheLowBits) {
  const uint16_t a = 0x1234;
  EXPECT_EQ((CastTemplate<uint16_t, uint8_t>().Convert(&a)), 0x34);
  const uint32_t b = 0x12345;
  EXPECT_EQ((CastTemplate<uint32_t, uint16_t>().Convert(&b)), 0x2345);
  const uint8_t c = 0xFF;
  EXPECT_EQ((CastTemplate<uint8_t, uint16_t>().Convert(&c)), 0x00FF);

  RightShifterTemplate<uint16_t, uint8_t> right(4);
  const uint16_t r[] = {0x0FFF, 0xFFFF};
  EXPECT_EQ(right.Convert(&r[0]), 0xFF);
  // 0xFFFF >> 4 is 0x0FFF, and the cast to 8 bits keeps 0xFF.
  EXPECT_EQ(right.Convert(&r[1]), 0xFF);
  LeftShifterTemplate<uint16_t, uint16_t> left(4);
  const uint16_t l[] = {0x0FFF, 0x1FFF};
  EXPECT_EQ(left.Convert(&l[0]), 0xFFF0);
  // 0x1FFF << 4 is 0x1FFF0. The bit above the 16-bit range is lost, so the result equals that of
  // 0x0FFF.
  EXPECT_EQ(left.Convert(&l[1]), 0xFFF0);
}

TEST(PixelConvert, RunsEqualSampleBySampleConversion) {
  RightShifterTemplate<uint16_t, uint8_t> shifter(3);
  std::vector<uint16_t> source(13);
  // The samples 1000 to 1012 shifted right by 3 give 125 or 126, never the filler 0xEE (238), so
  // an untouched output byte can be told from a converted one.
  std::iota(source.begin(), source.end(), 1000);
  // Covers an empty run, a single sample, a part and the full length. Everything past count must
  // keep the filler.
  for (size_t count : {0, 1, 7, 13}) {
    std::vector<uint8_t> out(13, 0xEE);
    ASSERT_TRUE(shifter.ConvertN(source.data(), out.data(), count));
    for (size_t k = 0; k < 13; ++k)
      EXPECT_EQ(out[k], k < count ? shifter.Convert(&source[k]) : 0xEE) << count << " " << k;
  }
  EXPECT_FALSE(shifter.ConvertN(source.data(), nullptr, 4));
}

TEST(PixelConvert, CopiersHonourBothStrides) {
  std::vector<uint8_t> source(30);
  std::iota(source.begin(), source.end(), 0);
  // A stride of 10 packs the rows without a gap, while 12 leaves two bytes after each row that the
  // copy must not touch.
  for (ptrdiff_t destinationStride : {10, 12}) {
    std::vector<uint8_t> out(36, 0xEE);
    CopierHelperTemplate<uint8_t, uint8_t> copier;
    ASSERT_TRUE(copier.CopyBlock(source.data(), out.data(), 10, 3, 10, destinationStride));
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 10; ++k) EXPECT_EQ(out[r * destinationStride + k], r * 10 + k);
    if (destinationStride == 12) {
      EXPECT_EQ(out[10], 0xEE);
    }
  }
  // A negative shift moves to the left, so 9 becomes 9 << 4 = 144, which needs the wider
  // destination type.
  CopierShifterTemplate<uint8_t, uint16_t> widen(-4);
  std::vector<uint16_t> wide(10);
  // Strides are in bytes: ten 16-bit samples make a destination row of 20.
  ASSERT_TRUE(widen.CopyRows(source.data(), wide.data(), 10, 1, 10, 20));
  EXPECT_EQ(wide[9], 9 << 4);
}

// Rows long enough for the vectorised moves (16 bytes of each plane at a time) and a tail.
template <typename T>
void CheckInterleaveRoundTrip() {
  // For bytes this is three moves of 16 samples and a tail of 5, for 16-bit samples six moves of 8
  // and a tail of 5.
  const size_t count = 53;
  std::vector<T> planes[3], back[3];
  for (int c = 0; c < 3; ++c) {
    planes[c].resize(count);
    back[c].assign(count, 0);
    // The odd factor 977 keeps the values within a plane distinct even after the cast to 8 bits,
    // and the offset of 31 separates the planes. A shifted pixel or a swapped plane therefore
    // shows up.
    for (size_t k = 0; k < count; ++k) planes[c][k] = static_cast<T>(k * 977 + c * 31 + 7);
  }
  std::vector<T> row(3 * count);
  CastTemplate<T, T> cast;
  cast.Interleave3(planes[0].data(), planes[1].data(), planes[2].data(), row.data(), count);
  for (size_t k = 0; k < count; ++k)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(row[3 * k + c], planes[c][k]) << k << " " << c;
  // Splits the row that was just checked, so an error found here lies in the splitting and not in
  // the merging.
  cast.Deinterleave3(row.data(), back[0].data(), back[1].data(), back[2].data(), count);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(back[c], planes[c]);
}

TEST(Interlace, WideRowsMovePixelByPixel) {
  CheckInterleaveRoundTrip<uint8_t>();
  CheckInterleaveRoundTrip<uint16_t>();
}

// Fills an image with a pattern that depends on component, row and column. It writes samples of
// one or two bytes only, so deeper images must be allocated directly.
void MakeImage(ZDImage& image, int width, int height, int components, int bits) {
  EXPECT_TRUE(image.AllocateImage(width, height, components, bits, 0));
  for (int c = 0; c < components; ++c)
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // The mask wraps the value into the sample range: component 1, row 1, column 2 gives 1000
        // + 37 + 22 = 1059, which is 35 in 8 bits.
        const int v = (c * 1000 + y * 37 + x * 11) & ((1 << bits) - 1);
        if (image.GetStorageBytes() == 1)
          image.planes[c][image.RowOffset(y) + x] = static_cast<uint8_t>(v);
        else
          reinterpret_cast<uint16_t*>(image.planes[c] + image.RowOffset(y))[x] =
              static_cast<uint16_t>(v);
      }
}

// Reads a sample the way MakeImage stores it. RowOffset counts bytes, so it is added before the
// cast to 16-bit samples.
uint16_t Sample(const ZDImage& image, int c, int x, int y) {
  if (image.GetStorageBytes() == 1) return image.planes[c][image.RowOffset(y) + x];
  return reinterpret_cast<const uint16_t*>(image.planes[c] + image.RowOffset(y))[x];
}

TEST(Interlace, ThreePlanesShiftedIntoEightBitRows) {
  // 7 pixels: one block of four and three single pixels.
  ZDImage image;
  MakeImage(image, 7, 2, 3, 12);
  // A positive shift moves to the right: 12-bit samples lose their low 4 bits and fit a byte.
  std::unique_ptr<ZDInterlacer> interlacer(CreateImageInterlacer(image, 4));
  ASSERT_NE(interlacer, nullptr);
  std::vector<uint8_t> row(21);
  ASSERT_TRUE(interlacer->Interlace(1, row.data(), 21, 1));
  // For the last sample (x 6, component 2, row 1) the pattern gives 2000 + 37 + 66 = 2103, and
  // 2103 >> 4 = 131 must be in row[20].
  for (int x = 0; x < 7; ++x)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(row[3 * x + c], (Sample(image, c, x, 1) >> 4) & 0xFF) << x << " " << c;
  // A row buffer too short for a whole row, or a row outside the image, is refused.
  EXPECT_FALSE(interlacer->Interlace(1, row.data(), 20, 1));
  // The image has two rows, so 1 is the last valid index.
  EXPECT_FALSE(interlacer->Interlace(2, row.data(), 21, 1));
}

TEST(Interlace, OnePlaneShiftedLeftIntoSixteenBitRows) {
  ZDImage image;
  MakeImage(image, 5, 1, 1, 12);
  std::unique_ptr<ZDInterlacer> interlacer(CreateImageInterlacer(image, -4));
  std::vector<uint16_t> row(5);
  // The length is in bytes, 5 samples of 2 bytes. The last sample, 44, arrives as 44 << 4 = 704.
  ASSERT_TRUE(interlacer->Interlace(0, row.data(), 10, 1));
  for (int x = 0; x < 5; ++x) EXPECT_EQ(row[x], static_cast<uint16_t>(Sample(image, 0, x, 0) << 4));
}

TEST(Interlace, DeinterlaceRestoresThePlanes) {
  for (int bits : {8, 16}) {
    ZDImage source;
  MakeImage(source, 9, 3, 3, bits);
    ZDImage copy;
    ASSERT_TRUE(copy.AllocateImage(9, 3, 3, bits, 0));
    std::unique_ptr<ZDInterlacer> in(CreateImageInterlacer(source, 0));
    std::unique_ptr<ZDDeinterlacer> out(CreateImageDeinterlacer(copy, 0));
    // 27 bytes for 8-bit samples and 54 for 16-bit ones.
    const int rowBytes = 9 * 3 * source.GetStorageBytes();
    std::vector<uint8_t> row(rowBytes);
    // Both directions share the one row buffer, so each row must be split into the copy before the
    // next one overwrites it.
    for (int y = 0; y < 3; ++y) {
      ASSERT_TRUE(in->Interlace(y, row.data(), rowBytes, 1));
      ASSERT_TRUE(out->Deinterlace(y, row.data(), rowBytes, 1));
    }
    for (int c = 0; c < 3; ++c)
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(Sample(copy, c, x, y), Sample(source, c, x, y));
  }
}

TEST(Interlace, UnsupportedLayoutsAreRefused) {
  ZDImage two;
  MakeImage(two, 4, 2, 2, 8);
  std::unique_ptr<ZDInterlacer> interlacer(CreateImageInterlacer(two, 0));
  // Two components are turned down only when a row is asked for. The 24-bit image below already
  // gets no interlacer at all.
  ASSERT_NE(interlacer, nullptr);
  // 64 bytes are far more than the 8 such a row would take, so the refusal is not due to the
  // buffer length.
  std::vector<uint8_t> row(64);
  EXPECT_FALSE(interlacer->Interlace(0, row.data(), 64, 1));

  ZDImage wide;
  ASSERT_TRUE(wide.AllocateImage(4, 2, 1, 24, 0));
  EXPECT_EQ(CreateImageInterlacer(wide, 0), nullptr);
  EXPECT_EQ(CreateImageDeinterlacer(wide, 0), nullptr);
}

}  // namespace
