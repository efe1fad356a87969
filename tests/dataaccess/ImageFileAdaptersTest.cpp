// TIFF and JPEG image files: every form of the private metadata record (built byte by byte by
// the test), TIFF files written by libtiff and JPEG files written by libjpeg read into chains,
// and image rows written back and read again by those libraries.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

#include "TestData.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/imagefiles/MetadataTiffOvisa6.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using TiffCodecModule::GetDeviceModelName;
using TiffCodecModule::MetadataTiffOvisa6;

using Bytes = std::string;

// Overwrites in place, so the record keeps its length as long as the text fits inside it. Length
// matters because the tests pair each form with its own size; text running past the end would make
// the string grow. Bytes after the text stay as they were, so a shorter second text leaves the
// tail of the first.
void Put(Bytes& r, std::size_t at, const std::string& text) {
  r.replace(at, text.size(), text);
}
// Low byte first: 0x5409 is stored as 09 54.
void PutU16(Bytes& r, std::size_t at, uint16_t v) {
  r[at] = static_cast<char>(v & 0xFF);
  r[at + 1] = static_cast<char>(v >> 8);
}
// The float's bit pattern is copied out with memcpy and shifted out low byte first, so the record
// comes out the same whatever the byte order of the machine running the test.
void PutF32(Bytes& r, std::size_t at, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>(bits >> (8 * i));
}

// The full-length grey record that other cases cut down or alter. Teeth text starts at 266 and has
// eight bytes before offset 274, where Panoramic writes its block, so longer text would collide
// with it. The same spacing goes in at 340 and 344; a test that needs them to differ overwrites
// one afterwards.
Bytes Grey354(const std::string& teeth, float spacing, uint16_t sensorA) {
  Bytes r(354, '\0');
  PutU16(r, 0, 0x5409);
  Put(r, 2, "20240131");
  // The blanks and line end around the text are deliberate: the tests expect "Upper right" back,
  // so decoding has to trim both sides.
  Put(r, 10, "  Upper right  \r\n");
  Put(r, 266, teeth);
  PutU16(r, 334, sensorA);
  PutF32(r, 340, spacing);
  PutF32(r, 344, spacing);
  return r;
}

// Takes the record by value, so the caller's copy stays without the block. The last byte written
// is at 297, so the block fits the 335-byte form as well as the 354-byte one. These values are
// accepted for an image 400 wide and turned down for one 120 wide.
Bytes Panoramic(Bytes r, uint8_t mode) {
  r[274] = 'P';
  r[275] = static_cast<char>(mode);
  PutU16(r, 274 + 14, 2);
  PutU16(r, 274 + 16, 0);
  PutU16(r, 274 + 18, 100);
  PutU16(r, 274 + 20, 100);
  PutU16(r, 274 + 22, 50);
  return r;
}

// Plain copies of what was decoded, so a test can compare results after the metadata object is
// gone.
struct Decoded {
  std::string model;
  std::string description;
  std::string date;  // YYYYMMDD, "" when invalid
  std::vector<ToothNumber::Enum> teeth;
  bool recognised;
  SOPClass::Enum sop;
};

// Runs one record through a fresh MetadataTiffOvisa6, so nothing carries over between cases. A
// refused record is reported as the model "<invalid>" rather than by a failed assertion, which
// lets tests expect refusal with an ordinary comparison.
Decoded Decode(const Bytes& record, int width, int height, int samples, int bits = 8) {
  MetadataTiffOvisa6 metadata;
  Decoded d{};
  d.sop = SOPClass::Unknown;
  if (!metadata.Decode(record, width, height, samples, bits)) {
    d.model = "<invalid>";
    // The class is read after a refusal too, since an image with an unusable record still needs
    // one. The other fields keep their empty values from the braces above.
    d.sop = metadata.GetSOPClass();
    return d;
  }
  d.model = metadata.GetModelName();
  d.description = metadata.GetDescription();
  const date_time& date = metadata.GetAcquisitionDate();
  if (date.IsDateValid()) d.date = date.Format("%Y%m%d");
  for (const auto& item : metadata.GetTeeth().GetItems()) d.teeth.push_back(item.second.GetValue());
  d.recognised = metadata.AreTeethRecognised();
  d.sop = metadata.GetSOPClass();
  return d;
}

