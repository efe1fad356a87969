// Frames read straight into memory the caller gives (the volume loader's slices): a native frame
// of exactly that size lands there and the row refers to it without owning it; compressed data,
// another size or another layout get bytes of their own and leave the memory alone. The bytes
// are those of a read without caller memory in every case.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FillTestSupport.h"
#include "TestData.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

namespace {

constexpr size_t kGuard = 16;
constexpr unsigned char kUntouched = 0xA5;

// Caller memory inside a larger block with guard bytes on both sides: writing past it shows,
// and a frame that tried to free it would free no block of its own (the sanitizers say so).
struct CallerMemory {
  explicit CallerMemory(size_t size) : size(size), block(size + 2 * kGuard, kUntouched) {}
  unsigned char* data() { return block.data() + kGuard; }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (block[i] != kUntouched || block[kGuard + size + i] != kUntouched) return false;
    return true;
  }
  bool Untouched() const {
    for (size_t i = kGuard; i < kGuard + size; ++i)
      if (block[i] != kUntouched) return false;
    return true;
  }
  std::string Bytes() const {
    return std::string(reinterpret_cast<const char*>(block.data() + kGuard), size);
  }
  size_t size;
  std::vector<unsigned char> block;
};

// Every item of a frame, one after the other.
std::string FrameBytes(const FrameDataType* frame) {
  std::string bytes;
  if (frame == nullptr) return bytes;
  for (uint32_t item = 0; item < frame->GetFramePixelItemCount(); ++item)
    bytes.append(reinterpret_cast<const char*>(frame->GetFramePixelItem(item)),
                 frame->GetFramePixelItemSize(item));
  return bytes;
}

const FrameDataType* FrameOf(DataRow* row, uint32_t index) {
  auto* image = dynamic_cast<ImageDataRow*>(row);
  return image != nullptr ? image->imagePixel.frames.GetFrame(index) : nullptr;
}

// One fill of frame `index` with the given options; with `memory`, read into it.
DataRow* FillFrame(PatientDataSet& dataSet, const std::string& path, uint32_t index,
                   int32_t interlacing, CallerMemory* memory) {
  std::unique_ptr<DicomFileDataAdapter> adapter = zdtest::MakeOwnReader(path);
  if (adapter == nullptr) return nullptr;
  if (memory != nullptr) adapter->SetFrameMemory(memory->data(), memory->size);
  zdtest::FillOptions options;
  options.a = DicomFillOption::SelectedFrame;
  options.b = static_cast<int32_t>(index);
  options.d = interlacing;
  return zdtest::FillFile(dataSet, path, options, adapter.get());
}

}  // namespace

TEST(FrameMemory, NativeFramesOfTheExactSizeAreReadInPlaceAndEverythingElseLeavesItAlone) {
  ZD_REQUIRE_TESTDATA();
  const std::string data = zdtest::TestDataDir();
  const std::string syntaxes = data + "/transfer-syntaxes/";
  struct Case {
    const char* name;
    std::string path;
    uint32_t frame;
    long sizeChange;      // memory size minus the frame's size
    int32_t interlacing;  // of the decoded output
    bool inPlace;
    bool touched;  // whether the memory may hold the file's raw bytes when not in place
  };
  const Case cases[] = {
      {"CT slice, native", data + "/ct-head-phantom-28/I10", 0, 0, 0, true, true},
      {"memory two bytes short", data + "/ct-head-phantom-28/I10", 0, -2, 0, false, false},
      {"memory two bytes long", data + "/ct-head-phantom-28/I10", 0, 2, 0, false, false},
      {"big endian, frame 3 of 10", syntaxes + "emri_small_big_endian.dcm", 3, 0, 0, true, true},
      {"JPEG lossless", syntaxes + "JPEGLossless_1s_1f_u_16_12.dcm", 0, 0, 0, false, false},
      {"JPEG 2000 lossless", syntaxes + "emri_small_jpeg_2k_lossless.dcm", 0, 0, 0, false, false},
      {"RGB pixels, kept as pixels", syntaxes + "US1_UNCR.dcm", 0, 0, 1, true, true},
      {"RGB pixels, wanted as planes", syntaxes + "US1_UNCR.dcm", 0, 0, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatientDataSet plainSet;
    const std::string expected = FrameBytes(FrameOf(FillFrame(plainSet, c.path, c.frame,
                                                               c.interlacing, nullptr),
                                                     c.frame));
    ASSERT_FALSE(expected.empty());
    // The size of the frame as stored, which is the decoded size for every file here.
    CallerMemory memory(static_cast<size_t>(static_cast<long>(expected.size()) + c.sizeChange));
    {
      PatientDataSet dataSet;
      DataRow* row = FillFrame(dataSet, c.path, c.frame, c.interlacing, &memory);
      ASSERT_NE(row, nullptr);
      const FrameDataType* frame = FrameOf(row, c.frame);
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(FrameBytes(frame), expected);
      EXPECT_EQ(frame->GetFramePixelItem(0) == memory.data(), c.inPlace);
      // Memory of the caller's is never the frame's to free.
      EXPECT_EQ(frame->IsFramePixelItemUnique(0), !c.inPlace);
      if (!c.inPlace && !c.touched) {
        EXPECT_TRUE(memory.Untouched());
      }
    }
    // The data set is gone; the memory and its guards are as the read left them.
    EXPECT_TRUE(memory.GuardsIntact());
    if (c.inPlace) {
      EXPECT_EQ(memory.Bytes(), expected);
    }
  }
}

// A frame read on its own after the fill (the multi-frame volume loader's way) lands in the
// caller's memory too, and the row takes it over without owning it; without memory the row owns
// the bytes it is handed, so that they live as long as it does.
TEST(FrameMemory, ReadFramesHandsTheRowTheCallersMemoryOrBytesItOwns) {
  ZD_REQUIRE_TESTDATA();
  const std::string path = zdtest::TestDataDir() + "/transfer-syntaxes/emri_small.dcm";
  std::unique_ptr<DicomFileDataAdapter> adapter = zdtest::MakeOwnReader(path);
  ASSERT_NE(adapter, nullptr);
  PatientDataSet dataSet;
  auto* image = dynamic_cast<ImageDataRow*>(zdtest::FillFile(dataSet, path, {}, adapter.get()));
  ASSERT_NE(image, nullptr);
  const int32_t option = DicomFillOption::SelectedFrame;

  ASSERT_TRUE(adapter->ReadFrames(image, option, 4, 1, 0));
  const std::string expected = FrameBytes(image->imagePixel.frames.GetFrame(4));
  ASSERT_EQ(expected.size(), 64u * 64u * 2u);
  EXPECT_TRUE(image->imagePixel.frames.GetFrame(4)->IsFramePixelItemUnique(0));

  CallerMemory memory(expected.size());
  adapter->SetFrameMemory(memory.data(), memory.size);
  ASSERT_TRUE(adapter->ReadFrames(image, option, 4, 1, 0));
  adapter->SetFrameMemory(nullptr, 0);
  const FrameDataType* frame = image->imagePixel.frames.GetFrame(4);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetFramePixelItem(0), memory.data());
  EXPECT_FALSE(frame->IsFramePixelItemUnique(0));
  EXPECT_EQ(memory.Bytes(), expected);
  image->imagePixel.frames.RemoveFrame(4);
  EXPECT_TRUE(memory.GuardsIntact());
  EXPECT_EQ(memory.Bytes(), expected);
}
