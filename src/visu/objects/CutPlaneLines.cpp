/*
 * Finds in a table keyed by view kind which of a view's two cut lines shows a given plane, and
 * converts axis indices between view and plane.
 */
#include "visu/objects/CutPlaneLines.h"

#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

struct LineRow {
  int view, line0, line1;
};
constexpr LineRow kLines[] = {
    {PL_X, PL_Y, PL_Z},       {PL_Y, PL_X, PL_Z},       {PL_Z, PL_X, PL_Y},
    {PL_PANO, PL_PATH, PL_Z}, {PL_PATH, PL_PANO, PL_Z}, {PL_O1, PL_O2, PL_O3},
    {PL_O2, PL_O1, PL_O3},    {PL_O3, PL_O1, PL_O2},
};

}  // namespace

int GetLineOfPipelineType(int viewType, int type) {
  // View kinds are unique in the table, so the first match decides: in a PL_X view PL_Z gives 1
  // and PL_X itself -1.
  for (const LineRow& row : kLines)
    if (row.view == viewType) return type == row.line0 ? 0 : (type == row.line1 ? 1 : -1);
  return -1;
}

int GetLineOfPipelineType(CPipelineWnd* view, int type) {
  return view ? GetLineOfPipelineType(view->GetPipelineType(), type) : -1;
}

int MapViewAxis(CPipelineWnd* view, int i, bool toPlane) {
  if (view && view->GetPipelineType() == PL_O3) return i;
  return GetAxisOfPipelineType(view, i, toPlane);
}
