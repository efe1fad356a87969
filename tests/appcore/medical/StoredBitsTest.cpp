// Slices whose samples fill only part of their 16-bit words (8, 6 or 12 bits stored, placed by
// their High Bit, the other bits of the word holding noise), written by an independent writer
// (pydicom) from the CT phantom series as a lone slice, a series and a 12-frame file: each loads
// with the voxels of a copy of the same values stored in whole words, and never writes past the
// volume's slices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "MedicalTestSupport.h"
#include "TestData.h"

// Named: the unity build puts this file beside others with helpers of the same names.
namespace stored_bits {
namespace {

// make_stored_bits PHANTOM_FOLDER OUT_FOLDER: for each case NAME (bits stored, High Bit, signed),
// NAME_{slice,series,frames} and the same files of whole 16-bit words as NAME_whole_*: the
// middle 64 x 64 pixels of the phantom's first 12 slices, brought into the range of the bits
// stored. The series' second slice holds halved values with a slope of 2.
const char kMakeStoredBits[] = R"(
SIZE = 64
FRAMES = 12
CT = "1.2.840.10008.5.1.4.1.1.2"
ENHANCED_CT = "1.2.840.10008.5.1.4.1.1.2.1"
CASES = {"u8": (8, 7, 0), "s8": (8, 7, 1), "s6": (6, 5, 1), "u6high": (6, 13, 0),
         "u12": (12, 11, 0), "s12high": (12, 15, 1)}

slices = phantom_slices(FRAMES)
offset, spacing, origin = middle_square(slices[0], SIZE)


phantom_values = [square_values(d, offset, SIZE) for d in slices]
GAP = 5.0


def fitted(bits, signed):
    """The phantom's values in the range of `bits` bits."""
    top = (1 << bits) - 1
    low = -(1 << (bits - 1)) if signed else 0
    return [[low + v * top // 4095 for v in frame] for frame in phantom_values]


def words(values, bits, high, whole, seed):
    """Samples as 16-bit words: whole words, or the bits stored below `high` with noise in the
    word's other bits."""
    mask = (1 << bits) - 1
    shift = high + 1 - bits
    packed = []
    for k, v in enumerate(values):
        if whole:
            packed.append(v & 0xFFFF)
        else:
            noise = (k * 40503 + seed * 977 + 12345) & 0xFFFF & ~(mask << shift)
            packed.append(((v & mask) << shift) | noise)
    return struct.pack("<%dH" % len(packed), *packed)


def base(sop, bits, high, signed, whole, series):
    ds = image_header(sop, series, ("Stored^Bits", "SB1"), SIZE, 16 if whole else bits,
                      15 if whole else high, signed)
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"] + (["NONE"] if sop == ENHANCED_CT else [])
    return ds


def save(path, ds):
    ds.save_as(path, write_like_original=False)


for name, (bits, high, signed) in CASES.items():
    values = fitted(bits, signed)
    for whole in (False, True):
        prefix = os.path.join(out, name + ("_whole" if whole else ""))
        # A lone slice, and a series of four whose second slice is on another scale.
        for kind, count in (("slice", 1), ("series", 4)):
            folder = prefix + "_" + kind
            os.mkdir(folder)
            series = generate_uid()
            for i in range(count):
                ds = base(CT, bits, high, signed, whole, series)
                ds.InstanceNumber = i + 1
                ds.ImagePositionPatient = [origin[0], origin[1], origin[2] + GAP * i]
                ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
                ds.PixelSpacing = spacing
                ds.SliceThickness = GAP
                frame = values[i]
                ds.RescaleIntercept = -1024
                ds.RescaleSlope = 1
                if kind == "series" and i == 1:
                    frame = [v // 2 for v in frame]
                    ds.RescaleSlope = 2
                    ds.RescaleIntercept = -1024
                ds.PixelData = words(frame, bits, high, whole, i)
                save(os.path.join(folder, "s%d.dcm" % i), ds)
        ds = base(ENHANCED_CT, bits, high, signed, whole, generate_uid())
        ds.InstanceNumber = 1
        stacked_frames(ds, FRAMES, spacing, GAP, origin)
        ds.PixelData = b"".join(words(values[i], bits, high, whole, i) for i in range(FRAMES))
        save(prefix + "_frames.dcm", ds)
)";

using medtest::kPython;

// The generated files' folder (made once per run), empty when pydicom or the phantom is absent.
const std::string& Generated() {
  static const std::string folder = medtest::WriteWithPydicom(kMakeStoredBits);
  return folder;
}

std::vector<std::string> Files(const std::string& name) {
  const std::string path = Generated() + "/" + name;
  if (name.size() > 7 && name.compare(name.size() - 7, 7, "_frames") == 0) return {path + ".dcm"};
  std::vector<std::string> files;
  for (int i = 0; i < 4; ++i) {
    const std::string file = path + "/s" + std::to_string(i) + ".dcm";
    if (std::ifstream(file)) files.push_back(file);
  }
  return files;
}

using Loaded = medtest::JobLoad;

void Load(const std::string& name, Loaded& loaded) { medtest::LoadThroughJob(Files(name), loaded); }

TEST(StoredBits, SamplesInPartOfTheirWordsLoadAsTheSameValuesInWholeWords) {
  if (Generated().empty())
    GTEST_SKIP() << "the phantom series or pydicom for " << kPython << " is absent";
  struct Case {
    const char* name;
    bool isSigned;
  };
  const Case cases[] = {{"u8", false},     {"s8", true},  {"s6", true},
                        {"u6high", false}, {"u12", false}, {"s12high", true}};
  for (const Case& c : cases)
    for (const auto& [layout, depth] :
         {std::pair<const char*, int>{"slice", 1}, {"series", 4}, {"frames", 12}}) {
      const std::string name = std::string(c.name) + "_" + layout;
      SCOPED_TRACE(name);
      Loaded part, whole;
      Load(name, part);
      Load(std::string(c.name) + "_whole_" + layout, whole);
      ASSERT_TRUE(whole.ok) << whole.error;
      ASSERT_TRUE(part.ok) << part.error;
      EXPECT_EQ(part.target.depth, depth);
      EXPECT_EQ(whole.target.depth, depth);
      EXPECT_EQ(part.target.isSigned, c.isSigned);
      // Two bytes a voxel, as the file's words.
      EXPECT_GT(part.target.bits, 8);
      ASSERT_EQ(part.target.voxels.size(), whole.target.voxels.size());
      EXPECT_TRUE(part.target.voxels == whole.target.voxels);
      EXPECT_EQ(part.target.slicesInPlace, whole.target.slicesInPlace);
      EXPECT_DOUBLE_EQ(part.target.information.rescaleIntercept,
                       whole.target.information.rescaleIntercept);
    }
}

}  // namespace
}  // namespace stored_bits
