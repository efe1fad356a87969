/*
 * Fallback behaviour for managers that supply none of their own: cut line colours come from a
 * table indexed by view type, and every layout is accepted without being recorded.
 */
#include "visu/pipelines/ViewServices.h"

#include "visu/core/CVisuManager.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

bool IViewManager::GetLineColors(CPipelineWnd* view, double* colour0, double* colour1) {
  static const int kLineTypes[PL_COUNT][2] = {
      {0, 0},           {0, 0},         {0, 0},         {PL_Y, PL_Z},   {PL_X, PL_Z},
      {PL_X, PL_Y},     {0, 0},         {0, 0},         {0, 0},         {PL_PATH, PL_Z},
      {PL_PANO, PL_Z},  {PL_O2, PL_O3}, {PL_O1, PL_O3}, {PL_O1, PL_O2}};
  const int type = view ? view->GetPipelineType() : 0;
  // A null view counts as type 0; like any zero row it gets white lines. Row 9 gives PL_PATH and
  // PL_Z.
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

