// The encoder and decoder drivers: order of the steps, progress and failure handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/ZDDecoder.h"
#include "image/ZDEncoder.h"
#include "image/ZDImageCodec.h"

namespace {

// Remembers each percentage it is given, so a test can compare the whole series and choose how
// many reports to accept.
class RecordingProgress : public ZDCodecProgress {
 public:
  bool OnProgress(int percent) override {
    reports.push_back(percent);
    // The report is stored before the limit is checked, so the refused one is in the list too:
    // with stopAt 1 the first report passes (1 <= 1) and the second is refused (2 <= 1).
    return stopAt < 0 || static_cast<int>(reports.size()) <= stopAt;
  }
  std::vector<int> reports;
  int stopAt = -1;  // number of reports answered true before stopping; -1 never stops
};

// Records the steps the driver takes.
class StepEncoder : public ZDEncoder {
 public:
  using ZDEncoder::ZDEncoder;
  bool EncodeMemory(uint8_t*&, size_t&) override { return false; }
  // Runs the inherited driver directly. The path is ignored, so no file is touched.
  bool EncodeFile(const std::string&) override { return Encode(); }
  bool Begin() override { return Step("Begin"); }
  bool BeginSource() override { return Step("BeginSource"); }
  bool WriteRow(int row, const void*, int) override { return Step("Row" + std::to_string(row)); }
  bool EndSource() override { return Step("EndSource"); }
  bool End() override { return Step("End"); }
  bool OnFailure() override { return Step("OnFailure"); }
  // The name is logged before it is compared with failAt, so a failing step still shows up in
  // steps.
  bool Step(const std::string& name) {
    steps += name + " ";
    return name != failAt;
  }
  std::string steps;
  std::string failAt;
};

class StepDecoder : public ZDDecoder {
 public:
  using ZDDecoder::ZDDecoder;
  bool DecodeMemory(const uint8_t*, size_t, bool headerOnly) override { return Decode(headerOnly); }
  bool DecodeFile(const std::string&, bool headerOnly) override { return Decode(headerOnly); }
  bool ReadHeader() override {
    // Reset clears the size and texts of an earlier decode, so it has to run before the new values
    // are set.
    Reset();
    width = 4;
    height = rows;
    components = 1;
    bits = storageBits = 8;
    return Step("Header");
  }
  bool Begin() override { return Step("Begin"); }
  bool ReadRow(int row, void*, int length) override {
    // One row is 4 pixels of one 8-bit component, 4 bytes. Any other length fails the row without
    // logging it.
    return length == 4 && Step("Row" + std::to_string(row));
  }
  bool End() override { return Step("End"); }
  bool OnFailure() override { return Step("OnFailure"); }
  bool Step(const std::string& name) {
    steps += name + " ";
    return true;
  }
  std::string steps;
  // ReadHeader copies this into height, so a test must set it before it starts the decode.
  int rows = 3;
};

TEST(CodecDriver, EncoderRunsEveryStepAndReportsRoundedRowShares) {
  RecordingProgress progress;
  StepEncoder encoder(10, 3, 1, 8, 0, &progress);
  EXPECT_TRUE(encoder.EncodeFile("x"));
  EXPECT_EQ(encoder.steps, "Begin BeginSource Row0 Row1 Row2 EndSource End ");
  // An opening 0, then one report ahead of each row (0/3 = 0, 1/3 = 33, 2/3 rounded up to 67) and
  // a closing 100.
  EXPECT_EQ(progress.reports, (std::vector<int>{0, 0, 33, 67, 100}));
}

TEST(CodecDriver, StoppingAtTheFirstRowWritesNothingAndRunsTheEndSteps) {
  RecordingProgress progress;
  progress.stopAt = 1;  // the opening report passes, the first row's report stops
  StepEncoder encoder(10, 3, 1, 8, 0, &progress);
  EXPECT_FALSE(encoder.EncodeFile("x"));
  // The refused report comes before Row0, so no row is written. What was begun is still ended, and
  // OnFailure comes last.
  EXPECT_EQ(encoder.steps, "Begin BeginSource EndSource End OnFailure ");
}

TEST(CodecDriver, FailingBeginSkipsTheEndStepsAndFailingEndStepsFail) {
  StepEncoder encoder(10, 3, 1, 8, 0, nullptr);
  encoder.failAt = "Begin";
  EXPECT_FALSE(encoder.EncodeFile("x"));
  // After a failed Begin there is nothing to end, and OnFailure is not called either.
  EXPECT_EQ(encoder.steps, "Begin ");
  for (const char* step : {"EndSource", "End"}) {
    // The encoder is used again and steps only grows, so it is emptied for each round.
    encoder.steps.clear();
    encoder.failAt = step;
    EXPECT_FALSE(encoder.EncodeFile("x")) << step;
    // A failing EndSource does not keep End from running. Either failure makes the whole encode
    // fail, with OnFailure as the last step.
    EXPECT_EQ(encoder.steps, "Begin BeginSource Row0 Row1 Row2 EndSource End OnFailure ");
  }
}

TEST(CodecDriver, DecoderHeaderOnlyReadsNoRowsButReportsBothEnds) {
  RecordingProgress progress;
  StepDecoder decoder(&progress);
  EXPECT_TRUE(decoder.DecodeFile("x", true));
  EXPECT_EQ(decoder.steps, "Header ");
  EXPECT_EQ(progress.reports, (std::vector<int>{0, 100}));
  EXPECT_EQ(decoder.width, 4);

  // With a single row the reports are the opening 0, the row's own 0 and the closing 100.
  decoder.rows = 1;
  progress.reports.clear();
  decoder.steps.clear();
  EXPECT_TRUE(decoder.DecodeFile("x", false));
  EXPECT_EQ(decoder.steps, "Header Begin Row0 End ");
  EXPECT_EQ(progress.reports, (std::vector<int>{0, 0, 100}));
}

// A storage of 0 leaves the choice to the encoder. Of the cases tried, 12 bits do not fit an 8-bit
// storage, 17 and 0 bits are out of range, and 2 or 4 components are refused.
TEST(CodecDriver, EncoderParameterCheck) {
  struct Case {
    int components, bits, storage;
    bool valid;
  } cases[] = {{1, 12, 0, true}, {1, 12, 8, false}, {2, 8, 0, false}, {3, 16, 16, true},
               {1, 17, 0, false}, {4, 8, 0, false}, {1, 0, 0, false}};
  for (const Case& c : cases) {
    StepEncoder encoder(8, 8, c.components, c.bits, c.storage, nullptr);
    EXPECT_EQ(encoder.IsValid(), c.valid) << c.components << " " << c.bits << " " << c.storage;
  }
  StepEncoder empty(0, 8, 1, 8, 0, nullptr);
  EXPECT_FALSE(empty.IsValid());
  StepEncoder twelve(8, 8, 1, 12, 0, nullptr);
  EXPECT_EQ(twelve.GetStorageBits(), 16);
  // 8 pixels of one component in 16-bit storage take 8 * 2 = 16 bytes.
  EXPECT_EQ(twelve.GetRowBytes(), 16);
}

TEST(CodecDriver, TestPatternStaysWithinTheBits) {
  StepEncoder encoder(64, 1, 1, 12, 0, nullptr);
  std::vector<uint16_t> row(64);
  // The length is in bytes: 64 samples of 2 bytes make 128.
  ASSERT_TRUE(encoder.GetRow(0, row.data(), 128));
  for (uint16_t v : row) EXPECT_LE(v, 0x0FFF);
  EXPECT_FALSE(encoder.GetRow(0, nullptr, 128));
}

TEST(CodecDriver, MemoryDecoderDeliversRowsAndFreesOnFailure) {
  // A non-null marker that is never dereferenced. It only makes it visible that the decoder's
  // constructor clears both results.
  uint8_t* data = reinterpret_cast<uint8_t*>(1);
  size_t size = 7;
  {
    ZDMemoryDecoderTemplate<StepDecoder> decoder(&data, &size, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_TRUE(decoder.DecodeMemory(nullptr, 0, false));
    // 3 rows of 4 bytes.
    EXPECT_EQ(size, 12u);
    // After a successful decode the buffer belongs to the caller, who releases it with delete[].
    delete[] data;
  }
  RecordingProgress progress;
  // The opening report and that of row 0 pass and the one for row 1 stops, so the decode fails
  // when a row has already been delivered. Pointer and size must then be back at null and 0.
  progress.stopAt = 2;
  ZDMemoryDecoderTemplate<StepDecoder> decoder(&data, &size, &progress);
  EXPECT_FALSE(decoder.DecodeMemory(nullptr, 0, false));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(CodecDriver, CopyInfoTakesDescriptionAndTexts) {
  StepDecoder a(nullptr), b(nullptr);
  // Reading the header is enough here, because ReadHeader sets the whole description.
  ASSERT_TRUE(a.DecodeFile("x", true));
  a.SetText("note", 0);
  b.CopyInfo(a);
  EXPECT_EQ(b.width, 4);
  EXPECT_EQ(b.GetText(0), "note");
  b.Reset();
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(b.GetText(0), "");
}

}  // namespace
