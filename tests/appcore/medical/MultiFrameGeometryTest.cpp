// Multi-frame volumes whose frames are placed, measured and rescaled by their functional groups,
// written by an independent writer (pydicom) from the CT phantom series: sound Enhanced CT and
// X-ray 3D craniofacial files, and hostile variants whose groups disagree, each loaded, refused
// or noted as the series path does for its slices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "MedicalTestSupport.h"
#include "TestData.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/loading/DicomVolumeReader.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace {

using medtest::RecordingCallback;

// make_multiframe PHANTOM_FOLDER OUT_FOLDER: each volume holds the middle 128 x 128 pixels of the
// phantom's first 8 slices (in the order of their Instance Number), 5 mm apart, as native 16-bit
// samples; OUT_FOLDER/pixels.raw holds those samples, frame after frame.
const char kMakeMultiFrame[] = R"(
import copy

FRAMES = 8
SIZE = 128
ENHANCED_CT = "1.2.840.10008.5.1.4.1.1.2.1"
XRAY_3D = "1.2.840.10008.5.1.4.1.1.13.1.2"

slices = phantom_slices(FRAMES)
first = slices[0]
offset, spacing, origin = middle_square(first, SIZE)


def crop(d):
    data = d.PixelData
    width = d.Columns * 2
    return b"".join(data[(offset + r) * width + offset * 2:(offset + r) * width + (offset + SIZE) * 2]
                    for r in range(SIZE))


pixels = [crop(d) for d in slices]
with open(os.path.join(out, "pixels.raw"), "wb") as f:
    f.write(b"".join(pixels))
gap = 5.0


def volume(sop, frames=None, shared=None, per_frame=None, order=None, start=0, count=FRAMES,
           series=None):
    """A multi-frame file of the phantom's slices `start` on; `shared` and `per_frame` change the
    default groups in place."""
    order = list(range(start, start + count)) if order is None else order
    ds = Dataset()
    for key in ("PatientName", "PatientID", "PatientBirthDate", "PatientSex", "StudyInstanceUID",
                "StudyDate", "StudyTime", "StudyID", "AccessionNumber", "ReferringPhysicianName",
                "Manufacturer"):
        if key in first:
            setattr(ds, key, first.data_element(key).value)
    ds.SOPClassUID = sop
    ds.SOPInstanceUID = generate_uid()
    ds.SeriesInstanceUID = series or generate_uid()
    ds.FrameOfReferenceUID = series or generate_uid()
    ds.Modality = "CT"
    ds.SeriesNumber = 1
    ds.InstanceNumber = start + 1
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL" if sop == ENHANCED_CT else "VOLUME", "NONE"]
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = ds.Columns = SIZE
    ds.BitsAllocated = 16
    ds.BitsStored = int(first.BitsStored)
    ds.HighBit = ds.BitsStored - 1
    ds.PixelRepresentation = 0
    ds.NumberOfFrames = len(order)
    ds.ContentDate = first.StudyDate if "StudyDate" in first else "20000101"
    ds.ContentTime = "000000"
    groups = item(
        PixelMeasuresSequence=Sequence([item(PixelSpacing=spacing, SliceThickness=gap)]),
        PlaneOrientationSequence=Sequence([item(ImageOrientationPatient=[1, 0, 0, 0, 1, 0])]),
        PixelValueTransformationSequence=Sequence([item(RescaleIntercept=-1024, RescaleSlope=1,
                                                        RescaleType="HU")]),
        FrameVOILUTSequence=Sequence([item(WindowCenter=40, WindowWidth=400)]))
    frame_items = []
    for i in order:
        frame_items.append(item(
            FrameContentSequence=Sequence([item(InStackPositionNumber=i + 1)]),
            PlanePositionSequence=Sequence([item(
                ImagePositionPatient=[origin[0], origin[1], origin[2] + gap * i])])))
    if shared:
        shared(groups)
    if per_frame:
        per_frame(frame_items)
    ds.SharedFunctionalGroupsSequence = Sequence([groups])
    ds.PerFrameFunctionalGroupsSequence = Sequence(frame_items)
    data = frames if frames is not None else [pixels[i] for i in order]
    ds.PixelData = b"".join(data)
    explicit_little_endian(ds, sop)
    return ds


def save(name, ds):
    ds.save_as(os.path.join(out, name + ".dcm"), write_like_original=False)


def positions(change):
    def apply(items):
        for k, it in enumerate(items):
            p = [float(v) for v in it.PlanePositionSequence[0].ImagePositionPatient]
            it.PlanePositionSequence[0].ImagePositionPatient = change(k, p)
    return apply


def in_frame(index, **values):
    def apply(items):
        for key, value in values.items():
            setattr(items[index], key, value)
    return apply


def shared_measures(text):
    def apply(groups):
        groups.PixelMeasuresSequence[0].PixelSpacing = text
    return apply


def no_positions(thickness):
    def apply(items):
        for it in items:
            del it.PlanePositionSequence
    def measures(groups):
        if thickness is None:
            del groups.PixelMeasuresSequence[0].SliceThickness
        else:
            groups.PixelMeasuresSequence[0].SliceThickness = thickness
    return apply, measures


for sop, prefix in ((ENHANCED_CT, "ect"), (XRAY_3D, "xr")):
    save(prefix + "_sound", volume(sop))
    # Frames given against their stack's order: the volume goes along the normal all the same.
    save(prefix + "_shuffled", volume(sop, order=[3, 0, 7, 5, 1, 6, 2, 4]))

bare = volume(ENHANCED_CT)
del bare.SharedFunctionalGroupsSequence
del bare.PerFrameFunctionalGroupsSequence
save("ect_nogeometry", bare)
unheld = volume(XRAY_3D)
unheld.NumberOfFrames = 100000
del unheld.PerFrameFunctionalGroupsSequence
save("xr_unheld", unheld)

# One-frame files, as some scanners write a volume (one file) or a series (a file per slice):
# every value that places, measures and scales the frame is in the groups only.
def one_frame(groups):
    groups.PlaneOrientationSequence[0].ImageOrientationPatient = [0, 1, 0, 1, 0, 0]
    groups.PixelMeasuresSequence[0].PixelSpacing = [0.3, 0.4]
    groups.PixelValueTransformationSequence[0].RescaleIntercept = -1000
    groups.PixelValueTransformationSequence[0].RescaleSlope = 2


