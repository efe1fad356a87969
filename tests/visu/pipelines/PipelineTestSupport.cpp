/*
 * Builds the images, displayed volumes and layouts that the view tests draw, and reads the drawn
 * pixels back. LoadVisuVolume comes first, OpenLayout then attaches a layout to a manager reached
 * through that volume, and CloseVolume takes both down in reverse. The GL renderer kind and the
 * notification handler are set through static calls, so scope objects set them and put back a
 * fixed value, not the one found before. Makers that fail return null or leave `ok` false, so
 * callers test the result before drawing.
 */
#include "PipelineTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

#include <vtkImageData.h>
#include <vtkPNGWriter.h>
#include <vtkPoints.h>
#include <vtkPointData.h>
#include <vtkRenderWindow.h>
#include <vtkUnsignedCharArray.h>

#include <gtest/gtest.h>
#include <vtkRenderWindowInteractor.h>

#include "OffscreenViewWindow.h"
#include "StandaloneVisu.h"
#include "image/ZDBuffer.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "vtkext/Pipeline3DHelper.h"
#include "TestData.h"
#include "../../../bench/support/KeepGlDriverLoaded.h"

namespace pltest {

GLKindScope::GLKindScope(bool software) {
  VtkExtensionsAPI::SetGLRendererKind(software ? VtkExtensionsAPI::GLRendererKind::Software
                                               : VtkExtensionsAPI::GLRendererKind::Hardware);
}

// Goes back to Unknown rather than to the earlier kind, so an inner scope that ends also cancels
// the choice of an outer one.
GLKindScope::~GLKindScope() {
  VtkExtensionsAPI::SetGLRendererKind(VtkExtensionsAPI::GLRendererKind::Unknown);
}

// Two null images do not count as equal. The byte count below takes one component per voxel, as
// MakeRamp and LoadPhantom allocate.
bool SameImage(vtkImageData* a, vtkImageData* b) {
  if (!a || !b) return false;
  int ea[6], eb[6];
  a->GetExtent(ea);
  b->GetExtent(eb);
  // Extent and type are compared first, so that both buffers have the same length when memcmp
  // reads them.
  if (std::memcmp(ea, eb, sizeof ea) || a->GetScalarType() != b->GetScalarType()) return false;
  return std::memcmp(a->GetScalarPointer(), b->GetScalarPointer(),
                     static_cast<size_t>(a->GetNumberOfPoints()) * a->GetScalarSize()) == 0;
}

vtkSmartPointer<vtkImageData> MakeRamp(int nx, int ny, int nz, double sx, double sy, double sz) {
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(nx, ny, nz);
  image->SetSpacing(sx, sy, sz);
  image->AllocateScalars(VTK_SHORT, 1);
  auto* p = static_cast<short*>(image->GetScalarPointer());
  // The pointer simply advances, so the loops must keep VTK's memory order with x fastest. Voxel
  // (2, 3, 1) gets 2 + 21 + 31 - 500 = -446.
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) *p++ = static_cast<short>(i + 7 * j + 31 * k - 500);
  return image;
}

vtkSmartPointer<vtkImageData> LoadPhantom() {
  // The callers share this one image, so a test that writes to it changes what later tests in the
  // process see. A failed load is not remembered and is tried again.
  static vtkSmartPointer<vtkImageData> cached;
  if (cached) return cached;
  const std::string root = zdtest::TestDataDir();
  if (root.empty()) return nullptr;
  const std::string folder = root + "/ct-head-phantom-28";
  std::vector<int> numbers;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] == 'I') numbers.push_back(std::atoi(entry->d_name + 1));
    closedir(dir);
  }
  // The files' Image Position (checked with dcmdump) rises by 5 mm with the number in the name,
  // from -115.5\-1.85\696.21; pixel spacing 0.451171875; intercept -1024.
  std::sort(numbers.begin(), numbers.end());
  // The image is allocated for exactly 28 slices, so more files would write past its end and fewer
  // would leave slices unfilled.
  if (numbers.size() != 28) return nullptr;
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(512, 512, 28);
  image->SetSpacing(0.451171875, 0.451171875, 5.0);
  image->SetOrigin(-115.5, -1.85, 696.21);
  image->AllocateScalars(VTK_SHORT, 1);
  auto* out = static_cast<short*>(image->GetScalarPointer());
  for (size_t k = 0; k < numbers.size(); ++k) {
    ZDImage slice;
    if (!slice.Load(folder + "/I" + std::to_string(numbers[k]), nullptr, nullptr, kZDDetectByContent)) return nullptr;
    // The loops below read 512 two-byte values per row and write 512 rows, which only this size
    // and storage allow.
    if (slice.width != 512 || slice.height != 512 || slice.GetStorageBytes() != 2) return nullptr;
    for (int y = 0; y < 512; ++y) {
      const auto* row = reinterpret_cast<const uint16_t*>(slice.planes[0] + slice.RowOffset(y));
      // Applies the intercept: a stored 1024 becomes 0 and a stored 0 becomes -1024.
      for (int x = 0; x < 512; ++x) *out++ = static_cast<short>(row[x] - 1024);
    }
  }
  cached = image;
  return cached;
}

