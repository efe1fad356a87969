// Loading one Enhanced CT file of many small frames (64 x 64, 16-bit, each frame placed by its
// own functional group) into the medical object's volume through the loading job: 1,000 and
// 4,000 frames. The file's groups are read once for all its frames, so the load grows with the
// frames, not with their square; after the runs the program prints the time of 4,000 frames over
// that of 1,000 (about 4 when it grows with the frames). The files are written at start by DCMTK
// in a temporary folder and removed at exit.
#include <benchmark/benchmark.h>
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/loading/VolumeLoadingJob.h"
#include "../support/BenchMain.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 64;

// The process id keeps runs side by side apart; the static makes main remove the same folder the
// files went into.
fs::path Folder() {
  static const fs::path folder =
      fs::temp_directory_path() / ("zd-volumeload-frames-" + std::to_string(getpid()));
  return folder;
}

// Sets one value in item 0 of a sequence inside `parent`. The item is made by the first call and
// found again by later ones, so Pixel Spacing and Slice Thickness end up in the same Pixel
// Measures item.
bool PutGroup(DcmItem& parent, const DcmTagKey& sequence, const DcmTagKey& key,
              const std::string& value) {
  DcmItem* item = nullptr;
  return parent.findOrCreateSequenceItem(sequence, item, 0).good() &&
         item->putAndInsertString(key, value.c_str()).good();
}

// An Enhanced CT file of `frames` frames 0.5 mm apart, each with its Plane Position.
bool WriteFrames(int frames, const std::string& path) {
  DcmFileFormat file;
  DcmDataset& set = *file.getDataset();
  char uid[100];
  const auto put = [&](const DcmTagKey& key, const std::string& value) {
    return set.putAndInsertString(key, value.c_str()).good();
  };
  // The one `uid` buffer serves all four identifiers: each is copied into a string and inserted
  // before the next call overwrites it, as && runs left to right and stops at the first failure.
  bool ok = put(DCM_SOPClassUID, UID_EnhancedCTImageStorage) &&
            put(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT)) &&
            put(DCM_StudyInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT)) &&
            put(DCM_SeriesInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_SERIES_UID_ROOT)) &&
            put(DCM_FrameOfReferenceUID, dcmGenerateUniqueIdentifier(uid)) &&
            put(DCM_Modality, "CT") && put(DCM_PatientName, "Frames^Bench") &&
            put(DCM_PatientID, "FB1") && put(DCM_StudyDate, "20200101") &&
            put(DCM_StudyTime, "000000") && put(DCM_ContentDate, "20200101") &&
            put(DCM_ContentTime, "000000") && put(DCM_SeriesNumber, "1") &&
            put(DCM_InstanceNumber, "1") && put(DCM_ImageType, "ORIGINAL\\PRIMARY\\AXIAL\\NONE") &&
            put(DCM_PhotometricInterpretation, "MONOCHROME2") &&
            put(DCM_NumberOfFrames, std::to_string(frames)) &&
            set.putAndInsertUint16(DCM_SamplesPerPixel, 1).good() &&
            set.putAndInsertUint16(DCM_Rows, kSide).good() &&
            set.putAndInsertUint16(DCM_Columns, kSide).good() &&
            set.putAndInsertUint16(DCM_BitsAllocated, 16).good() &&
            set.putAndInsertUint16(DCM_BitsStored, 12).good() &&
            set.putAndInsertUint16(DCM_HighBit, 11).good() &&
            set.putAndInsertUint16(DCM_PixelRepresentation, 0).good();
  // Stays null when an earlier step failed; the && chain then ends before `*shared` is reached.
  DcmItem* shared = nullptr;
  ok = ok && set.findOrCreateSequenceItem(DCM_SharedFunctionalGroupsSequence, shared, 0).good() &&
       PutGroup(*shared, DCM_PixelMeasuresSequence, DCM_PixelSpacing, "0.3\\0.3") &&
       PutGroup(*shared, DCM_PixelMeasuresSequence, DCM_SliceThickness, "0.5") &&
       PutGroup(*shared, DCM_PlaneOrientationSequence, DCM_ImageOrientationPatient,
                "1\\0\\0\\0\\1\\0") &&
       PutGroup(*shared, DCM_PixelValueTransformationSequence, DCM_RescaleIntercept, "-1024") &&
       PutGroup(*shared, DCM_PixelValueTransformationSequence, DCM_RescaleSlope, "1") &&
       PutGroup(*shared, DCM_PixelValueTransformationSequence, DCM_RescaleType, "HU");
  // Items are asked for in rising order, so item i is always the next one to append.
  for (int i = 0; ok && i < frames; ++i) {
    DcmItem* own = nullptr;
    char position[64];
    // Half of 64 pixels of 0.3 mm is 9.6, which centres the frame on the axis; frame 3 gets
    // "-9.6\-9.6\1.5".
    std::snprintf(position, sizeof position, "-9.6\\-9.6\\%g", 0.5 * i);
    ok = set.findOrCreateSequenceItem(DCM_PerFrameFunctionalGroupsSequence, own, i).good() &&
         PutGroup(*own, DCM_PlanePositionSequence, DCM_ImagePositionPatient, position) &&
         PutGroup(*own, DCM_FrameContentSequence, DCM_InStackPositionNumber,
                  std::to_string(i + 1));
  }
  std::vector<Uint16> pixels(static_cast<size_t>(kSide) * kSide * frames);
  // The mask keeps each sample within the 12 stored bits: k = 585 gives 4095, and k = 586 gives
  // 4102, which wraps to 6.
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<Uint16>((k * 7) & 0x0FFF);
  ok = ok && set.putAndInsertUint16Array(DCM_PixelData, pixels.data(), pixels.size()).good();
  return ok && file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good();
}

