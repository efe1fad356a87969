#include "visu/pipelines/ViewServices.h"

#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

bool IViewManager::GetLineColors(CPipelineWnd* view, double* colour0, double* colour1) {
  static const int kLineTypes[PL_COUNT][2] = {
      {0, 0},           {0, 0},         {0, 0},         {PL_Y, PL_Z},   {PL_X, PL_Z},
      {PL_X, PL_Y},     {0, 0},         {0, 0},         {0, 0},         {PL_PATH, PL_Z},
      {PL_PANO, PL_Z},  {PL_O2, PL_O3}, {PL_O1, PL_O3}, {PL_O1, PL_O2}};
  const int type = view ? view->GetPipelineType() : 0;
  if (type <= 0 || type >= PL_COUNT || kLineTypes[type][0] == 0) {
    for (int i = 0; i < 3; ++i) colour0[i] = colour1[i] = 1.0;
    return true;
  }
  GetPipelineTypeColor(kLineTypes[type][0], colour0);
  GetPipelineTypeColor(kLineTypes[type][1], colour1);
  return true;
}

bool IViewManager::AddLayout(CVisuLayout*) { return true; }
void IViewManager::RemoveLayout(CVisuLayout*) {}

void IViewManager::GetPipelineTypeColor(int pipelineType, double* rgb) {
  // Sagittal red, coronal green, axial blue; the panoramic family yellow and cyan; oriented
  // planes like their orthogonal twins.
  static const double kColors[PL_COUNT][3] = {
      {1, 1, 1},       {1, 1, 1},       {1, 1, 1},   {0.9, 0.2, 0.2}, {0.2, 0.85, 0.2},
      {0.25, 0.45, 1}, {0.9, 0.2, 0.2}, {0.2, 0.85, 0.2}, {0.25, 0.45, 1}, {1, 0.85, 0.2},
      {0.2, 0.85, 0.9}, {0.9, 0.2, 0.2}, {0.2, 0.85, 0.2}, {0.25, 0.45, 1}};
  const int row = pipelineType >= 0 && pipelineType < PL_COUNT ? pipelineType : 0;
  for (int i = 0; i < 3; ++i) rgb[i] = kColors[row][i];
}
