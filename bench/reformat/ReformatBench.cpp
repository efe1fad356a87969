// Timing program of the reformat to a new DICOM series and of the slicing tool's series on turned
// planes (not a Google Benchmark: one round takes seconds and each one needs a fresh source).
//
// Reformat: a 512 x 512 x 400 CT volume of 0.3 mm voxels (the shared phantom's 28 slices
// interpolated along z) with its oriented planes turned 15 degrees about z and 10 about x is
// (a) reformatted and written as the 3D view's reformat command does it, from the registered
// medical object through the view actions, (b) reformatted alone (the whole-volume reslice into
// a separate buffer) and (c) written alone (the DICOM volume writer on (b)'s voxels, with the
// request the command makes). Printed: each figure, a / (b + c), wall and process CPU time.
//
// Slicing (needs an X display, e.g. xvfb-run): a slice-maker layout of the three oriented views
// (512 x 512 each) over the same voxels and turned planes; 200 slices of the first view made by
// the print controller as the slicing tool asks for them (sliced images, common size, reference
// images of the two other views), the sliced series alone, and 200 plain vtkImageReslice runs of
// the same planes, each output copied out.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" bench_reformat [rounds [reformat|slicing]]
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>

#include <wx/log.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <vtkImageData.h>
#include <vtkImageReslice.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

#include "../support/VisuBenchVolume.h"
#include "OffscreenViewWindow.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/medical/VisuLibraryVolume.h"
#include "appcore/medical/VolumeInformation.h"
#include "appcore/medical/loading/DicomVolumeWriter.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "gui/views/ViewActions.h"
#include "image/ZDBuffer.h"
#include "visu/context/LayoutImages.h"
#include "visu/context/WholeVolumeReformat.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/interaction/CutPlaneOriented.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/SlicedImageSeries.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"
#include "../support/BenchOutput.h"
#include "../support/KeepGlDriverLoaded.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSize = 512;
// The tests' quick run takes 40 slices and a 20-slice series (same code path, a tenth of the work).
const int kDepth = benchsupport::QuickRun() ? 40 : 400;
constexpr double kVoxel = 0.3;  // mm
constexpr double kPi = 3.14159265358979323846;
const int kSeriesSlices = benchsupport::QuickRun() ? 20 : 200;

// Wall and process CPU time of one measured stretch, in milliseconds.
struct Span {
  double wall = 0, cpu = 0;
};

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <class F>
Span Time(F f) {
  const double cpu = CpuMs();
  const auto start = Clock::now();
  f();
  Span s;
  s.wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  s.cpu = CpuMs() - cpu;
  return s;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// ---- the source volume -------------------------------------------------------------------------

struct Phantom {
  std::string firstFile;        // the source file the new series is derived from
  std::vector<uint16_t> voxels;  // kSize x kSize x kDepth stored values (12 bits, HU + 1024)
};

// The phantom's slices in position order, interpolated linearly to kDepth slices.
bool LoadPhantom(const std::string& folder, Phantom& out) {
  std::vector<std::pair<double, std::vector<uint16_t>>> slices;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().filename().string().rfind("I", 0) != 0) continue;
    DcmFileFormat file;
    const Uint16* pixels = nullptr;
    unsigned long count = 0;
    Float64 z = 0;
    DcmDataset* set = file.getDataset();
    if (file.loadFile(entry.path().c_str()).bad() ||
        set->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad() ||
        count != size_t(kSize) * kSize || set->findAndGetFloat64(DCM_ImagePositionPatient, z, 2).bad())
      continue;
    slices.emplace_back(z, std::vector<uint16_t>(pixels, pixels + count));
    if (out.firstFile.empty() || entry.path().string() < out.firstFile)
      out.firstFile = entry.path().string();
  }
  if (slices.size() < 2) return false;
  std::sort(slices.begin(), slices.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const size_t plane = size_t(kSize) * kSize;
  out.voxels.resize(plane * kDepth);
  for (int z = 0; z < kDepth; ++z) {
    const double t = double(z) * (slices.size() - 1) / (kDepth - 1);
    const size_t i = std::min(size_t(t), slices.size() - 2);
    const double f = t - double(i);
    const uint16_t* a = slices[i].second.data();
    const uint16_t* b = slices[i + 1].second.data();
    uint16_t* to = out.voxels.data() + plane * z;
    for (size_t k = 0; k < plane; ++k)
      to[k] = static_cast<uint16_t>(std::lround(a[k] * (1 - f) + b[k] * f));
  }
  return true;
}