for sop, prefix in ((ENHANCED_CT, "ect"), (XRAY_3D, "xr")):
    save(prefix + "_one", volume(sop, start=2, count=1, shared=one_frame))


def own_rescale(items):
    items[0].PixelValueTransformationSequence = Sequence([item(RescaleIntercept=-1000,
                                                               RescaleSlope=2, RescaleType="HU")])


def no_shared_rescale(groups):
    del groups.PixelValueTransformationSequence


series_uid = generate_uid()
os.mkdir(os.path.join(out, "ect_series"))
for k in (2, 0, 1):
    save("ect_series/ect_%d" % k, volume(ENHANCED_CT, start=k, count=1, series=series_uid,
                                         shared=no_shared_rescale, per_frame=own_rescale))
# The same files received again: samples 1000 higher, intercept 2000 lower, the same values.
os.mkdir(os.path.join(out, "ect_series_again"))


def lower_rescale(items):
    items[0].PixelValueTransformationSequence = Sequence([item(RescaleIntercept=-3000,
                                                               RescaleSlope=2, RescaleType="HU")])


for k in (0, 1):
    samples = struct.unpack("<%dH" % (SIZE * SIZE), pixels[k])
    raised = struct.pack("<%dH" % (SIZE * SIZE), *(v + 1000 for v in samples))
    save("ect_series_again/ect_%d" % k, volume(ENHANCED_CT, frames=[raised], start=k, count=1,
                                               series=series_uid, shared=no_shared_rescale,
                                               per_frame=lower_rescale))

save("xr_drift", volume(XRAY_3D, per_frame=positions(lambda k, p: [p[0] + 3.0 * k, p[1], p[2]])))
save("xr_aside", volume(XRAY_3D, per_frame=positions(
    lambda k, p: [p[0] + (100.0 if k == 4 else 0.0), p[1], p[2]])))
save("xr_orientation", volume(XRAY_3D, per_frame=in_frame(
    5, PlaneOrientationSequence=Sequence([item(ImageOrientationPatient=[1, 0, 0, 0, 0.8, 0.6])]))))


def turned(items):
    for it in items:
        it.PlaneOrientationSequence = Sequence([item(ImageOrientationPatient=[0, 1, 0, 1, 0, 0])])


save("xr_ownorientation", volume(XRAY_3D, per_frame=turned))
save("xr_measures", volume(XRAY_3D, shared=shared_measures([3.6, 3.6]), per_frame=in_frame(
    3, PixelMeasuresSequence=Sequence([item(PixelSpacing=[0.1, 0.1], SliceThickness=gap)]))))
save("xr_rescale", volume(XRAY_3D, per_frame=in_frame(
    2, PixelValueTransformationSequence=Sequence([item(RescaleIntercept=30000, RescaleSlope=100,
                                                       RescaleType="US")]))))
