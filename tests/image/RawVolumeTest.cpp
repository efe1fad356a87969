/*
 * Checks the raw volume format: width, height and depth as 32-bit integers, then 16-bit samples
 * with x running fastest. Volumes are saved and loaded whole through CVolumeBuffer and ZDVolume,
 * with the file bytes compared as well. CVolumeSerializer is tested on files in either byte order,
 * passing Allocate, then one PutSlice per slice, then Finish to a recording subclass. Those files
 * are assembled by hand, so the serializer is not checked merely against the library's own writer.
 */
#include "image/RawVolumeFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestData.h"
#include "VolumeSamples.h"

namespace {

using zdtest::At;

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are written
  // out before the caller opens the file.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string U32(uint32_t v, bool bigEndian) {
  std::string s(4, '\0');
  // Byte i counts from the least significant end, so 5 becomes 05 00 00 00 in little-endian order
  // and 00 00 00 05 in big-endian.
  for (int i = 0; i < 4; ++i) s[bigEndian ? 3 - i : i] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string U16(uint16_t v, bool bigEndian) {
  std::string s(2, '\0');
  s[bigEndian ? 1 : 0] = static_cast<char>(v);
  s[bigEndian ? 0 : 1] = static_cast<char>(v >> 8);
  return s;
}

// Values stay below 4096 to fit 12 bits. As 37 is odd, they don't repeat within 4096 samples, so a
// lost or misplaced sample can't go unnoticed in these tests. The sequence starts 1, 38, 75.
uint16_t SampleValue(int i) { return static_cast<uint16_t>((i * 37 + 1) % 4096); }

// A raw file written by hand in either byte order, sample i being SampleValue(i).
std::string RawFile(int w, int h, int d, bool bigEndian) {
  std::string s = U32(w, bigEndian) + U32(h, bigEndian) + U32(d, bigEndian);
  for (int i = 0; i < w * h * d; ++i) s += U16(SampleValue(i), bigEndian);
  return s;
}

// Records what the serializer hands over.
class RecordingSerializer : public CVolumeSerializer {
 public:
  ZDVolumeDimensions allocated;
  int bits = 0;
  std::vector<int32_t> indices;
  std::vector<uint16_t> samples;
  bool finished = false, aborted = false;
  // Slice indices start at 0, so -1 matches none and leaves both failures switched off.
  int failAt = -1, throwAt = -1;

  bool Allocate(int32_t w, int32_t h, int32_t d, int b, void*) override {
    allocated = {w, h, d};
    bits = b;
    return true;
  }
  bool PutSlice(int32_t index, const uint8_t* data, size_t bytes) override {
    // Throws before recording, so the refused slice does not appear in indices.
    if (index == throwAt) throw std::runtime_error("slice refused");
    indices.push_back(index);
    const size_t n = samples.size();
    // The size arrives in bytes, two for each sample.
    samples.resize(n + bytes / 2);
    // Samples are copied unchanged, so the serializer must already have put them in the host's
    // byte order.
    std::memcpy(samples.data() + n, data, bytes);
    // The slice at failAt is recorded first and refused afterwards, unlike the one at throwAt.
    return index != failAt;
  }
  bool Finish() override { return finished = true; }
  bool Abort() override { return aborted = true; }
};

TEST(RawVolumeFile, ReadUInt32InBothOrders) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  // True means the first byte is the least significant.
  EXPECT_EQ(ReadUInt32(bytes, true), 0x04030201u);
  EXPECT_EQ(ReadUInt32(bytes, false), 0x01020304u);
}