// Writes the file on the first request for a frame count and remembers its path, because the
// benchmark function may be entered several times for one size. A failure is remembered too, as an
// empty path, and not tried again. The returned reference stays valid, since a map's elements
// don't move when others are added.
const std::string& FileOf(int frames) {
  static std::map<int, std::string> made;
  auto found = made.find(frames);
  if (found != made.end()) return found->second;
  std::error_code ec;
  fs::create_directories(Folder(), ec);
  const std::string path = (Folder() / ("frames-" + std::to_string(frames) + ".dcm")).string();
  return made[frames] = WriteFrames(frames, path) ? path : std::string();
}

// Mean seconds of one load, by frame count: filled by BM_LoadFrames, read by main once the
// benchmarks are over.
std::map<int, double>& MeanSeconds() {
  static std::map<int, double> seconds;
  return seconds;
}

void BM_LoadFrames(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  // Fetched before the clock starts, so that writing the file isn't counted.
  const std::string& path = FileOf(frames);
  if (path.empty()) {
    state.SkipWithError("the multi-frame file could not be written");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // A new object and job for each pass; their making and destruction are part of the time.
    VoruzoMedicalObject3D object;
    VolumeLoadingJob job;
    if (!job.Load(&object, {path})) state.SkipWithError("the load failed");
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Guards the divisions below against a run without iterations.
  if (state.iterations() == 0) return;
  // A later run of the same size replaces the figure of an earlier one.
  MeanSeconds()[frames] = seconds / state.iterations();
  // For example, 2 s for 4 loads of 1,000 frames gives 500 microseconds a frame.
  state.counters["us_per_frame"] = 1e6 * seconds / state.iterations() / frames;
}

BENCHMARK(BM_LoadFrames)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchsupport::RunBenchmarks(&argc, argv);
  const auto& seconds = MeanSeconds();
  // Either size may be absent, for instance when a filter left it out; `at` would then throw, so
  // `count` is asked first.
  if (seconds.count(1000) && seconds.count(4000) && seconds.at(1000) > 0)
    std::printf("4000 frames over 1000 frames: %.2f\n", seconds.at(4000) / seconds.at(1000));
  std::error_code ec;
  // With the error code a failed removal doesn't throw, and the exit code stays 0.
  fs::remove_all(Folder(), ec);
  return 0;
}
