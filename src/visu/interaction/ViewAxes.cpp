/*
 * Turns a view axis or cut line into a plane index, and that index into a view kind. Fixed tables
 * serve the panoramic, path and O kinds, while the remaining kinds ask the view's transform.
 */
#include "visu/interaction/ViewAxes.h"

#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuTypes.h"

int GetAxisOfPipelineType(CPipelineWnd* view, int axis, bool toWorld) {
  if (!view || axis < 0 || axis > 2) return -1;
  static const int kPano[3] = {0, 2, 1};
  // The two path tables undo each other: kPathWorld[0] is 1 and kPathView[1] is 0. kPano is its
  // own inverse, so one table serves both directions.
  static const int kPathWorld[3] = {1, 2, 0};
  static const int kPathView[3] = {2, 0, 1};
  switch (view->GetPipelineType()) {
    case PL_PANO:
    case PL_O2:
      return kPano[axis];
    case PL_O3:
      return axis;
    case PL_PATH:
    case PL_O1:
      return toWorld ? kPathWorld[axis] : kPathView[axis];
    default:
      break;
  }
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  CTransform* t = view2D ? view2D->GetViewTransform() : nullptr;
  if (!t) return -1;
  return toWorld ? t->GetWorldAxis(axis) : t->GetViewAxis(axis);
}

int GetPipelineTypeOfAxis(CPipelineWnd* view, int line) {
  if (!view || line < 0 || line > 2) return 0;
  const int type = view->GetPipelineType();
  static const int kPano[3] = {PL_PATH, PL_Z, PL_PANO};
  static const int kPath[3] = {PL_PANO, PL_Z, PL_PATH};
  if (type >= PL_A && type <= PL_C) return PL_A + line;
  if (type == PL_PANO) return kPano[line];
  if (type == PL_PATH) return kPath[line];
  const int plane = GetAxisOfPipelineType(view, line, true);
  if (plane < 0) return 0;
  if (type >= PL_O1 && type <= PL_O3) return PL_O1 + plane;
  if (type >= PL_X && type <= PL_Z) return PL_X + plane;
  return 0;
}