TEST(TiffMetadata, CurrentGreyRecordAndTeeth) {
  // With spacing 0.039 and a zero at 334 the model is number 11. The cases below change one of
  // these at a time.
  Decoded d = Decode(Grey354("11      ", 0.039f, 0), 768, 512, 1);
  EXPECT_EQ(d.model, GetDeviceModelName(11));
  EXPECT_NE(d.model.find("JUX"), std::string::npos);
  EXPECT_EQ(d.description, "Upper right");
  EXPECT_EQ(d.date, "20240131");
  EXPECT_TRUE(d.recognised);
  EXPECT_TRUE(d.teeth.empty());  // "11" reads both ways: neither list is kept
  EXPECT_EQ(d.sop, SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing);

  // The length 8 is needed because the literal contains zero bytes; without it the string would
  // end after "48". 48 is a tooth in FDI numbering only, as Universal numbers for permanent teeth
  // stop at 32, so there is one reading and it is kept.
  d = Decode(Grey354(std::string("48\0\0    ", 8), 0.039f, 0), 768, 512, 1);
  ASSERT_EQ(d.teeth.size(), 1u);
  EXPECT_EQ(d.teeth[0], ToothNumber::FromFdiNumber(48));
  // The opposite case: 5 is a Universal number, while FDI numbers have two digits, so again a
  // single reading remains.
  d = Decode(Grey354("5       ", 0.039f, 0), 768, 512, 1);
  ASSERT_EQ(d.teeth.size(), 1u);
  EXPECT_EQ(d.teeth[0], ToothNumber::FromUniversalText("5"));

  // Same spacing as the first case, but a 1 at 334 moves the model from 11 to 12. The next two
  // lines change only the spacing: 0.025 gives 13, and 0.01 matches no model. The 1 x 1 size shows
  // that the image size is not needed when the record carries a spacing.
  EXPECT_EQ(Decode(Grey354("", 0.039f, 1), 1, 1, 1).model, GetDeviceModelName(12));
  EXPECT_EQ(Decode(Grey354("", 0.025f, 0), 1, 1, 1).model, GetDeviceModelName(13));
  EXPECT_EQ(Decode(Grey354("", 0.01f, 0), 1, 1, 1).model, "Unknown");
  // Two different spacings, 0.05 and 0.06, select model 10.
  Bytes uneven = Grey354("", 0.05f, 0);
  PutF32(uneven, 344, 0.06f);
  EXPECT_EQ(Decode(uneven, 1, 1, 1).model, GetDeviceModelName(10));

  // The panoramic block outranks the spacing when the model is chosen, and it changes the class
  // from intraoral to general digital X-ray.
  d = Decode(Panoramic(Grey354("11", 0.1f, 0), 1), 400, 300, 1);
  EXPECT_EQ(d.model, "Generic panoramic");
  EXPECT_TRUE(d.teeth.empty());
  EXPECT_EQ(d.sop, SOPClass::DigitalXRayImageStorage_ForProcessing);
  // A segment beyond the image's width spoils the block.
  EXPECT_NE(Decode(Panoramic(Grey354("", 0.1f, 0), 1), 120, 300, 1).model, "Generic panoramic");
}