TEST(RawVolumeFile, SaveAndLoadRoundTripInLittleEndian) {
  const std::string path = zdtest::MakeTempDir() + "/v.raw";
  // The arguments are the dimensions, bytes per sample, significant bits and whether samples are
  // signed.
  CVolumeBuffer v({5, 4, 3}, 2, 12, false);
  for (int z = 0, i = 0; z < 3; ++z)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) At(v, x, y, z) = SampleValue(i++);
  // Puts the largest 12-bit value in the last voxel, so both the end of the file and the top of
  // the range are checked.
  At(v, 4, 3, 2) = 4095;
  ASSERT_TRUE(v.SaveRaw(path, 0));

  const std::string bytes = zdtest::ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 12u + 5 * 4 * 3 * 2);  // the header, then 16-bit samples
  EXPECT_EQ(bytes.substr(0, 12), U32(5, false) + U32(4, false) + U32(3, false));
  EXPECT_EQ(bytes.substr(12, 2), U16(SampleValue(0), false));
  EXPECT_EQ(bytes.substr(bytes.size() - 2), U16(4095, false));

  ZDVolume loaded;
  ASSERT_TRUE(loaded.LoadRaw(path, 0));
  EXPECT_EQ(loaded.GetDimensions(), (ZDVolumeDimensions{5, 4, 3}));
  // The header has no field for the depth; a plain load reports 12 bits.
  EXPECT_EQ(loaded.bits, 12);
  EXPECT_EQ(std::memcmp(loaded.voxels, v.voxels, 5 * 4 * 3 * 2), 0);

  ZDVolume widened;
  // With flag 0x02 the samples are widened to 16 bits by a shift of 4, so 4095 becomes 65520.
  ASSERT_TRUE(widened.Read(path, 0x02));
  EXPECT_EQ(widened.bits, 16);
  EXPECT_EQ(At(widened, 4, 3, 2), 65520);
  EXPECT_EQ(At(widened, 0, 0, 0), SampleValue(0) << 4);

  ZDBuffer3DInfo info;
  ASSERT_TRUE(info.Read(path, 0x02));
  EXPECT_EQ(info.GetDimensions(), (ZDVolumeDimensions{5, 4, 3}));
  // With the same flag, the info has to agree with what Read delivers, 16 bits instead of 12.
  EXPECT_EQ(info.bits, 16);
  EXPECT_EQ(info.components, 1);
  EXPECT_TRUE(info.isUnsigned);
}

TEST(RawVolumeFile, SixteenBitVolumesAreWrittenAsTwelveBits) {
  const std::string path = zdtest::MakeTempDir() + "/v16.raw";
  CVolumeBuffer v({2, 1, 1}, 2, 16, false);
  // Saving drops the low 4 bits: 65535 becomes 4095, and 16 becomes 1, the smallest input that
  // does not end up as 0.
  At(v, 0, 0, 0) = 65535;
  At(v, 1, 0, 0) = 16;
  ASSERT_TRUE(v.Save(path, 0));
  EXPECT_EQ(zdtest::ReadFileBytes(path).substr(12), U16(4095, false) + U16(1, false));
}

TEST(RawVolumeFile, SaveRefusesVolumesThatAreNotUnsigned16Bit) {
  const std::string dir = zdtest::MakeTempDir();
  CVolumeBuffer isSigned({2, 2, 2}, 2, 16, true);
  CVolumeBuffer bytes({2, 2, 2}, 1, 8, false);
  CVolumeBuffer words({2, 2, 2}, 4, 32, false);
  CVolumeBuffer empty;
  // Gives the empty volume an accepted depth, so that the depth is not the reason for its refusal.
  empty.bits = 16;
  EXPECT_FALSE(isSigned.SaveRaw(dir + "/signed.raw", 0));
  EXPECT_FALSE(bytes.SaveRaw(dir + "/bytes.raw", 0));
  EXPECT_FALSE(words.SaveRaw(dir + "/words.raw", 0));
  EXPECT_FALSE(empty.SaveRaw(dir + "/empty.raw", 0));
  CVolumeBuffer fine({2, 2, 2}, 2, 12, false);
  EXPECT_FALSE(fine.SaveRaw("", 0));
  EXPECT_FALSE(fine.SaveRaw(dir + "/missing/folder.raw", 0));
}

TEST(RawVolumeFile, LoadRefusesShortFilesAndHeaders) {
  const std::string dir = zdtest::MakeTempDir();
  ZDVolume v;
  ZDBuffer3DInfo info;

  // Eight bytes can't hold the 12-byte header.
  WriteBytes(dir + "/8.raw", std::string(8, '\1'));
  EXPECT_FALSE(info.ReadRawInfo(dir + "/8.raw", 0));
  EXPECT_FALSE(v.LoadRaw(dir + "/8.raw", 0));

  std::string shortFile = RawFile(4, 3, 2, false);
  // Leaves 59 of the 60 bytes the header calls for, 12 plus 4 * 3 * 2 samples of two bytes.
  shortFile.pop_back();
  WriteBytes(dir + "/short.raw", shortFile);
  // The volume starts out filled, so the checks below show that a failed load also drops the
  // earlier contents.
  ASSERT_TRUE(v.Allocate(2, 2, 2, 12, true));
  EXPECT_FALSE(v.LoadRaw(dir + "/short.raw", 0));
  EXPECT_EQ(v.voxels, nullptr);
  EXPECT_EQ(v.width, 0);

  // A header promising 2^31 - 1 voxels on every axis allocates nothing.
  WriteBytes(dir + "/huge.raw", U32(0x7FFFFFFF, false) + U32(0x7FFFFFFF, false) +
                                    U32(0x7FFFFFFF, false) + std::string(64, '\0'));
  // The voxel count would be close to 2^93, which overflows 64 bits, so the size check can't rely
  // on a plain product.
  EXPECT_FALSE(v.LoadRaw(dir + "/huge.raw", 0));
  EXPECT_FALSE(v.LoadRaw(dir + "/absent.raw", 0));
  EXPECT_FALSE(v.LoadRaw("", 0));
}

