/*
 * Builds CT series as DICOM files, reads series back through DCMTK as a reference, and loads them
 * through `VolumeLoadingJob` while a recording target keeps what arrives. Series come from the
 * phantom slices, from pydicom scripts or from nothing, and a `change` function can alter or drop
 * a slice before it is saved. The recorded voxels can then be compared with those `ReadReference`
 * assembles. In the target, `CreateVolume` has to come first, since it sizes the buffer that
 * `SetSlice` and `GetSliceMemory` work in. Where the phantom data is absent, the functions that
 * need it give empty results instead of failing.
 */
#include "MedicalTestSupport.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "TestData.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"

namespace medtest {

namespace {

// What every writer script starts with: pydicom, the folders it was given, and the reading of
// the phantom and of the cropped square the scripts build their volumes from.
const char kPhantomPreamble[] = R"(
import glob
import os
import struct
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian, generate_uid

phantom, out = sys.argv[1], sys.argv[2]


def phantom_slices(count):
    """The phantom's first `count` slices in the order of their Instance Number."""
    return sorted((pydicom.dcmread(p) for p in glob.glob(os.path.join(phantom, "I*"))),
                  key=lambda d: int(d.InstanceNumber))[:count]


def middle_square(first, size):
    """Where the middle `size` x `size` pixels of `first` begin (rows and columns alike), their
    pixel spacing and the patient position of their first pixel."""
    offset = (first.Rows - size) // 2
    spacing = [float(v) for v in first.PixelSpacing]
    origin = [float(first.ImagePositionPatient[0]) + offset * spacing[1],
              float(first.ImagePositionPatient[1]) + offset * spacing[0],
              float(first.ImagePositionPatient[2])]
    return offset, spacing, origin


def item(**values):
    ds = Dataset()
    for key, value in values.items():
        setattr(ds, key, value)
    return ds


def explicit_little_endian(ds, sop):
    """Gives `ds` the file meta of an Explicit VR Little Endian file of the class `sop`."""
    ds.file_meta = FileMetaDataset()
    ds.file_meta.MediaStorageSOPClassUID = sop
    ds.file_meta.MediaStorageSOPInstanceUID = ds.SOPInstanceUID
    ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds.is_little_endian = True
    ds.is_implicit_VR = False


def square_values(d, offset, size):
    """The 12-bit values of the `size` x `size` pixels of `d` from row and column `offset` on,
    row after row."""
    values = struct.unpack("<%dH" % (d.Rows * d.Columns), d.PixelData)
    return [values[(offset + r) * d.Columns + offset + c] & 0x0FFF
            for r in range(size) for c in range(size)]


def image_header(sop, series, patient, size, bits_stored, high_bit, signed):
    """A data set of the class `sop` with its file meta: patient (name, id), study and series
    (derived from the `series` UID) and a `size` x `size` monochrome image of 16-bit words."""
    ds = Dataset()
    ds.PatientName, ds.PatientID = patient
    ds.StudyInstanceUID = series + ".1"
    ds.StudyDate = "20200101"
    ds.StudyTime = "000000"
    ds.SOPClassUID = sop
    ds.SOPInstanceUID = generate_uid()
    ds.SeriesInstanceUID = series
    ds.FrameOfReferenceUID = series + ".2"
    ds.Modality = "CT"
    ds.SeriesNumber = 1
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.Rows = ds.Columns = size
    ds.BitsAllocated = 16
    ds.BitsStored = bits_stored
    ds.HighBit = high_bit
    ds.PixelRepresentation = signed
    explicit_little_endian(ds, sop)
    return ds


def stacked_frames(ds, count, spacing, gap, origin):
    """Makes `ds` an image of `count` axial frames `gap` mm apart from `origin` on: Number of
    Frames, content date, the shared groups (pixel measures, orientation, a rescale to HU with
    intercept -1024) and a plane position for each frame."""
    ds.NumberOfFrames = count
    ds.ContentDate = "20200101"
    ds.ContentTime = "000000"
    ds.SharedFunctionalGroupsSequence = Sequence([item(
        PixelMeasuresSequence=Sequence([item(PixelSpacing=spacing, SliceThickness=gap)]),
        PlaneOrientationSequence=Sequence([item(ImageOrientationPatient=[1, 0, 0, 0, 1, 0])]),
        PixelValueTransformationSequence=Sequence([item(RescaleIntercept=-1024, RescaleSlope=1,
                                                        RescaleType="HU")]))])
    ds.PerFrameFunctionalGroupsSequence = Sequence([item(
        PlanePositionSequence=Sequence([item(
            ImagePositionPatient=[origin[0], origin[1], origin[2] + gap * i])]))
        for i in range(count)])
)";

}  // namespace

