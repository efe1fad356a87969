/*
 * Reads the state of the 2D views and the loaded volume for tests, and checks captured screen
 * pixels against the greys the lookup table gives for the same voxels. The lookups start from the
 * current volume and its manager, so with no volume loaded they answer false, -1, 0 or an empty
 * result. A view's point goes from display to world coordinates, then to a pixel index of the
 * view's input image, then through the 2D table. StepSlice and DeliverVolume3DAgain change the
 * program's state instead of reading it.
 */
#include "VisuProbe.h"

#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <cmath>

#include "../visu/pipelines/TextOverlayProbe.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/Volume3DCharger.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuTypes.h"

namespace visuprobe {

namespace {
// Null when there is no volume or manager, or when the PL_Z view is missing or of another class,
// so callers need one test only.
CPipeline2DOrtho* Axial() {
  CVisuVolume* volume = GetCurrentVisuVolume();
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  return manager ? dynamic_cast<CPipeline2DOrtho*>(manager->FindPipelineWnd(PL_Z)) : nullptr;
}
}  // namespace

int AxialSlice() {
  CPipeline2DOrtho* axial = Axial();
  return axial ? axial->GetCurrentSlice() : -1;
}

// On false, level and width keep the caller's values.
bool WindowLevel(double& level, double& width) {
  CVisuVolume* volume = GetCurrentVisuVolume();
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  if (!manager || !manager->GetLut2D()) return false;
  level = manager->GetLut2D()->GetLevel();
  width = manager->GetLut2D()->GetWidth();
  return true;
}

// Gives the lowest and highest table grey in a 4x4 block of input pixels around the middle of the
// axial window.
bool AxialCentreGreys(int& lo, int& hi) {
  CPipeline2DOrtho* axial = Axial();
  if (!axial || !axial->GetInput()) return false;
  const int* size = axial->GetRenderWindow()->GetSize();
  const double display[2] = {size[0] / 2.0, size[1] / 2.0};
  double world[3];
  axial->DisplayToWorld(display, world);
  vtkImageData* shown = axial->GetInput();
  // World to pixel index: with origin 0 and spacing 0.5, world 10.3 gives 20.6 and so index 20.
  const int i = static_cast<int>(std::floor((world[0] - shown->GetOrigin()[0]) / shown->GetSpacing()[0]));
  const int j = static_cast<int>(std::floor((world[1] - shown->GetOrigin()[1]) / shown->GetSpacing()[1]));
  vtkLookupTable* table = GetCurrentVisuVolume()->GetManager()->GetLut2D()->GetLookupTable();
  int dims[3];
  shown->GetDimensions(dims);
  // Both start outside 0 to 255, so the first pixel read sets lo and hi.
  lo = 256;
  hi = -1;
  for (int dj = -1; dj <= 2; ++dj)
    for (int di = -1; di <= 2; ++di) {
      // At the image's edge the border pixel is read again: with i = 0, offset -1 also reads
      // column 0.
      const int x = std::clamp(i + di, 0, dims[0] - 1), y = std::clamp(j + dj, 0, dims[1] - 1);
      double rgb[3];
      table->GetColor(shown->GetScalarComponentAsDouble(x, y, 0, 0), rgb);
      lo = std::min(lo, static_cast<int>(std::lround(255 * rgb[0])));
      hi = std::max(hi, static_cast<int>(std::lround(255 * rgb[0])));
    }
  return true;
}

int Depth() {
  CVisuVolume* volume = GetCurrentVisuVolume();
  return volume && volume->HasImage2D() ? volume->GetDimensions()[2] : 0;
}

// Joins the view's four orientation texts in index order; empty when there is no such orthogonal
// view or it has no letters.
std::string Letters(int pipelineType) {
  CVisuVolume* volume = GetCurrentVisuVolume();
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  auto* view = manager ? dynamic_cast<CPipeline2DOrtho*>(manager->FindPipelineWnd(pipelineType))
                       : nullptr;
  if (!view || !view->GetOrientationLetters()) return std::string();
  std::string letters;
  for (int i = 0; i < 4; ++i)
    letters += TextOverlayProbe::Shown(view->GetOrientationLetters(), i);
  return letters;
}

}  // namespace visuprobe

