/*
 * Checks the display transformations of an image: windows, rescale, lookup tables, and the pixel
 * description that holds them all. A transformation counts as filled only once it could be
 * applied, which takes a complete window, a full rescale or a table with data. Copies of tables
 * and pixels share one buffer, so the tests compare pointers and then clear the source to see that
 * the copy keeps its data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datamodel/ImageDisplay.h"

using namespace ZenaraDental::DataModule;

namespace {

// Makes a number that is set, in contrast to NumberDataType<int>(), which stands for a missing one
// in the descriptor test.
NumberDataType<int> Number(int value) {
  return NumberDataType<int>(value);
}

// The array is handed over to the table's buffer and is not freed here. Its content is never
// compared; only its being there and its address matter.
void GiveData(LUTDataType& lut, uint32_t size) {
  unsigned char* bytes = new unsigned char[size];
  std::memset(bytes, 7, size);
  lut.data.SetBufferWithSize(bytes, size);
}

}  // namespace

TEST(ImageDisplay, IncompleteWindowsAndTablesWithoutDataLeaveTheTransformationsEmpty) {
  VOILUTDataType voi;
  EXPECT_TRUE(voi.IsEmpty());
  voi.windows[0].center = 40.0;  // no width
  EXPECT_TRUE(voi.windows[0].IsIncomplete());
  EXPECT_TRUE(voi.IsEmpty());
  voi.voiLutFunction.SetCode("SIGMOID");
  EXPECT_TRUE(voi.IsEmpty());
  // An explanation without table data does not make the lookup table usable, so it does not count.
  voi.luts[0].explanation.SetValue("no data");
  EXPECT_TRUE(voi.IsEmpty());
  voi.windows[1].center = 40.0;
  voi.windows[1].width = 400.0;
  EXPECT_FALSE(voi.IsEmpty());
  // Incomplete windows keep their positions in a described list.
  EXPECT_EQ(voi.windows.Describe("\\"), "\\WIP....");

  ModalityLUTDataType modality;
  EXPECT_TRUE(modality.IsEmpty());
  modality.rescale.rescaleIntercept = -1024.0;
  EXPECT_TRUE(modality.IsEmpty());  // a rescale needs both numbers
  modality.rescale.rescaleSlope = 1.0;
  EXPECT_FALSE(modality.IsEmpty());
  // The rescale is cleared first, so that only the four bytes of table data can make the
  // transformation non-empty.
  modality.rescale.Clear();
  GiveData(modality.lut, 4);
  EXPECT_FALSE(modality.IsEmpty());
}

TEST(ImageDisplay, WindowTextPresentFlagsAndCopy) {
  WindowDataType window;
  window.center = 100.0;
  window.width = 2000.0;
  window.explanation.SetValue("BONE");
  EXPECT_EQ(window.ToString("/"), "1.00000000E+02/2.00000000E+03/BONE");
  window.SetPresent(true);
  WindowDataType copy;
  copy = window;
  // A window's own presence flag travels with assignment.
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_EQ(copy.explanation.GetEncodedValue(1), window.explanation.GetEncodedValue(1));
}

TEST(ImageDisplay, LUTDescriptorRoundTrips) {
  struct Case {
    int entries, first, bits;
    int heldEntries, bitsAllocated, highBit;
  };
  // The first three numbers go into the descriptor and the last three are what the table then
  // holds. Bits allocated are rounded up to 8 or 16 and the high bit is one below the bits stored:
  // 12 bits give 16 and 11, 1 bit gives 8 and 0.
  const Case cases[] = {
      {0, 0, 16, 65536, 16, 15},  // 0 stands for 65536 entries
      {4096, -2048, 12, 4096, 16, 11},
      {256, 0, 8, 256, 8, 7},
      {4, 3, 1, 4, 8, 0},
  };
  for (const Case& c : cases) {
    // The bits differ in every row, so they are enough to name the failing one.
    SCOPED_TRACE(c.bits);
    LUTDataType lut;
    ASSERT_TRUE(lut.SetDescriptor(Number(c.entries), Number(c.first), Number(c.bits)));
    EXPECT_EQ(lut.numberOfEntries.GetValue(), c.heldEntries);
    EXPECT_EQ(lut.firstMappedValue.GetValue(), c.first);
    EXPECT_EQ(lut.bitsAllocated.GetValue(), c.bitsAllocated);
    EXPECT_EQ(lut.bitsStored.GetValue(), c.bits);
    EXPECT_EQ(lut.highBit.GetValue(), c.highBit);
    EXPECT_TRUE(lut.present);

    // Written back as read: a 12-bit table stays 12-bit, not its 16 bits in memory.
    const LUTDescriptor written = lut.GetDescriptor();
    // The count goes back to its written form: the 65536 entries held in the first row are
    // returned as 0, since 65536 does not fit the descriptor's 16-bit field.
    EXPECT_EQ(written.entries, c.entries);
    EXPECT_EQ(written.firstMapped, c.first);
    EXPECT_EQ(written.bitsPerEntry, c.bits);
  }

  LUTDataType incomplete;
  // One missing number refuses the whole descriptor, and nothing of it is stored: the valid 256
  // does not reach the entry count either.
  EXPECT_FALSE(incomplete.SetDescriptor(Number(256), NumberDataType<int>(), Number(8)));
  EXPECT_FALSE(incomplete.present);
  EXPECT_TRUE(incomplete.numberOfEntries.IsUnset());

  // A table the program built without bits stored writes its bits allocated.
  LUTDataType built;
  built.numberOfEntries = 256;
  built.bitsAllocated = 8;
  EXPECT_EQ(built.GetDescriptor().bitsPerEntry, 8);
}

TEST(ImageDisplay, LUTPresenceCopyAndClear) {
  LUTDataType lut;
  GiveData(lut, 8);
  lut.SetPresent(true);
  lut.firstMappedValue.SetPresent(true);
  EXPECT_TRUE(lut.IsPresent());

  LUTDataType copy;
  copy = lut;
  EXPECT_TRUE(copy.present);
  EXPECT_TRUE(copy.IsPresent());
  EXPECT_TRUE(copy.firstMappedValue.IsPresent());
  EXPECT_EQ(copy.data.GetData(), lut.data.GetData());  // shared, not copied

  lut.Clear();
  // The member "present" survives clearing while IsPresent turns false, so the two are not
  // interchangeable: IsPresent also depends on the flags of the data.
  EXPECT_TRUE(lut.present);
  EXPECT_FALSE(lut.IsPresent());  // resetting the data clears its flags
  EXPECT_TRUE(lut.IsDataEmpty());
  EXPECT_TRUE(lut.firstMappedValue.IsPresent());
  // Clearing the source only lets go of its own hold on the shared buffer; the copy must keep its
  // data.
  EXPECT_FALSE(copy.IsDataEmpty());

  CoreMultiDataType<LUTDataType, unsigned int> luts;
  // The bare index adds an empty table at position 0. It is described as an empty text, so the
  // result starts with the separator and the second table keeps its place.
  luts[0];
  luts[1] = copy;
  EXPECT_FALSE(luts.IsNull());
  EXPECT_EQ(luts.Describe(", "), ", WIP....");
}

TEST(ImageDisplay, ImagePixelCopyKeepsTheTargetsIconFlagAndClearKeepsPresence) {
  ImagePixelDataType icon;
  icon.SetIcon(true);
  icon.rows = 64;
  icon.columns = 48;
  icon.photometricInterpretation.SetCode("MONOCHROME2");
  icon.pixelRepresentation.SetNumber(1);
  icon.pixelAspectRatio.SetCode("1\\2");
  icon.smallestImagePixelValue = -5;
  icon.largestImagePixelValue = 900;
  icon.modalityLut.rescale.rescaleSlope = 2.0;
  // This window has no center and is incomplete, but a copy must still take it over, as the count
  // of 1 below shows.
  icon.voiLut.windows[0].width = 10.0;
  icon.paletteColorLuts[PaletteColor::Green].numberOfEntries = 256;
  icon.rows.SetPresent(true);
  EXPECT_TRUE(icon.HasNoPixelData());
  // The 64 * 48 = 3072 bytes are left without values, because only the buffer's address is
  // compared later.
  icon.pixelData.SetBufferWithSize(new unsigned char[64 * 48], 64 * 48);
  EXPECT_FALSE(icon.HasNoPixelData());

  ImagePixelDataType image;
  image = icon;
  // Neither assignment nor the copy constructor takes over the icon flag, so an image filled from
  // an icon does not become one.
  EXPECT_FALSE(image.IsIcon());
  EXPECT_EQ(image.rows.GetValue(), 64);
  EXPECT_TRUE(image.rows.IsPresent());
  EXPECT_EQ(image.photometricInterpretation.GetValue(), PhotometricInterpretation::Monochrome2);
  EXPECT_EQ(image.pixelRepresentation.GetValue(), PixelRepresentation::TwosComplement);
  EXPECT_EQ(image.pixelAspectRatio.ToString("\\"), "1\\2");
  EXPECT_EQ(image.smallestImagePixelValue.GetValue(), -5);
  EXPECT_EQ(image.largestImagePixelValue.GetValue(), 900);
  EXPECT_EQ(image.modalityLut.rescale.rescaleSlope.GetValue(), 2.0);
  EXPECT_EQ(image.voiLut.windows.GetCount(), 1u);
  EXPECT_EQ(image.paletteColorLuts.Get(PaletteColor::Green).numberOfEntries.GetValue(), 256);
  EXPECT_EQ(image.pixelData.GetData(), icon.pixelData.GetData());

  ImagePixelDataType constructed(icon);
  EXPECT_FALSE(constructed.IsIcon());
  EXPECT_EQ(constructed.columns.GetValue(), 48);

  icon.Clear();
  EXPECT_TRUE(icon.IsIcon());
  EXPECT_TRUE(icon.rows.IsUnset());
  EXPECT_TRUE(icon.rows.IsPresent());
  EXPECT_TRUE(icon.smallestImagePixelValue.IsUnset());
  // Cleared, the number is -1, because 0 is itself a valid value that means unsigned pixels.
  EXPECT_EQ(icon.pixelRepresentation.GetNumber(), -1);
  EXPECT_EQ(icon.paletteColorLuts.GetCount(), 0u);
  EXPECT_TRUE(icon.HasNoPixelData());
  EXPECT_FALSE(image.HasNoPixelData());  // the copy still holds the shared buffer
}
