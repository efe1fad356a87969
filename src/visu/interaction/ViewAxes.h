// Which plane a view axis or cut line of a 2D view stands for: the plane index within the
// view's family and the view kind of the plane drawn as a cut line.
#pragma once

class CPipelineWnd;

// Plane index 0..2 within the view's family for view axis 0..2; with `toWorld` the axis is
// read as a view axis, otherwise as a world axis. -1 when none (null view, no transform).
int GetAxisOfPipelineType(CPipelineWnd* view, int axis, bool toWorld);
// PipelineType row of the plane drawn as line 0..2 of a view; 0 when none.
int GetPipelineTypeOfAxis(CPipelineWnd* view, int line);