#include <vtkRenderer.h>

#include "visu/pipelines/PipelineWnd.h"

namespace visuprobe {

namespace {

// Keeps the manager's order, which decides the view that callers taking the front one get.
std::vector<CPipeline2D*> ViewsOfType(int pipelineType) {
  std::vector<CPipeline2D*> views;
  CVisuVolume* volume = GetCurrentVisuVolume();
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  if (!manager) return views;
  for (CPipelineWnd* view : manager->GetAllViews())
    if (view && view->GetPipelineType() == pipelineType)
      if (auto* view2D = dynamic_cast<CPipeline2D*>(view)) views.push_back(view2D);
  return views;
}

// The display point (VTK's: from the bottom) a little off the viewport's centre, away from the
// cut lines through it.
bool SamplePoint(CPipeline2D* view, double display[2]) {
  vtkRenderer* renderer = view->GetRenderer();
  if (!renderer || !view->GetRenderWindow()) return false;
  const int* size = view->GetRenderWindow()->GetSize();
  const double* v = renderer->GetViewport();
  // The viewport is in fractions of the window: one from 0 to 0.5 across 800 pixels gives (0 +
  // 0.35 * 0.5) * 800 = 140.
  display[0] = (v[0] + 0.35 * (v[2] - v[0])) * size[0];
  display[1] = (v[1] + 0.40 * (v[3] - v[1])) * size[1];
  return true;
}

// False also when the point falls beside the image; i and j are then already overwritten.
bool InputIndex(CPipeline2D* view, int& i, int& j) {
  double display[2];
  vtkImageData* shown = view->GetInput();
  if (!shown || !SamplePoint(view, display)) return false;
  double world[3];
  view->DisplayToWorld(display, world);
  // Rounded down, not cut: -0.3 becomes -1 and fails the range test below, where a plain cast
  // would give 0 and pass.
  i = static_cast<int>(std::floor((world[0] - shown->GetOrigin()[0]) / shown->GetSpacing()[0]));
  j = static_cast<int>(std::floor((world[1] - shown->GetOrigin()[1]) / shown->GetSpacing()[1]));
  int dims[3];
  shown->GetDimensions(dims);
  return i >= 0 && j >= 0 && i < dims[0] && j < dims[1];
}

}  // namespace

// One entry per view of the type, also when its pixels could not be captured; the grey fields then
// keep their defaults.
std::vector<ViewSample> SampleViews(int pipelineType, const WindowCapture& capture) {
  std::vector<ViewSample> samples;
  CVisuVolume* volume = GetCurrentVisuVolume();
  if (!volume || !volume->GetManager()->GetLut2D()) return samples;
  vtkLookupTable* table = volume->GetManager()->GetLut2D()->GetLookupTable();
  for (CPipeline2D* view : ViewsOfType(pipelineType)) {
    ViewSample sample;
    sample.slice = view->GetSliceIndex();
    sample.thickness = view->GetThickness();
    sample.splitSource = view->GetFrameState() == 1;
    double display[2];
    int i = 0, j = 0;
    std::vector<unsigned char> rgb;
    int w = 0, h = 0;
    // The order matters: the capture fills rgb, w and h, and SamplePoint fills display, before the
    // block below uses them.
    if (!sample.splitSource && capture(view->GetRenderWindow(), rgb, w, h) &&
        SamplePoint(view, display) && InputIndex(view, i, j)) {
      // Display y counts from the bottom, the capture's rows from the top: with h = 600, 240
      // becomes row 359.
      const int x = static_cast<int>(display[0]), y = h - 1 - static_cast<int>(display[1]);
      if (x >= 0 && y >= 0 && x < w && y < h && static_cast<int>(rgb.size()) >= w * h * 3)
        sample.grey = rgb[(static_cast<size_t>(y) * w + x) * 3];
      vtkImageData* shown = view->GetInput();
      int dims[3];
      shown->GetDimensions(dims);
      sample.lo = 256;
      sample.hi = -1;
      for (int dj = -1; dj <= 2; ++dj)
        for (int di = -1; di <= 2; ++di) {
          const int a = std::clamp(i + di, 0, dims[0] - 1), b = std::clamp(j + dj, 0, dims[1] - 1);
          double c[3];
          table->GetColor(shown->GetScalarComponentAsDouble(a, b, 0, 0), c);
          sample.lo = std::min(sample.lo, static_cast<int>(std::lround(255 * c[0])));
          sample.hi = std::max(sample.hi, static_cast<int>(std::lround(255 * c[0])));
        }
      // Two grey levels of slack on each side: a block from 100 to 120 accepts 98 to 122.
      sample.matches = sample.grey >= sample.lo - 2 && sample.grey <= sample.hi + 2;
    }
    samples.push_back(sample);
  }
  return samples;
}

// Reads the first view of the type, and hands back i and j so that InputValueAt can read the same
// pixel later.
bool InputValue(int pipelineType, double& value, int& i, int& j) {
  const std::vector<CPipeline2D*> views = ViewsOfType(pipelineType);
  if (views.empty() || !InputIndex(views.front(), i, j)) return false;
  value = views.front()->GetInput()->GetScalarComponentAsDouble(i, j, 0, 0);
  return true;
}

// No range check here: i and j must lie inside the input image, as those from a successful
// InputValue do while its size stays the same.
bool InputValueAt(int pipelineType, int i, int j, double& value) {
  const std::vector<CPipeline2D*> views = ViewsOfType(pipelineType);
  if (views.empty() || !views.front()->GetInput()) return false;
  value = views.front()->GetInput()->GetScalarComponentAsDouble(i, j, 0, 0);
  return true;
}

// The sign of delta gives the direction: -3 calls PreviousSlice three times, and 0 only updates
// the view.
bool StepSlice(int pipelineType, int delta) {
  const std::vector<CPipeline2D*> views = ViewsOfType(pipelineType);
  if (views.empty()) return false;
  bool ok = true;
  for (int k = 0; k < std::abs(delta); ++k)
    ok = (delta > 0 ? views.front()->NextSlice() : views.front()->PreviousSlice()) && ok;
  // A failed step does not stop the later ones, but the view is then not updated and the result is
  // false.
  return ok && views.front()->Update(false);
}

bool ScalarRange(double& low, double& high) {
  CVisuVolume* volume = GetCurrentVisuVolume();
  vtkImageData* image = volume ? volume->GetImage2D() : nullptr;
  if (!image) return false;
  const double* range = image->GetScalarRange();
  low = range[0];
  high = range[1];
  return true;
}

// Passes the loader's existing output to the volume once more, as if a build had just finished;
// false when there is no output yet.
bool DeliverVolume3DAgain() {
  CVisuVolume* volume = GetCurrentVisuVolume();
  Volume3DCharger* loader = volume ? volume->GetLoader() : nullptr;
  vtkImageData* built = loader ? loader->GetOutput() : nullptr;
  if (!built) return false;
  // The build hands its image over in voxels of the source; the volume scales it to millimetres.
  vtkNew<vtkImageData> late;
  // The copy shares the voxels but has a spacing of its own, so the loader's image keeps its
  // millimetres.
  late->ShallowCopy(built);
  double s[3];
  built->GetSpacing(s);
  const std::array<double, 3>& voxel = volume->GetSpacing();
  // Undoes the volume's scaling: 0.8 mm over source voxels of 0.4 mm gives 2. Without it the
  // spacing would be scaled twice.
  late->SetSpacing(s[0] / voxel[0], s[1] / voxel[1], s[2] / voxel[2]);
  volume->OnVolume3DReady(late);
  return true;
}

}  // namespace visuprobe