TEST(VolumeSerializer, LoadsBothByteOrdersSliceBySlice) {
  const std::string dir = zdtest::MakeTempDir();
  for (bool bigEndian : {false, true}) {
    const std::string path = dir + (bigEndian ? "/big.raw" : "/little.raw");
    WriteBytes(path, RawFile(4, 3, 100, bigEndian));
    ZDVolumeDimensions d;
    // Starts with the wrong answer, so the check passes only if ReadHeader sets it.
    bool swapped = !bigEndian;
    ASSERT_TRUE(CVolumeSerializer::ReadHeader(path, d, swapped));
    EXPECT_EQ(swapped, bigEndian);
    EXPECT_EQ(d, (ZDVolumeDimensions{4, 3, 100}));

    RecordingSerializer s;
    ASSERT_TRUE(s.Load(path, 2, nullptr)) << bigEndian;
    EXPECT_EQ(s.allocated, (ZDVolumeDimensions{4, 3, 100}));
    EXPECT_EQ(s.bits, 16);
    ASSERT_EQ(s.indices.size(), 100u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(s.indices[i], i);
    ASSERT_EQ(s.samples.size(), 1200u);
    // The same values are expected from both files, so big-endian samples must arrive swapped.
    // Running through all 1200 also covers the joins between slices.
    for (int i = 0; i < 1200; ++i) ASSERT_EQ(s.samples[i], SampleValue(i)) << bigEndian << " " << i;
    EXPECT_TRUE(s.finished);
  }
}

TEST(VolumeSerializer, RefusesFilesWhoseSizeMatchesNeitherOrder) {
  const std::string dir = zdtest::MakeTempDir();
  const std::string file = RawFile(4, 3, 2, false);
  // One byte too many, one too few, a cut header and an empty file. The size must match exactly,
  // so even a single trailing byte is refused.
  for (const std::string& bytes : {file + '\0', file.substr(0, file.size() - 1), file.substr(0, 8),
                                   std::string()}) {
    const std::string path = dir + "/bad.raw";
    WriteBytes(path, bytes);
    ZDVolumeDimensions d;
    bool swapped = false;
    EXPECT_FALSE(CVolumeSerializer::ReadHeader(path, d, swapped)) << bytes.size();
    RecordingSerializer s;
    EXPECT_FALSE(s.Load(path, 2, nullptr));
    // The refusal must come before any slice is handed over.
    EXPECT_TRUE(s.indices.empty());
    EXPECT_FALSE(s.finished);
  }
  RecordingSerializer s;
  EXPECT_FALSE(s.Load(dir + "/absent.raw", 2, nullptr));
}

TEST(VolumeSerializer, StopsWhenASliceIsRefusedAndAbortsOnAnException) {
  const std::string path = zdtest::MakeTempDir() + "/v.raw";
  WriteBytes(path, RawFile(2, 2, 40, false));
  RecordingSerializer refused;
  refused.failAt = 5;
  EXPECT_FALSE(refused.Load(path, 2, nullptr));
  // Slices 0 to 5 were recorded, the refused one included, and none after it.
  EXPECT_EQ(refused.indices.size(), 6u);
  EXPECT_FALSE(refused.finished);

  RecordingSerializer throwing;
  throwing.throwAt = 33;
  // The exception must not leave Load; it ends as a false result after Abort has been called.
  EXPECT_FALSE(throwing.Load(path, 2, nullptr));
  EXPECT_TRUE(throwing.aborted);
  // Slices 0 to 32 were recorded; number 33 threw before it could be added.
  EXPECT_EQ(throwing.indices.size(), 33u);
}

}  // namespace
