// Pixel-data decoders on the encoded frames of real DICOM files, against the pixels DCMTK
// decodes from the same file or the uncompressed twin the file was made from.
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DicomTestFrames.h"
#include "PixelTransformerTestSupport.h"
#include "TestData.h"
#include "dataaccess/transformers/DataTransformer.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataTransformerModule;

struct FileCase {
  const char* path;       // under the shared test data, or "pydicom/" + a pydicom test file
  const char* reference;  // the uncompressed twin; null: DCMTK's decoding of the file itself
  int tolerance;          // 0: exact
};

// Only a leading "pydicom/" selects the other directory, and the prefix is cut off:
// "pydicom/JPEG2000.dcm" becomes the file JPEG2000.dcm in PydicomDir().
std::string Resolve(const std::string& path) {
  const std::string pydicom = "pydicom/";
  if (path.compare(0, pydicom.size(), pydicom) == 0)
    return zdtest::PydicomDir() + "/" + path.substr(pydicom.size());
  return zdtest::TestDataDir() + "/" + path;
}

// The frame container a reader makes of the file: its description and the encoded frames.
bool ReadEncoded(const std::string& path, FrameContainerDataType& frames,
                 TransferSyntax::Enum& syntax) {
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return false;
  DcmDataset* dataset = file.getDataset();
  Uint16 rows = 0, columns = 0, samples = 0, bitsAllocated = 0, bitsStored = 0, signedness = 0;
  // These results are not checked: an absent tag leaves 0 in the description, and a wrong size
  // shows up later when it is compared with the reference.
  dataset->findAndGetUint16(DCM_Rows, rows);
  dataset->findAndGetUint16(DCM_Columns, columns);
  dataset->findAndGetUint16(DCM_SamplesPerPixel, samples);
  dataset->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
  dataset->findAndGetUint16(DCM_BitsStored, bitsStored);
  dataset->findAndGetUint16(DCM_PixelRepresentation, signedness);
  // The original transfer syntax is the one the file was read in. Its UID is mapped to the enum
  // value that later picks the decoder.
  syntax = TransferSyntax::FromCode(DcmXfer(dataset->getOriginalXfer()).getXferID());
  pixeltest::Description d;
  d.rows = rows;
  d.columns = columns;
  d.samples = samples;
  d.bitsAllocated = bitsAllocated;
  d.bitsStored = bitsStored;
  d.isSigned = signedness == 1;
  d.encapsulated = true;
  pixeltest::Describe(frames, d);
  const std::vector<std::string> streams = zdtest::EncapsulatedFrames(path);
  // Each frame's stream goes whole into item 0 of its own frame, so the decoder does not see how
  // the file was fragmented.
  for (uint32_t f = 0; f < streams.size(); ++f) pixeltest::SetItem(frames, f, 0, streams[f]);
  return !streams.empty();
}

// Largest difference of the decoded frames and the reference over the bits stored (signed
// samples compared as numbers); -1 when the sizes differ or a signed sample was not
// sign-extended over its 16 bits.
int64_t MaxDifference(const FrameContainerDataType& frames, const zdtest::DicomPixels& reference) {
  const uint32_t rows = frames.GetRows().GetValue(), columns = frames.GetColumns().GetValue();
  const uint32_t samples = frames.GetSamplesPerPixel().GetValue();
  const uint32_t bytes = frames.GetBitsAllocated().GetValue() / 8;
  const uint32_t bits = frames.GetBitsStored().GetValue();
  const bool isSigned = frames.GetSigned().GetValue();
  // The stride must be that of packed rows from the top, because the offsets computed below leave
  // no room for padding or a negative stride.
  if (static_cast<int>(rows) != reference.rows || static_cast<int>(columns) != reference.columns ||
      static_cast<int>(samples) != reference.samples ||
      static_cast<int>(frames.GetFrameCount()) != reference.frames ||
      frames.GetRowStride().GetValue() != static_cast<int>(columns * samples * bytes))
    return -1;
  // Bits stored must lie between 1 and 31 here, since shifting a 32-bit value by 32 or by a
  // negative count is undefined.
  const uint32_t mask = (1u << bits) - 1, sign = 1u << (bits - 1);
  // Flipping the sign bit and subtracting its weight turns a pattern into a number. For 12 bits,
  // 0xFFF becomes 0x7FF, and 0x7FF - 0x800 is -1.
  const auto number = [&](uint32_t v) {
    v &= mask;
    return isSigned ? static_cast<int64_t>(v ^ sign) - sign : static_cast<int64_t>(v);
  };
  int64_t worst = 0;
  for (int f = 0; f < reference.frames; ++f) {
    const unsigned char* data = frames.GetFrame(f)->GetFramePixelItem(0);
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < columns; ++x)
        for (uint32_t c = 0; c < samples; ++c) {
          const size_t at = ((static_cast<size_t>(y) * columns + x) * samples + c) * bytes;
          const uint32_t ours = bytes == 1 ? data[at] : data[at] | data[at + 1] << 8;
          // The masked comparison below cannot see the bits above those stored, so the extension
          // is checked here. A signed 12-bit 0x0FFF reads as 4095 in 16 bits but stands for -1,
          // and is refused.
          if (isSigned && bytes == 2 && static_cast<int16_t>(ours) != number(ours)) return -1;
          worst =
              std::max<int64_t>(worst, std::llabs(number(ours) - number(reference.At(c, x, y, f))));
        }
  }
  return worst;
}

