// Sample copies of the pixel-data transformers: sign flips, stored bits and sign extension,
// shifts into 8 bits, reversed pixels and bottom-up row copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "dataaccess/transformers/PixelCopy.h"

namespace {

using namespace ZenaraDental::DataModule::DataTransformerModule;

TEST(PixelCopy, SignFlipTouchesOnlyTheSignBitOfTheStoredBits) {
  // 13 samples: runs of 8, 4 and 1.
  std::vector<uint16_t> source(13);
  // The start value is an int, so the count runs from 0xFFF8 to 0x10004 and each element keeps the
  // low 16 bits: eight negative numbers up to 0xFFFF, then 0 to 4.
  std::iota(source.begin(), source.end(), 0xFFF8);  // -8 .. 4, sign-extended, 16-bit
  std::vector<uint16_t> flipped(13);
  // The length is in bytes, 26 for 13 samples, and 12 bits stored put the sign at bit 11. 0xFFF8
  // becomes 0xF7F8: the extension bits above it stay set.
  ASSERT_TRUE(XorCopy16(source.data(), flipped.data(), 26, 12));
  for (size_t k = 0; k < 13; ++k) EXPECT_EQ(flipped[k], source[k] ^ 0x0800) << k;
  ASSERT_TRUE(XorInPlace16(flipped.data(), 26, 12));
  EXPECT_EQ(flipped, source);

  const uint8_t bytes[3] = {0x00, 0x7F, 0x80};
  uint8_t out[3] = {};
  ASSERT_TRUE(XorCopy8(bytes, out, 3, 8));
  EXPECT_EQ(out[0], 0x80);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 0x00);
}

TEST(PixelCopy, SignFlipRefusesWhatItCannotFlip) {
  uint16_t samples[2] = {1, 2};
  EXPECT_FALSE(XorCopy16(samples, samples, 3, 12));  // odd byte count
  EXPECT_FALSE(XorCopy16(samples, samples, 4, 0));
  EXPECT_FALSE(XorCopy16(samples, samples, 4, 17));
  EXPECT_FALSE(XorCopy16(nullptr, samples, 4, 12));
  EXPECT_FALSE(XorInPlace16(nullptr, 4, 12));
  EXPECT_FALSE(XorCopy8(samples, nullptr, 4, 8));
  EXPECT_FALSE(XorCopy8(samples, samples, 4, 9));
  // A refused call must not have written to the samples, even where source and destination are the
  // same memory.
  EXPECT_EQ(samples[0], 1);
}

TEST(PixelCopy, StoredBitsAndSignExtensionAreInverse) {
  struct Case {
    uint16_t sample;  // sign-extended over 16 bits
    int bits;
    uint16_t pattern;
  };
  // 0xF800 is -2048 in 12 bits and is cut to 0x0800; extending it sets bits 12 to 15 again. With
  // one bit stored that bit is itself the sign, so 1 extends to 0xFFFF instead of returning to
  // 0x0001.
  const Case cases[] = {{0xFFFF, 12, 0x0FFF}, {0xF800, 12, 0x0800}, {0x07FF, 12, 0x07FF},
                        {0x0000, 12, 0x0000}, {0xFFE0, 6, 0x0020},  {0x8000, 16, 0x8000},
                        {0x0001, 1, 0x0001}};
  for (const Case& c : cases) {
    EXPECT_EQ(StoredBitsTemplate<uint16_t>(c.bits).Convert(&c.sample), c.pattern) << c.bits;
    EXPECT_EQ(SignExtenderTemplate<uint16_t>(c.bits).Convert(&c.pattern),
              c.bits == 1 ? 0xFFFF : c.sample)
        << c.bits;
  }
  // Bits above the stored ones are ignored when extending.
  const uint16_t dirty = 0xA7FF;
  // 0xA7FF is cut to 0x7FF first; bit 11 is clear, so the result is positive despite the set bit
  // 15.
  EXPECT_EQ(SignExtenderTemplate<uint16_t>(12).Convert(&dirty), 0x07FF);
  const uint8_t small = 0x3F;
  EXPECT_EQ(SignExtenderTemplate<uint8_t>(6).Convert(&small), 0xFF);
}

TEST(PixelCopy, ShiftCopiesIntoEightBits) {
  const uint16_t wide = 0x0FF0;
  uint8_t narrow = 0;
  ASSERT_TRUE((CopierShifterTemplate<uint16_t, uint8_t>(4).CopyRows(&wide, &narrow, 1, 1, 0, 0)));
  EXPECT_EQ(narrow, 0xFF);
  const uint8_t six = 0x3F;
  // A negative shift moves left: 0x3F by 2 gives 0xFC, whereas the positive shift above moved
  // 0x0FF0 right by 4 to 0xFF.
  ASSERT_TRUE((CopierShifterTemplate<uint8_t, uint8_t>(-2).CopyRows(&six, &narrow, 1, 1, 0, 0)));
  EXPECT_EQ(narrow, 0xFC);
}

TEST(PixelCopy, ReversedPixelsInPlaceAndApart) {
  // Five pixels: a group of four and one left over.
  std::vector<uint16_t> pixels(15);
  std::iota(pixels.begin(), pixels.end(), 100);
  std::vector<uint16_t> reversed(15);
  SimpleReinterlacerTemplate<uint16_t>().ReinterlaceRow(pixels.data(), reversed.data(), 5);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(reversed[3 * i], pixels[3 * i + 2]);
    EXPECT_EQ(reversed[3 * i + 1], pixels[3 * i + 1]);
    EXPECT_EQ(reversed[3 * i + 2], pixels[3 * i]);
  }
  // Source and destination are the same row here, so a pixel's first sample must not be
  // overwritten before it is read. Reversing twice gives the original order.
  SimpleReinterlacerTemplate<uint16_t>().ReinterlaceRow(reversed.data(), reversed.data(), 5);
  EXPECT_EQ(reversed, pixels);

  std::vector<uint32_t> wide(6),
      planes[3] = {std::vector<uint32_t>(2), std::vector<uint32_t>(2), std::vector<uint32_t>(2)};
  std::iota(wide.begin(), wide.end(), 0x10000);
  const SimpleDeinterlacerTemplate<uint32_t> deinterlacer;
  deinterlacer.DeinterlaceRow(wide.data(), planes[0].data(), planes[1].data(), planes[2].data(), 2);
  // Sample 2 of pixel 1 is element 5 of the row. The values start above 16 bits, so a narrowed
  // copy would show.
  EXPECT_EQ(planes[2][1], 0x10005u);
  std::vector<uint32_t> back(6);
  deinterlacer.InterlaceRow(planes[0].data(), planes[1].data(), planes[2].data(), back.data(), 2);
  EXPECT_EQ(back, wide);
}

TEST(PixelCopy, NegativeSourceStrideCopiesFromTheLastRowUp) {
  const uint8_t image[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  uint8_t out[12] = {};
  // The source pointer is at the start of the last row and the stride of -4 walks back to the
  // first, while the output advances by 4.
  ASSERT_TRUE(SimpleCopierTemplate<uint8_t>().CopyBlock(&image[2][0], out, 4, 3, -4, 4));
  const uint8_t expected[12] = {9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4};
  EXPECT_TRUE(std::equal(out, out + 12, expected));
}

}  // namespace
