/*
 * Tests the path of pixel bytes from a file to a frame: a buffer that owns one block and ends it
 * with a zero word, a container that maps frame indices to frames, and the codes of lossy
 * compression methods. The container holds the layout values, its frames read them by reference,
 * and a frame holds pixel items that either take over their block or point into memory owned
 * elsewhere. The last argument of SetFramePixelItem decides which, so bytes that are not owned
 * must outlive the frames. The last frame test joins both over a real file.
 */
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dctk.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "TempFiles.h"
#include "TestData.h"
#include "datamodel/CodedDataType.h"
#include "datamodel/FrameContainerDataType.h"
#include "datamodel/LossyCompressionMethod.h"
#include "datamodel/SmartBuffer.h"

using namespace ZenaraDental::DataModule;

namespace {

bool ZeroWordAfter(const SmartBuffer& buffer) {
  // Reads four bytes past the size, which is within the block because the capacity is at least the
  // size plus 4. The buffer must hold a block: with a null pointer this would read invalid memory.
  const unsigned char* tail = buffer.GetData() + buffer.GetSize();
  return tail[0] == 0 && tail[1] == 0 && tail[2] == 0 && tail[3] == 0;
}

// A new[] block the container takes over, filled with `value`.
unsigned char* Block(std::size_t size, unsigned char value) {
  // Must come from new[], since an item set with ownership is released with delete[].
  unsigned char* data = new unsigned char[size];
  std::memset(data, value, size);
  return data;
}

// A geometry every layout test starts from: 2 x 2 pixels of 8 bits, `samples` samples.
void SetGeometry(FrameContainerDataType& container, unsigned samples, Interlacing::Enum layout) {
  container.GetRows() = 2u;
  container.GetColumns() = 2u;
  // Bytes per row: a planar row holds one sample per pixel, 2 * 1 = 2, while an interleaved row of
  // three samples takes 2 * 3 = 6. Over two rows that gives the 4-byte and 12-byte blocks the
  // tests use.
  container.GetRowStride() = 2 * (layout == Interlacing::Planar ? 1 : static_cast<int>(samples));
  container.GetBitsAllocated() = 8u;
  container.GetSamplesPerPixel() = samples;
  container.GetInterlacing() = layout;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// SmartBuffer

TEST(SmartBufferTest, ResizeKeepsContentWhenItFitsAndAlwaysEndsInAZeroWord) {
  SmartBuffer empty;
  EXPECT_EQ(empty.GetData(), nullptr);
  EXPECT_EQ(empty.GetCapacity(), 0u);
  EXPECT_EQ(empty.Resize(0), nullptr);

  SmartBuffer buffer(8);
  ASSERT_NE(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 12u);
  std::memcpy(buffer.GetData(), "ABCDEFGH", 8);

  // Five bytes fit into the 12 held, so the block stays in place and only the end moves: the zero
  // word overwrites F, G, H and the byte after, and the text reads ABCDE.
  unsigned char* block = buffer.Resize(5);
  EXPECT_EQ(block, buffer.GetData());
  EXPECT_EQ(buffer.GetSize(), 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(block), "ABCDE");

  // Size 0 reads the block and changes nothing, whatever the size held.
  EXPECT_EQ(buffer.Resize(0), block);
  EXPECT_EQ(buffer.GetSize(), 5u);

  // Forgets the length but keeps the block, so a later request that fits needs no new memory.
  buffer.ClearSize();
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 12u);

  // 100 + 4 = 104 is more than the 12 held, so a larger block is needed. Content is checked only
  // for sizes that fit, so do not count on it after growth.
  ASSERT_NE(buffer.Resize(100), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 104u);
  EXPECT_TRUE(ZeroWordAfter(buffer));
}

TEST(SmartBufferTest, SizesBeyondTheAddressableRangeAreRefusedInsteadOfWrapping) {
  SmartBuffer buffer(16);
  // size + 4 wraps to a 3-byte block in 64 bits; the old 32-bit form wrapped at 4 GiB.
  EXPECT_EQ(buffer.Resize(UINT64_MAX - 1), nullptr);
  // A refused size also gives up the block held before, so a caller that sees null must not go on
  // using an earlier pointer.
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 0u);
  EXPECT_EQ(buffer.Resize(SmartBuffer::kMaxSize + 1), nullptr);
}

