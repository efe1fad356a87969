// Rescales the loader brings slices to, and rescales it cannot read an image through: a slice
// whose values brought to the first slice's scale lie at the ends of the volume's range is stored
// within that range or refused naming it; a slope that leaves every sample less than one unit
// apart is refused; a negative slope loads and is said. Series are made with DCMTK, multi-frame
// files by an independent writer (pydicom).
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/loading/DicomVolumeReader.h"

// Named: the unity build puts this file beside others with helpers of the same names.
namespace slice_rescale {
namespace {

constexpr int kSlices = 4, kPixels = 16;  // WriteSmallSeries: 4 x 4 pixels

// A small series of `bits` bits stored, signed or not, every slice's pixels `values` over and
// over, on slope 1 and `intercept`; `change` alters a slice further.
std::vector<std::string> Series(int bits, bool isSigned, double intercept,
                                const std::array<int32_t, 4>& values,
                                const std::function<void(int, DcmDataset&)>& change) {
  return medtest::WriteSmallSeries(zdtest::MakeTempDir(), kSlices, [&](int i, DcmDataset& set) {
    set.putAndInsertUint16(DCM_BitsStored, static_cast<Uint16>(bits));
    set.putAndInsertUint16(DCM_HighBit, static_cast<Uint16>(bits - 1));
    set.putAndInsertUint16(DCM_PixelRepresentation, isSigned ? 1 : 0);
    set.putAndInsertString(DCM_RescaleIntercept, std::to_string(intercept).c_str());
    std::vector<Uint16> words(kPixels);
    for (int k = 0; k < kPixels; ++k) words[k] = static_cast<Uint16>(values[k % 4] & 0xFFFF);
    set.putAndInsertUint16Array(DCM_PixelData, words.data(), kPixels);
    if (change) change(i, set);
    return true;
  });
}

int32_t Voxel(const medtest::JobLoad& loaded, size_t index) {
  uint16_t word = 0;
  std::memcpy(&word, loaded.target.voxels.data() + 2 * index, 2);
  return loaded.target.isSigned ? static_cast<int16_t>(word) : word;
}

// The volume's voxels in order, and what a volume of `values` over and over holds.
std::vector<int32_t> Voxels(const medtest::JobLoad& loaded) {
  std::vector<int32_t> voxels;
  for (size_t k = 0; k < loaded.target.voxels.size() / 2; ++k) voxels.push_back(Voxel(loaded, k));
  return voxels;
}
std::vector<int32_t> Repeated(const std::array<int32_t, 4>& values, int count = kSlices * kPixels) {
  std::vector<int32_t> voxels;
  for (int k = 0; k < count; ++k) voxels.push_back(values[k % 4]);
  return voxels;
}

// One slice (small2.dcm) on another rescale than the others, whose lowest and highest samples
// come out at, just inside or just past half a unit beyond the ends of the volume's range on the
// first slice's scale. Half a unit past an end rounds to that end, as any value rounds to its
// nearest stored one; the volume never holds a value its bits stored cannot (a wrapped 65535 of
// a 12-bit volume, 32768 read as -32768); further off is refused naming the slice. The half is
// in units of the first slice's scale, not in the rescaled values'.
TEST(SliceRescale, ValuesBroughtToTheFirstSlicesScaleAreRoundedIntoTheVolumesRangeOrRefused) {
  struct Case {
    const char* name;
    int bits;
    bool isSigned;
    double others;          // the other slices' intercept (their slope: firstSlope)
    const char* slope;      // of small2.dcm
    const char* intercept;  // of small2.dcm
    std::array<int32_t, 4> expected;  // small2.dcm's samples (lowest, next, next to highest,
                                      // highest) in the volume; none: refused
    double firstSlope = 1;  // of the other slices
  };
  const std::array<int32_t, 4> none{};
  const Case cases[] = {
      // 12 bits unsigned, 0 to 4095, on intercept -1024.
      {"lowest at the half", 12, false, -1024, "1", "-1024.5", {0, 1, 4094, 4095}},
      {"lowest inside the half", 12, false, -1024, "1", "-1024.4", {0, 1, 4094, 4095}},
      {"lowest past the half", 12, false, -1024, "1", "-1024.6", none},
      {"highest at the half", 12, false, -1024, "1", "-1023.5", {1, 2, 4095, 4095}},
      {"highest inside the half", 12, false, -1024, "1", "-1023.6", {0, 1, 4094, 4095}},
      {"highest past the half", 12, false, -1024, "1", "-1023.4", none},
      // Half the slope: the samples are the values 2048 to 4095.5, or -0.5 to 2047.
      {"slope, highest at the half", 12, false, -1024, "0.5", "1024", {2048, 2049, 4095, 4095}},
      {"slope, highest inside the half", 12, false, -1024, "0.5", "1023.9",
       {2048, 2048, 4095, 4095}},
      {"slope, highest past the half", 12, false, -1024, "0.5", "1024.1", none},
      {"slope, lowest at the half", 12, false, -1024, "0.5", "-1024.5", {0, 0, 2047, 2047}},
      {"slope, lowest past the half", 12, false, -1024, "0.5", "-1024.6", none},
      // On a first slope of 2, half a unit of the volume is a whole one of the rescaled values.
      {"first slope 2, lowest at the half", 12, false, -1024, "1", "-1025", {0, 0, 2047, 2047},
       2},
      {"first slope 2, lowest past the half", 12, false, -1024, "1", "-1025.2", none, 2},
      // 12 bits signed, -2048 to 2047, on intercept 0.
      {"signed, lowest at the half", 12, true, 0, "1", "-0.5", {-2048, -2048, 2046, 2047}},
      {"signed, lowest inside the half", 12, true, 0, "1", "-0.4", {-2048, -2047, 2046, 2047}},
      {"signed, lowest past the half", 12, true, 0, "1", "-0.6", none},
      {"signed, highest at the half", 12, true, 0, "1", "0.5", {-2048, -2047, 2047, 2047}},
      {"signed, highest past the half", 12, true, 0, "1", "0.6", none},
      // 16 bits, where one past an end wraps round in the word itself.
      {"16 bits, lowest at the half", 16, false, -1024, "1", "-1024.5", {0, 1, 65534, 65535}},
      {"16 bits, highest at the half", 16, false, -1024, "1", "-1023.5", {1, 2, 65535, 65535}},
      {"16 bits signed, lowest at the half", 16, true, 0, "1", "-0.5",
       {-32768, -32768, 32766, 32767}},
      {"16 bits signed, highest at the half", 16, true, 0, "1", "0.5",
       {-32768, -32767, 32767, 32767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double low = c.isSigned ? -(1 << (c.bits - 1)) : 0;
    const double high = c.isSigned ? (1 << (c.bits - 1)) - 1 : (1 << c.bits) - 1;
    const std::array<int32_t, 4> stored{static_cast<int32_t>(low), static_cast<int32_t>(low) + 1,
                                        static_cast<int32_t>(high) - 1,
                                        static_cast<int32_t>(high)};
    const std::vector<std::string> files =
        Series(c.bits, c.isSigned, c.others, stored, [&](int i, DcmDataset& set) {
          if (i == 2) {
            set.putAndInsertString(DCM_RescaleSlope, c.slope);
            set.putAndInsertString(DCM_RescaleIntercept, c.intercept);
          } else {
            set.putAndInsertString(DCM_RescaleSlope, std::to_string(c.firstSlope).c_str());
          }
        });
    ASSERT_EQ(files.size(), static_cast<size_t>(kSlices));
    medtest::JobLoad loaded;
    medtest::LoadThroughJob(files, loaded);
    if (c.expected == none) {
      EXPECT_FALSE(loaded.ok);
      EXPECT_EQ(loaded.error,
                "Slice small2.dcm has another rescale than the first slice, and its values cannot "
                "be stored on the first slice's scale.");
      EXPECT_EQ(loaded.target.calls.back(), "reset");
      continue;
    }
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.target.depth, kSlices);
    EXPECT_EQ(loaded.target.isSigned, c.isSigned);
    EXPECT_NE(loaded.target.information.geometryNotes.find("Some slices had another rescale"),
              std::string::npos);
    const std::vector<int32_t> voxels = Voxels(loaded);
    EXPECT_TRUE(std::all_of(voxels.begin(), voxels.end(),
                            [&](int32_t v) { return v >= low && v <= high; }));
    for (int slice = 0; slice < kSlices; ++slice)
      EXPECT_EQ(std::vector<int32_t>(voxels.begin() + slice * kPixels,
                                     voxels.begin() + (slice + 1) * kPixels),
                Repeated(slice == 2 ? c.expected : stored, kPixels))
          << "slice " << slice;
  }
}

// A slope under which all the samples of the bits stored lie less than one unit apart shows one
// value, as a slope of 0 does: the series is refused naming the slope, in every slice or in one.
// A slope just wide enough for one unit loads as it is.
TEST(SliceRescale, ASlopeThatLeavesTheSamplesLessThanOneUnitApartIsRefused) {
  struct Case {
    const char* slope;
    int slice;          // whose slope it is; -1: every slice's
    const char* error;  // null: loads
  };
  const Case cases[] = {
      {"1e-300", -1,
       "Slice small0.dcm has a Rescale Slope of 1e-300, which leaves all 4096 values of its 12 "
       "bits stored less than one unit apart: they give no image."},
      {"-1e-300", -1, "Slice small0.dcm has a Rescale Slope of -1e-300, which leaves all 4096"},
      {"1e-300", 3, "Slice small3.dcm has a Rescale Slope of 1e-300, which leaves all 4096"},
      // 4095 steps of the slope: 0.99999 and 1.0004 units.
      {"0.0002442", -1, "Slice small0.dcm has a Rescale Slope of 0.0002442, which leaves all"},
      {"0.0002443", -1, nullptr},
  };
  const std::array<int32_t, 4> stored{0, 1, 2048, 4095};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.slope) + " in slice " + std::to_string(c.slice));
    const std::vector<std::string> files =
        Series(12, false, -1024, stored, [&](int i, DcmDataset& set) {
          if (c.slice < 0 || i == c.slice) set.putAndInsertString(DCM_RescaleSlope, c.slope);
        });
    ASSERT_EQ(files.size(), static_cast<size_t>(kSlices));
    medtest::JobLoad loaded;
    medtest::LoadThroughJob(files, loaded);
    if (!c.error) {
      ASSERT_TRUE(loaded.ok) << loaded.error;
      EXPECT_EQ(loaded.target.information.geometryNotes, "");
      EXPECT_EQ(Voxels(loaded), Repeated(stored));
      continue;
    }
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error.rfind(c.error, 0), 0u) << loaded.error;
  }
}

