// The lines of the 2D measures drawn together: a renderer that shows measure lines holds one
// batch actor, which draws every visible measure line of that renderer as one line set (one per
// line width), each line in its actor's colour, instead of a buffer and a draw call per line. The
// lines stay ordinary actors with their own mappers (picked, shown, hidden and coloured as
// before); their mappers leave the drawing to the batch of the renderer they are drawn in, draw
// themselves where a renderer has none, and always while the renderer picks.
#pragma once

#include <vtkOpenGLPolyDataMapper2D.h>

class vtkActor2D;
class vtkRenderer;
class vtkViewport;

class CMeasureLineMapper : public vtkOpenGLPolyDataMapper2D {
 public:
  static CMeasureLineMapper* New();
  vtkTypeMacro(CMeasureLineMapper, vtkOpenGLPolyDataMapper2D);

  void RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) override;
  // Drawn by itself whether or not the renderer has a batch.
  void RenderOverlayAlone(vtkViewport* viewport, vtkActor2D* actor) {
    vtkOpenGLPolyDataMapper2D::RenderOverlay(viewport, actor);
  }

 protected:
  CMeasureLineMapper() = default;
  ~CMeasureLineMapper() override = default;

 private:
  CMeasureLineMapper(const CMeasureLineMapper&) = delete;
  void operator=(const CMeasureLineMapper&) = delete;
};

// Gives the renderer its line batch (once; again if it was taken out of the renderer).
void EnsureMeasureLineBatch(vtkRenderer* renderer);
// Whether the renderer's line batch is in it and draws (not while the renderer picks).
bool HasMeasureLineBatch(vtkViewport* viewport);
// A line actor added to a renderer: the renderer gets its batch when the actor's mapper is a
// measure line's.
void EnsureMeasureLineBatchFor(vtkRenderer* renderer, vtkActor2D* actor);