TEST(SmartBufferTest, OneBlockHasOneOwner) {
  static_assert(!std::is_copy_constructible<SmartBuffer>::value, "a copy would free twice");
  static_assert(!std::is_copy_assignable<SmartBuffer>::value, "a copy would free twice");

  SmartBuffer source(4);
  std::memcpy(source.GetData(), "data", 4);
  const unsigned char* block = source.GetData();

  SmartBuffer moved(std::move(source));
  EXPECT_EQ(moved.GetData(), block);
  EXPECT_EQ(moved.GetSize(), 4u);
  EXPECT_EQ(source.GetData(), nullptr);

  SmartBuffer target(32);
  target = std::move(moved);  // the target's own block is freed, the moved one taken over
  EXPECT_EQ(target.GetData(), block);
  EXPECT_EQ(moved.GetData(), nullptr);

  // Detach ends the buffer's ownership. From here the caller must free the block, which the
  // delete[] below does.
  unsigned char* detached = target.Detach();
  EXPECT_EQ(detached, block);
  EXPECT_EQ(target.GetData(), nullptr);
  EXPECT_EQ(target.GetSize(), 0u);
  delete[] detached;
}

TEST(SmartBufferTest, LoadFileReadsWholeFilesAndRefusesEmptyOrMissingOnes) {
  const std::string dir = zdtest::MakeTempDir();
  // The length is given because the third byte is zero; without it the string would end after two
  // bytes.
  zdtest::WriteFile(dir + "/content.bin", std::string("\x01\x02\x00\x03", 4));
  zdtest::WriteFile(dir + "/empty.bin", "");

  SmartBuffer buffer;
  ASSERT_TRUE(buffer.LoadFile(dir + "/content.bin"));
  EXPECT_EQ(buffer.GetSize(), 4u);
  EXPECT_EQ(std::memcmp(buffer.GetData(), "\x01\x02\x00\x03", 4), 0);
  EXPECT_TRUE(ZeroWordAfter(buffer));

  // The empty name makes the path the directory itself, which cannot be read as a file either.
  for (const char* name : {"/empty.bin", "/missing.bin", ""}) {
    // Gives the buffer a block first, so that the checks show a failed load dropping it instead of
    // leaving old bytes behind.
    buffer.Resize(10);
    EXPECT_FALSE(buffer.LoadFile(dir + name)) << name;
    EXPECT_EQ(buffer.GetData(), nullptr) << name;
    EXPECT_EQ(buffer.GetSize(), 0u) << name;
  }
}

// ---------------------------------------------------------------------------------------------
// FrameContainerDataType

TEST(FrameContainerTest, FrameCountAndCompletenessFollowTheHighestIndex) {
  FrameContainerDataType container;
  EXPECT_EQ(container.GetFrameCount(), 0u);
  EXPECT_TRUE(container.IsIncomplete());

  SetGeometry(container, 1, Interlacing::Interleaved);
  // The count is the highest index plus one: frames 0 and 2 give 3, even though frame 1 does not
  // exist yet.
  for (uint32_t index : {0u, 2u})
    ASSERT_TRUE(container.AddFrame(index)->SetFramePixelItem(Block(4, 1), 4, 0, true));
  EXPECT_EQ(container.GetFrameCount(), 3u);
  EXPECT_FALSE(container.HasFrame(1));
  EXPECT_TRUE(container.IsIncomplete());  // frame 1 is missing

  ASSERT_TRUE(container.AddFrame(1)->SetFramePixelItem(Block(4, 1), 4, 0, true));
  EXPECT_FALSE(container.IsIncomplete());

  // The layout values must all be known; bits stored and the flags need not be.
  container.GetInterlacing().Reset();
  EXPECT_TRUE(container.IsIncomplete());
  container.GetInterlacing() = Interlacing::Interleaved;
  container.GetRowStride().Reset();
  EXPECT_TRUE(container.IsIncomplete());
  container.GetRowStride() = 2;

  // A frame whose item has no bytes stops the load.
  container.GetFrame(1)->SetFramePixelItem(nullptr, 0, 0, true);
  EXPECT_TRUE(container.IsIncomplete());

  // The result tells whether the frame was there, hence false the second time. With frame 2 gone
  // the highest index is 1 and the count falls to 2.
  EXPECT_TRUE(container.RemoveFrame(2));
  EXPECT_FALSE(container.RemoveFrame(2));
  EXPECT_EQ(container.GetFrameCount(), 2u);

  // The highest index would give a frame count that wraps to 0.
  EXPECT_EQ(container.AddFrame(UINT32_MAX), nullptr);
}