TEST(TiffMetadata, OlderGreyFormsAreUpgraded) {
  // Cutting at 348 keeps both spacings, as the second one occupies bytes 344 to 347. Only the form
  // number has to be changed.
  Bytes v5408 = Grey354("11", 0.039f, 0).substr(0, 348);
  PutU16(v5408, 0, 0x5408);
  EXPECT_EQ(Decode(v5408, 1, 1, 1).model, GetDeviceModelName(11));

  // Here the two spacings are the last eight bytes, at 335 and 339, instead of 340 and 344.
  // Reading them at the newer offsets would run off the end of the 343 bytes.
  Bytes v5407(343, '\0');
  PutU16(v5407, 0, 0x5407);
  Put(v5407, 2, "19991231");
  PutF32(v5407, 335, 0.039f);
  PutF32(v5407, 339, 0.039f);
  EXPECT_EQ(Decode(v5407, 1, 1, 1).model, GetDeviceModelName(11));

  // This form ends before any spacing, so the image size has to supply it: 768 x 512 leads to
  // model 11, while 100 x 100 leads to none. A panoramic block is still recognised without a
  // spacing.
  Bytes v5406(335, '\0');
  PutU16(v5406, 0, 0x5406);
  Put(v5406, 2, "20010203");
  EXPECT_EQ(Decode(v5406, 768, 512, 1).model, GetDeviceModelName(11));  // 0.039 by size
  EXPECT_EQ(Decode(v5406, 100, 100, 1).model, "Unknown");
  EXPECT_EQ(Decode(Panoramic(v5406, 1), 400, 300, 1).model, "Generic panoramic");

  // Dates in this form are day first with a two-digit year: "12/03/85" is 12 March 1985. The
  // century depends on the year, since 85 becomes 1985 and 07 becomes 2007.
  Bytes v5403(334, '\0');
  PutU16(v5403, 0, 0x5403);
  Put(v5403, 2, "12/03/85");
  Put(v5403, 10, "old");
  EXPECT_EQ(Decode(v5403, 1, 1, 1).date, "19850312");
  Put(v5403, 2, "12/03/07");
  EXPECT_EQ(Decode(v5403, 1, 1, 1).date, "20070312");

  Bytes v5402(278, '\0');
  PutU16(v5402, 0, 0x5402);
  Put(v5402, 2, "01-02-95");
  // The longest description that fits: 255 characters fill bytes 10 to 264, leaving one zero at
  // 265 before the teeth at 266. All 255 must come back, with nothing of the tooth text joined on.
  Put(v5402, 10, std::string(255, 'd'));
  Put(v5402, 266, "5");
  Decoded d = Decode(v5402, 1, 1, 1);
  EXPECT_EQ(d.date, "19950201");
  EXPECT_EQ(d.description, std::string(255, 'd'));
  EXPECT_EQ(d.teeth.size(), 1u);

  // The short form has its teeth at 42, which leaves 32 bytes for the description from offset 10.
  // Its date uses dots where the previous forms use dashes or slashes; all three separators must
  // be read.
  Bytes v5401(48, '\0');
  PutU16(v5401, 0, 0x5401);
  Put(v5401, 2, "28.02.04");
  Put(v5401, 10, "short text");
  Put(v5401, 42, "48");
  d = Decode(v5401, 1, 1, 1);
  EXPECT_EQ(d.date, "20040228");
  EXPECT_EQ(d.description, "short text");
  ASSERT_EQ(d.teeth.size(), 1u);
  EXPECT_EQ(d.teeth[0], ToothNumber::FromFdiNumber(48));

  // These records carry no form number: the date starts at byte 0, so only the length can identify
  // them. Both 45 and 46 bytes must decode alike.
  for (std::size_t size : {45u, 46u}) {
    Bytes legacy(size, '\0');
    Put(legacy, 0, "05/06/99");
    Put(legacy, 8, "first form");
    Put(legacy, 40, "48");
    d = Decode(legacy, 1, 1, 1);
    EXPECT_EQ(d.date, "19990605") << size;
    EXPECT_EQ(d.description, "first form") << size;
  }

  // Sizes of no form, too short, and images that are not 8-bit.
  EXPECT_EQ(Decode(Bytes(100, 'x'), 1, 1, 1).model, "<invalid>");
  // One byte shorter than the smallest accepted form.
  EXPECT_EQ(Decode(Bytes(44, '1'), 1, 1, 1).model, "<invalid>");
  // The record itself is a good one; the 16 bits per sample alone cause the refusal.
  EXPECT_EQ(Decode(Grey354("11", 0.039f, 0), 1, 1, 1, 16).model, "<invalid>");
  // Four samples per pixel are neither grey nor three-sample colour, so the class falls back to
  // secondary capture.
  EXPECT_EQ(Decode(Grey354("11", 0.039f, 0), 1, 1, 4).sop, SOPClass::SecondaryCaptureImageStorage);
}