// Joins the preamble and `script` into one make.py and runs it as a separate process. The returned
// folder also holds make.py itself, which a caller listing the folder will meet.
std::string WriteWithPydicom(const char* script) {
  if (zdtest::TestDataDir().empty()) return std::string();
  const std::string dir = zdtest::MakeTempDir();
  {
    // The block closes the stream, so the whole text is on disk before Python opens it.
    std::ofstream out(dir + "/make.py");
    out << kPhantomPreamble << script;
  }
  // The order of the two folders matters: the preamble reads the phantom from argv[1] and the
  // output folder from argv[2].
  const std::string command = std::string(kPython) + " -W ignore '" + dir + "/make.py' '" +
                              zdtest::TestDataDir() + "/ct-head-phantom-28' '" + dir + "'";
  // A failed import or an uncaught exception ends Python with a status other than 0, which becomes
  // the empty string here.
  return std::system(command.c_str()) == 0 ? dir : std::string();
}

std::vector<std::string> PhantomFiles() {
  std::vector<std::string> files;
  if (zdtest::TestDataDir().empty()) return files;
  // With an error code a folder that can't be opened gives an empty list of entries instead of an
  // exception.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(
           zdtest::TestDataDir() + "/ct-head-phantom-28", ec))
    if (entry.is_regular_file() && entry.path().filename().string().rfind('I', 0) == 0)
      files.push_back(entry.path().string());
  // Directory order is unspecified, so sorting makes index i mean the same file on every run.
  // Names compare as text: I10 would come before I2.
  std::sort(files.begin(), files.end());
  return files;
}

// Sources that can't be loaded, that `change` refuses or that can't be saved are skipped, so the
// result may be shorter than `sources`.
std::vector<std::string> WriteSeries(const std::string& folder,
                                     const std::vector<std::string>& sources,
                                     const std::function<bool(int, DcmDataset&)>& change,
                                     const std::string& name) {
  std::vector<std::string> written;
  for (size_t i = 0; i < sources.size(); ++i) {
    DcmFileFormat file;
    if (file.loadFile(sources[i].c_str()).bad()) continue;
    DcmDataset& set = *file.getDataset();
    // `change` gets the index in `sources`, and the file name uses it too. If source 1 of 3 is
    // left out, the files are slice0.dcm and slice2.dcm, not renumbered.
    if (change && !change(static_cast<int>(i), set)) continue;
    const std::string path = folder + "/" + name + std::to_string(i) + ".dcm";
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good()) written.push_back(path);
  }
  return written;
}

// Only Pixel Data is replaced: rows, columns and bit depth of `set` stay, so the source must have
// the same layout. A source that can't be loaded also answers false.
bool TakePixelsOf(const std::string& source, DcmDataset& set) {
  DcmFileFormat file;
  const Uint16* pixels = nullptr;
  unsigned long count = 0;
  // `pixels` points into the data set of `file`. The insert copies the values, so `set` doesn't
  // depend on `file` after the return.
  return file.loadFile(source.c_str()).good() &&
         file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).good() &&
         set.putAndInsertUint16Array(DCM_PixelData, pixels, count).good();
}

