/*
 * Drives FileInputDataStream and a plain std::ifstream through the same pseudo-random sequence of
 * reads, skips, seeks and end checks on one 97-byte file. Each operation must give the same result
 * on both, and after every step their Tell values must agree. Both streams carry their state from
 * step to step, failures included, so a mistake made in one operation can surface several steps
 * later.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "TestData.h"
#include "datamodel/DataStream.h"

using namespace ZenaraDental::DataModule;

namespace {

// The file stream keeps its own position instead of asking the file; after reads past the
// end, refused moves and rewinds it must still answer as the file itself does. The reference
// is a plain std::ifstream driven the same way.
class ReferenceStream {
 public:
  explicit ReferenceStream(const std::string& path) : file_(path, std::ios::binary) {}
  // Reaching the end alone does not count as a failure, because fail() ignores the end-of-file
  // bit. A read that comes up short sets the fail bit too.
  bool Good() const { return !file_.fail() && !file_.bad(); }
  bool Skip(int64_t offset) {
    file_.seekg(static_cast<std::streamoff>(offset), std::ios::cur);
    return Good();
  }
  bool Seek(int64_t offset) {
    file_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    return Good();
  }
  // Gives -1 while the stream is in a failed state, so the kept position has to report failure the
  // same way.
  int64_t Tell() { return static_cast<int64_t>(file_.tellg()); }
  bool Read(unsigned char* buffer, int64_t length) {
    file_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(length));
    return Good();
  }
  // peek also answers end-of-file on a stream that has already failed, wherever it stands. Seek
  // must come before clear: after a clean read up to byte 97 it rewinds to 0, but after a failed
  // read it is refused and clear then leaves the position at 97.
  bool AtEnd() {
    if (file_.peek() != std::ifstream::traits_type::eof()) return false;
    Seek(0);
    file_.clear();
    return true;
  }

 private:
  std::ifstream file_;
};

TEST(FileInputDataStreamPositionTest, KeptPositionFollowsTheFileThroughEveryOperation) {
  const std::string path = zdtest::MakeTempDir() + "/bytes.bin";
  std::string content(97, '\0');
  // Stepping by 7 modulo 256 makes all 97 bytes different, so a read from a wrong position shows
  // up in the data.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 3);
  {
    // The inner scope closes the file, and so flushes it, before either stream opens it for
    // reading.
    std::ofstream out(path, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good());
  }

  FileInputDataStream stream(path);
  ASSERT_TRUE(stream.Open());
  ReferenceStream reference(path);

  uint32_t seed = 12345;
  auto next = [&seed](uint32_t bound) {
    // Unsigned wrap-around is intended. The fixed seed makes a failing step repeatable, and the
    // shift drops the low bits, which vary least in such a generator.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE(step);
    const uint32_t operation = next(5);
    switch (operation) {
      case 0: {
        const int64_t length = next(40);
        std::vector<unsigned char> a(40, 0), b(40, 0);
        ASSERT_EQ(stream.Read(a.data(), length), reference.Read(b.data(), length));
        // Both buffers start zeroed and are compared whole, so the bytes of a partial read and the
        // untouched rest must match as well.
        EXPECT_EQ(a, b);
        break;
      }
      case 1: {
        const int64_t offset = static_cast<int64_t>(next(90)) - 45;
        ASSERT_EQ(stream.Skip(offset), reference.Skip(offset));
        break;
      }
      case 2: {
        // Runs from -10 to 119, which covers refused offsets before the start as well as positions
        // past the 97 bytes.
        const int64_t offset = static_cast<int64_t>(next(130)) - 10;
        ASSERT_EQ(stream.Seek(offset), reference.Seek(offset));
        break;
      }
      case 3:
        ASSERT_EQ(stream.AtEnd(), reference.AtEnd());
        break;
      default:
        break;
    }
    // An assertion, not an expectation: once the positions differ, every later step would fail as
    // a consequence. Operation 4 does nothing, so there this only checks that asking twice gives
    // the same answer.
    ASSERT_EQ(stream.Tell(), reference.Tell());
  }
}

}  // namespace