TEST(TiffMetadata, ColourRecords) {
  // 0x5403 also numbers a grey form above, with another layout. The sample count of 3 and the
  // length of 289 tell the two apart: here the date is at 16, the teeth at 24 and the description
  // at 32.
  Bytes current(289, '\0');
  PutU16(current, 0, 0x5403);
  Put(current, 16, "20200704");
  Put(current, 24, "5");
  Put(current, 32, "camera");
  Decoded d = Decode(current, 1, 1, 3);
  EXPECT_EQ(d.model, "Frame Grabber");
  EXPECT_EQ(d.sop, SOPClass::VLPhotographicImageStorage);
  EXPECT_EQ(d.date, "20200704");
  // Tooth text that cannot be read costs the record its model and its photographic class, although
  // the rest of it is unchanged.
  Put(current, 24, "zz");
  d = Decode(current, 1, 1, 3);
  EXPECT_EQ(d.model, "");
  EXPECT_EQ(d.sop, SOPClass::SecondaryCaptureImageStorage);

  Bytes v5402(288, '\0');
  PutU16(v5402, 0, 0x5402);
  Put(v5402, 16, "04/07/20");
  EXPECT_EQ(Decode(v5402, 1, 1, 3).date, "19200704");  // these always meant the 1900s

  // The oldest colour form has no number and no gaps: the date fills 14 to 21, the teeth 22 and
  // 23, and the description follows at 24. "48" therefore has no zero after it, and the reader
  // must stop after two bytes.
  Bytes first(56, '\0');
  Put(first, 14, "04/07/98");
  Put(first, 22, "48");
  Put(first, 24, "oldest colour");
  d = Decode(first, 1, 1, 3);
  EXPECT_EQ(d.date, "19980704");
  EXPECT_EQ(d.description, "oldest colour");
  EXPECT_EQ(d.model, "Frame Grabber");
}

// An 8-bit TIFF by libtiff, whose ImageDescription bytes are then replaced by `record`.
std::string WriteTiff(const std::string& path, int width, int height, int samples, int bits,
                      const Bytes& record) {
  // Returns the final bytes of the file, or an empty string on failure, which callers assert
  // against.
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return "";
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  // libtiff takes this tag as a C string, so a record with zero bytes would be cut at the first
  // one. A run of Q of the right length reserves the space instead. It is one shorter than the
  // record because libtiff stores the closing zero too: a 100-byte record needs 99 letters.
  const std::string placeholder(record.empty() ? 0 : record.size() - 1, 'Q');
  if (!record.empty()) TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, placeholder.c_str());
  const int rowBytes = width * samples * bits / 8;
  std::vector<uint8_t> row(static_cast<std::size_t>(rowBytes));
  for (int y = 0; y < height; ++y) {
    // Each byte is its column plus its row, modulo 256, so a test can work out any expected
    // sample. Byte 5 of row 2 is 7.
    for (int x = 0; x < rowBytes; ++x) row[x] = static_cast<uint8_t>(x + y);
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  // Closing writes out the directory and the description, so the file can only be read back after
  // this.
  TIFFClose(tiff);
  std::string bytes = zdtest::ReadFileBytes(path);
  if (!record.empty()) {
    const std::size_t at = bytes.find(placeholder + '\0');
    if (at == std::string::npos) return "";
    // The replacement has exactly the length of what it replaces, so the offsets stored in the
    // TIFF stay valid.
    bytes.replace(at, record.size(), record);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return bytes;
}

// Keeps the data set and the rows together, so that instance, a bare pointer taken from rows, can
// be used while this object lives.
struct Filled {
  bool ok = false;
  PatientDataSet dataSet;
  DataRowCollection rows;
  InstanceDataRow* instance = nullptr;
};

// Returns nothing because gtest's ASSERT macros need a void function; the result goes into f. A
// failed ASSERT here leaves only this helper, so callers check f.ok, which is then still false.
void FillFile(Filled& f, int32_t kind, const std::string& path, int32_t flags, int32_t frame = 0,
              int32_t sopClass = 0) {
  // The adapter is destroyed when this function returns, so everything the tests look at
  // afterwards must live in the data set and the rows.
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(kind, path));
  ASSERT_NE(adapter, nullptr);
  const int32_t alignment = 1, interlacing = 1;
  f.ok = adapter->Fill(f.dataSet, f.rows, &flags, &frame, &alignment, &interlacing, &sopClass);
  // The cast is unchecked: the first row is taken to be an instance row. Tests that need a more
  // exact type use dynamic_cast on it.
  f.instance = f.rows.IsEmpty() ? nullptr : static_cast<InstanceDataRow*>(*f.rows.begin());
}