// The pixel values fit the declared 12 bits up to 40 slices: the 40th holds 4000, while a 41st
// would hold 4100, above 4095.
std::vector<std::string> WriteSmallSeries(const std::string& folder, int count,
                                          const std::function<bool(int, DcmDataset&)>& change) {
  // Made once, outside the loop, so that the slices share one study, series and frame of
  // reference; the instance UID is made anew for each slice.
  char study[100], series[100], frame[100];
  dcmGenerateUniqueIdentifier(study, SITE_STUDY_UID_ROOT);
  dcmGenerateUniqueIdentifier(series, SITE_SERIES_UID_ROOT);
  dcmGenerateUniqueIdentifier(frame, SITE_INSTANCE_UID_ROOT);
  std::vector<std::string> written;
  for (int i = 0; i < count; ++i) {
    DcmFileFormat file;
    DcmDataset& set = *file.getDataset();
    char instance[100];
    dcmGenerateUniqueIdentifier(instance, SITE_INSTANCE_UID_ROOT);
    set.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    set.putAndInsertString(DCM_SOPInstanceUID, instance);
    set.putAndInsertString(DCM_StudyInstanceUID, study);
    set.putAndInsertString(DCM_SeriesInstanceUID, series);
    set.putAndInsertString(DCM_FrameOfReferenceUID, frame);
    set.putAndInsertString(DCM_Modality, "CT");
    set.putAndInsertString(DCM_PatientName, "Small^Series");
    set.putAndInsertString(DCM_PatientID, "S1");
    set.putAndInsertString(DCM_Manufacturer, "Test");
    set.putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
    // Slice 0 lies at z = 100, slice 1 at 105, slice 2 at 110. Leaving slice 1 out therefore makes
    // a gap of 10 mm.
    const std::string z = std::to_string(100 + 5 * i);
    set.putAndInsertString(DCM_ImagePositionPatient, ("-1\\-1\\" + z).c_str());
    set.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    set.putAndInsertString(DCM_PixelSpacing, "0.5\\0.5");
    set.putAndInsertString(DCM_SliceThickness, "5");
    set.putAndInsertString(DCM_RescaleSlope, "1");
    set.putAndInsertString(DCM_RescaleIntercept, "-1024");
    set.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    set.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    set.putAndInsertUint16(DCM_Rows, 4);
    set.putAndInsertUint16(DCM_Columns, 4);
    set.putAndInsertUint16(DCM_BitsAllocated, 16);
    set.putAndInsertUint16(DCM_BitsStored, 12);
    set.putAndInsertUint16(DCM_HighBit, 11);
    set.putAndInsertUint16(DCM_PixelRepresentation, 0);
    std::vector<Uint16> pixels(16, static_cast<Uint16>(100 * (i + 1)));
    set.putAndInsertUint16Array(DCM_PixelData, pixels.data(), 16);
    // Called after every element is set, so `change` can override or remove any of them, the
    // pixels included.
    if (change && !change(i, set)) continue;
    const std::string path = folder + "/small" + std::to_string(i) + ".dcm";
    if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good()) written.push_back(path);
  }
  return written;
}

