// Series made from the shared phantom slices with DCMTK, DCMTK's view of a series as the
// reference, and a callback that records what a loader delivers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "appcore/medical/MedicalObjectCallback.h"
#include "appcore/medical/VolumeInformation.h"

class DcmDataset;

namespace medtest {

// The python that runs the independent writer (pydicom) of the tests' hostile files.
constexpr const char kPython[] = "/usr/bin/python3";
// A fresh folder in which `script` (python with pydicom) has written its files, run as
// `script PHANTOM_FOLDER OUT_FOLDER`; empty when the shared phantom or pydicom is absent. The
// script runs after a preamble that imports pydicom's Dataset, FileMetaDataset, Sequence,
// ExplicitVRLittleEndian and generate_uid (and glob, os, struct, sys), sets `phantom` and `out`
// to the two folders, and defines phantom_slices(count) (the first slices by Instance Number),
// middle_square(first, size) (offset, spacing, origin of the middle square), item(**values) (a
// data set of those values), explicit_little_endian(ds, sop) (the file meta for saving),
// square_values(d, offset, size) (the 12-bit values of a square of a slice) and
// image_header(sop, series, patient, size, bits_stored, high_bit, signed) (a data set of a
// monochrome image of 16-bit words with its patient, study, series and file meta) and
// stacked_frames(ds, count, spacing, gap, origin) (the functional groups of axial frames).
std::string WriteWithPydicom(const char* script);

// The 28 phantom slices in file-name order (which is not their position order); empty when the
// shared data is absent.
std::vector<std::string> PhantomFiles();

// Copies of `sources` into `folder` as name<i>.dcm, each changed by `change` (index, data set);
// a change answering false leaves that file out. The written paths.
std::vector<std::string> WriteSeries(const std::string& folder,
                                     const std::vector<std::string>& sources,
                                     const std::function<bool(int, DcmDataset&)>& change,
                                     const std::string& name = "slice");

// Gives `set` the Pixel Data of the DICOM file at `source` (a slice at another's place, and the
// same image); false when it has none.
bool TakePixelsOf(const std::string& source, DcmDataset& set);

// A small CT series made from nothing: `count` slices of 4 x 4 unsigned 12-bit pixels (slice i
// holds the value 100 * (i + 1)), 0.5 mm pixels, axial, 5 mm apart from z = 100, slope 1,
// intercept -1024; `change` (index, data set) alters a slice or, answering false, leaves it out.
std::vector<std::string> WriteSmallSeries(const std::string& folder, int count,
                                          const std::function<bool(int, DcmDataset&)>& change);

// DCMTK's reading of a series, slices assembled by position along the normal.
struct ReferenceVolume {
  int width = 0, height = 0, depth = 0;
  std::vector<uint16_t> voxels;  // stored values, slice after slice
  std::vector<double> positions;  // along the normal, increasing
  double slope = 1, intercept = 0;
};
bool ReadReference(const std::vector<std::string>& files, ReferenceVolume& out);

uint64_t Checksum(const uint16_t* values, size_t count);

class RecordingCallback;
// Loads `files` `loads` times through the loading job the start dialog runs, while another
// thread renames each of `versions` in turn into the place of `replaced` (one of the files),
// again and again (each version stays where it is: it is linked to a name beside it first). At
// each of its progress messages (every file sorted, the volume made, every slice read) a load
// waits for the next rename, so that the file changes all through every load however the
// machine schedules the two threads. `check` is given each load's number, whether it loaded, the
// job's error and its target. The renames done, how many loads said in their notes that they
// read a changed file, and how many waits for a rename timed out (none unless renaming fails).
struct ReplacedLoads {
  long renames = 0;
  int noted = 0;
  int stalled = 0;
};
ReplacedLoads LoadWhileReplacing(
    const std::vector<std::string>& files, const std::string& replaced,
    const std::vector<std::string>& versions, int loads,
    const std::function<void(int load, bool loaded, const std::string& error,
                             const RecordingCallback& target)>& check);

// Records the four calls of the loader protocol.
class RecordingCallback : public VoruzoMedicalObject3DCallback {
 public:
  bool CreateVolume(int32_t width, int32_t height, int32_t depth, int bits,
                    bool isSigned) override;
  bool SetSlice(int32_t index, const void* data, size_t length) override;
  bool SetInformation(const VolumeInformation& information) override;
  bool Reset() override;
  // The slice's place in `voxels` when `giveSliceMemory` is set and the slice is `length` bytes,
  // as a volume gives it.
  void* GetSliceMemory(int32_t index, size_t length) override;

  std::vector<std::string> calls;  // "create", "slice <i>", "info", "reset" in order
  int32_t width = 0, height = 0, depth = 0, bits = 0;
  bool isSigned = false;
  std::vector<uint8_t> voxels;
  VolumeInformation information;
  bool refuseCreate = false;
  int refuseSliceAt = -1;
  bool giveSliceMemory = false;
  int slicesInPlace = 0;  // SetSlice calls whose data already was the slice's memory
};

// What a load through the loading job gave.
struct JobLoad {
  bool ok = false;
  std::string error;  // the job's DICOM error
  RecordingCallback target;
};
// Each of `expected` is in `notes` as they are shown (their lengths in millimetres); none
// expected: the notes are empty.
void ExpectNotesHold(const std::string& notes, const std::vector<const char*>& expected);
// `files` loaded through the loading job into a target that gives its slices' memory to the
// reader, as the displayed volume does.
void LoadThroughJob(const std::vector<std::string>& files, JobLoad& loaded);

}  // namespace medtest
