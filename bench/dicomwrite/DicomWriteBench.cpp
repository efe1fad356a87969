// Writing DICOM through adapter kind 0 beside DCMTK doing the same work: one 512 x 512 16-bit
// CT slice (the shared series' I10) written as JPEG Lossless, first-order prediction, against
// DCMTK's JPEG codec (the codec of dcmcjpeg) encoding and saving the same slice; and a DICOMDIR
// made over a folder of files beside dcmmkdir over the same folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/fileadapter/DicomFileDataAdapter.h"
#include "dataaccess/fileadapter/EtiamDirDataAdapter.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcuid.h"
#include "dcmtk/dcmjpeg/djencode.h"
#include "dcmtk/dcmjpeg/djrplol.h"
#include "../support/BenchMain.h"
#include "../support/SharedTestData.h"

namespace {

namespace fs = std::filesystem;
using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

std::string Slice() {
  return std::string(ZD_TESTDATA_DIR) + "/ct-head-phantom-28/I10";
}

// Each folder sits under one root named after the process ID, so process 4321 asking for "ours"
// gets zd-bench-4321/ours in the temporary directory, and main can remove the whole root at once.
// A folder that already exists is accepted, so repeated calls with the same name give the same
// path.
std::string Folder(const char* name) {
  const fs::path folder = fs::temp_directory_path() / ("zd-bench-" + std::to_string(getpid())) / name;
  fs::create_directories(folder);
  return folder.string();
}

// The slice's rows with every frame decoded, kept for the whole run.
struct SliceRows {
  PatientDataSet dataSet;
  // Points to a row filled together with dataSet, so the two are kept in one object. It stays null
  // when the fill fails, gives any number of rows but one, or the row is not an image row.
  ImageDataRow* image = nullptr;
  SliceRows() {
    std::unique_ptr<DataAdapter> reader(DataAdapter::Create(DataAdapterKind::ZediduFile, Slice()));
    DataRowCollection rows;
    const int32_t a = DicomFillOption::AllFrames, b = 0, c = 1, d = 0, sop = 0;
    if (reader && reader->Fill(dataSet, rows, &a, &b, &c, &d, &sop) && rows.Count() == 1)
      image = dynamic_cast<ImageDataRow*>(rows.First());
  }
};

void BM_WriteJpegLosslessSlice(benchmark::State& state) {
  if (const std::string missing = benchsupport::MissingPhantom(ZD_TESTDATA_DIR); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  // The library may call this function several times while it settles the iteration count. The
  // static object reads the slice on the first call alone, and outside the timed loop.
  static SliceRows slice;
  if (slice.image == nullptr) {
    state.SkipWithError("the phantom slice could not be read");
    return;
  }
  const std::string path = Folder("ours") + "/slice.dcm";
  const TransferSyntax::Enum syntax =
      TransferSyntax::JPEGLosslessNonHierarchicalFirstOrderPrediction_Process14;
  for (auto _ : state) {
    // Every pass creates its own writer for the same path, so the figure covers creating the
    // adapter as well as encoding and saving.
    std::unique_ptr<DataAdapter> writer(DataAdapter::Create(DataAdapterKind::EtiamFile, path));
    if (!writer || !writer->WriteImage(slice.image, &syntax, 0)) {
      state.SkipWithError("write failed");
      return;
    }
  }
  // A rate counter is divided by the measured time: 50 iterations in 2 seconds are shown as 25.
  state.counters["slices_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteJpegLosslessSlice)->Unit(benchmark::kMillisecond);

void BM_DcmtkJpegLosslessSlice(benchmark::State& state) {
  if (const std::string missing = benchsupport::MissingPhantom(ZD_TESTDATA_DIR); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  DcmFileFormat source;
  if (source.loadFile(Slice().c_str()).bad()) {
    state.SkipWithError("the phantom slice could not be read");
    return;
  }
  // Brings Pixel Data into memory now, since loadFile leaves large values in the file until they
  // are asked for; otherwise that disk read would fall into the timed loop.
  source.loadAllDataIntoMemory();
  // chooseRepresentation can encode to JPEG only while the codecs are registered, so this comes
  // before the loop and cleanup after it.
  DJEncoderRegistration::registerCodecs();
  const std::string path = Folder("dcmtk") + "/slice.dcm";
  // Selection value 1 predicts each sample from its left neighbour, and point transform 0 drops no
  // low bits.
  const DJ_RPLossless parameter(1, 0);
  for (auto _ : state) {
    // A fresh copy for every pass: the data set keeps a representation once it is made, so a
    // reused one would already be encoded on the second pass.
    DcmFileFormat file(source);
    if (file.getDataset()->chooseRepresentation(EXS_JPEGProcess14SV1, &parameter).bad() ||
        file.saveFile(path.c_str(), EXS_JPEGProcess14SV1).bad()) {
      state.SkipWithError("DCMTK write failed");
      return;
    }
  }
  DJEncoderRegistration::cleanup();
  state.counters["slices_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DcmtkJpegLosslessSlice)->Unit(benchmark::kMillisecond);

// A folder of `count` copies of the slice, each with instance UIDs of its own, in a layout the
// general-purpose profile accepts.
std::string FileSet(int count) {
  const std::string folder = Folder(("set" + std::to_string(count)).c_str());
  // An existing IMAGES folder means the set was made earlier in this run, which lets both DICOMDIR
  // benchmarks work on the same files.
  if (fs::exists(folder + "/IMAGES")) return folder;
  DcmFileFormat file;
  // An empty path tells the caller that the set could not be made.
  if (file.loadFile(Slice().c_str()).bad()) return std::string();
  fs::create_directories(folder + "/IMAGES");
  char uid[100];
  for (int i = 0; i < count; ++i) {
    dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT);
    file.getDataset()->putAndInsertString(DCM_SOPInstanceUID, uid);
    // The file meta information must name the same instance as the data set, so both take the new
    // UID.
    file.getMetaInfo()->putAndInsertString(DCM_MediaStorageSOPInstanceUID, uid);
    file.getDataset()->putAndInsertString(DCM_InstanceNumber, std::to_string(i + 1).c_str());
    const std::string name = folder + "/IMAGES/I" + std::to_string(i);
    if (file.saveFile(name.c_str(), EXS_LittleEndianExplicit).bad()) return std::string();
  }
  return folder;
}

void BM_CreateDicomDir(benchmark::State& state) {
  if (const std::string missing = benchsupport::MissingPhantom(ZD_TESTDATA_DIR); !missing.empty()) {
    state.SkipWithError(missing.c_str());
    return;
  }
  const std::string folder = FileSet(static_cast<int>(state.range(0)));
  if (folder.empty()) {
    state.SkipWithError("the phantom slice could not be read");
    return;
  }
  for (auto _ : state) {
    // Removed inside the loop so that each pass makes a new directory instead of meeting the
    // previous one; a missing file is no error here.
    fs::remove(folder + "/DICOMDIR");
    EtiamDirDataAdapter adapter(folder + "/DICOMDIR");
    if (!adapter.CreateDirectory(DicomDirProfile::GeneralCd)) {
      state.SkipWithError("DICOMDIR not created");
      return;
    }
  }
}
BENCHMARK(BM_CreateDicomDir)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Dcmmkdir(benchmark::State& state) {
  const std::string folder = FileSet(static_cast<int>(state.range(0)));
  if (folder.empty() || std::system("command -v dcmmkdir >/dev/null 2>&1") != 0) {
    state.SkipWithError("shared test data or dcmmkdir not found");
    return;
  }
  // Changing into the folder first makes the file IDs relative to it, as IMAGES\I0, and puts the
  // DICOMDIR there. The timing includes starting the shell and the tool.
  const std::string command = "cd '" + folder + "' && dcmmkdir -q +r IMAGES >/dev/null 2>&1";
  for (auto _ : state) {
    fs::remove(folder + "/DICOMDIR");
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("dcmmkdir failed");
      return;
    }
  }
}
BENCHMARK(BM_Dcmmkdir)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchsupport::RunBenchmarks(&argc, argv);
  std::error_code error;
  // Runs after the last benchmark, because they share these folders. With the error code passed
  // in, a failed removal does not throw.
  fs::remove_all(fs::temp_directory_path() / ("zd-bench-" + std::to_string(getpid())), error);
  return 0;
}