// False at the first file that can't be read or lacks position, orientation or pixels; `out` may
// then be partly filled. No files at all give true and a depth of 0.
bool ReadReference(const std::vector<std::string>& files, ReferenceVolume& out) {
  // The map sorts the slices by position whatever the order of `files`. Two files at exactly the
  // same position share one entry: the later one replaces the earlier, and `depth` counts them
  // once.
  std::map<double, std::vector<uint16_t>> slices;
  for (const std::string& path : files) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) return false;
    DcmDataset* set = file.getDataset();
    double r[6], p[3];
    for (int k = 0; k < 6; ++k)
      if (set->findAndGetFloat64(DCM_ImageOrientationPatient, r[k], k).bad()) return false;
    for (int k = 0; k < 3; ++k)
      if (set->findAndGetFloat64(DCM_ImagePositionPatient, p[k], k).bad()) return false;
    // The normal is the cross product of the row and column directions. For the axial 1\0\0\0\1\0
    // it is (0, 0, 1), so the position along it is simply z.
    const double n[3] = {r[1] * r[5] - r[2] * r[4], r[2] * r[3] - r[0] * r[5],
                         r[0] * r[4] - r[1] * r[3]};
    Uint16 rows = 0, columns = 0;
    set->findAndGetUint16(DCM_Rows, rows);
    set->findAndGetUint16(DCM_Columns, columns);
    const Uint16* pixels = nullptr;
    unsigned long count = 0;
    if (set->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad()) return false;
    // Size, slope and intercept are overwritten by each file, so the last one counts; the files
    // are taken to agree on them.
    out.width = columns;
    out.height = rows;
    set->findAndGetFloat64(DCM_RescaleSlope, out.slope);
    set->findAndGetFloat64(DCM_RescaleIntercept, out.intercept);
    // Copies the pixels, which belong to `file` and go with it at the end of this pass.
    slices[n[0] * p[0] + n[1] * p[1] + n[2] * p[2]].assign(pixels, pixels + count);
  }
  out.depth = static_cast<int>(slices.size());
  out.voxels.clear();
  out.positions.clear();
  for (const auto& slice : slices) {
    out.positions.push_back(slice.first);
    out.voxels.insert(out.voxels.end(), slice.second.begin(), slice.second.end());
  }
  return true;
}

// Takes each 16-bit value whole rather than byte by byte, so the byte order of the machine doesn't
// matter, but the order of the values does.
uint64_t Checksum(const uint16_t* values, size_t count) {
  uint64_t sum = 1469598103934665603ull;  // FNV-1a over the values
  for (size_t i = 0; i < count; ++i) {
    sum ^= values[i];
    sum *= 1099511628211ull;
  }
  return sum;
}