# Frame 3's samples halved with a slope of 2: its values are those of the others' scale.
halved = list(pixels)
halved[2] = struct.pack("<%dH" % (SIZE * SIZE),
                        *(v // 2 for v in struct.unpack("<%dH" % (SIZE * SIZE), pixels[2])))
save("xr_halved", volume(XRAY_3D, frames=halved, per_frame=in_frame(
    2, PixelValueTransformationSequence=Sequence([item(RescaleIntercept=-1024, RescaleSlope=2,
                                                       RescaleType="US")]))))


def drop_last(items):
    del items[-1]


def add_one(items):
    items.append(copy.deepcopy(items[-1]))


save("xr_fewer", volume(XRAY_3D, per_frame=drop_last))
save("xr_more", volume(XRAY_3D, per_frame=add_one))
save("xr_noposition", volume(XRAY_3D, per_frame=lambda items: delattr(items[3],
                                                                     "PlanePositionSequence")))
save("xr_emptyposition", volume(XRAY_3D, per_frame=in_frame(
    3, PlanePositionSequence=Sequence([Dataset()]))))
save("xr_twovalues", volume(XRAY_3D, per_frame=lambda items: setattr(
    items[3].PlanePositionSequence[0], "ImagePositionPatient", [1.0, 2.0])))
for name, thickness in (("xr_thick", "1e6"), ("xr_nothickness", None), ("xr_thick_empty", ""),
                        ("xr_stacked", gap)):
    frames_change, measures_change = no_positions(thickness)
    save(name, volume(XRAY_3D, per_frame=frames_change, shared=measures_change))
for name, text in (("xr_spacing_zero", ["0", "0"]), ("xr_spacing_nan", ["NaN", "NaN"]),
                   ("xr_spacing_huge", ["1e300", "1e300"])):
    save(name, volume(XRAY_3D, shared=shared_measures(text)))

# Series of one geometry that mix one-frame Enhanced CT files and CT slices: the phantom's first
# 16 slices, cropped, 5 mm apart; MIXED/pixels.raw holds their samples in stack order.
every = phantom_slices(16)
mixed_pixels = [crop(d) for d in every]


def ct_slice(k, series, pixel_spacing=None):
    d = copy.deepcopy(every[k])
    d.SOPInstanceUID = generate_uid()
    d.file_meta.MediaStorageSOPInstanceUID = d.SOPInstanceUID
    d.SeriesInstanceUID = series
    d.FrameOfReferenceUID = series
    d.InstanceNumber = k + 1
    d.Rows = d.Columns = SIZE
    d.PixelSpacing = pixel_spacing or spacing
    d.ImagePositionPatient = [origin[0], origin[1], origin[2] + gap * k]
    d.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    d.SliceThickness = gap
    d.WindowCenter, d.WindowWidth = 40, 400
    d.PixelData = mixed_pixels[k]
    return d


def with_spacing(values):
    def apply(groups):
        groups.PixelMeasuresSequence[0].PixelSpacing = values
    return apply


def mixed(folder, enhanced, count=16, enhanced_spacing=None):
    os.mkdir(os.path.join(out, folder))
    uid = generate_uid()
    for k in range(count):
        if k in enhanced:
            ds = volume(ENHANCED_CT, frames=[mixed_pixels[k]], start=k, count=1, series=uid,
                        shared=with_spacing(enhanced_spacing) if enhanced_spacing else None)
            save("%s/e%02d" % (folder, k), ds)
        else:
            save("%s/c%02d" % (folder, k), ct_slice(k, uid))


with open(os.path.join(out, "mixed.raw"), "wb") as f:
    f.write(b"".join(mixed_pixels))
mixed("mixed_half", range(0, 12, 2), count=12)
mixed("mixed_quarter", range(0, 16, 4))
mixed("mixed_spacing", range(0, 12, 2), count=12, enhanced_spacing=[0.3, 0.3])
# The phantom's first 8 slices beside a file of the same series that holds them as 8 frames.
mixed("mixed_multi", [], count=8)
multi = volume(ENHANCED_CT, series=pydicom.dcmread(os.path.join(out, "mixed_multi/c00.dcm"))
               .SeriesInstanceUID)
save("mixed_multi/e_frames", multi)
# The phantom's first 6 slices beside a one-frame Enhanced CT file of the series without any
# functional groups, so with nothing that places it.
mixed("mixed_bare", [], count=6)
bare_one = volume(ENHANCED_CT, frames=[mixed_pixels[6]], start=6, count=1,
                  series=pydicom.dcmread(os.path.join(out, "mixed_bare/c00.dcm")).SeriesInstanceUID)
del bare_one.SharedFunctionalGroupsSequence
del bare_one.PerFrameFunctionalGroupsSequence
save("mixed_bare/e_bare", bare_one)


# Folders of one series whose files of several frames, or whose slice of another class, may sort
# before its slices: FOLDER/S<k>.dcm is the phantom's slice k (cropped, 5 mm apart), FOLDER/M<k>.dcm
# a file of frames from slice k on.
def sorted_series(folder, slices, several=(), ct_frames=None, capture=None, scout=None):
    os.mkdir(os.path.join(out, folder))
    uid = generate_uid()
    for k in slices:
        d = ct_slice(k, uid)
        if k == capture:
            d.SOPClassUID = d.file_meta.MediaStorageSOPClassUID = "1.2.840.10008.5.1.4.1.1.7"
        if k == scout:
            d.ImageOrientationPatient = [0, 1, 0, 0, 0, -1]
        save("%s/S%02d" % (folder, k), d)
    for start, count in several:
        save("%s/M%02d" % (folder, start),
             volume(ENHANCED_CT, frames=mixed_pixels[start:start + count], start=start,
                    count=count, series=uid))
    if ct_frames:
        # A CT file of several frames, all placed by its one Image Position.
        start, count = ct_frames
        d = ct_slice(start, uid)
        d.NumberOfFrames = count
        d.PixelData = b"".join(mixed_pixels[start:start + count])
        save("%s/M%02d" % (folder, start), d)


sorted_series("sorted_three", range(3, 12), several=[(0, 3)])
sorted_series("sorted_twelve", range(12), several=[(0, 12)])
sorted_series("sorted_ctframes", range(3, 12), ct_frames=(0, 3))
sorted_series("sorted_capture", range(12), capture=0)
sorted_series("sorted_capture_frames", range(3, 12), several=[(0, 3)], capture=3)
# Two slices saved into the series of a 12-frame volume; a 2-frame file beside an axial slice and
# a sagittal scout.
sorted_series("sorted_keys", [4, 9], several=[(0, 12)])
sorted_series("sorted_scout", [3, 4], several=[(0, 2)], scout=4)
sorted_series("sorted_halves", [], several=[(0, 6), (6, 6)])
sorted_series("sorted_lone", [8], several=[(0, 8)])
# A 12-frame volume beside a scout of another series of its study named to sort first, as a
# scanner exports a CT with its scout: a localizer by its Image Type, or a lone coronal image.
for folder, typed in (("scout_frames", True), ("lone_frames", False)):
    sorted_series(folder, [], several=[(0, 12)])
    d = ct_slice(0, generate_uid())
    d.ImageOrientationPatient = [1, 0, 0, 0, 0, -1]
    if typed:
        d.ImageType = ["ORIGINAL", "PRIMARY", "LOCALIZER"]
    save("%s/A00" % folder, d)
sorted_series("sorted_alone", [], several=[(0, 8)])
with open(os.path.join(out, "sorted_alone/S08.dcm"), "wb") as f:
    f.write(b"cut short")
# The phantom's first 12 slices (as S<k>.dcm above) beside A00.dcm, a file of another series:
# pydicom's own Enhanced CT file of 2 frames, or its own CT slice.
for folder, other in (
        ("other_frames", os.path.join(os.path.dirname(phantom), "transfer-syntaxes",
                                      "eCT_Supplemental.dcm")),
        ("other_slice", os.path.join(os.path.dirname(pydicom.__file__), "data", "test_files",
                                     "CT_small.dcm"))):
    sorted_series(folder, range(12))
    with open(other, "rb") as f, open(os.path.join(out, folder, "A00.dcm"), "wb") as copied:
        copied.write(f.read())

# Frames placed, scaled or counted by what only seems to do it.
def shared_position(groups):
    groups.PlanePositionSequence = Sequence([item(ImagePositionPatient=origin)])


save("xr_sharedposition", volume(XRAY_3D, shared=shared_position,
                                 per_frame=no_positions(gap)[0]))
frames_change, measures_change = no_positions("NaN")
save("xr_thick_nan", volume(XRAY_3D, per_frame=frames_change, shared=measures_change))
for name, slope in (("xr_slope_zero", 0), ("xr_slope_nan", "NaN")):
    save(name, volume(XRAY_3D, per_frame=in_frame(2, PixelValueTransformationSequence=Sequence([
        item(RescaleIntercept=-1024, RescaleSlope=slope, RescaleType="HU")]))))
# An empty slope in a frame's own group: the other frames' slope, its intercept kept.
save("xr_slope_empty", volume(XRAY_3D, per_frame=in_frame(2, PixelValueTransformationSequence=(
    Sequence([item(RescaleIntercept=-1024, RescaleSlope="", RescaleType="HU")])))))
save("xr_longer", volume(XRAY_3D, frames=pixels + [pixels[0][:1000]]))
for name, count in (("xr_count_negative", b"-3"), ("xr_count_zero", b"0 "),
                    ("xr_count_text", b"abc ")):
    ds = volume(XRAY_3D)
    del ds.NumberOfFrames
    save(name, ds)
    # The count written in place of none: pydicom refuses to write such a value itself.
    path = os.path.join(out, name + ".dcm")
    with open(path, "rb") as f:
        data = f.read()
    at = data.index(b"\x28\x00\x10\x00US")  # Rows follows where Number of Frames goes
    value = count + (b" " if len(count) % 2 else b"")
    element = b"\x28\x00\x08\x00IS" + struct.pack("<H", len(value)) + value
    with open(path, "wb") as f:
        f.write(data[:at] + element + data[at:])
)";

using medtest::kPython;
constexpr int kFrames = 8, kSize = 128;

// The generated files' folder (made once per run), empty when pydicom or the phantom is absent.
const std::string& Generated() {
  static const std::string folder = medtest::WriteWithPydicom(kMakeMultiFrame);
  return folder;
}

#define REQUIRE_GENERATED()                                                          \
  do {                                                                               \
    if (Generated().empty())                                                         \
      GTEST_SKIP() << "the phantom series or pydicom for " << kPython << " is absent"; \
  } while (0)

std::vector<uint16_t> PhantomFrames() {
  const std::string bytes = zdtest::ReadFileBytes(Generated() + "/pixels.raw");
  std::vector<uint16_t> values(bytes.size() / 2);
  std::memcpy(values.data(), bytes.data(), values.size() * 2);
  return values;
}

using Loaded = medtest::JobLoad;

void Load(const std::string& name, Loaded& loaded) {
  const std::string path = Generated() + "/" + name + ".dcm";
  VoruzoSimpleVolumeDataSetHelper reader(path, &loaded.target);
  ASSERT_EQ(reader.ReadFirstInstance(path), kFrames) << reader.GetLastError();
  loaded.ok = reader.LoadMultiFrame(path);
  loaded.error = reader.GetLastError();
}

const uint16_t* Voxels(const Loaded& loaded) {
  return reinterpret_cast<const uint16_t*>(loaded.target.voxels.data());
}

// Sound files of both classes, their frames in the stack's order or not: the volume goes along
// the normal with the phantom's voxels, its size, orientation and first slice's position from the
// groups, and no note.
TEST(MultiFrameGeometry, SoundFilesOfBothClassesLoadWithTheirGeometryAlongTheNormal) {
  REQUIRE_GENERATED();
  const std::vector<uint16_t> phantom = PhantomFrames();
  ASSERT_EQ(phantom.size(), static_cast<size_t>(kFrames * kSize * kSize));
  for (const char* name : {"ect_sound", "ect_shuffled", "xr_sound", "xr_shuffled"}) {
    SCOPED_TRACE(name);
    Loaded loaded;
    Load(name, loaded);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(loaded.target.depth, kFrames);
    EXPECT_EQ(std::memcmp(Voxels(loaded), phantom.data(), phantom.size() * 2), 0);
    const VolumeInformation& info = loaded.target.information;
    EXPECT_TRUE(info.voxelSizeValid);
    EXPECT_NEAR(info.voxelSize[0], 0.451171875, 1e-9);
    EXPECT_NEAR(info.voxelSize[1], 0.451171875, 1e-9);
    EXPECT_NEAR(info.voxelSize[2], 5.0, 1e-9);
    EXPECT_TRUE(info.orientationValid);
    EXPECT_NEAR(info.position[2], 696.21, 1e-6);
    EXPECT_DOUBLE_EQ(info.rescaleIntercept, -1024);
    EXPECT_DOUBLE_EQ(info.windowCenter, 40);
    EXPECT_DOUBLE_EQ(info.windowWidth, 400);
    EXPECT_EQ(info.geometryNotes, "");
  }
}

// Frames that disagree: refused with the frame named, or loaded with what was changed or made up
// said in the notes, in the series path's words.
TEST(MultiFrameGeometry, FramesThatDisagreeAreRefusedOrNoted) {
  REQUIRE_GENERATED();
  struct Case {
    const char* name;
    const char* error;  // empty: loads
    std::vector<const char*> notes;
    bool sizeValid;
    int depth = kFrames;  // of the volume loaded
  };
  const Case cases[] = {
      {"xr_drift", "", {"The slices are sheared (gantry tilt of 31.0 degrees)"}, true},
      // One frame far aside is no tilt of the stack.
      {"xr_aside", "",
       {"Frame 5 lies 100 mm off the line of the other slices' positions; it was moved back in "
        "line with the first slice"},
       true},
      // The tilted frame lies first along its own normal.
      {"xr_orientation", "Frame 1 has another orientation than the first slice (frame 6)", {},
       false},
      {"xr_ownorientation", "", {}, true},
      {"xr_measures", "Frame 4 has another pixel spacing than the first slice (frame 1)", {}, false},
      {"xr_rescale", "Frame 3 has another rescale than the first slice, and its values cannot",
       {}, false},
      {"xr_fewer", "describes 7 frame(s)", {}, false},
      {"xr_more", "describes 9 frame(s)", {}, false},
      {"xr_noposition", "",
       {"Frame 4 has no Image Position (Patient); it was left out.",
        "1 slice(s) missing from the series."},
       true},
      {"xr_emptyposition", "", {"Frame 4 has no Image Position (Patient); it was left out."},
       true},
      {"xr_twovalues", "",
       {"Frame 4 has an Image Position (Patient) that does not read as three numbers; it was "
        "left out."},
       true},
      {"xr_stacked", "",
       {"The frames have no positions; they are shown in their file's order, 5 mm apart (their "
        "Slice Thickness); where the volume lies in the patient is not known."},
       true},
      // One position shared by every frame puts them all at one place, as the same position
      // given to each frame does.
      {"xr_sharedposition", "", {"7 duplicated slice(s) at the same position were left out."},
       true, 1},
      {"xr_thick_nan", "", {"The frames have no positions, and their Slice Thickness gives no "
                            "number; they are shown 1 mm apart"},
       false},
      {"xr_slope_zero", "Frame 3 has a Rescale Slope of 0, which gives all its samples one value.",
       {}, false},
      {"xr_slope_nan", "Frame 3 has a Rescale Slope that gives no number.", {}, false},
      {"xr_slope_empty", "",
       {"The Rescale Slope of frame 3 is empty; it was read with the other frames' slope of 1."},
       true},
      {"xr_longer", "",
       {"The Pixel Data holds 1000 bytes more than its 8 frame(s) take; they were not read."},
       true},
      {"xr_thick", "",
       {"The frames have no positions, and their Slice Thickness of 1e+06 mm lies outside",
        "they are shown 1 mm apart"},
       false},
      {"xr_nothickness", "", {"The frames have no positions and no Slice Thickness"}, false},
      {"xr_thick_empty", "", {"The frames have no positions and no Slice Thickness"}, false},
      {"xr_spacing_zero", "", {"The Pixel Spacing of the slices of 0 x 0 mm lies outside",
                               "their pixels are shown 1 mm wide"}, false},
      {"xr_spacing_nan", "", {"The Pixel Spacing of the slices does not read as two numbers"},
       false},
      {"xr_spacing_huge", "", {"The Pixel Spacing of the slices of 1e+300 x 1e+300 mm"}, false},
      {"ect_nogeometry", "",
       {"The slices have no Pixel Spacing", "The frames have no positions and no Slice Thickness",
        "The file gives no orientation of its frames"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    Load(c.name, loaded);
    if (*c.error != '\0') {
      EXPECT_FALSE(loaded.ok);
      EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
      EXPECT_EQ(loaded.target.calls.back(), "reset");
      continue;
    }
    ASSERT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.target.depth, c.depth);
    const VolumeInformation& info = loaded.target.information;
    medtest::ExpectNotesHold(info.geometryNotes, c.notes);
    EXPECT_EQ(info.voxelSizeValid, c.sizeValid);
    // Nothing is shown with a size of nothing: what the file does not give is shown at 1 mm.
    for (double size : info.voxelSize) EXPECT_GT(size, 0.0);
    if (!c.sizeValid && std::string(c.name).rfind("xr_spacing", 0) == 0) {
      EXPECT_DOUBLE_EQ(info.voxelSize[0], 1.0);
      EXPECT_DOUBLE_EQ(info.voxelSize[2], 5.0);
    }
  }
}

void ExpectSameGeometry(const VolumeInformation& a, const VoruzoMedicalObject3DInfo& b) {
  double size[3];
  b.GetVoxelSize(size[0], size[1], size[2]);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(size[k], a.voxelSize[k]) << k;
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(b.GetOrientation()[k], a.orientation[k]) << k;
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(b.GetPosition()[k], a.position[k]) << k;
  EXPECT_EQ(b.IsVoxelSizeValid(), a.voxelSizeValid);
  EXPECT_EQ(b.IsOrientationValid(), a.orientationValid);
  EXPECT_EQ(b.GetGeometryNotes(), a.geometryNotes);
}

// The scale and window the one-frame fixtures give in their groups only, no note, and a file
// preview that agrees with the load.
void ExpectGroupScaleAndPreview(const VolumeInformation& info,
                                const std::vector<std::string>& files) {
  EXPECT_DOUBLE_EQ(info.rescaleSlope, 2);
  EXPECT_DOUBLE_EQ(info.rescaleIntercept, -1000);
  EXPECT_DOUBLE_EQ(info.windowCenter, 40);
  EXPECT_DOUBLE_EQ(info.windowWidth, 400);
  EXPECT_EQ(info.geometryNotes, "");
  VoruzoMedicalObject3DInfo preview;
  ASSERT_TRUE(ReadDicomVolumeInformation(&preview, files, true));
  ExpectSameGeometry(info, preview);
}

// A file of one frame is placed, measured and scaled by its groups as a file of many is: the
// load, the file preview and the writer's read of it as a source give one geometry.
TEST(MultiFrameGeometry, AOneFrameFileOfEitherClassIsReadFromItsGroups) {
  REQUIRE_GENERATED();
  const std::vector<uint16_t> phantom = PhantomFrames();
  const size_t plane = kSize * kSize;
  for (const char* name : {"ect_one", "xr_one"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> files = {Generated() + "/" + name + ".dcm"};
    RecordingCallback target;
    VolumeLoadingJob job;
    ASSERT_TRUE(job.Load(&target, files)) << job.GetDicomError();
    ASSERT_EQ(target.depth, 1);
    EXPECT_EQ(std::memcmp(target.voxels.data(), phantom.data() + 2 * plane, plane * 2), 0);
    const VolumeInformation& info = target.information;
    EXPECT_TRUE(info.voxelSizeValid);
    EXPECT_TRUE(info.orientationValid);
    // Pixel Spacing is (row spacing, column spacing).
    EXPECT_DOUBLE_EQ(info.voxelSize[0], 0.4);
    EXPECT_DOUBLE_EQ(info.voxelSize[1], 0.3);
    const double turned[6] = {0, 1, 0, 1, 0, 0};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(info.orientation[k], turned[k]) << k;
    EXPECT_NEAR(info.position[2], 696.21 + 2 * 5.0, 1e-6);
    ExpectGroupScaleAndPreview(info, files);
    VoruzoMedicalObject3DInfo source;
    VoruzoSimpleVolumeDataSetHelper reader(files.front(), &source);
    ASSERT_TRUE(reader.ReadMultiFrameInformationAndComplete(files.front()));
    ExpectSameGeometry(info, source);
    double slope = 0, intercept = 0;
    reader.GetRescale(slope, intercept);
    EXPECT_DOUBLE_EQ(slope, 2);
    EXPECT_DOUBLE_EQ(intercept, -1000);
  }
}

// A series of one-frame Enhanced CT files, each placed and scaled by its own groups, is stacked
// as a series of CT slices is, whatever order its files are listed in.
TEST(MultiFrameGeometry, ASeriesOfOneFrameEnhancedFilesLoadsAsAStack) {
  REQUIRE_GENERATED();
  const std::vector<uint16_t> phantom = PhantomFrames();
  const size_t plane = kSize * kSize;
  const std::string folder = Generated() + "/ect_series/";
  const std::vector<std::string> files = {folder + "ect_1.dcm", folder + "ect_2.dcm",
                                          folder + "ect_0.dcm"};
  RecordingCallback target;
  VolumeLoadingJob job;
  ASSERT_TRUE(job.Load(&target, files)) << job.GetDicomError();
  ASSERT_EQ(target.depth, 3);
  EXPECT_EQ(std::memcmp(target.voxels.data(), phantom.data(), 3 * plane * 2), 0);
  const VolumeInformation& info = target.information;
  EXPECT_TRUE(info.voxelSizeValid);
  EXPECT_NEAR(info.voxelSize[0], 0.451171875, 1e-9);
  EXPECT_NEAR(info.voxelSize[2], 5.0, 1e-9);
  EXPECT_TRUE(info.orientationValid);
  EXPECT_NEAR(info.position[2], 696.21, 1e-6);
  ExpectGroupScaleAndPreview(info, files);
}

// One file of such a series replaced by rename, again and again, by the same file received
// again (other samples and rescale in its groups, the same values) while the series loads: every
// load reads each file's groups and samples from one of the versions, never the groups of one
// with the samples of the other. The first file (whose groups give the volume's scale and
// window) and the middle one in turn.
TEST(MultiFrameGeometry, AnEnhancedSliceReplacedByRenameDuringTheLoadsIsNeverReadFromTwoFiles) {
  REQUIRE_GENERATED();
  const std::vector<uint16_t> phantom = PhantomFrames();
  const size_t plane = kSize * kSize;
  const std::string folder = zdtest::MakeTempDir();
  std::vector<std::string> files;
  for (int k = 0; k < 3; ++k) {
    const std::string name = "/ect_" + std::to_string(k) + ".dcm";
    files.push_back(folder + name);
    std::filesystem::copy_file(Generated() + "/ect_series" + name, files.back());
  }
  for (const int replaced : {0, 1}) {
    SCOPED_TRACE("ect_" + std::to_string(replaced) + " replaced");
    const std::string name = "/ect_" + std::to_string(replaced) + ".dcm";
    const std::string first = folder + name + ".first";
    std::filesystem::copy_file(Generated() + "/ect_series" + name, first);
    const medtest::ReplacedLoads done = medtest::LoadWhileReplacing(
        files, files[static_cast<size_t>(replaced)],
        {first, Generated() + "/ect_series_again" + name}, 25,
        [&](int load, bool loaded, const std::string& error, const RecordingCallback& target) {
          ASSERT_TRUE(loaded) << "load " << load << ": " << error;
          ASSERT_EQ(target.depth, 3);
          const auto* voxels = reinterpret_cast<const uint16_t*>(target.voxels.data());
          const VolumeInformation& info = target.information;
          for (size_t k = 0; k < 3 * plane; k += 7)
            ASSERT_DOUBLE_EQ(voxels[k] * info.rescaleSlope + info.rescaleIntercept,
                             phantom[k] * 2.0 - 1000.0)
                << "load " << load << ", voxel " << k << "; notes: " << info.geometryNotes;
        });
    EXPECT_EQ(done.stalled, 0);
    std::printf("ect_%d: %ld renames, %d of 25 loads noted a changed slice\n", replaced,
                done.renames, done.noted);
  }
}

// A Number of Frames the Pixel Data cannot hold is refused before anything is planned or made
// for that many frames.
TEST(MultiFrameGeometry, AFrameCountThePixelDataCannotHoldIsRefused) {
  REQUIRE_GENERATED();
  const std::string path = Generated() + "/xr_unheld.dcm";
  RecordingCallback target;
  VoruzoSimpleVolumeDataSetHelper reader(path, &target);
  ASSERT_EQ(reader.ReadFirstInstance(path), 100000);
  EXPECT_FALSE(reader.LoadMultiFrame(path));
  EXPECT_EQ(reader.GetLastError(), "The Pixel Data of the file does not hold its 100000 frames.");
  EXPECT_EQ(target.depth, 0);
}

// A Number of Frames that counts no frame is refused by what it says, the count named.
TEST(MultiFrameGeometry, ANumberOfFramesThatIsNoCountIsRefusedNamingIt) {
  REQUIRE_GENERATED();
  const std::pair<const char*, const char*> cases[] = {
      {"xr_count_negative", "-3"}, {"xr_count_zero", "0"}, {"xr_count_text", "abc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    RecordingCallback target;
    VolumeLoadingJob job;
    EXPECT_FALSE(job.LoadDicom(&target, {Generated() + "/" + c.first + ".dcm"}));
    EXPECT_EQ(job.GetDicomError(),
              "The file's Number of Frames (\"" + std::string(c.second) +
                  "\") is not a count of its frames.");
  }
}

// Each frame's own orientation, and its own rescale, count before the shared ones.
TEST(MultiFrameGeometry, AFramesOwnOrientationAndRescaleTakePrecedence) {
  REQUIRE_GENERATED();
  const std::vector<uint16_t> phantom = PhantomFrames();
  Loaded turned;
  Load("xr_ownorientation", turned);
  ASSERT_TRUE(turned.ok) << turned.error;
  const double expected[6] = {0, 1, 0, 1, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(turned.target.information.orientation[k], expected[k]);

  // Frame 3's samples are halved and its slope is 2: on the others' scale they come back whole.
  Loaded halved;
  Load("xr_halved", halved);
  ASSERT_TRUE(halved.ok) << halved.error;
  EXPECT_NE(halved.target.information.geometryNotes.find("Some slices had another rescale"),
            std::string::npos);
  const size_t plane = kSize * kSize;
  for (size_t k = 0; k < plane; ++k)
    ASSERT_EQ(Voxels(halved)[2 * plane + k], phantom[2 * plane + k] / 2 * 2) << k;
  EXPECT_EQ(std::memcmp(Voxels(halved), phantom.data(), 2 * plane * 2), 0);
}

// A volume whose frames drift sideways is resampled onto a grid perpendicular to them: the first
// frame stays as it is, the last is moved back by its drift.
TEST(MultiFrameGeometry, AShearedStackIsResampledBackOntoItsFirstFrame) {
  REQUIRE_GENERATED();
  const std::vector<uint16_t> phantom = PhantomFrames();
  Loaded loaded;
  Load("xr_drift", loaded);
  ASSERT_TRUE(loaded.ok) << loaded.error;
  const size_t plane = kSize * kSize;
  EXPECT_EQ(std::memcmp(Voxels(loaded), phantom.data(), plane * 2), 0);
  // Frame 8 lies 21 mm (46.5 pixels) to the right of frame 1: column x of the grid holds the
  // frame's column x - 46.5, the mean of two neighbours.
  const double shift = 21.0 / 0.451171875;
  const int x = 100, y = 64;
  const int from = x - static_cast<int>(shift);
  const double fraction = (x - shift) - from;
  const uint16_t* last = phantom.data() + 7 * plane + static_cast<size_t>(y) * kSize;
  const double want = last[from] * (1 - fraction) + last[from + 1] * fraction;
  EXPECT_NEAR(Voxels(loaded)[7 * plane + static_cast<size_t>(y) * kSize + x], want, 1.0);
}

// The file preview reads the same notes the load will give.
TEST(MultiFrameGeometry, TheInformationReadGivesTheNotesOfTheLoad) {
  REQUIRE_GENERATED();
  const std::vector<std::string> files = {Generated() + "/xr_thick.dcm"};
  VoruzoMedicalObject3DInfo info;
  ASSERT_TRUE(ReadDicomVolumeInformation(&info, files, true));
  EXPECT_NE(info.GetGeometryNotes().find("Slice Thickness of 1e+06 mm"), std::string::npos)
      << info.GetGeometryNotes();
}

// `files` loaded as the start dialog's load takes them, chosen as `choice` says: refused with
// `error`, or (`error` empty) loaded as `depth` of the phantom's slices (mixed.raw) from slice
// `first` on (any `depth` slices for a `first` of -1), with `notes`. True when it loaded so, for
// the caller's further checks of `target`.
bool LoadsAs(const std::vector<std::string>& files, const std::string& error, int first, int depth,
             const std::string& notes, RecordingCallback& target,
             SeriesChoice choice = SeriesChoice::ByFile) {
  const std::string bytes = zdtest::ReadFileBytes(Generated() + "/mixed.raw");
  const size_t plane = kSize * kSize;
  EXPECT_EQ(bytes.size(), 16 * plane * 2);
  VolumeLoadingJob job;
  const bool loaded = job.Load(&target, files, choice);
  if (!error.empty()) {
    EXPECT_FALSE(loaded);
    EXPECT_EQ(job.GetDicomError(), error);
    return false;
  }
  EXPECT_TRUE(loaded) << job.GetDicomError();
  EXPECT_EQ(target.depth, depth);
  if (!loaded || target.depth != depth) return false;
  if (first < 0) {
    EXPECT_EQ(target.information.geometryNotes, notes);
    return true;
  }
  if (bytes.size() < (first + depth) * plane * 2) return false;
  EXPECT_EQ(std::memcmp(target.voxels.data(), bytes.data() + first * plane * 2, depth * plane * 2),
            0);
  EXPECT_EQ(target.information.geometryNotes, notes);
  return true;
}

// Series of one geometry that mix one-frame Enhanced CT files and CT slices: each file is read by
// its own kind and the whole stack loads, whichever kind is listed first, as the file preview
// says; files of the two kinds that cannot be stacked together are refused with the reason.
TEST(MultiFrameGeometry, ASeriesMixingEnhancedFilesAndCtSlicesLoadsWhole) {
  REQUIRE_GENERATED();
  struct Case {
    const char* folder;
    bool ctFirst;  // else an Enhanced CT file is listed first
    int depth;
    const char* error;  // empty: loads
    const char* notes = "";
  };
  const Case cases[] = {
      {"mixed_half", false, 12, ""},
      {"mixed_half", true, 12, ""},
      {"mixed_quarter", false, 16, ""},
      {"mixed_quarter", true, 16, ""},
      {"mixed_spacing", false, 0,
       "Slice c01.dcm has another pixel spacing than the first slice (slice e00.dcm)."},
      {"mixed_spacing", true, 0,
       "Slice c01.dcm has another pixel spacing than the first slice (slice e00.dcm)."},
      // A file of several frames of the series is no slice of it, and is said to be left out.
      {"mixed_multi", true, 8, "",
       "Slice e_frames.dcm holds 8 frames, where a slice holds one; it was left out.\n"},
      // So is a one-frame file of the series that nothing places, whichever is listed first.
      {"mixed_bare", true, 6, "",
       "1 file(s) of the series' folder have no Plane Position or Orientation, in their "
       "functional groups or elsewhere, and were left out: e_bare.dcm.\n"},
      {"mixed_bare", false, 6, "",
       "1 file(s) of the series' folder have no Plane Position or Orientation, in their "
       "functional groups or elsewhere, and were left out: e_bare.dcm.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.ctFirst ? ", CT first" : ", Enhanced first"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Generated() + "/" + c.folder))
      files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());  // c.. before e..
    if (!c.ctFirst) {
      const auto enhanced = std::find_if(files.begin(), files.end(), [](const std::string& f) {
        return f.find("/e") != std::string::npos;
      });
      std::rotate(files.begin(), enhanced, enhanced + 1);
    }
    RecordingCallback target;
    if (!LoadsAs(files, c.error, 0, c.depth, c.notes, target)) continue;
    const VolumeInformation& info = target.information;
    EXPECT_TRUE(info.voxelSizeValid);
    EXPECT_NEAR(info.voxelSize[0], 0.451171875, 1e-9);
    EXPECT_NEAR(info.voxelSize[2], 5.0, 1e-9);
    EXPECT_NEAR(info.position[2], 696.21, 1e-6);
    EXPECT_DOUBLE_EQ(info.rescaleIntercept, -1024);
    EXPECT_DOUBLE_EQ(info.windowCenter, 40);
    EXPECT_DOUBLE_EQ(info.windowWidth, 400);
    VoruzoMedicalObject3DInfo preview;
    ASSERT_TRUE(ReadDicomVolumeInformation(&preview, files, true));
    ExpectSameGeometry(info, preview);
    RecordingCallback previewed;
    VoruzoSimpleVolumeDataSetHelper reader(files.front(), &previewed);
    ASSERT_EQ(reader.ReadFirstInstance(files.front()), 1);
    ASSERT_TRUE(reader.ReadSeriesInformationAndComplete(files, true));
    EXPECT_DOUBLE_EQ(previewed.information.windowCenter, 40);
    EXPECT_DOUBLE_EQ(previewed.information.rescaleIntercept, -1024);
  }
}

// A series' folder whose file of several frames, or whose slice of another class, may sort before
// its slices, among them or after them: the same volume wherever it is listed, every file of the
// folder left out named with its reason, or the folder refused naming the volumes it holds. So
// for a folder beside whose series lies a file of another series: opened by the folder, it names
// both series' volumes; opened by a file, its series loads and the other series' files are named.
TEST(MultiFrameGeometry, WhereverAFileSortsEveryFileLeftOutIsNamed) {
  REQUIRE_GENERATED();
  enum : unsigned { kFirst = 1, kMiddle = 2, kLast = 4, kAnywhere = 7 };
  enum class Chosen { Either, ByFile, ByFolder };
  struct Case {
    const char* folder;
    const char* moved;  // the file listed first, in the middle or last
    int first;          // the phantom's slice the volume begins with; -1: the moved file's volume
    int depth;
    std::string error;  // empty: loads
    const char* notes;
    Chosen chosen = Chosen::Either;  // how the files were chosen: by the first file, the folder
    unsigned at = kAnywhere;         // where the moved file is listed
  };
  const auto twoSeries = [](const std::string& other) {
    return "The folder holds the volumes of 2 series (" + other +
           ", the 12 files S00.dcm to S11.dcm); choose a file of the one to open, or put each "
           "series in a folder of its own.";
  };
  const char* const kSlicesLeftOut =
      "12 file(s) of the series' folder are of another series and were left out: S00.dcm, "
      "S01.dcm, S02.dcm, S03.dcm, S04.dcm and 7 more.\n";
  const char* const kOtherLeftOut =
      "1 file(s) of the series' folder are of another series and were left out: A00.dcm.\n";
  const char* const kScoutLeftOut =
      "1 file(s) of the series' folder are localizers (scout views), no slices of a volume, and "
      "were left out: A00.dcm.\n";
  const Case cases[] = {
      {"sorted_three", "M00.dcm", 3, 9, "",
       "Slice M00.dcm holds 3 frames, where a slice holds one; it was left out.\n"},
      {"sorted_twelve", "M00.dcm", 0, 12, "",
       "Slice M00.dcm holds 12 frames, where a slice holds one; it was left out.\n"},
      // A CT file of several frames is no slice either: not its first frame taken for one.
      {"sorted_ctframes", "M00.dcm", 3, 9, "",
       "Slice M00.dcm holds 3 frames, where a slice holds one; it was left out.\n"},
      // A slice of the series of another class is read as the object's, wherever it lies.
      {"sorted_capture", "S00.dcm", 0, 12, "", ""},
      // ... as the class of the series' first slice, whatever the file of frames' class.
      {"sorted_capture_frames", "M00.dcm", 3, 9, "",
       "Slice M00.dcm holds 3 frames, where a slice holds one; it was left out.\n"},
      // Slices fewer than the frames beside them are another volume, not the series' own.
      {"sorted_keys", "M00.dcm", 0, 0,
       "The folder holds 2 volumes of the series (the 12 frames of M00.dcm, the 2 files S04.dcm "
       "to S09.dcm); put each in a folder of its own to open it.",
       ""},
      // Slices that give no volume refuse it naming the file that would load alone.
      {"sorted_scout", "M00.dcm", 0, 0,
       "Slice S03.dcm has another orientation than the first slice (slice S04.dcm). The folder "
       "also holds the 2 frames of M00.dcm, a volume of the series of its own; put it in a "
       "folder of its own to open it.",
       ""},
      {"sorted_halves", "M06.dcm", 0, 0,
       "The folder holds 2 volumes of the series (the 6 frames of M00.dcm, the 6 frames of "
       "M06.dcm); put each in a folder of its own to open it.",
       ""},
      // Alone of its series, it is the volume; the file beside it that is none is said.
      {"sorted_alone", "M00.dcm", 0, 8, "",
       "1 file(s) of the series' folder could not be read (empty, cut short or damaged) and were "
       "left out: S08.dcm.\n"},
      {"sorted_lone", "M00.dcm", 0, 0,
       "The folder holds 2 volumes of the series (the 8 frames of M00.dcm, the slice S08.dcm); "
       "put each in a folder of its own to open it.",
       ""},
      // Opened by the folder, a folder holding another series' volume opens neither.
      {"other_frames", "A00.dcm", 0, 0, twoSeries("the 2 frames of A00.dcm"), "", Chosen::ByFolder},
      {"other_slice", "A00.dcm", 0, 0, twoSeries("the slice A00.dcm"), "", Chosen::ByFolder},
      // Opened by a file, the file's series, the other's files named.
      {"other_frames", "A00.dcm", -1, 2, "", kSlicesLeftOut, Chosen::ByFile, kFirst},
      {"other_frames", "A00.dcm", 0, 12, "", kOtherLeftOut, Chosen::ByFile, kMiddle | kLast},
      {"other_slice", "A00.dcm", -1, 1, "", kSlicesLeftOut, Chosen::ByFile, kFirst},
      {"other_slice", "A00.dcm", 0, 12, "", kOtherLeftOut, Chosen::ByFile, kMiddle | kLast},
      // A scout of another series sorting before a volume of frames: the frames open, however
      // the folder is opened and whichever file is listed first, the scout said.
      {"scout_frames", "A00.dcm", 0, 12, "", kScoutLeftOut, Chosen::ByFolder},
      {"scout_frames", "A00.dcm", 0, 12, "", kScoutLeftOut, Chosen::ByFile, kLast},
      {"scout_frames", "A00.dcm", 0, 12, "",
       "The file chosen, A00.dcm, is a localizer (a scout view); the volume beside it was opened "
       "without it.\n",
       Chosen::ByFile, kFirst},
      {"lone_frames", "A00.dcm", 0, 12, "", kOtherLeftOut, Chosen::ByFolder},
      {"lone_frames", "A00.dcm", 0, 12, "", kOtherLeftOut, Chosen::ByFile, kLast},
  };
  for (const Case& c : cases) {
    std::vector<std::string> sorted;
    for (const auto& entry : std::filesystem::directory_iterator(Generated() + "/" + c.folder))
      if (entry.path().filename() != c.moved) sorted.push_back(entry.path().string());
    std::sort(sorted.begin(), sorted.end());
    for (const SeriesChoice choice : {SeriesChoice::ByFile, SeriesChoice::ByFolder}) {
      if ((c.chosen == Chosen::ByFile && choice != SeriesChoice::ByFile) ||
          (c.chosen == Chosen::ByFolder && choice != SeriesChoice::ByFolder))
        continue;
      for (const unsigned at : {kFirst, kMiddle, kLast}) {
        if (!(c.at & at)) continue;
        const size_t index = at == kFirst ? 0 : at == kMiddle ? sorted.size() / 2 : sorted.size();
        SCOPED_TRACE(std::string(c.folder) + ", " + c.moved + " listed at " +
                     std::to_string(index) +
                     (choice == SeriesChoice::ByFolder ? ", by the folder" : ", by a file"));
        std::vector<std::string> files = sorted;
        files.insert(files.begin() + static_cast<std::ptrdiff_t>(index),
                     Generated() + "/" + c.folder + "/" + c.moved);
        RecordingCallback target;
        if (!LoadsAs(files, c.error, c.first, c.depth, c.notes, target, choice)) continue;
        const VolumeInformation& info = target.information;
        if (c.first >= 0) {
          EXPECT_NEAR(info.voxelSize[2], 5.0, 1e-9);
          EXPECT_NEAR(info.position[2], 696.21 + 5.0 * c.first, 1e-6);
        }
        VoruzoMedicalObject3DInfo preview;
        ASSERT_TRUE(ReadDicomVolumeInformation(&preview, files, true, choice));
        ExpectSameGeometry(info, preview);
        EXPECT_EQ(preview.m_seriesInstanceUid, info.seriesInstanceUid);
      }
    }
  }
}

}  // namespace