// A negative slope in every slice loads with its values as they are and is said, also where the
// volume is resampled: there the grid past the slices shows the first slice's lowest value (air),
// which on such a slope is its highest sample.
TEST(SliceRescale, ANegativeSlopeInEverySliceLoadsAndIsSaid) {
  const char kNote[] = "The Rescale Slope of the slices is negative (-1), which few files give; "
                       "it was read as given (a higher sample is a lower value).\n";
  // Each row of every slice: air (-1024) to bone.
  const std::array<int32_t, 4> stored{4095, 3000, 2000, 1000};
  for (const bool sheared : {false, true}) {
    SCOPED_TRACE(sheared ? "sheared" : "straight");
    const std::vector<std::string> files =
        Series(12, false, 3071, stored, [&](int i, DcmDataset& set) {
          set.putAndInsertString(DCM_RescaleSlope, "-1");
          // One column further along x each slice.
          if (sheared)
            set.putAndInsertString(DCM_ImagePositionPatient,
                                   (std::to_string(-1 + 0.5 * i) + "\\-1\\" +
                                    std::to_string(100 + 5 * i))
                                       .c_str());
        });
    ASSERT_EQ(files.size(), static_cast<size_t>(kSlices));
    medtest::JobLoad loaded;
    medtest::LoadThroughJob(files, loaded);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.target.depth, kSlices);
    const VolumeInformation& info = loaded.target.information;
    EXPECT_DOUBLE_EQ(info.rescaleSlope, -1);
    EXPECT_DOUBLE_EQ(info.rescaleIntercept, 3071);
    EXPECT_NE(info.geometryNotes.find(kNote), std::string::npos) << info.geometryNotes;
    EXPECT_EQ(info.geometryNotes.find("another rescale"), std::string::npos);
    std::vector<int32_t> expected;
    for (int slice = 0; slice < kSlices; ++slice)
      for (int k = 0; k < kPixels; ++k) {
        const int column = k % 4, shift = sheared ? slice : 0;
        expected.push_back(column < shift ? stored[0] : stored[column - shift]);
      }
    EXPECT_EQ(Voxels(loaded), expected);
    // The file preview says it too.
    VoruzoMedicalObject3DInfo checked;
    ASSERT_TRUE(ReadDicomVolumeInformation(&checked, files, true));
    EXPECT_EQ(checked.GetGeometryNotes(), info.geometryNotes);
  }
}