// `versions` must not be empty, since the thread picks by remainder. Afterwards `replaced` holds
// one of the versions rather than its first content, once a rename has succeeded.
ReplacedLoads LoadWhileReplacing(
    const std::vector<std::string>& files, const std::string& replaced,
    const std::vector<std::string>& versions, int loads,
    const std::function<void(int, bool, const std::string&, const RecordingCallback&)>& check) {
  ReplacedLoads result;
  struct Swapper {
    // Both are atomic because the renaming thread and the loads use them at the same time.
    std::atomic<bool> stop{false};
    std::atomic<long> renames{0};
    std::thread thread;
    // Stopped however the loads end, a failed assertion of `check` included.
    ~Swapper() {
      stop = true;
      // After the normal end below the thread is already joined and this does nothing.
      if (thread.joinable()) thread.join();
    }
  } swapper;
  const std::string next = replaced + ".next";
  swapper.thread = std::thread([&] {
    for (size_t k = 0; !swapper.stop.load(); ++k) {
      ::unlink(next.c_str());
      // The rename swaps the file in one step, so opening `replaced` finds either the old or the
      // new file, never a missing one. When both names already mean the same file, rename succeeds
      // but leaves the `.next` name, hence the unlink before each link. Hard links need the
      // versions on the same file system as `replaced`.
      if (::link(versions[k % versions.size()].c_str(), next.c_str()) == 0 &&
          std::rename(next.c_str(), replaced.c_str()) == 0)
        ++swapper.renames;
      // Many times in each load, without taking the machine's file system for itself.
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  for (int load = 0; load < loads; ++load) {
    RecordingCallback target;
    VolumeLoadingJob job;
    // The count is read on entry and the message returns only once it has moved, so at least one
    // rename falls within each wait.
    job.SetMessageSink([&](const std::string&, double) {
      const long seen = swapper.renames.load();
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (swapper.renames.load() == seen) {
        if (std::chrono::steady_clock::now() > giveUp) {
          // Giving up lets the load go on, so failing renames show as a count instead of a hang.
          ++result.stalled;
          return;
        }
        std::this_thread::yield();
      }
    });
    const bool loaded = job.Load(&target, files);
    if (loaded && target.information.geometryNotes.find("changed while the series was read") !=
                      std::string::npos)
      ++result.noted;
    check(load, loaded, job.GetDicomError(), target);
    // A fatal assertion inside `check` only leaves `check` itself, so the loop has to look for it
    // to stop.
    if (::testing::Test::HasFatalFailure()) break;
  }
  // The thread is ended before the count is read, so `renames` is final.
  swapper.stop = true;
  swapper.thread.join();
  result.renames = swapper.renames.load();
  return result;
}

// The call and the dimensions are recorded even when `refuseCreate` makes it fail; `voxels` then
// stays as it was.
bool RecordingCallback::CreateVolume(int32_t w, int32_t h, int32_t d, int b, bool s) {
  calls.push_back("create");
  width = w;
  height = h;
  depth = d;
  bits = b;
  isSigned = s;
  if (refuseCreate) return false;
  // One, two or four bytes a voxel, and room for at least two slices. 4 x 4 x 3 at 12 bits takes
  // 96 bytes; a depth of 1 takes 64, not 32. The cast comes first so that the product is worked
  // out in size_t.
  voxels.assign(static_cast<size_t>(w) * h * std::max(d, 2) * (b <= 8 ? 1 : b <= 16 ? 2 : 4), 0);
  return true;
}

bool RecordingCallback::SetSlice(int32_t index, const void* data, size_t length) {
  calls.push_back("slice " + std::to_string(index));
  if (index == refuseSliceAt) return false;
  // The place follows from `length`, so slices must all come in the same length. With 96 bytes and
  // slices of 32, index 2 ends at 96 and fits; index 3 would end at 128 and is refused.
  const size_t offset = static_cast<size_t>(index) * length;
  if (offset + length > voxels.size()) return false;
  // Data read straight into the memory from `GetSliceMemory` is already in place; copying it onto
  // itself would be an overlapping memcpy.
  if (data == voxels.data() + offset)
    ++slicesInPlace;
  else
    std::memcpy(voxels.data() + offset, data, length);
  return true;
}

void* RecordingCallback::GetSliceMemory(int32_t index, size_t length) {
  const size_t slice = static_cast<size_t>(width) * height * (bits <= 8 ? 1 : bits <= 16 ? 2 : 4);
  // The buffer is checked besides the depth because a refused `CreateVolume` still sets the
  // dimensions. This call isn't recorded in `calls`.
  if (!giveSliceMemory || index < 0 || index >= depth || length != slice ||
      slice * (index + 1) > voxels.size())
    return nullptr;
  // Valid until the next `CreateVolume`, which may move the buffer.
  return voxels.data() + slice * index;
}

bool RecordingCallback::SetInformation(const VolumeInformation& info) {
  calls.push_back("info");
  information = info;
  return true;
}

// Only notes the call: voxels and information stay, so they can still be examined afterwards.
bool RecordingCallback::Reset() {
  calls.push_back("reset");
  return true;
}

void ExpectNotesHold(const std::string& notes, const std::vector<const char*>& expected) {
  // As the status bar and the information show them: their lengths in millimetres here.
  const std::string shown = ShowMarkedLengths(notes).utf8_string();
  // Not fatal, so every missing note is reported, each with the full text.
  for (const char* note : expected) EXPECT_NE(shown.find(note), std::string::npos) << shown;
  if (expected.empty()) { EXPECT_EQ(notes, ""); }
}

void LoadThroughJob(const std::vector<std::string>& files, JobLoad& loaded) {
  // Has to be set before the load, or `GetSliceMemory` answers null and the slices are copied in
  // by `SetSlice`.
  loaded.target.giveSliceMemory = true;
  VolumeLoadingJob job;
  loaded.ok = job.Load(&loaded.target, files);
  loaded.error = job.GetDicomError();
}

}  // namespace medtest