TEST(FrameContainerTest, AddFrameReplacesAnExistingFrame) {
  FrameContainerDataType container;
  FrameDataType* first = container.AddFrame(0);
  ASSERT_TRUE(first->SetFramePixelItem(Block(16, 7), 16, 0, true));
  // The second call puts a new frame without items at the index. A pointer kept from the first
  // call must not be used any more.
  FrameDataType* second = container.AddFrame(0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(container.GetFrame(0), second);
  EXPECT_EQ(second->GetFramePixelItemCount(), 0u);
  EXPECT_EQ(second->GetContainer(), &container);
}

TEST(FrameContainerTest, PlanarFramesNeedOneItemPerSampleAndReadThemByPlane) {
  FrameContainerDataType container;
  SetGeometry(container, 3, Interlacing::Planar);
  FrameDataType* frame = container.AddFrame(0);
  ASSERT_TRUE(frame->SetFramePixelItem(Block(4, 10), 4, 0, true));
  ASSERT_TRUE(frame->SetFramePixelItem(Block(4, 11), 4, 1, true));

  EXPECT_TRUE(frame->IsFrameIncomplete());  // two items for three samples
  EXPECT_EQ(frame->GetFramePixelItem(2), nullptr);
  EXPECT_EQ(frame->GetFramePixelItem(1)[0], 11);

  // Three items, but not planes 0 to 2.
  ASSERT_TRUE(frame->SetFramePixelItem(Block(4, 13), 4, 3, true));
  EXPECT_TRUE(frame->IsFrameIncomplete());
  // Adding index 2 completes the planes but leaves the extra index 3, and the count must equal the
  // three samples exactly.
  ASSERT_TRUE(frame->SetFramePixelItem(Block(4, 12), 4, 2, true));
  EXPECT_TRUE(frame->IsFrameIncomplete());  // four items now

  FrameContainerDataType planes;
  SetGeometry(planes, 3, Interlacing::Planar);
  FrameDataType* complete = planes.AddFrame(0);
  for (uint32_t plane = 0; plane < 3; ++plane)
    complete->SetFramePixelItem(Block(4, static_cast<unsigned char>(20 + plane)), 4, plane, true);
  EXPECT_FALSE(complete->IsFrameIncomplete());
  EXPECT_EQ(complete->GetFramePixelItem(2)[0], 22);
  EXPECT_EQ(complete->GetFramePixelSize(), 12u);
  EXPECT_EQ(complete->GetFramePixelItemSize(1), 4u);
  EXPECT_EQ(complete->GetFramePixelItemSize(5), 0u);

  // Any other layout keeps all samples in item 0, whatever plane is asked for.
  planes.GetInterlacing() = Interlacing::Interleaved;
  EXPECT_EQ(complete->GetFramePixelItem(2)[0], 20);
  planes.GetInterlacing().Reset();
  EXPECT_EQ(complete->GetFramePixelItem(2)[0], 20);
  // The exact-index size ignores the layout.
  EXPECT_EQ(complete->GetFramePixelItemSize(2), 4u);
}

TEST(FrameContainerTest, InterleavedFramesNeedItemZero) {
  FrameContainerDataType container;
  SetGeometry(container, 3, Interlacing::Interleaved);
  FrameDataType* frame = container.AddFrame(0);
  EXPECT_TRUE(frame->IsFrameIncomplete());  // no item
  ASSERT_TRUE(frame->SetFramePixelItem(Block(12, 1), 12, 1, true));
  EXPECT_TRUE(frame->IsFrameIncomplete());  // the layout reads item 0 only
  // Unlike a planar frame, an interleaved one is complete with a surplus item at index 1, as long
  // as item 0 has bytes.
  ASSERT_TRUE(frame->SetFramePixelItem(Block(12, 2), 12, 0, true));
  EXPECT_FALSE(frame->IsFrameIncomplete());
}

TEST(FrameContainerTest, FramesWithoutContainerReadDefaultValues) {
  FrameDataType loose;
  EXPECT_EQ(loose.GetContainer(), nullptr);
  EXPECT_TRUE(loose.GetFrameRows().IsUnset());
  EXPECT_EQ(loose.GetFrameRows().GetValue(), 0u);
  EXPECT_FALSE(loose.GetFrameRows().IsPresent());
  EXPECT_TRUE(loose.GetFrameInterlacing().IsUnset());
  EXPECT_FALSE(loose.GetFrameSigned().GetValue());
  EXPECT_TRUE(loose.GetFrameEncapsulated().IsUnset());
  // The default is one shared object, not one per frame: two separate frames return the same
  // address.
  EXPECT_EQ(&loose.GetFrameColumns(), &FrameDataType().GetFrameColumns());

  FrameContainerDataType container;
  container.GetBitsStored() = 12u;
  container.GetSigned() = true;
  container.GetEncapsulated() = true;
  FrameDataType* frame = container.AddFrame(4);
  // Same address: the frame keeps no copy of the layout but hands out the container's own value,
  // so a later change in the container shows in its frames at once.
  EXPECT_EQ(&frame->GetFrameBitsStored(), &container.GetBitsStored());
  EXPECT_EQ(frame->GetFrameBitsStored().GetValue(), 12u);
  EXPECT_TRUE(frame->GetFrameSigned().GetValue());
  EXPECT_TRUE(frame->GetFrameEncapsulated().GetValue());
}

TEST(FrameContainerTest, OversizedItemsAreRefusedRatherThanCut) {
  FrameContainerDataType container;
  FrameDataType* frame = container.AddFrame(0);
  unsigned char byte = 0;
  // 2^32 is the first length that needs more than 32 bits; cut down it would become 0. Ownership
  // is off because the byte lives on the stack.
  EXPECT_FALSE(frame->SetFramePixelItem(&byte, uint64_t(1) << 32, 0, false));
  EXPECT_EQ(frame->GetFramePixelItemCount(), 0u);
}

TEST(FrameContainerTest, CopiesShareItemsAndValuesButNotThePresentFlag) {
  FrameContainerDataType source;
  SetGeometry(source, 1, Interlacing::Interleaved);
  source.GetBitsStored() = 7u;
  source.GetBitsStored().SetPresent(true);
  source.GetEncapsulated() = true;
  // Two present flags are set: that of one value, which the copy carries over, and that of the
  // container itself, which it does not.
  source.SetPresent(true);
  FrameDataType* frame = source.AddFrame(3);
  frame->SetFramePixelItem(Block(4, 9), 4, 0, true);
  frame->SetFramePixelItem(nullptr, 0, 1, true);

  FrameContainerDataType copy;
  // Gives the target a value and a frame of its own, which the assignment must replace: 99 columns
  // become 2 and frame 0 disappears.
  copy.GetColumns() = 99u;
  copy.AddFrame(0);
  copy = source;
  EXPECT_FALSE(copy.IsPresent());
  EXPECT_FALSE(copy.HasFrame(0));
  ASSERT_TRUE(copy.HasFrame(3));
  FrameDataType* copied = copy.GetFrame(3);
  EXPECT_EQ(copied->GetContainer(), &copy);
  // The bytes are shared, and null items are left behind.
  EXPECT_EQ(copied->GetFramePixelItem(0), frame->GetFramePixelItem(0));
  EXPECT_EQ(copied->GetFramePixelItemCount(), 1u);
  EXPECT_EQ(copy.GetColumns().GetValue(), 2u);
  EXPECT_EQ(copy.GetBitsStored().GetValue(), 7u);
  EXPECT_TRUE(copy.GetBitsStored().IsPresent());
  EXPECT_TRUE(copy.GetEncapsulated().GetValue());
  EXPECT_TRUE(copy.GetSigned().IsUnset());

  // The shared bytes outlive the source.
  source.Clear();
  EXPECT_EQ(copied->GetFramePixelItem(0)[3], 9);

  FrameContainerDataType constructed(copy);
  EXPECT_EQ(constructed.GetFrame(3)->GetContainer(), &constructed);

  copy.Clear();
  EXPECT_EQ(copy.GetFrameCount(), 0u);
  EXPECT_TRUE(copy.GetRows().IsUnset());
  EXPECT_TRUE(copy.GetBitsStored().IsPresent());  // clearing leaves the present flags alone
}

TEST(FrameContainerTest, OwnershipOfPixelItemsCanBeGivenAway) {
  // Bytes owned outside: the container must never free them.
  unsigned char outside[2][8] = {};
  FrameContainerDataType container;
  container.AddFrame(0)->SetFramePixelItem(outside[0], 8, 0, true);
  container.AddFrame(2)->SetFramePixelItem(outside[1], 8, 0, true);
  // Both items were set as owned, so this call has to come before Clear. It returns 3 for frames
  // at 0 and 2, which is the highest index plus one.
  EXPECT_EQ(container.SetOwnsPixelData(false), 3u);
  container.Clear();  // under the address sanitizer a delete[] of the array would be reported
}

// The volume loader's road over a real multi-frame file: the whole file in one buffer, each
// frame pointing into it, taken frame by frame and cleared once copied.
TEST(FrameContainerTest, FramesOfARealMultiFrameFileReadAsTheVolumeLoaderReadsThem) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = zdtest::TestDataDir() + "/transfer-syntaxes/emri_small.dcm";
  const std::string bytes = zdtest::ReadFileBytes(path);
  ASSERT_FALSE(bytes.empty());

  SmartBuffer file;
  ASSERT_TRUE(file.LoadFile(path));
  ASSERT_EQ(file.GetSize(), bytes.size());
  EXPECT_TRUE(ZeroWordAfter(file));

  DcmFileFormat dicom;
  ASSERT_TRUE(dicom.loadFile(path.c_str()).good());
  DcmDataset* data = dicom.getDataset();
  Uint16 rows = 0, columns = 0, bitsAllocated = 0, bitsStored = 0, samples = 0;
  Sint32 frames = 0;
  // Will point into memory that dicom owns, so dicom must stay alive until the last comparison.
  const Uint16* pixels = nullptr;
  unsigned long words = 0;
  ASSERT_TRUE(data->findAndGetUint16(DCM_Rows, rows).good());
  ASSERT_TRUE(data->findAndGetUint16(DCM_Columns, columns).good());
  ASSERT_TRUE(data->findAndGetUint16(DCM_BitsAllocated, bitsAllocated).good());
  ASSERT_TRUE(data->findAndGetUint16(DCM_BitsStored, bitsStored).good());
  ASSERT_TRUE(data->findAndGetUint16(DCM_SamplesPerPixel, samples).good());
  ASSERT_TRUE(data->findAndGetSint32(DCM_NumberOfFrames, frames).good());
  ASSERT_TRUE(data->findAndGetUint16Array(DCM_PixelData, pixels, &words).good());
  const uint64_t frameBytes = uint64_t(rows) * columns * samples * (bitsAllocated / 8);
  // The pixel array counts 16-bit words, hence the 2. Equality also rules out padding after the
  // last frame, so frame n starts at n * frameBytes.
  ASSERT_EQ(uint64_t(words) * 2, frameBytes * frames);

  // This file's pixel data are its last element, so the buffer ends with them.
  const unsigned char* pixelBytes = file.GetData() + file.GetSize() - words * 2;
  // Confirms the address before frames are built on it. Equality holds where the data are stored
  // uncompressed in the byte order of the machine.
  ASSERT_EQ(std::memcmp(pixelBytes, pixels, words * 2), 0);

  FrameContainerDataType container;
  container.GetRows() = rows;
  container.GetColumns() = columns;
  container.GetRowStride() = static_cast<int>(columns * (bitsAllocated / 8));
  container.GetBitsAllocated() = bitsAllocated;
  container.GetBitsStored() = bitsStored;
  container.GetSamplesPerPixel() = samples;
  container.GetInterlacing() = Interlacing::Interleaved;
  container.GetSigned() = false;
  for (Sint32 index = 0; index < frames; ++index) {
    FrameDataType* frame = container.AddFrame(static_cast<uint32_t>(index));
    // The cast only meets the parameter type. The last argument is false: the bytes stay owned by
    // the file buffer, which is declared before the container and so is destroyed after it.
    ASSERT_TRUE(frame->SetFramePixelItem(const_cast<unsigned char*>(pixelBytes) + index * frameBytes,
                                         frameBytes, 0, false));
  }
  ASSERT_EQ(container.GetFrameCount(), static_cast<uint32_t>(frames));
  ASSERT_FALSE(container.IsIncomplete());

  for (uint32_t index = 0; index < container.GetFrameCount(); ++index) {
    FrameDataType* frame = container.GetFrame(index);
    ASSERT_NE(frame, nullptr);
    ASSERT_FALSE(frame->IsFrameIncomplete());
    ASSERT_EQ(frame->GetFramePixelSize(), frameBytes);
    EXPECT_EQ(frame->GetFrameRows().GetValue(), rows);
    EXPECT_EQ(std::memcmp(frame->GetFramePixelItem(0),
                          reinterpret_cast<const unsigned char*>(pixels) + index * frameBytes,
                          frameBytes),
              0)
        << "frame " << index;
    frame->ClearFrameItems();
    EXPECT_EQ(frame->GetFramePixelSize(), 0u);
  }
  EXPECT_TRUE(container.IsIncomplete());
  // The file buffer still owns the bytes the frames pointed into.
  EXPECT_EQ(std::memcmp(pixelBytes, pixels, words * 2), 0);
}