// make_frames PHANTOM_FOLDER OUT_FOLDER: 4-frame Enhanced CT files of 4 x 4 pixels (each row 4095,
// 3000, 2000, 1000) whose rescale is given by the shared functional groups or by every frame's
// own.
const char kMakeFrames[] = R"(
ENHANCED_CT = "1.2.840.10008.5.1.4.1.1.2.1"
COUNT = 4


def frames(name, slope, intercept, own):
    ds = image_header(ENHANCED_CT, generate_uid(), ("Frame^Rescale", "FR1"), 4, 12, 11, 0)
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL", "NONE"]
    ds.InstanceNumber = 1
    stacked_frames(ds, COUNT, [0.5, 0.5], 5.0, [0.0, 0.0, 0.0])
    rescale = item(RescaleSlope=slope, RescaleIntercept=intercept, RescaleType="HU")
    if own:
        del ds.SharedFunctionalGroupsSequence[0].PixelValueTransformationSequence
        for frame in ds.PerFrameFunctionalGroupsSequence:
            frame.PixelValueTransformationSequence = Sequence([rescale])
    else:
        ds.SharedFunctionalGroupsSequence[0].PixelValueTransformationSequence = Sequence([rescale])
    ds.PixelData = struct.pack("<64H", *([4095, 3000, 2000, 1000] * 16))
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)