// Three bytes per pixel: with a width of 256, pixel (2, 1) starts at byte 3 * 258 = 774. The
// coordinates are not checked, and the pointer lasts only as long as the array.
const unsigned char* Pixels::At(int x, int y) const {
  return rgb->GetPointer(3 * (static_cast<vtkIdType>(y) * width + x));
}

Pixels Grab(vtkRenderWindow* window) {
  Pixels p;
  const int* size = window->GetSize();
  p.width = size[0];
  p.height = size[1];
  p.rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
  // The corner coordinates are inclusive, hence the -1. The first 0 after them asks for the back
  // buffer.
  window->GetPixelData(0, 0, p.width - 1, p.height - 1, 0, p.rgb, 0);
  return p;
}

void SavePng(const Pixels& pixels, const std::string& name) {
  // The result is ignored because the folder usually exists already. The path is relative to the
  // working directory.
  mkdir("screenshots", 0755);
  auto image = vtkSmartPointer<vtkImageData>::New();
  image->SetDimensions(pixels.width, pixels.height, 1);
  image->GetPointData()->SetScalars(pixels.rgb);
  auto writer = vtkSmartPointer<vtkPNGWriter>::New();
  writer->SetInputData(image);
  writer->SetFileName(("screenshots/" + name + ".png").c_str());
  writer->Write();
}

}  // namespace pltest

namespace {

// The GL driver kept loaded for the whole run, as the benchmarks' quick runs keep it (see there).
class KeepGlDriverLoaded : public ::testing::Environment {
 public:
  void SetUp() override { benchsupport::KeepGlDriverLoaded(); }
};

// Initialising this constant registers the environment before main runs the tests. GoogleTest owns
// the object and deletes it.
const auto* const kKeepGlDriverLoaded =
    ::testing::AddGlobalTestEnvironment(new KeepGlDriverLoaded);

}  // namespace