// ---------------------------------------------------------------------------------------------
// LossyCompressionMethod

TEST(LossyCompressionMethodTest, CodesReadAndUnknownCodesSurviveUnchanged) {
  const struct {
    const char* code;
    LossyCompressionMethod::Enum value;
    const char* description;
  } cases[] = {
      {"ISO_10918_1", LossyCompressionMethod::Jpeg, "'ISO_10918_1' (JPEG Lossy Compression)"},
      {"ISO_14495_1", LossyCompressionMethod::JpegLsNearLossless,
       "'ISO_14495_1' (JPEG-LS Near-lossless Compression)"},
      {"ISO_15444_1", LossyCompressionMethod::Jpeg2000Irreversible,
       "'ISO_15444_1' (JPEG 2000 Irreversible Compression)"},
      {"ISO_13818_2", LossyCompressionMethod::Mpeg2, "'ISO_13818_2' (MPEG2 Compression)"},
      {"ISO_14495_1 ", LossyCompressionMethod::Unknown, "'ISO_14495_1 ' (Unknown)"},
      {"iso_10918_1", LossyCompressionMethod::Unknown, "'iso_10918_1' (Unknown)"},
  };
  for (const auto& c : cases) {
    // The text passed in is kept as it is. A code must match exactly, so the trailing blank and
    // the lower-case spelling become Unknown, yet ToString returns them unchanged and the value
    // does not count as unset.
    CodedStringDataType<LossyCompressionMethod::Enum> value(c.code);
    EXPECT_EQ(value.GetValue(), c.value) << c.code;
    EXPECT_FALSE(value.IsUnset()) << c.code;
    EXPECT_EQ(value.ToString(), c.code);
    EXPECT_EQ(value.Describe(), c.description);
  }
  // The value 9 has no code here. It gives an empty text, and the second argument does not step in
  // for it.
  EXPECT_EQ(LossyCompressionMethod::ToCode(static_cast<LossyCompressionMethod::Enum>(9), "x"), "");
  EXPECT_EQ(LossyCompressionMethod::Describe(static_cast<LossyCompressionMethod::Enum>(9), "x"),
            "'' (Unknown)");
}