TEST(PixelTransformerFiles, EncapsulatedFramesDecodeToTheReferencePixels) {
  ZD_REQUIRE_TESTDATA();
  const FileCase cases[] = {
      {"transfer-syntaxes/JPEGBaseline_1s_1f_u_08_08.dcm", nullptr, 1},
      {"transfer-syntaxes/JPEGExtended_3s_1f_u_08_08.dcm", nullptr, 2},
      {"transfer-syntaxes/JPEGLosslessP14SV1_1s_1f_u_08_08.dcm", nullptr, 0},
      {"transfer-syntaxes/JPEGLosslessP14SV1_1s_1f_u_16_16.dcm", nullptr, 0},
      {"transfer-syntaxes/JPEGLossless_1s_1f_u_16_12.dcm", nullptr, 0},
      {"transfer-syntaxes/JPEG-LL.dcm", nullptr, 0},
      {"transfer-syntaxes/RG2_JPLY_fixed.dcm", nullptr, 1},
      // Bits stored 12 over a 16-bit lossless stream.
      {"transfer-syntaxes/bad_sequence.dcm", nullptr, 0},
      // Two frames over 8 KB fragments and no offset table.
      {"encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.57.dcm",
       "encapsulation/multi-frame/CT0012.explicit_little_endian.dcm", 0},
      {"encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_lossless.70.dcm",
       "encapsulation/multi-frame/CT0012.explicit_little_endian.dcm", 0},
      {"encapsulation/multi-frame/CT0012.fragmented_no_bot_jpeg_baseline.51.dcm", nullptr, 1},
      {"transfer-syntaxes/693_J2KR.dcm", "transfer-syntaxes/693_UNCR.dcm", 0},
      {"transfer-syntaxes/693_J2KI.dcm", "transfer-syntaxes/693_UNCI.dcm", 0},
      {"transfer-syntaxes/US1_J2KR.dcm", "transfer-syntaxes/US1_UNCR.dcm", 0},
      {"transfer-syntaxes/emri_small_jpeg_2k_lossless.dcm", "transfer-syntaxes/emri_small.dcm", 0},
      {"pydicom/JPEG2000.dcm", "transfer-syntaxes/JPEG2000_UNC.dcm", 0},
      {"pydicom/MR_small_jp2klossless.dcm", "pydicom/MR_small.dcm", 0},
      {"pydicom/JPEG-lossy.dcm", nullptr, 1},
      {"pydicom/SC_rgb_small_odd_jpeg.dcm", nullptr, 2},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.path);
    // Cases from pydicom are passed over when its directory is not known; the other cases still
    // run.
    if (std::string(c.path).rfind("pydicom/", 0) == 0 && zdtest::PydicomDir().empty()) continue;
    FrameContainerDataType frames;
    TransferSyntax::Enum syntax = TransferSyntax::Unknown;
    ASSERT_TRUE(ReadEncoded(Resolve(c.path), frames, syntax));
    // Alignment 1 and interlacing 1 ask for packed rows with the samples of a pixel together, the
    // one layout MaxDifference() can read.
    std::unique_ptr<DataTransformerDecoder> decoder(DataTransformerDecoder::Create(syntax, 1, 1));
    ASSERT_NE(decoder, nullptr) << syntax;
    ASSERT_TRUE(decoder->DecodeContainer(frames));
    zdtest::DicomPixels reference;
    // With no twin named, DCMTK decodes the same file. Lossy cases then compare two decoders,
    // which may round differently, hence their tolerance of 1 or 2.
    ASSERT_TRUE(zdtest::ReadDicomPixels(Resolve(c.reference ? c.reference : c.path), reference));
    const int64_t difference = MaxDifference(frames, reference);
    // The -1 for a mismatch would pass the upper bound below, so it needs a check of its own.
    EXPECT_GE(difference, 0);
    EXPECT_LE(difference, c.tolerance);
  }
}

}  // namespace