for own in (False, True):
    where = "own" if own else "shared"
    frames(where + "_tiny", "1e-300", "-1024", own)
    frames(where + "_negative", "-1", "3071", own)
)";

// Frames read through the rescale of their shared groups or of their own are refused for a
// collapsing slope and say a negative one, as slices are.
TEST(SliceRescale, FramesOfACollapsingOrNegativeSlopeAreRefusedOrSaidAsSlicesAre) {
  static const std::string folder = medtest::WriteWithPydicom(kMakeFrames);
  if (folder.empty())
    GTEST_SKIP() << "the phantom series or pydicom for " << medtest::kPython << " is absent";
  for (const char* where : {"shared", "own"}) {
    SCOPED_TRACE(where);
    medtest::JobLoad tiny;
    medtest::LoadThroughJob({folder + "/" + where + "_tiny.dcm"}, tiny);
    EXPECT_FALSE(tiny.ok);
    EXPECT_EQ(tiny.error,
              "Frame 1 has a Rescale Slope of 1e-300, which leaves all 4096 values of its 12 bits "
              "stored less than one unit apart: they give no image.");

    medtest::JobLoad negative;
    medtest::LoadThroughJob({folder + "/" + where + "_negative.dcm"}, negative);
    ASSERT_TRUE(negative.ok) << negative.error;
    EXPECT_DOUBLE_EQ(negative.target.information.rescaleSlope, -1);
    EXPECT_EQ(negative.target.information.geometryNotes,
              "The Rescale Slope of the frames is negative (-1), which few files give; it was read "
              "as given (a higher sample is a lower value).\n");
    EXPECT_EQ(Voxels(negative), Repeated({4095, 3000, 2000, 1000}));
  }
}

}  // namespace
}  // namespace slice_rescale
