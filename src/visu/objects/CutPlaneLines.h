// Which plane each line of a 2D view shows: the two cut lines drawn across a view (line 0 and
// line 1) show the planes of two other view kinds, axis 2 is the view's own plane.
#pragma once

#include "visu/interaction/ViewAxes.h"

class CPipelineWnd;

// 0 or 1 for the line of `view` that shows the plane of pipeline type `type`; -1 otherwise.
int GetLineOfPipelineType(CPipelineWnd* view, int type);
int GetLineOfPipelineType(int viewType, int type);
// View axis i to the axis of the plane the view shows (toPlane) or back; -1 when none. The
// third oriented view keeps any index. (The pipeline type a line shows: GetPipelineTypeOfAxis.)
int MapViewAxis(CPipelineWnd* view, int i, bool toPlane);
