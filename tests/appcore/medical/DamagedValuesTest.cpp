// Series and multi-frame files whose values are written wrong in ways the loader reads past by an
// assumption (an empty or absent rescale value, a comma for the decimal point, a High Bit or Pixel
// Representation that cannot be right, words with bits set outside the bits stored, an empty
// per-frame orientation or pixel measures), written by an independent writer (pydicom) from the CT phantom: each
// loads with what was assumed said in its notes, or leaves out what cannot be told, never
// silently.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/loading/DicomVolumeReader.h"

// Named: the unity build puts this file beside others with helpers of the same names.
namespace damaged_values {
namespace {

// make_damaged_values PHANTOM_FOLDER OUT_FOLDER: each case is a folder of CT slices s0.dcm ...
// (the middle 16 x 16 pixels of the phantom's first slices, 12 bits stored, 5 mm apart,
// intercept -1024) or a 4-frame Enhanced CT file NAME.dcm of the same pixels, with one thing
// changed; "sound" and "frames_sound" change nothing.
const char kMakeDamagedValues[] = R"(
SIZE = 16
COUNT = 4
GAP = 5.0
CT = "1.2.840.10008.5.1.4.1.1.2"
ENHANCED_CT = "1.2.840.10008.5.1.4.1.1.2.1"

slices = phantom_slices(COUNT)
offset, spacing, origin = middle_square(slices[0], SIZE)


phantom_values = [square_values(d, offset, SIZE) for d in slices]


def header(sop, series):
    return image_header(sop, series, ("Damaged^Values", "DV1"), SIZE, 12, 11, 0)


def words(values):
    return struct.pack("<%dH" % len(values), *(v & 0xFFFF for v in values))


def path_of(name):
    return os.path.join(out, name)


def blank_value(path, tag):
    """The value of the DS element `tag` (group, element) made blanks of the same length: a text
    pydicom would not write itself."""
    with open(path, "rb") as f:
        data = f.read()
    at = data.index(struct.pack("<HH", *tag) + b"DS")
    length = struct.unpack("<H", data[at + 6:at + 8])[0]
    with open(path, "wb") as f:
        f.write(data[:at + 8] + b" " * length + data[at + 8 + length:])


def raw(ds, keyword, text):
    """A DS element written as `text`, which pydicom would not accept as a number."""
    tag = pydicom.tag.Tag(keyword)
    value = text.encode() + (b" " if len(text) % 2 else b"")
    ds[tag] = pydicom.dataelem.RawDataElement(tag, "DS", len(value), value, 0, False, True)


def series(name, change=None, count=COUNT, z=None, after=None):
    """A folder of `count` slices; change(i, ds, values) alters slice i before it is written,
    after(i, path) the file written."""
    folder = path_of(name)
    os.mkdir(folder)
    uid = generate_uid()
    for i in range(count):
        ds = header(CT, uid)
        ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
        ds.InstanceNumber = i + 1
        ds.ImagePositionPatient = [origin[0], origin[1], origin[2] + (z[i] if z else GAP * i)]
        ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
        ds.PixelSpacing = spacing
        ds.SliceThickness = GAP
        ds.RescaleIntercept = -1024
        ds.RescaleSlope = 1
        values = list(phantom_values[i])
        if change:
            change(i, ds, values)
        ds.PixelData = words(values)
        path = os.path.join(folder, "s%d.dcm" % i)
        ds.save_as(path, write_like_original=False)
        if after:
            after(i, path)


def on(index, **attributes):
    def change(i, ds, values):
        if index is None or i == index:
            for key, value in attributes.items():
                setattr(ds, key, value)
    return change


def frames(name, per_frame=None, values=None, change=None):
    """A 4-frame file; per_frame(items) alters its per-frame groups, change(ds) the file."""
    ds = header(ENHANCED_CT, generate_uid())
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL", "NONE"]
    ds.InstanceNumber = 1
    stacked_frames(ds, COUNT, spacing, GAP, origin)
    if per_frame:
        per_frame(ds.PerFrameFunctionalGroupsSequence)
    if change:
        change(ds)
    ds.PixelData = b"".join(words(v) for v in (values or phantom_values))
    ds.save_as(path_of(name + ".dcm"), write_like_original=False)


INTERCEPT = (0x0028, 0x1052)

series("sound")
series("intercept_blank_one", after=lambda i, p: i == 2 and blank_value(p, INTERCEPT))
series("intercept_blank_first", after=lambda i, p: i == 0 and blank_value(p, INTERCEPT))
series("intercept_empty_all", on(None, RescaleIntercept=""))
series("intercept_empty_lone", on(None, RescaleIntercept=""), count=1)


def other_intercept(i, ds, values):
    if i == 1:
        ds.RescaleIntercept = -1000
        values[:] = [v - 24 for v in values]
    if i == 2:
        ds.RescaleIntercept = ""


series("intercept_empty_others_differ", other_intercept)
series("slope_empty_one", on(3, RescaleSlope=""))


def without(index, *keywords):
    def change(i, ds, values):
        if index is None or i == index:
            for keyword in keywords:
                delattr(ds, keyword)
    return change


series("intercept_absent_one", without(2, "RescaleIntercept"))
series("intercept_absent_first", without(0, "RescaleIntercept"))
series("rescale_absent_one", without(1, "RescaleIntercept", "RescaleSlope"))
series("intercept_absent_all", without(None, "RescaleIntercept"))
series("rescale_absent_all", without(None, "RescaleIntercept", "RescaleSlope"))


def other_intercept_absent(i, ds, values):
    other_intercept(i, ds, values)
    if i == 2:
        del ds.RescaleIntercept


series("intercept_absent_others_differ", other_intercept_absent)
series("spacing_comma", lambda i, ds, v: raw(ds, "PixelSpacing",
                                             "\\".join(str(s).replace(".", ",") for s in spacing)))
series("position_comma_one", lambda i, ds, v: i == 1 and raw(ds, "ImagePositionPatient", "\\".join(
    str(c).replace(".", ",") for c in [origin[0], origin[1], origin[2] + GAP])))
for high in (16, 20, 65535):
    series("highbit_%d" % high, on(None, HighBit=high))
for representation in (2, 65535):
    series("representation_%d" % representation, on(None, PixelRepresentation=representation))


def stray(i, ds, values):
    if i == 1:
        values[0] = 4200


series("stray_bits", stray)
series("stray_bits_resampled", stray, z=[0, GAP, 2 * GAP, 4 * GAP])


def signed(i, ds, values):
    ds.PixelRepresentation = 1
    ds.RescaleIntercept = 1024
    values[:] = [v - 2048 for v in values]


series("signed_extension", signed)

frames("frames_sound")
stray_frames = [list(v) for v in phantom_values]
stray_frames[2][0] = 4200
frames("frames_stray", values=stray_frames)


def empty_orientation(items):
    items[2].PlaneOrientationSequence = Sequence([Dataset()])


frames("frames_empty_orientation", empty_orientation)


def empty_measures(items):
    items[2].PixelMeasuresSequence = Sequence([Dataset()])


frames("frames_empty_measures", empty_measures)


def own_slope_only(items):
    items[2].PixelValueTransformationSequence = Sequence([item(RescaleSlope=1, RescaleType="HU")])


frames("frames_own_intercept_absent", own_slope_only)


def own_rescale_of_every_frame(**values):
    def change(items):
        for own in items:
            own.PixelValueTransformationSequence = Sequence([item(RescaleType="HU", **values)])
    return change


frames("frames_own_intercept_absent_all", own_rescale_of_every_frame(RescaleSlope=1))
frames("frames_own_slope_empty_all", own_rescale_of_every_frame(RescaleSlope="",
                                                                RescaleIntercept=-1024),
       change=lambda ds: setattr(
           ds.SharedFunctionalGroupsSequence[0].PixelValueTransformationSequence[0],
           "RescaleSlope", 2))
frames("frames_spacing_comma", change=lambda ds: raw(
    ds.SharedFunctionalGroupsSequence[0].PixelMeasuresSequence[0], "PixelSpacing",
    "\\".join(str(s).replace(".", ",") for s in spacing)))
frames("frames_highbit_16", change=lambda ds: setattr(ds, "HighBit", 16))
frames("frames_representation_2", change=lambda ds: setattr(ds, "PixelRepresentation", 2))
)";

// These repeat COUNT and SIZE of the script above and must change with them: kCount bounds the
// slice names probed in Files() and the depths expected below, and kSize gives Voxel() its stride
// of 16 x 16 = 256 samples per slice.
constexpr int kCount = 4, kSize = 16;

// The generated files' folder (made once per run), empty when pydicom or the phantom is absent.
const std::string& Generated() {
  // A function-local static: the script runs on the first call, and every later call gets the same
  // folder. An empty result is kept just the same, so a failed generation is not tried again
  // within the run.
  static const std::string folder = medtest::WriteWithPydicom(kMakeDamagedValues);
  return folder;
}

// The paths of one generated case. A multi-frame case is the single file NAME.dcm, a series is the
// folder NAME; the file is tried first. A name the script never wrote gives an empty list rather
// than an error here, so a misspelt case shows up later, in the load.
std::vector<std::string> Files(const std::string& name) {
  const std::string path = Generated() + "/" + name;
  if (std::filesystem::is_regular_file(path + ".dcm")) return {path + ".dcm"};
  std::vector<std::string> files;
  // Index order is also the order along the stack, since the script raises z with i: s0.dcm is the
  // lowest slice. The cases that damage "the first" slice rely on s0.dcm leading the list.
  for (int i = 0; i < kCount; ++i) {
    const std::string file = path + "/s" + std::to_string(i) + ".dcm";
    // A series may hold fewer than kCount slices: intercept_empty_lone is written with count=1, so
    // only s0.dcm is found and the list has one entry.
    if (std::filesystem::is_regular_file(file)) files.push_back(file);
  }
  return files;
}

using Loaded = medtest::JobLoad;

// Loads a case by its name in the script. The outcome is left in `loaded`: ok and error tell
// whether the load succeeded, target holds the volume's voxels, depth, sign and information that
// the test compares.
void Load(const std::string& name, Loaded& loaded) { medtest::LoadThroughJob(Files(name), loaded); }

// One stored sample, before slope and intercept are applied. `index` counts within the slice, row
// by row, from 0. The range is not checked: `slice` must lie below the loaded depth and `index`
// below 256.
uint16_t Voxel(const Loaded& loaded, int slice, int index) {
  uint16_t value = 0;
  // The offset is in bytes, two per sample: the first voxel of slice 1 lies at (1 * 16 * 16 + 0) *
  // 2 = 512. Copying the two bytes out avoids reading the buffer through a pointer of another
  // type.
  std::memcpy(&value,
              loaded.target.voxels.data() + (static_cast<size_t>(slice) * kSize * kSize + index) * 2,
              2);
  return value;
}

// Runs every case of the table through the same steps: load it, compare depth, notes, scale and
// sign, then, where the case asks for it, compare the voxels with an undamaged series and look at
// the stray word. Last, the file preview must give the same notes as the load. A new case needs a
// series() or frames() call in the script and a row here under the same name.
TEST(DamagedValues, WhatTheLoaderAssumesIsSaidAndWhatItCannotTellIsLeftOut) {
  // This first call is what runs the script. Without its output the test is skipped, not failed,
  // and GTEST_SKIP returns before any case is tried.
  if (Generated().empty())
    GTEST_SKIP() << "the phantom series or pydicom for " << medtest::kPython << " is absent";
  // The rows are filled by position, so the members with defaults stand last and a row that sets a
  // late one must spell out those before it: frames_own_slope_empty_all writes -1 and false only
  // to reach its slope of 2.
  struct Case {
    const char* name;
    // Slices of the volume, not files. stray_bits_resampled has 4 files at 0, 5, 10 and 20 mm from
    // the first; on a 5 mm grid that is 20 / 5 + 1 = 5 slices, the one at 15 mm being filled in. A
    // slice left out between two others is filled in likewise, so those cases keep a depth of 4.
    int depth;
    // A text that ends in a line break also pins how its note ends; a shorter one, as for
    // highbit_20, pins only a part of it.
    std::vector<const char*> notes;  // each in the notes; none: the notes are empty
    // Stored samples are compared, not scaled values: intercept_empty_all matches "sound" although
    // its intercept is 0 and not -1024. Null where the samples must differ or there is no
    // counterpart. In the "_others_differ" cases s2.dcm is left out, so its place in the volume
    // cannot hold the phantom's own samples.
    const char* sameAs;              // loads the voxels of this case; null: not compared
    // Where the slices disagree, this is the first slice's: in the "_others_differ" cases s1.dcm
    // is written with -1000 and samples lowered by 24, so v - 24 - 1000 = v - 1024 and its scaled
    // values stay those of the phantom.
    double intercept;                // of the volume's scale
    // Counted from 0, while the notes count frames from 1: frames_stray has 2 here and "frame 3"
    // in its note. -1 means no such word, and also lets the preview comparison at the end of the
    // loop run.
    int strayAt = -1;                // the slice whose first voxel was a word of 4200
    // signed_extension stores v - 2048 with an intercept of 1024, which scales to v - 1024 as in
    // "sound". A sample of 1000 becomes -1048, the word 0xFBE8: its four top bits repeat the sign
    // bit of the 12 stored, so they must not be reported as stray.
    bool isSigned = false;
    // Differs from 1 in one case, frames_own_slope_empty_all, whose shared groups are given a
    // slope of 2. The value tells the shared slope apart from the default of 1, which would
    // otherwise look the same.
    double slope = 1;                // of the volume's scale
  };
  // "sound" and "frames_sound" have no row of their own: they are loaded through sameAs, which
  // also checks that they give no notes.
  const Case cases[] = {
      {"intercept_blank_one",
       kCount,
       {"The Rescale Intercept of slice s2.dcm is empty; it was read with the other slices' "
        "intercept of -1024.\n"},
       "sound",
       -1024},
      // The first slice gives the volume its scale: the other slices' intercept.
      {"intercept_blank_first",
       kCount,
       {"The Rescale Intercept of slice s0.dcm is empty; it was read with the other slices' "
        "intercept of -1024.\n"},
       "sound",
       -1024},
      {"intercept_empty_all",
       kCount,
       {"The Rescale Intercept of the slices is empty; it was taken as 0, and the values may not "
        "be right.\n"},
       "sound",
       0},
      {"intercept_empty_lone",
       1,
       {"The Rescale Intercept of the slice is empty; it was taken as 0, and the values may not "
        "be right.\n"},
       nullptr,
       0},
      {"intercept_empty_others_differ",
       kCount,
       {"The Rescale Intercept of slice s2.dcm is empty, and the other slices give more than one; "
        "it was left out.\n",
        "Some slices had another rescale", "1 slice(s) missing from the series."},
       nullptr,
       -1024},
      {"intercept_absent_one",
       kCount,
       {"Slice s2.dcm has no Rescale Intercept; it was read with the other slices' intercept of "
        "-1024.\n"},
       "sound",
       -1024},
      {"intercept_absent_first",
       kCount,
       {"Slice s0.dcm has no Rescale Intercept; it was read with the other slices' intercept of "
        "-1024.\n"},
       "sound",
       -1024},
      {"rescale_absent_one",
       kCount,
       {"Slice s1.dcm has no Rescale Slope; it was read with the other slices' slope of 1.\n",
        "Slice s1.dcm has no Rescale Intercept; it was read with the other slices' intercept of "
        "-1024.\n"},
       "sound",
       -1024},
      // A slope without its intercept is a damaged rescale; a series without any is read on the
      // default unsaid, as many a CT series is.
      {"intercept_absent_all",
       kCount,
       {"The slices have no Rescale Intercept; it was taken as 0, and the values may not be "
        "right.\n"},
       "sound",
       0},
      {"rescale_absent_all", kCount, {}, "sound", 0},
      {"intercept_absent_others_differ",
       kCount,
       {"Slice s2.dcm has no Rescale Intercept, and the other slices give more than one; it was "
        "left out.\n",
        "Some slices had another rescale", "1 slice(s) missing from the series."},
       nullptr,
       -1024},
      {"slope_empty_one",
       kCount,
       {"The Rescale Slope of slice s3.dcm is empty; it was read with the other slices' slope of "
        "1.\n"},
       "sound",
       -1024},
      {"spacing_comma",
       kCount,
       {"The Pixel Spacing of the slices is written with a comma for its decimal point; the comma "
        "was read as one.\n"},
       "sound",
       -1024},
      {"position_comma_one",
       kCount,
       {"The Image Position (Patient) of slice s1.dcm is written with a comma for its decimal "
        "point; the comma was read as one.\n"},
       "sound",
       -1024},
      {"highbit_16",
       kCount,
       {"The High Bit (16) of the slices does not place 12 bits stored in a word of 16 bits; they "
        "were read from the word's lowest bits.\n"},
       "sound",
       -1024},
      {"highbit_20", kCount, {"The High Bit (20) of the slices does not place"}, "sound", -1024},
      {"highbit_65535", kCount, {"The High Bit (65535) of the slices"}, "sound", -1024},
      {"representation_2",
       kCount,
       {"The Pixel Representation (2) of the slices is neither 0 (unsigned) nor 1 (signed); the "
        "samples were read as unsigned.\n"},
       "sound",
       -1024},
      {"representation_65535", kCount, {"The Pixel Representation (65535) of the slices"}, "sound",
       -1024},
      {"stray_bits",
       kCount,
       {"The samples of slice s1.dcm have bits set outside their 12 bits stored (a word of 4200 "
        "reads as 104); those bits were cleared.\n"},
       nullptr,
       -1024,
       1},
      {"stray_bits_resampled",
       kCount + 1,
       {"The samples of slice s1.dcm have bits set outside their 12 bits stored",
        "1 slice(s) missing from the series."},
       nullptr,
       -1024,
       1},
      // Signed samples whose words carry their sign extension, as they are written.
      {"signed_extension", kCount, {}, nullptr, 1024, -1, true},
      {"frames_stray",
       kCount,
       {"The samples of frame 3 have bits set outside their 12 bits stored (a word of 4200 reads "
        "as 104); those bits were cleared.\n"},
       nullptr,
       -1024,
       2},
      {"frames_empty_orientation",
       kCount,
       {"The Plane Orientation of frame 3 is empty in the per-frame functional groups; the shared "
        "one was taken.\n"},
       "frames_sound",
       -1024},
      {"frames_empty_measures",
       kCount,
       {"The Pixel Measures of frame 3 is empty in the per-frame functional groups; the shared "
        "one was taken.\n"},
       "frames_sound",
       -1024},
      {"frames_spacing_comma",
       kCount,
       {"The Pixel Spacing of the frames is written with a comma for its decimal point; the comma "
        "was read as one.\n"},
       "frames_sound",
       -1024},
      {"frames_highbit_16",
       kCount,
       {"The High Bit (16) of the frames does not place 12 bits stored in a word of 16 bits; they "
        "were read from the word's lowest bits.\n"},
       "frames_sound",
       -1024},
      {"frames_representation_2",
       kCount,
       {"The Pixel Representation (2) of the frames is neither 0 (unsigned) nor 1 (signed); the "
        "samples were read as unsigned.\n"},
       "frames_sound",
       -1024},
      // The frame's own Pixel Value Transformation stands for the shared one, without its
      // intercept.
      {"frames_own_intercept_absent",
       kCount,
       {"Frame 3 has no Rescale Intercept; it was read with the other frames' intercept of "
        "-1024.\n"},
       "frames_sound",
       -1024},
      // No frame gives the value: the shared groups' one is the file's, not the default.
      {"frames_own_intercept_absent_all",
       kCount,
       {"The frames have no Rescale Intercept; they were read with the shared functional groups' "
        "intercept of -1024.\n"},
       "frames_sound",
       -1024},
      {"frames_own_slope_empty_all",
       kCount,
       {"The Rescale Slope of the frames is empty; it was read with the shared functional groups' "
        "slope of 2.\n"},
       "frames_sound",
       -1024,
       -1,
       false,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    Load(c.name, loaded);
    // Ends the whole test, not just this case: the cases after a refused load are not run. The
    // EXPECT checks below let the loop go on, with the case's name in the trace.
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.target.depth, c.depth);
    const VolumeInformation& info = loaded.target.information;
    // An empty list is a check too: rescale_absent_all and signed_extension must load without a
    // word, so a note added for them fails here.
    medtest::ExpectNotesHold(info.geometryNotes, c.notes);
    // An empty value taken from the others is no other rescale.
    if (std::string(c.name).find("_others_differ") == std::string::npos) {
      // Were a missing intercept read as 0 beside slices of -1024, the slice would seem to have a
      // rescale of its own and be converted. The two cases excepted do hold a slice with another
      // intercept, and their lists ask for this very note.
      EXPECT_EQ(info.geometryNotes.find("another rescale"), std::string::npos)
          << info.geometryNotes;
    }
    // The voxels alone cannot show a wrong scale: a sample of 1024 is the same word in "sound" and
    // in intercept_empty_all, but stands for 0 in the one and 1024 in the other.
    EXPECT_DOUBLE_EQ(info.rescaleIntercept, c.intercept);
    EXPECT_DOUBLE_EQ(info.rescaleSlope, c.slope);
    EXPECT_EQ(loaded.target.isSigned, c.isSigned);
    if (c.sameAs) {
      // Kept apart from `loaded`, since `info` refers into that one and is still used after this
      // block.
      Loaded sound;
      Load(c.sameAs, sound);
      ASSERT_TRUE(sound.ok) << sound.error;
      // The reference must itself load without any assumption; otherwise equal voxels could mean
      // only that both were read wrong in the same way.
      EXPECT_EQ(sound.target.information.geometryNotes, "");
      // Size and content both count: for 4 slices, 4 * 256 * 2 = 2048 bytes. A shifted High Bit, a
      // sample read as signed or a slice filled in from its neighbours would show here.
      EXPECT_TRUE(loaded.target.voxels == sound.target.voxels);
      // For the comma cases this shows that the decimals were kept: a spacing cut at its comma, or
      // replaced by a default, would differ from the reference's.
      EXPECT_DOUBLE_EQ(info.voxelSize[0], sound.target.information.voxelSize[0]);
      // The gap comes from the positions, so this covers position_comma_one: s1.dcm must still lie
      // 5 mm from its neighbours.
      EXPECT_DOUBLE_EQ(info.voxelSize[2], sound.target.information.voxelSize[2]);
    }
    // The script sets the slice's first sample to 4200, above the 4095 that 12 bits can hold.
    // Clearing the bits above them takes away 4096 and leaves 104. The resampled case can be
    // checked alike: its slice 1 lies on the grid at 5 mm and keeps its own samples.
    if (c.strayAt >= 0) { EXPECT_EQ(Voxel(loaded, c.strayAt, 0), 104); }
    // The file preview says what the load will assume, but for what only the pixels tell.
    const std::vector<std::string> files = Files(c.name);
    // The size test passes over the multi-frame files and intercept_empty_lone, which are one file
    // each; the preview is compared for series of several slices.
    if (c.strayAt < 0 && files.size() > 1) {
      VoruzoMedicalObject3DInfo checked;
      ASSERT_TRUE(ReadDicomVolumeInformation(&checked, files, true));
      // The whole text is compared, so wording and order of the notes must agree between preview
      // and load: a note reworded or added on one side alone fails here.
      EXPECT_EQ(checked.GetGeometryNotes(), info.geometryNotes);
    }
  }
}

}  // namespace
}  // namespace damaged_values
