// Volumes and pixel grabs shared by the view tests.
#pragma once

#include <string>

#include <vtkSmartPointer.h>

class vtkImageData;
class vtkRenderWindow;
class vtkUnsignedCharArray;

namespace pltest {

// A layout of the three oriented views side by side.
inline constexpr char kThreeOrientedViews[] =
    "<LayoutDescription><LayoutType type=\"LYT_ORIENTED\"/><Group>"
    "<View type=\"PL_O1\" posX=\"0\" posY=\"0\" sizeX=\"0.34\" sizeY=\"1\"/>"
    "<View type=\"PL_O2\" posX=\"0.34\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "<View type=\"PL_O3\" posX=\"0.67\" posY=\"0\" sizeX=\"0.33\" sizeY=\"1\"/>"
    "</Group></LayoutDescription>";

// A signed 16-bit volume whose voxel (i, j, k) holds i + 7 j + 31 k - 500.
vtkSmartPointer<vtkImageData> MakeRamp(int nx, int ny, int nz, double sx = 1, double sy = 1,
                                       double sz = 1);
// True when both images have the same extent, scalar type and bytes.
bool SameImage(vtkImageData* a, vtkImageData* b);
// The head phantom series (28 slices of 512 x 512) as Hounsfield units, slices in position
// order; null when the shared data is absent.
vtkSmartPointer<vtkImageData> LoadPhantom();
// RGB pixels of a rendered window, rows from the bottom.
struct Pixels {
  int width = 0, height = 0;
  vtkSmartPointer<vtkUnsignedCharArray> rgb;
  const unsigned char* At(int x, int y) const;  // y from the bottom
};
Pixels Grab(vtkRenderWindow* window);
// Saves the pixels as PNG under the test's build folder (screenshots/NAME.png).
void SavePng(const Pixels& pixels, const std::string& name);

// The process's GL taken as a software rasteriser or a GPU for one test (the 3D view maps its
// levels by it), read again from the GL after it.
struct GLKindScope {
  explicit GLKindScope(bool software);
  ~GLKindScope();
  GLKindScope(const GLKindScope&) = delete;
  GLKindScope& operator=(const GLKindScope&) = delete;
};

}  // namespace pltest

// Displayed volumes and layouts of the visualisation library, as the view and interaction tests
// set them up.
#include <cstdint>
#include <functional>
#include <memory>

#include <vtkSmartPointer.h>

class COffscreenViewWindow;
class CPipeline2D;
class CStandaloneVisu;
class CVisuLayout;
class CVisuVolume;
class IViewWindow;
class vtkPoints;
class vtkRenderWindowInteractor;
class CVisuInterfaceNotification;

namespace pltest {

// A volume (unsigned unless said) of nx x ny x nz voxels, axial, with a window of level/width; `intercept`
// is the rescale intercept, `origin` where its first voxel lies (millimetres).
struct VolumeShape {
  int nx, ny, nz;
  double spacing[3];
  double level, width;
  int bitsStored = 16;
  int bytes = 2;  // 1: 8-bit voxels (the voxel function's values taken modulo 256)
  double intercept = 0;
  double origin[3] = {0, 0, 0};
  bool isSigned = false;  // the voxel function's values are then two's complement
  // Directions of the rows and the columns in the patient's frame; the slices step along their
  // cross product.
  double orientation[6] = {1, 0, 0, 0, 1, 0};
};
// An axial, a 3D, a sagittal and a coronal view in a two-by-two grid.
extern const char kFourViewsLayout[];
// A displayed volume whose voxel (x, y, z) holds voxel(x, y, z), opened with the analysis's
// visual part `contextXml`; null (with a test failure) when the library refuses it.
CVisuVolume* LoadVisuVolume(const VolumeShape& shape,
                            const std::function<uint16_t(int x, int y, int z)>& voxel,
                            const std::string& contextXml = std::string());
// The views of `layoutXml` on `host` for the volume's manager, updated; null (with a test
// failure) when the layout cannot be made.
std::unique_ptr<CVisuLayout> OpenLayout(CVisuVolume* volume, IViewWindow& host,
                                        const char* layoutXml, bool sliceMaker = false);
// Takes the layout off its manager, releases the volume and runs what the library left pending.
void CloseVolume(CVisuVolume*& volume, std::unique_ptr<CVisuLayout>& layout);
// A displayed volume released, with what the library left pending, when the scope ends.
struct ScopedVisuVolume {
  ScopedVisuVolume(const VolumeShape& shape, uint16_t value)
      : v(LoadVisuVolume(shape, [value](int, int, int) { return value; })) {}
  ~ScopedVisuVolume();
  ScopedVisuVolume(const ScopedVisuVolume&) = delete;
  ScopedVisuVolume& operator=(const ScopedVisuVolume&) = delete;
  CVisuVolume* v;
};
// The library's notifications go to `handler` until the scope ends.
struct NotificationScope {
  explicit NotificationScope(CVisuInterfaceNotification* handler);
  ~NotificationScope();
  NotificationScope(const NotificationScope&) = delete;
  NotificationScope& operator=(const NotificationScope&) = delete;
};
// Raises `event` with the pointer at display position (x, y).
void RaiseAt(vtkRenderWindowInteractor* interactor, unsigned long event, int x, int y);

// A 2D view of `viewType` on the left half of a 256 x 128 canvas, beside a view of `besideType`
// (a single-view layout shows no cut lines), over a stand-alone volume; with `render` the view
// is drawn once it is built.
struct SideBySideViews {
  SideBySideViews(CStandaloneVisu& visu, const char* layoutType, const char* viewType,
                  const char* besideType, bool render = false);
  ~SideBySideViews();
  SideBySideViews(const SideBySideViews&) = delete;
  SideBySideViews& operator=(const SideBySideViews&) = delete;
  std::unique_ptr<COffscreenViewWindow> hostWindow;
  std::unique_ptr<CVisuLayout> layout;
  CPipeline2D* view = nullptr;
  bool ok = false;
};
// A dental arch of 17 points inside a 64 x 64 x 32 volume (voxel units), in the axial plane z 16.
vtkSmartPointer<vtkPoints> Arch64();

}  // namespace pltest