TEST(TiffAdapter, FillsAnIntraOralChainFromTheRecord) {
  const std::string path = zdtest::MakeTempDir() + "/io.tif";
  const std::string bytes = WriteTiff(path, 64, 48, 1, 8, Grey354("48      ", 0.039f, 0));
  ASSERT_FALSE(bytes.empty());
  ASSERT_EQ(DetectFileAdapterKind(path), 14);
  Filled f;
  FillFile(f, 14, path, 0x100);
  ASSERT_TRUE(f.ok);
  auto* image = dynamic_cast<IoImageDataRow*>(f.instance);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->sopClass.GetValue(), SOPClass::DigitalIntraoralXRayImageStorage_ForProcessing);
  EXPECT_EQ(image->imagePixel.rows.GetValue(), 48);
  EXPECT_EQ(image->imagePixel.columns.GetValue(), 64);
  EXPECT_EQ(image->imagePixel.highBit.GetValue(), 7);
  EXPECT_EQ(image->imageComments.GetEncodedValue(1), "Upper right");
  ASSERT_EQ(image->teeth.GetItems().size(), 1u);
  EXPECT_EQ(image->teeth.GetItems().begin()->second.GetValue(), ToothNumber::FromFdiNumber(48));
  EXPECT_EQ(image->filePath.GetValue(), path);
  // Decoded: the frame now holds the samples libtiff was given.
  const FrameDataType* frame = image->imagePixel.frames.GetFrame(0);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetFramePixelItemSize(0), 64u * 48u);
  // Row 2, byte 5 of a 64-byte row: WriteTiff stored 5 + 2 = 7 there.
  EXPECT_EQ(frame->GetFramePixelItem(0)[64 * 2 + 5], 7);

  EquipmentDataRow* equipment = nullptr;
  SeriesDataRow* series = nullptr;
  StudyDataRow* study = nullptr;
  // The series has to be found first, as both the equipment and the study are looked up through
  // it.
  ASSERT_TRUE(f.dataSet.GetSeriesOfInstance(image, series));
  ASSERT_TRUE(f.dataSet.GetEquipmentOfSeries(series, equipment));
  ASSERT_TRUE(f.dataSet.GetStudyOfSeries(series, study));
  EXPECT_EQ(equipment->manufacturerModelName.GetEncodedValue(1), GetDeviceModelName(11));
  EXPECT_EQ(study->studyDate.Format(0), "20240131");
}

TEST(TiffAdapter, UnusableRecordsGiveSecondaryCaptureAndFramesOnRequest) {
  const std::string folder = zdtest::MakeTempDir();
  // Two ways for a record to be unusable: a length that belongs to no form, and a valid record in
  // a 16-bit image. Either way the picture itself must still load.
  for (const auto& [name, bits, record] :
       {std::make_tuple("short.tif", 8, Bytes(100, 'x')),
        std::make_tuple("deep.tif", 16, Grey354("11", 0.039f, 0))}) {
    const std::string path = folder + "/" + name;
    ASSERT_FALSE(WriteTiff(path, 16, 8, 1, bits, record).empty());
    Filled f;
    // With flags 0 the row is filled but no frame is loaded, as checked below; the tests that look
    // at pixels pass 0x100 or 0x200.
    FillFile(f, 14, path, 0);
    ASSERT_TRUE(f.ok) << name;
    EXPECT_EQ(f.instance->sopClass.GetValue(), SOPClass::SecondaryCaptureImageStorage);
    auto* image = static_cast<ImageDataRow*>(f.instance);
    EXPECT_FALSE(image->imagePixel.frames.HasFrame(0));
    StudyDataRow* study = nullptr;
    ASSERT_TRUE(f.dataSet.GetStudyOfInstance(f.instance, study));
    EXPECT_TRUE(study->studyDescription.IsUnset());
  }
  // The file has one picture, frame 0, so asking for frame 1 must fail although the same file was
  // filled a moment ago.
  Filled frameOne;
  FillFile(frameOne, 14, folder + "/short.tif", 0, 1);
  EXPECT_FALSE(frameOne.ok);
  // Creating an adapter for a missing file works, as FillFile asserts; the failure only shows in
  // Fill.
  Filled notTiff;
  FillFile(notTiff, 14, folder + "/missing.tif", 0);
  EXPECT_FALSE(notTiff.ok);
}

