#include "VisuProbe.h"

#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkRenderWindow.h>

#include <algorithm>
#include <cmath>

#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/VisuTypes.h"

namespace visuprobe {

namespace {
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

bool WindowLevel(double& level, double& width) {
  CVisuVolume* volume = GetCurrentVisuVolume();
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  if (!manager || !manager->GetLut2D()) return false;
  level = manager->GetLut2D()->GetLevel();
  width = manager->GetLut2D()->GetWidth();
  return true;
}

bool AxialCentreGreys(int& lo, int& hi) {
  CPipeline2DOrtho* axial = Axial();
  if (!axial || !axial->GetInput()) return false;
  const int* size = axial->GetRenderWindow()->GetSize();
  const double display[2] = {size[0] / 2.0, size[1] / 2.0};
  double world[3];
  axial->DisplayToWorld(display, world);
  vtkImageData* shown = axial->GetInput();
  const int i = static_cast<int>(std::floor((world[0] - shown->GetOrigin()[0]) / shown->GetSpacing()[0]));
  const int j = static_cast<int>(std::floor((world[1] - shown->GetOrigin()[1]) / shown->GetSpacing()[1]));
  vtkLookupTable* table = GetCurrentVisuVolume()->GetManager()->GetLut2D()->GetLookupTable();
  int dims[3];
  shown->GetDimensions(dims);
  lo = 256;
  hi = -1;
  for (int dj = -1; dj <= 2; ++dj)
    for (int di = -1; di <= 2; ++di) {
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

}  // namespace visuprobe