namespace pltest {

const char kFourViewsLayout[] =
    "<LayoutDescription><LayoutType type=\"LYT_3DACS\"/><Group>"
    "<View type=\"PL_Z\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_3D\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_X\" posX=\"0\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "<View type=\"PL_Y\" posX=\"0.5\" posY=\"0.5\" sizeX=\"0.5\" sizeY=\"0.5\"/>"
    "</Group></LayoutDescription>";

CVisuVolume* LoadVisuVolume(const VolumeShape& shape,
                            const std::function<uint16_t(int x, int y, int z)>& voxel,
                            const std::string& contextXml) {
  CVisuVolume* volume = CreateVisuVolume();
  if (!volume) {
    ADD_FAILURE() << "no displayed volume";
    return nullptr;
  }
  CVolumeBuffer* buffer = volume->ResetVolumeMemory();
  // Any value other than 1 is taken as two bytes per voxel, and for 8-bit voxels bitsStored is
  // ignored.
  const int bytes = shape.bytes == 1 ? 1 : 2;
  bool ok = volume->AllocateVolumeBuffer(buffer, shape.nx, shape.ny, shape.nz, bytes,
                                         bytes == 1 ? 8 : shape.bitsStored, shape.isSigned);
  std::vector<uint16_t> slice(static_cast<size_t>(shape.nx) * shape.ny);
  std::vector<uint8_t> narrow(slice.size());
  for (int z = 0; ok && z < shape.nz; ++z) {
    size_t i = 0;
    for (int y = 0; y < shape.ny; ++y)
      for (int x = 0; x < shape.nx; ++x) slice[i++] = voxel(x, y, z);
    if (bytes == 1) {
      // Keeps the low byte, so -60 held as 0xFFC4 becomes 0xC4, which is again -60 in signed 8
      // bits, while 300 becomes 44.
      for (size_t k = 0; k < slice.size(); ++k) narrow[k] = static_cast<uint8_t>(slice[k]);
      ok = volume->CopyVolumeSlice(buffer, z, narrow.data(), int64_t(narrow.size()));
    } else {
      ok = volume->CopyVolumeSlice(buffer, z, slice.data(), int64_t(slice.size()) * 2);
    }
  }
  ok = ok && volume->LoadVolumeBuffer(buffer);
  double slope = 1, intercept = shape.intercept, level = shape.level, width = shape.width;
  ok = ok && volume->SetVolumeData(shape.spacing, shape.orientation, shape.origin, slope, intercept, level,
                                   width, "", contextXml);
  if (!ok) {
    ADD_FAILURE() << "the library refused a " << shape.nx << " x " << shape.ny << " x " << shape.nz
                  << " volume";
    ReleaseVisuVolume(volume);
    // Run here as well, so that a refused volume leaves no pending work to the next test.
    RunPendingVisuTasks(true);
    return nullptr;
  }
  return volume;
}

std::unique_ptr<CVisuLayout> OpenLayout(CVisuVolume* volume, IViewWindow& host,
                                        const char* layoutXml, bool sliceMaker) {
  std::unique_ptr<CVisuLayout> layout = CVisuLayout::New(&host);
  if (!layout || !layout->CreateLayout(nullptr, layoutXml, "", sliceMaker)) {
    ADD_FAILURE() << "layout not made: " << layoutXml;
    return nullptr;
  }
  layout->SetVisuManager(volume->GetManager()->GetViewManager());
  if (!layout->Update()) {
    ADD_FAILURE() << "layout not updated: " << layoutXml;
    return nullptr;
  }
  return layout;
}

void CloseVolume(CVisuVolume*& volume, std::unique_ptr<CVisuLayout>& layout) {
  // The manager is reached through the volume, so the layout must leave it before the volume is
  // released. Either argument may be null.
  if (layout && volume) volume->GetManager()->RemoveLayout(layout.get());
  layout.reset();
  if (volume) ReleaseVisuVolume(volume);
  volume = nullptr;
  RunPendingVisuTasks(true);
}

ScopedVisuVolume::~ScopedVisuVolume() {
  std::unique_ptr<CVisuLayout> none;
  CloseVolume(v, none);
}

NotificationScope::NotificationScope(CVisuInterfaceNotification* handler) {
  CVisuInterface::SetNotificationHandler(handler);
}
// Clears the handler instead of restoring an earlier one, so these scopes do not nest. The handler
// must outlive the scope.
NotificationScope::~NotificationScope() { CVisuInterface::SetNotificationHandler(nullptr); }

void RaiseAt(vtkRenderWindowInteractor* interactor, unsigned long event, int x, int y) {
  // Set before the event is raised, because observers read the position from the interactor. The
  // zeros mean that neither Control nor Shift is held.
  interactor->SetEventInformation(x, y, 0, 0);
  interactor->InvokeEvent(event, nullptr);
}

SideBySideViews::SideBySideViews(CStandaloneVisu& visu, const char* layoutType,
                                 const char* viewType, const char* besideType, bool render)
    : hostWindow(std::make_unique<COffscreenViewWindow>(256, 128)),
      layout(CVisuLayout::New(hostWindow.get())) {
  const std::string description =
      std::string("<LayoutDescription><LayoutType type=\"") + layoutType +
      "\"/><Group><View type=\"" + viewType +
      "\" posX=\"0\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/><View type=\"" + besideType +
      "\" posX=\"0.5\" posY=\"0\" sizeX=\"0.5\" sizeY=\"1\"/></Group></LayoutDescription>";
  ok = layout->CreateLayout(nullptr, description, "", false);
  layout->SetVisuManager(&visu);
  ok = ok && layout->Update();
  // The cast gives null when the first view is not a 2D one, and `ok` then turns false.
  view = ok ? dynamic_cast<CPipeline2D*>(layout->GetViews().front()) : nullptr;
  ok = ok && view != nullptr && view->IsBuilt();
  if (ok && render) view->Render(true);
}

// Defined here because deleting through the unique_ptr members needs the complete types, which the
// header only declares.
SideBySideViews::~SideBySideViews() = default;

vtkSmartPointer<vtkPoints> Arch64() {
  auto arch = vtkSmartPointer<vtkPoints>::New();
  for (int i = 0; i <= 16; ++i) {
    // The angle runs from 0.2 to 0.8 of pi, so x falls along the arch: from about (49.8, 32.4)
    // through (32, 20) at i = 8 to about (14.2, 32.4).
    const double a = 3.14159265 * (0.2 + 0.6 * i / 16.0);
    arch->InsertNextPoint(32 + 22 * std::cos(a), 50 - 30 * std::sin(a), 16);
  }
  return arch;
}

}  // namespace pltest