TEST(TiffAdapter, WritesOneImageRowBack) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string source = folder + "/colour.tif";
  ASSERT_FALSE(WriteTiff(source, 20, 10, 3, 8, Bytes()).empty());
  Filled f;
  FillFile(f, 14, source, 0x200);
  ASSERT_TRUE(f.ok);
  const std::string target = folder + "/written.tif";
  std::unique_ptr<DataAdapter> writer(DataAdapter::Create(14, target));
  ASSERT_TRUE(writer->Update(f.dataSet));
  TIFF* tiff = TIFFOpen(target.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  // TIFFGetField writes through untyped pointers, so these widths must match what libtiff stores:
  // 32 bits for the dimensions and 16 for the sample count.
  uint32_t width = 0, height = 0;
  uint16_t samples = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  // Compressed strips are read row after row.
  std::vector<uint8_t> row(60);
  int read = 0;
  // Each successful read returns 1, so rows 0 to 3 add up to 4. The buffer is reused and ends up
  // holding row 3, where byte 10 must be 10 + 3 = 13.
  for (uint32_t y = 0; y <= 3; ++y) read += TIFFReadScanline(tiff, row.data(), y, 0);
  TIFFClose(tiff);
  EXPECT_EQ(read, 4);
  EXPECT_EQ(width, 20u);
  EXPECT_EQ(height, 10u);
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(row[10], 13);

  // Two image rows are refused and nothing is written.
  Filled second;
  // Filled a second time from the same file to get a distinct row object, so that the collection
  // really holds two images.
  FillFile(second, 14, source, 0x200);
  DataRowCollection two;
  two.Add(f.instance);
  two.Add(second.instance);
  const std::string refused = folder + "/refused.tif";
  std::unique_ptr<DataAdapter> other(DataAdapter::Create(14, refused));
  EXPECT_FALSE(other->WriteRows(two));
  EXPECT_TRUE(zdtest::ReadFileBytes(refused).empty());
}

// A 640 by 480 RGB JPEG written with libjpeg.
void WriteJpeg(const std::string& path, int width, int height) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler must be in place before the create call, which may already report through
  // it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&info, file);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, so that has to be set before this call.
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  // One row of samples all at 128 serves for every line. An even grey loses almost nothing in
  // lossy coding, so the tests can compare samples within a small tolerance.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3, 128);
  // libjpeg advances next_scanline itself with each row written, which ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // libjpeg does not close a file it was handed; the finish call above has already flushed its
  // data.
  std::fclose(file);
}

