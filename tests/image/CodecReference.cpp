/*
 * Helpers for codec tests: they run external programs through the shell, read binary PNM files as
 * reference images, write raw test files and check how a codec refuses, stops and reproduces
 * images. HaveTool builds on ShellQuote and RunTool. ReadPnm stores its samples through SetSample,
 * and SamePixels reads both images through SampleAt, so those two define how a sample lies in
 * memory. ExpectRefusalsAndStops hands LogRow to the codec and compares the rows it collected.
 * Nothing is kept between calls.
 */
#include "CodecReference.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zdtest {

// "command -v" ends with status 0 only when the shell can find the name, so the tool itself is not
// started.
bool HaveTool(const std::string& name) {
  return RunTool("command -v " + ShellQuote(name));
}

// The text goes to the shell as it is, so paths and other arguments must pass through ShellQuote
// first. Output is discarded, and any status but 0 counts as failure.
bool RunTool(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so an apostrophe closes the quotes, adds an
  // escaped one and opens them again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool ReadPnm(const std::string& path, ZDImage& image) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  if (!(in >> magic >> width >> height >> maxval) || (magic != "P5" && magic != "P6")) return false;
  in.get();  // the single white-space byte before the samples
  const int components = magic == "P5" ? 1 : 3;
  // PNM stores samples in two bytes as soon as the maximum exceeds 255.
  const int bytes = maxval > 255 ? 2 : 1;
  // Finds the smallest depth that holds maxval: 255 gives 8 bits, 1000 gives 10 and 4095 gives 12.
  int bits = 0;
  while ((1 << bits) - 1 < maxval) ++bits;
  if (!image.AllocateImage(width, height, components, bits, 0)) return false;
  std::string row(static_cast<size_t>(width) * components * bytes, '\0');
  for (int y = 0; y < height; ++y) {
    // A file that ends early gives false, with the image already allocated and filled up to the
    // previous row.
    if (!in.read(&row[0], static_cast<std::streamsize>(row.size()))) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(row.data());
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        const uint8_t* s = p + (static_cast<size_t>(x) * components + c) * bytes;
        // Two-byte PNM samples have the high byte first: 0x0F 0xA0 is 4000.
        SetSample(image, c, x, y, bytes == 1 ? s[0] : (s[0] << 8) | s[1]);
      }
  }
  return true;
}

std::string WriteBytes(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir + "/" + name;
  // The temporary stream is destroyed at the end of the statement, so the file is flushed and
  // closed before the path is returned. The directory must already exist.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

bool LogRow(const ZDBuffer2D*, int row, void* log) {
  RowLog& rows = *static_cast<RowLog*>(log);
  // Logged before the answer, so the row that stops the run is part of the list.
  rows.rows.push_back(row);
  return rows.stopAt < 0 || row < rows.stopAt;
}

void ExpectRefusalsAndStops(const ZDImageCodec& codec,
                            const std::vector<const ZDBuffer2D*>& refused, const ZDBuffer2D& good,
                            const std::string& dir, const std::string& extension, bool load) {
  for (size_t i = 0; i < refused.size(); ++i)
    EXPECT_FALSE(codec.Save(*refused[i], dir + "/refused." + extension, nullptr, nullptr, 0)) << i;
  EXPECT_FALSE(codec.Save(good, "", nullptr, nullptr, 0));

  const std::string path = dir + "/stop." + extension;
  RowLog log;
  // Rows 0 and 1 are accepted and row 2 is logged and refused, which gives exactly 0, 1, 2. The
  // codec must report row by row, and the image needs at least three rows.
  log.stopAt = 2;
  EXPECT_FALSE(codec.Save(good, path, LogRow, &log, 0));
  EXPECT_EQ(log.rows, (std::vector<int>{0, 1, 2}));
  if (!load) return;
  // The stopped save did not finish the file, so it is written again in full before the load is
  // tried.
  ASSERT_TRUE(codec.Save(good, path, nullptr, nullptr, 0));
  log.rows.clear();
  ZDImage loaded;
  EXPECT_FALSE(codec.Load(loaded, path, LogRow, &log, 0));
  EXPECT_EQ(log.rows, (std::vector<int>{0, 1, 2}));
}

int SampleAt(const ZDBuffer2D& buffer, int c, int x, int y) {
  const uint8_t* row = buffer.planes[c] + buffer.RowOffset(y);
  if (buffer.GetStorageBytes() == 1) return row[x];
  uint16_t v;
  // Copied with memcpy, so the address need not be aligned for 16-bit access. Samples are in the
  // byte order of the machine.
  std::memcpy(&v, row + 2 * x, 2);
  return v;
}

// The counterpart of SampleAt. Values beyond the storage lose their high bits.
void SetSample(ZDBuffer2D& buffer, int c, int x, int y, int value) {
  uint8_t* row = buffer.planes[c] + buffer.RowOffset(y);
  if (buffer.GetStorageBytes() == 1) {
    row[x] = static_cast<uint8_t>(value);
  } else {
    const uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(row + 2 * x, &v, 2);
  }
}

::testing::AssertionResult SamePixels(const ZDBuffer2D& expected, const ZDBuffer2D& actual) {
  // Compares the storage size and not the significant bits, so 12 and 16 bits in 16-bit storage
  // can match. Equal dimensions also keep the loops below inside both images.
  if (expected.width != actual.width || expected.height != actual.height ||
      expected.components != actual.components ||
      expected.GetStorageBits() != actual.GetStorageBits())
    return ::testing::AssertionFailure()
           << "expected " << expected.width << "x" << expected.height << "x" << expected.components
           << " (" << expected.bits << " bits), got " << actual.width << "x" << actual.height << "x"
           << actual.components << " (" << actual.bits << " bits)";
  for (int c = 0; c < expected.components; ++c)
    for (int y = 0; y < expected.height; ++y)
      for (int x = 0; x < expected.width; ++x)
        if (SampleAt(expected, c, x, y) != SampleAt(actual, c, x, y))
          return ::testing::AssertionFailure()
                 << "component " << c << " at (" << x << ", " << y << "): expected "
                 << SampleAt(expected, c, x, y) << ", got " << SampleAt(actual, c, x, y);
  return ::testing::AssertionSuccess();
}

}  // namespace zdtest