// R = rotation of 15 degrees about z, then 10 degrees about x, row by row: no plane stays
// square to a volume axis.
void TurnMatrix(double r[9]) {
  const double a = 15 * kPi / 180, b = 10 * kPi / 180;
  const double z[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  const double x[9] = {1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[3 * i + j] = 0;
      for (int k = 0; k < 3; ++k) r[3 * i + j] += x[3 * i + k] * z[3 * k + j];
    }
}

// The oriented planes as the user leaves them after turning: each plane's start axes (row,
// column, normal) turned by R about the volume's centre. A plane's matrix holds its image's first
// corner as translation; `corners` gives each plane's unturned corner (the whole-volume reformat
// reads the normals only, and takes the centre without them).
void TurnOrientedPlanes(CContextVolume* context, const double centre[3],
                        const double (*corners)[3] = nullptr) {
  static const double kStartAxes[3][9] = {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                                          {1, 0, 0, 0, 0, 1, 0, -1, 0},
                                          {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  double r[9];
  TurnMatrix(r);
  context->SetOrientedCenter(centre);
  for (int k = 0; k < 3; ++k) {
    double m[16] = {0};
    m[15] = 1;
    for (int column = 0; column < 3; ++column)
      for (int row = 0; row < 3; ++row) {
        double v = 0;
        for (int j = 0; j < 3; ++j) v += r[3 * row + j] * kStartAxes[k][3 * column + j];
        m[4 * row + column] = v;
      }
    for (int row = 0; row < 3; ++row) {
      double turned = 0;
      for (int j = 0; j < 3; ++j) turned += r[3 * row + j] * (corners ? corners[k][j] - centre[j] : 0.0);
      m[4 * row + 3] = centre[row] + turned;
    }
    context->SetOrientedMatrix(k, m);
  }
}

// Runs what the library handed to the GUI thread until the volume's 3D image is built.
bool WaitFor3DBuild(CVisuVolume* volume, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    RunPendingVisuTasks();
    if (volume->GetLoader() && volume->GetLoader()->IsReady()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The phantom volume loaded into the registered medical object as a load delivers it, its
// planes turned and its 3D image built (as long after opening, when the user reformats).
VoruzoMedicalObject3D* OpenSource(const Phantom& phantom) {
  RemoveMedicalObject(phantom.firstFile);
  RunPendingVisuTasks(true);
  VoruzoMedicalObject3D* object = GetOrCreateMedicalObject(phantom.firstFile);
  if (!object || !object->CreateVolume(kSize, kSize, kDepth, 12, false)) return nullptr;
  const size_t plane = size_t(kSize) * kSize;
  for (int z = 0; z < kDepth; ++z)
    if (!object->SetSlice(z, phantom.voxels.data() + plane * z, plane * 2)) return nullptr;
  VolumeInformation info;
  info.patientName = "Reformat^Bench";
  for (double& v : info.voxelSize) v = kVoxel;
  const double orientation[6] = {1, 0, 0, 0, 1, 0};
  std::copy(orientation, orientation + 6, info.orientation);
  info.rescaleIntercept = -1024;
  info.windowCenter = 400;
  info.windowWidth = 2000;
  info.orientationValid = info.voxelSizeValid = true;
  if (!object->SetInformation(info) || !object->HandOverVolume()) return nullptr;
  CVisuVolume* volume = GetCurrentVisuVolume();
  if (!volume || !volume->GetManager() || !volume->GetManager()->GetContext()) return nullptr;
  const double centre[3] = {(kSize - 1) * kVoxel / 2, (kSize - 1) * kVoxel / 2,
                            (kDepth - 1) * kVoxel / 2};
  TurnOrientedPlanes(volume->GetManager()->GetContext(), centre);
  if (!WaitFor3DBuild(volume, 300)) std::fprintf(stderr, "the source's 3D image was not built\n");
  return object;
}

size_t CountFiles(const fs::path& folder) {
  size_t n = 0;
  std::error_code error;
  for (const auto& e : fs::directory_iterator(folder, error))
    if (e.is_regular_file()) ++n;
  return n;
}

struct ReformatRound {
  Span whole, reformat, write;
  // Of (a): the reslice inside the command, and the 3D build it started meanwhile.
  bool ok = false;
};

ReformatRound RunReformatRound(const Phantom& phantom, const fs::path& work, int round) {
  ReformatRound result;
  bool failed = false;
  ZenaraDental::SetMessageBoxHook([&failed](const wxString& text, const wxString&, long) {
    std::fprintf(stderr, "message: %s\n", text.utf8_str().data());
    failed = true;
    return wxOK;
  });

  // (a) the command as the 3D view runs it for the reformat tool.
  VoruzoMedicalObject3D* object = OpenSource(phantom);
  if (!object) return result;
  const fs::path wholeFolder = work / ("VOL_whole" + std::to_string(round));
  fs::create_directories(wholeFolder);
  const ZenaraDental::VoruzoParamReformat request(phantom.firstFile,
                                                  (wholeFolder / "3DSlice.dcm").string(), kVoxel);
  result.whole = Time([&] { VoruzoViewActions::Get()->ReformatVolume(request, nullptr); });
  const size_t written = CountFiles(wholeFolder);
  if (failed || written != size_t(kDepth)) {
    std::fprintf(stderr, "the reformat command wrote %zu files\n", written);
    return result;
  }
  // The new volume's 3D image is built after the command; not part of the figures.
  WaitFor3DBuild(GetCurrentVisuVolume(), 300);
  fs::remove_all(wholeFolder);

  // (b) the whole-volume reslice alone, into a buffer of its own.
  object = OpenSource(phantom);
  if (!object) return result;
  CVisuVolume* volume = GetCurrentVisuVolume();
  CVolumeBuffer target;
  double matrix[16];
  std::copy(object->GetMappingMatrix(), object->GetMappingMatrix() + 16, matrix);
  CVisuPointList positions;
  ReformatSliceRecords records;
  bool resliced = false;
  result.reformat = Time([&] {
    resliced = ReformatWholeVolume(volume, &target, kVoxel, matrix, positions, records);
  });
  if (round == 0 && !records.empty())
    std::printf("  first new slice: rows along %.3f %.3f %.3f, columns along %.3f %.3f %.3f\n",
                records[0][0], records[0][1], records[0][2], records[0][3], records[0][4],
                records[0][5]);
  if (!resliced || target.depth != kDepth) {
    std::fprintf(stderr, "the reformat alone failed\n");
    return result;
  }

  // (c) the writer alone on those voxels, with the request the command makes.
  const fs::path writeFolder = work / ("VOL_write" + std::to_string(round));
  fs::create_directories(writeFolder);
  DicomExportRequest write;
  write.sourcePath = phantom.firstFile;
  write.outputPath = (writeFolder / "3DSlice.dcm").string();
  write.seriesDescription = "3D reformat";
  for (double& s : write.spacing) s = kVoxel;
  std::copy(matrix, matrix + 16, write.imageToEquipmentMatrix);
  write.windowCenter = 400;
  write.windowWidth = 2000;
  for (const CVisuPoint& p : positions) write.slicePositions.push_back({p.x, p.y, p.z});
  for (const auto& o : records) write.sliceOrientations.push_back({o.begin(), o.end()});
  std::string first;
  result.write = Time([&] { first = WriteVolumeToDicom(target, write); });
  if (first.empty() || CountFiles(writeFolder) != size_t(kDepth)) {
    std::fprintf(stderr, "the writer alone failed\n");
    return result;
  }
  fs::remove_all(writeFolder);
  RemoveMedicalObject(phantom.firstFile);
  RunPendingVisuTasks(true);
  ZenaraDental::SetMessageBoxHook(nullptr);
  result.ok = true;
  return result;
}

// ---- the slicing tool's series -------------------------------------------------------------

const char kOrientedLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_ORIENTED\"/><Group>"
    "<View type=\"PL_O1\" posX=\"0\" posY=\"0\" sizeX=\"0.3334\" sizeY=\"1\"/>"
    "<View type=\"PL_O2\" posX=\"0.3334\" posY=\"0\" sizeX=\"0.3333\" sizeY=\"1\"/>"
    "<View type=\"PL_O3\" posX=\"0.6667\" posY=\"0\" sizeX=\"0.3333\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

struct SlicingRound {
  Span tool, series, plain;
  size_t images = 0, seriesImages = 0;
  int width = 0, height = 0;
  int plainWidth = 0, plainHeight = 0;
  double middleMean = 0;
};

struct SlicingSetup {
  CVisuVolume* volume = nullptr;
  COffscreenViewWindow host{3 * kSize, kSize};
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* view = nullptr;
  CPrintController* controller = nullptr;
  // Per slice of the series: its reslice axes and output box, for the plain reslices.
  std::vector<std::array<double, 16>> axes;
  double origin[3] = {0, 0, 0}, spacing[3] = {1, 1, 1};
  int extent[6] = {0, 0, 0, 0, 0, 0};

  ~SlicingSetup() {
    if (layout && volume) volume->GetManager()->RemoveLayout(layout.get());
    layout.reset();
    if (volume) ReleaseVisuVolume(volume);
    RunPendingVisuTasks(true);
  }
};

bool PrepareSlicing(const Phantom& phantom, SlicingSetup& s) {
  const size_t plane = size_t(kSize) * kSize;
  s.volume = LoadBenchVolume(kSize, kSize, kDepth, kVoxel, 400, 2000, [&](int x, int y, int z) {
    return phantom.voxels[plane * z + size_t(y) * kSize + x];
  });
  if (!s.volume) return false;
  const double centre[3] = {(kSize - 1) * kVoxel / 2, (kSize - 1) * kVoxel / 2,
                            (kDepth - 1) * kVoxel / 2};
  s.layout = CVisuLayout::New(&s.host);
  if (!s.layout || !s.layout->CreateLayout(nullptr, kOrientedLayout, "", true)) return false;
  s.layout->SetVisuManager(s.volume->GetManager()->GetViewManager());
  if (!s.layout->Update()) return false;
  for (CPipelineWnd* w : s.layout->GetViews())
    if (auto* v = dynamic_cast<CPipeline2D*>(w)) {
      v->Render(true);
      if (v->GetPipelineType() == PL_O1) s.view = v;
    }
  s.controller = s.layout->GetSliceMaker();
  if (!s.view || !s.controller || !s.controller->GetSlicer()) return false;
  // The views placed the planes square to the volume's axes: the user turns them (as a restored
  // context does), about the centre where they cross.
  auto* planes = s.volume->GetManager()->GetCutPlanes();
  auto* oriented = planes ? dynamic_cast<CCutPlaneOriented*>(planes->GetCutPlane(kCutPlaneOriented))
                          : nullptr;
  if (!oriented) return false;
  double corners[3][3];
  for (int k = 0; k < 3; ++k) {
    double m[16];
    if (!oriented->GetOrientedAxes(k, m)) return false;
    for (int row = 0; row < 3; ++row) corners[k][row] = m[4 * row + 3];
  }
  TurnOrientedPlanes(s.volume->GetManager()->GetContext(), centre, corners);
  if (!oriented->RestoreAxes()) return false;
  for (CPipelineWnd* w : s.layout->GetViews())
    if (auto* v = dynamic_cast<CPipeline2D*>(w)) {
      v->GetPipelineData()->Update();
      v->UpdateTransform();
      v->Render(true);
    }

  // kSeriesSlices slices 0.3 mm apart around the plane's centre, along its turned normal.
  if (!s.controller->SetSlicedImagesSpacing(s.view, kVoxel)) return false;
  // The view's own normal: the turned planes' first one.
  vtkMatrix4x4* shown = s.view->GetPipelineData()->GetResliceAxes(0);
  if (!shown) return false;
  const double normal[3] = {shown->GetElement(0, 2), shown->GetElement(1, 2), shown->GetElement(2, 2)};
  std::printf("slicing: the first view's normal %.3f %.3f %.3f\n", normal[0], normal[1], normal[2]);
  double ends[2][3];
  for (int k = 0; k < 3; ++k) {
    ends[0][k] = centre[k] - kSeriesSlices / 2 * kVoxel * normal[k];
    ends[1][k] = centre[k] + ((kSeriesSlices / 2 - 1) * kVoxel + 1e-6) * normal[k];
  }
  CCutPlaneSlicerCartesian* slicer = s.controller->GetSlicer()->GetOrientedSlicer();
  if (!slicer->SetRecord(0, ends[0]) || !slicer->SetRecord(1, ends[1])) return false;

  // The planes of the series, read from the view's own slicing geometry.
  CVisuPositions positions[2];
  std::copy(ends[0], ends[0] + 3, positions[0].point);
  std::copy(ends[1], ends[1] + 3, positions[1].point);
  std::unique_ptr<CPipelineData> pipeline;
  const double unit[3] = {1, 1, 1};
  const int n = CSlicedImageSeries::CreateSlicingPipeline(pipeline, PL_O1, s.view->GetPipelineData(),
                                                          positions, kVoxel, 0, unit);
  if (n != kSeriesSlices) {
    std::fprintf(stderr, "the series has %d slices\n", n);
    return false;
  }
  for (int i = 0; i < n; ++i) {
    vtkImageData* slice = pipeline->GetSliceOutput(i);
    vtkMatrix4x4* m = pipeline->GetSliceAxes();
    if (!slice || !m) return false;
    std::array<double, 16> a;
    for (int k = 0; k < 16; ++k) a[size_t(k)] = m->GetElement(k / 4, k % 4);
    s.axes.push_back(a);
    if (i == 0) {
      slice->GetOrigin(s.origin);
      slice->GetSpacing(s.spacing);
      slice->GetExtent(s.extent);
    }
  }
  return true;
}

SlicingRound RunSlicingRound(SlicingSetup& s) {
  SlicingRound result;
  {
    CVisuImageContainerList list;
    result.tool = Time([&] { s.controller->CreateSlicedImages(s.view, list, nullptr); });
    result.images = list.size();
    if (!list.empty() && list.front().image) {
      result.width = list.front().image->width;
      result.height = list.front().image->height;
    }
    // The middle slice's mean stored value: the series cuts the head, not the air around it.
    const size_t middle = std::min<size_t>(kSeriesSlices / 2, list.size());
    if (middle < list.size() && list[middle].image && list[middle].image->bits == 16) {
      const ZDImage& image = *list[middle].image;
      double sum = 0;
      for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(image.planes[0] + image.RowOffset(y));
        for (int x = 0; x < image.width; ++x) sum += row[x];
      }
      result.middleMean = sum / (double(image.width) * image.height);
      // ZD_BENCH_SNAPSHOT names a file for that slice as an 8-bit grey picture (soft window).
      if (const char* snapshot = std::getenv("ZD_BENCH_SNAPSHOT"))
        if (FILE* f = std::fopen(snapshot, "wb")) {
          std::fprintf(f, "P5 %d %d 255\n", image.width, image.height);
          for (int y = 0; y < image.height; ++y) {
            const auto* row = reinterpret_cast<const uint16_t*>(image.planes[0] + image.RowOffset(y));
            for (int x = 0; x < image.width; ++x)
              std::fputc(std::clamp((row[x] - 824) * 255 / 800, 0, 255), f);
          }
          std::fclose(f);
        }
    }
  }
  {
    CSlicedImageSeries series(s.controller);
    CVisuPositions positions[2];
    s.controller->GetSlicer()->GetRange(s.view, positions[0].point, positions[1].point);
    CVisuImageContainerList list;
    result.series = Time([&] {
      series.MakeSlicedImages(s.view, positions, kVoxel, 0, list, nullptr);
    });
    result.seriesImages = list.size();
  }
  {
    vtkNew<vtkImageReslice> reslice;
    reslice->SetInputData(s.volume->GetImage2D());
    reslice->SetInterpolationModeToLinear();
    reslice->SetOutputDimensionality(2);
    reslice->TransformInputSamplingOff();
    reslice->SetOutputOrigin(s.origin);
    reslice->SetOutputSpacing(s.spacing);
    reslice->SetOutputExtent(s.extent);
    vtkNew<vtkMatrix4x4> axes;
    reslice->SetResliceAxes(axes);
    std::vector<vtkSmartPointer<vtkImageData>> copies;
    result.plain = Time([&] {
      for (const auto& a : s.axes) {
        axes->DeepCopy(a.data());
        reslice->Modified();
        reslice->Update();
        auto copy = vtkSmartPointer<vtkImageData>::New();
        copy->DeepCopy(reslice->GetOutput());
        copies.push_back(copy);
      }
    });
    if (!copies.empty()) {
      result.plainWidth = copies.front()->GetDimensions()[0];
      result.plainHeight = copies.front()->GetDimensions()[1];
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::PrintFiguresAsTheyCome();
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // "reformat" or "slicing" runs that part alone.
  const std::string only = argc > 2 ? argv[2] : "";
  const std::string folder = std::string(ZD_TESTDATA_DIR) + "/ct-head-phantom-28";
  // The library's log lines and boxes go nowhere: nobody answers a box here.
  wxLog::DontCreateOnDemand();
  delete wxLog::SetActiveTarget(nullptr);
  SetVisuVolumeProvider(&VisuLibraryVolumeProvider());

  Phantom phantom;
  if (!LoadPhantom(folder, phantom)) {
    std::printf("skipped: the shared phantom series is not in %s\n", folder.c_str());
    return 0;
  }
  const fs::path work = fs::temp_directory_path() / ("zd-bench-reformat-" + std::to_string(getpid()));
  fs::create_directories(work);

  std::printf("reformat of %d x %d x %d (%.1f mm), planes turned 15 deg about z and 10 about x\n",
              kSize, kSize, kDepth, kVoxel);
  std::vector<double> a, b, c, ratio, acpu, bcpu, ccpu;
  for (int r = 0; r < rounds && only != "slicing"; ++r) {
    const ReformatRound round = RunReformatRound(phantom, work, r);
    if (!round.ok) {
      std::printf("reformat round %d failed\n", r);
      break;
    }
    a.push_back(round.whole.wall);
    b.push_back(round.reformat.wall);
    c.push_back(round.write.wall);
    acpu.push_back(round.whole.cpu);
    bcpu.push_back(round.reformat.cpu);
    ccpu.push_back(round.write.cpu);
    ratio.push_back(round.whole.wall / (round.reformat.wall + round.write.wall));
    std::printf(
        "  round %d: (a) command %.0f ms (cpu %.0f), (b) reformat %.0f ms (cpu %.0f), (c) writer "
        "%.0f ms (cpu %.0f); a / (b + c) = %.2f (cpu %.2f)\n",
        r, round.whole.wall, round.whole.cpu, round.reformat.wall, round.reformat.cpu,
        round.write.wall, round.write.cpu, ratio.back(),
        round.whole.cpu / (round.reformat.cpu + round.write.cpu));
    std::fflush(stdout);
  }
  if (!a.empty())
    std::printf(
        "median: (a) %.0f ms (cpu %.0f), (b) %.0f ms (cpu %.0f), (c) %.0f ms (cpu %.0f); "
        "a / (b + c) = %.2f\n",
        Median(a), Median(acpu), Median(b), Median(bcpu), Median(c), Median(ccpu), Median(ratio));
  ClearMedicalObjects();
  RunPendingVisuTasks(true);
  SetVisuVolumeProvider(nullptr);
  fs::remove_all(work);

  if (only == "reformat") return 0;
  if (!std::getenv("DISPLAY")) {
    std::printf("slicing skipped: no X display (run under xvfb-run)\n");
    return 0;
  }
  benchsupport::KeepGlDriverLoaded();
  SlicingSetup setup;
  if (!PrepareSlicing(phantom, setup)) {
    std::printf("slicing: the views could not be prepared\n");
    return 1;
  }
  std::printf("slicing: %d slices of the first oriented view (turned), 0.3 mm apart\n",
              kSeriesSlices);
  std::vector<double> tool, series, plain;
  for (int r = 0; r < rounds; ++r) {
    const SlicingRound round = RunSlicingRound(setup);
    tool.push_back(round.tool.wall);
    series.push_back(round.series.wall);
    plain.push_back(round.plain.wall);
    std::printf(
        "  round %d: slicing tool %.0f ms (cpu %.0f, %zu images of %d x %d), sliced series %.0f "
        "ms (cpu %.0f, %zu images), plain reslices %.0f ms (cpu %.0f, %d x %d); tool / plain "
        "%.2f, series / plain %.2f; middle slice mean %.0f\n",
        r, round.tool.wall, round.tool.cpu, round.images, round.width, round.height,
        round.series.wall, round.series.cpu, round.seriesImages, round.plain.wall, round.plain.cpu,
        round.plainWidth, round.plainHeight, round.tool.wall / round.plain.wall,
        round.series.wall / round.plain.wall, round.middleMean);
    std::fflush(stdout);
  }
  std::printf("median: slicing tool %.0f ms, sliced series %.0f ms, plain %.0f ms; tool / plain "
              "%.2f\n",
              Median(tool), Median(series), Median(plain), Median(tool) / Median(plain));
  return 0;
}