TEST(JpegAdapter, FillsSecondaryCaptureOrTheGivenClass) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/photo.jpg";
  WriteJpeg(path, 640, 480);
  ASSERT_EQ(DetectFileAdapterKind(path), 13);
  Filled f;
  FillFile(f, 13, path, 0x200);
  ASSERT_TRUE(f.ok);
  auto* image = dynamic_cast<ImageDataRow*>(f.instance);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->sopClass.GetValue(), SOPClass::SecondaryCaptureImageStorage);
  EXPECT_EQ(image->imagePixel.samplesPerPixel.GetValue(), 3);
  // libjpeg's defaults store RGB input as YCbCr, so RGB here describes the samples after decoding,
  // not those in the file.
  EXPECT_EQ(image->imagePixel.photometricInterpretation.GetValue(), PhotometricInterpretation::RGB);
  EXPECT_EQ(image->imagePixel.rows.GetValue(), 480);
  EXPECT_EQ(image->imagePixel.columns.GetValue(), 640);
  EXPECT_EQ(image->imagePixel.bitsStored.GetValue(), 8);
  EXPECT_EQ(image->imagePixel.highBit.GetValue(), 7);
  EXPECT_TRUE(image->lossyImageCompression.GetValue());
  EXPECT_EQ(image->fileMetaInformation.transferSyntax.GetValue(),
            TransferSyntax::JPEGBaseline_Process1);
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  ASSERT_TRUE(f.dataSet.GetSeriesOfInstance(image, series));
  ASSERT_TRUE(f.dataSet.GetEquipmentOfSeries(series, equipment));
  EXPECT_EQ(series->modality.GetValue(), Modality::OT);
  auto* capture = dynamic_cast<ScEquipmentDataRow*>(equipment);
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(capture->conversionType.GetValue(), ConversionType::Workstation);
  // Decoded into interleaved samples of 1920 bytes a row.
  EXPECT_EQ(image->imagePixel.frames.GetRowStride().GetValue(), 1920);
  EXPECT_EQ(image->imagePixel.frames.GetInterlacing().GetValue(), Interlacing::Interleaved);
  const FrameDataType* frame = image->imagePixel.frames.GetFrame(0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetFramePixelItemSize(0), 1920u * 480u);
  EXPECT_NEAR(frame->GetFramePixelItem(0)[1000], 128, 2);

  Filled intraOral;
  // A class passed in replaces the secondary capture default, and the equipment row is then no
  // longer the secondary capture kind, as the cast below shows.
  FillFile(intraOral, 13, path, 0, 0, SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  ASSERT_TRUE(intraOral.ok);
  EXPECT_EQ(intraOral.instance->sopClass.GetValue(),
            SOPClass::DigitalIntraoralXRayImageStorage_ForPresentation);
  EXPECT_EQ(dynamic_cast<ScEquipmentDataRow*>(intraOral.dataSet.GetEquipmentsTable()->FirstRow()),
            nullptr);

  Filled frameOne;
  FillFile(frameOne, 13, folder + "/missing.jpg", 0, 1);
  EXPECT_FALSE(frameOne.ok);

  // Written back as a baseline JPEG that libjpeg reads.
  const std::string target = folder + "/written.jpg";
  std::unique_ptr<DataAdapter> writer(DataAdapter::Create(13, target));
  // Writes the data set from the first Fill, which holds decoded pixels. Only the header is
  // checked here; the next test compares samples.
  ASSERT_TRUE(writer->Update(f.dataSet));
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  std::FILE* file = std::fopen(target.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  jpeg_stdio_src(&info, file);
  ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
  EXPECT_EQ(info.image_width, 640u);
  EXPECT_EQ(info.image_height, 480u);
  EXPECT_EQ(info.num_components, 3);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
}

TEST(JpegAdapter, RowsWrittenAndUpdatedReadBackAsTheSamePicture) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string source = folder + "/photo.jpg";
  WriteJpeg(source, 64, 48);
  Filled f;
  FillFile(f, 13, source, 0x200);
  ASSERT_TRUE(f.ok);
  ASSERT_NE(f.instance, nullptr);
  // Through both ways out: the one image row, and the data set holding it.
  const std::string byRows = folder + "/rows.jpg";
  DataRowCollection one;
  one.Add(f.instance);
  // The temporary adapter is destroyed at the end of the statement, so it is gone before the file
  // is read back.
  ASSERT_TRUE(std::unique_ptr<DataAdapter>(DataAdapter::Create(13, byRows))->WriteRows(one));
  const std::string bySet = folder + "/set.jpg";
  ASSERT_TRUE(std::unique_ptr<DataAdapter>(DataAdapter::Create(13, bySet))->Update(f.dataSet));
  for (const std::string& written : {byRows, bySet}) {
    Filled back;
    FillFile(back, 13, written, 0x200);
    ASSERT_TRUE(back.ok) << written;
    auto* image = dynamic_cast<ImageDataRow*>(back.instance);
    ASSERT_NE(image, nullptr) << written;
    EXPECT_EQ(image->imagePixel.rows.GetValue(), 48) << written;
    EXPECT_EQ(image->imagePixel.columns.GetValue(), 64) << written;
    EXPECT_EQ(image->imagePixel.samplesPerPixel.GetValue(), 3) << written;
    const FrameDataType* frame = image->imagePixel.frames.GetFrame(0);
    ASSERT_NE(frame, nullptr) << written;
    // 64 x 3 x 48 = 9216 bytes, so the loop below looks at the first byte, one inside and the last
    // at 9215.
    ASSERT_EQ(frame->GetFramePixelItemSize(0), 64u * 3u * 48u) << written;
    // Lossy, but an even grey stays grey.
    for (std::size_t at : {std::size_t(0), std::size_t(1000), std::size_t(64 * 3 * 48 - 1)})
      EXPECT_NEAR(frame->GetFramePixelItem(0)[at], 128, 3) << written << " at " << at;
  }
  // Two image rows make no single picture: refused, nothing written.
  Filled second;
  FillFile(second, 13, source, 0x200);
  DataRowCollection two;
  two.Add(f.instance);
  two.Add(second.instance);
  const std::string refused = folder + "/refused.jpg";
  EXPECT_FALSE(std::unique_ptr<DataAdapter>(DataAdapter::Create(13, refused))->WriteRows(two));
  EXPECT_TRUE(zdtest::ReadFileBytes(refused).empty());
}

}  // namespace
