// The JPEG, TIFF and JPEG 2000 entries of the codec table, reached through the image model.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CodecTestData.h"
#include "TestData.h"
#include "image/ZDBuffer.h"
#include "image/ZDImageCodec.h"
#include "image/ZDJpeg.h"
#include "image/ZDJpegTiffJ2kCodecs.h"
#include "image/ZDTiff.h"

namespace {

using codectest::FillPattern;
using codectest::MaxDifference;
using codectest::SampleAt;

// The files named here are not created, so the lookup goes by name. The mixed case in a.JPG and
// a.Jp2 shows that the case of the extension does not matter.
TEST(CodecJpegTiffJ2k, TableHoldsTheCodecsWithTheirNamesAndExtensions) {
  const ZDImageCodecTable& table = ZDImageCodecTable::Standard();
  struct Case {
    int id;
    const char* name;
    const char* file;
  } cases[] = {{kZDCodecJpeg, "JPEG", "a.JPG"},   {kZDCodecJpeg, "JPEG", "a.jpe"},
               {kZDCodecTiff, "TIFF", "a.tiff"},  {kZDCodecJpeg2000, "JPEG2000", "a.j2k"},
               {kZDCodecJpeg2000, "JPEG2000", "a.Jp2"}};
  for (const Case& c : cases) {
    const ZDImageCodec* codec = table.FindForFile(c.file, false);
    ASSERT_NE(codec, nullptr) << c.file;
    EXPECT_STREQ(codec->GetName(), c.name);
    EXPECT_EQ(codec->GetTypeId(), c.id);
    EXPECT_EQ(codec->GetCapabilities(), 7);
    // Both lookups must give the same object, not just an equal one.
    EXPECT_EQ(table.FindById(c.id), codec);
  }
}

// Saves one pattern in each format, then loads it by content and by name. Only the 8-bit JPEG may
// differ, by up to 12 per sample; the 16-bit JPEG, the TIFF and the JPEG 2000 files must come back
// exactly.
TEST(CodecJpegTiffJ2k, SavesAndLoadsByExtensionAndByContent) {
  const std::string dir = zdtest::MakeTempDir();
  struct Case {
    const char* name;
    int bits;
    int tolerance;
  } cases[] = {{"a.jpg", 8, 12}, {"b.jpg", 16, 0},  {"c.tif", 12, 0},
               {"d.tiff", 8, 0}, {"e.j2k", 16, 0},  {"f.jp2", 8, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZDImage source;
    // 33 x 21 is no multiple of the 8 x 8 JPEG block, so partly filled blocks at the right and
    // bottom edges are covered too.
    FillPattern(source, 33, 21, 3, c.bits);
    const std::string path = dir + "/" + c.name;
    ASSERT_TRUE(source.Save(path, nullptr, nullptr, 0));
    // The same file under a name no codec claims is found by its signature.
    const std::string hidden = path + ".data";
    ASSERT_EQ(std::rename(path.c_str(), hidden.c_str()), 0);
    ZDImage byName, byContent;
    // Without the content flag the unknown extension is enough for a refusal, although the data is
    // intact.
    EXPECT_FALSE(byName.Load(hidden, nullptr, nullptr, 0));
    ASSERT_TRUE(byContent.Load(hidden, nullptr, nullptr, kZDDetectByContent));
    EXPECT_LE(MaxDifference(source, byContent), c.tolerance);
    // The name goes back before the load by extension and the ReadInfo below, which both use the
    // original path.
    ASSERT_EQ(std::rename(hidden.c_str(), path.c_str()), 0);
    ASSERT_TRUE(byName.Load(path, nullptr, nullptr, 0));
    EXPECT_LE(MaxDifference(source, byName), c.tolerance);

    ZDBuffer2DInfo info;
    ASSERT_TRUE(info.ReadInfo(path, 0));
    EXPECT_EQ(info.width, 33);
    EXPECT_EQ(info.height, 21);
    EXPECT_EQ(info.components, 3);
  }
}

TEST(CodecJpegTiffJ2k, PreviewIsRefusedAndMissingFilesLeaveThePreset) {
  ZDImage source;
  FillPattern(source, 8, 8, 1, 8);
  const std::string dir = zdtest::MakeTempDir();
  for (const char* name : {"p.jpg", "p.tif", "p.jp2"}) {
    const std::string path = dir + "/" + name;
    ASSERT_TRUE(source.Save(path, nullptr, nullptr, 0));
    ZDImage image;
    FillPattern(image, 2, 2, 1, 8);
    EXPECT_FALSE(image.Load(path, nullptr, nullptr, kZDLoadPreview)) << name;
    // A refused preview leaves the image as it was, here 2 x 2. The failed ordinary load at the
    // end of the loop empties it instead.
    EXPECT_EQ(image.width, 2) << name;

    // Starts with values that all differ from the expected ones, so the checks prove that the
    // failed ReadInfo has set them: one component, 8 bits, no size.
    ZDBuffer2DInfo info(5, 5, 3, 16, false);
    const ZDImageCodec* codec = ZDImageCodecTable::Standard().FindForFile(path, false);
    // The codec is called directly, because the test is about what its own ReadInfo leaves behind
    // when the file cannot be read.
    EXPECT_FALSE(codec->ReadInfo(info, dir + "/missing" + name, 0));
    EXPECT_EQ(info.components, 1);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.height, 0);
    // A failed load leaves the image empty.
    EXPECT_FALSE(image.Load(dir + "/missing" + name, nullptr, nullptr, 0));
    EXPECT_EQ(image.components, 0);
  }
}

TEST(CodecJpegTiffJ2k, FlagsChooseTheEightBitEncodersAndTheStorageFill) {
  const std::string dir = zdtest::MakeTempDir();
  ZDImage source;
  FillPattern(source, 16, 8, 1, 12);

  ZDImage twelve, eight, tiff8, filled;
  ASSERT_TRUE(source.Save(dir + "/12.jpg", nullptr, nullptr, 0));
  ASSERT_TRUE(twelve.Load(dir + "/12.jpg", nullptr, nullptr, 0));
  EXPECT_EQ(twelve.bits, 12);
  ASSERT_TRUE(source.Save(dir + "/8.jpg", nullptr, nullptr, kZDUse8BitEncoder));
  ASSERT_TRUE(eight.Load(dir + "/8.jpg", nullptr, nullptr, 0));
  EXPECT_EQ(eight.bits, 8);
  // The flag drops the low 12 - 8 = 4 bits. JPEG adds its own loss, hence the margin of 3, while
  // the TIFF below must match exactly.
  EXPECT_NEAR(SampleAt(eight, 0, 9, 5), SampleAt(source, 0, 9, 5) >> 4, 3);

  ASSERT_TRUE(source.Save(dir + "/8.tif", nullptr, nullptr, kZDUse8BitEncoder));
  ASSERT_TRUE(tiff8.Load(dir + "/8.tif", nullptr, nullptr, 0));
  EXPECT_EQ(SampleAt(tiff8, 0, 9, 5), SampleAt(source, 0, 9, 5) >> 4);
  ASSERT_TRUE(source.Save(dir + "/f.tif", nullptr, nullptr, kZDShiftBySignificantBits));
  ASSERT_TRUE(filled.Load(dir + "/f.tif", nullptr, nullptr, 0));
  // 12 significant bits in 16-bit storage leave 4 free, so each sample is moved up by 4 to fill
  // the storage.
  EXPECT_EQ(SampleAt(filled, 0, 9, 5), SampleAt(source, 0, 9, 5) << 4);
  SetJpegQuality(GetDefaultJpegQuality());  // the JPEG saves left theirs
}

struct ProgressLog {
  std::vector<int> rows;
  // A negative value lets the run go to its end.
  int stopAtRow = -1;
};

// The user pointer must be a ProgressLog. The row is stored before the answer is worked out, so
// the row that stops the run is in the list as well.
bool LogRow(const ZDBuffer2D*, int row, void* user) {
  auto* log = static_cast<ProgressLog*>(user);
  log->rows.push_back(row);
  // Compares with < and not for equality, so a codec that skips row numbers still stops at the
  // first report from stopAtRow on.
  return log->stopAtRow < 0 || row < log->stopAtRow;
}

TEST(CodecJpegTiffJ2k, ProgressReportsRowsAndCanStop) {
  const std::string dir = zdtest::MakeTempDir();
  ZDImage source;
  FillPattern(source, 10, 50, 1, 8);
  for (const char* name : {"r.jpg", "r.tif", "r.j2k"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    ProgressLog save;
    ASSERT_TRUE(source.Save(path, LogRow, &save, 0));
    ASSERT_FALSE(save.rows.empty());
    EXPECT_EQ(save.rows.front(), 0);
    // The last report carries the height, one more than the last row index.
    EXPECT_EQ(save.rows.back(), 50);

    ProgressLog load;
    load.stopAtRow = 20;
    ZDImage image;
    EXPECT_FALSE(image.Load(path, LogRow, &load, 0));
    // A load that is stopped midway leaves no partial picture behind.
    EXPECT_EQ(image.components, 0);
    ProgressLog stopSave;
    stopSave.stopAtRow = 20;
    EXPECT_FALSE(source.Save(dir + "/stopped" + name, LogRow, &stopSave, 0));
  }
}

// A save leaves its settings as the coders' own, for every later encode.
TEST(CodecJpegTiffJ2k, SavesLeaveTheirSettingsToTheCoders) {
  const std::string dir = zdtest::MakeTempDir();
  ZDImage source;
  FillPattern(source, 16, 8, 1, 8);
  // Both settings start away from the values the saves are expected to leave, 90 and 2, so a save
  // that changed nothing would be noticed.
  SetJpegQuality(10);
  SetTiffCompression(0);
  ASSERT_TRUE(source.Save(dir + "/q.jpg", nullptr, nullptr, 0));
  EXPECT_EQ(GetJpegQuality(), 90);
  EXPECT_EQ(GetTiffCompression(), 0);  // a JPEG save leaves the TIFF setting alone
  ASSERT_TRUE(source.Save(dir + "/c.tif", nullptr, nullptr, 0));
  EXPECT_EQ(GetTiffCompression(), 2);
  EXPECT_EQ(ZDEncoderJpeg8(nullptr).quality, 90);  // a plain encoder made afterwards
  SetJpegQuality(GetDefaultJpegQuality());
}

// Saves on two threads while a third changes the process-wide coder settings: every save uses
// the codec's own settings, so each file equals the one written alone.
TEST(CodecJpegTiffJ2k, ConcurrentSavesIgnoreSettingsChangedElsewhere) {
  const std::string dir = zdtest::MakeTempDir();
  ZDImage source;
  FillPattern(source, 64, 48, 3, 8);
  // Written before any other thread runs, so no setting can change while the reference is made.
  ASSERT_TRUE(source.Save(dir + "/reference.jpg", nullptr, nullptr, 0));
  const std::string reference = zdtest::ReadFileBytes(dir + "/reference.jpg");

  std::atomic<bool> done{false};
  std::thread meddler([&] {
    for (int i = 0; !done; ++i) {
      // Neither 10 nor 95 is the 90 that a JPEG save works with, so a save that picked up the
      // shared quality would be likely to write different bytes.
      SetJpegQuality(i % 2 != 0 ? 10 : 95);
      SetJpegMode(i % 2);
      SetTiffCompression(i % 2);
    }
  });
  std::vector<std::thread> savers;
  // Both savers count here, so it has to be atomic. It is read only after they have been joined.
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 2; ++t)
    savers.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // Thread and round are both in the name (t0_0 to t1_9), so no two saves write the same
        // file.
        const std::string base = dir + "/t" + std::to_string(t) + "_" + std::to_string(i);
        if (!source.Save(base + ".jpg", nullptr, nullptr, 0) ||
            zdtest::ReadFileBytes(base + ".jpg") != reference)
          ++mismatches;
        if (!source.Save(base + ".tif", nullptr, nullptr, 0)) {
          ++mismatches;
          // Without a written file there is no tag to check, and the failure is already counted.
          continue;
        }
        // The TIFF is judged by its predictor tag and not by its bytes. A missing tag, a file that
        // does not open and another predictor each count as one mismatch.
        TIFF* tif = TIFFOpen((base + ".tif").c_str(), "r");
        uint16_t predictor = 0;
        if (tif == nullptr || TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor) != 1 ||
            predictor != PREDICTOR_HORIZONTAL)
          ++mismatches;
        if (tif != nullptr) TIFFClose(tif);
      }
    });
  // The order matters: the savers finish first, so the settings keep changing during all their
  // saves. Then done is set, without which the join of the meddler would never return.
  for (std::thread& saver : savers) saver.join();
  done = true;
  meddler.join();
  EXPECT_EQ(mismatches, 0);
  // The settings are process-wide and the meddler leaves them at whatever its last round set, so
  // they are put back for the tests that follow.
  SetJpegQuality(GetDefaultJpegQuality());
  SetJpegMode(0);
  SetTiffCompression(2);
}

}  // namespace
