// The text labels of the 2D measures drawn together: a renderer that shows measure labels holds
// one batch actor, which draws every visible label of that renderer in one pass from one texture
// (an atlas of the labels' own rendered texts), instead of one texture, one buffer and one draw
// call per label. The labels stay ordinary actors with their own text mappers (placed, shown,
// hidden and coloured as before); their mappers only leave the drawing to the batch of the
// renderer they are drawn in, and draw themselves where a renderer has none.
#pragma once

#include <vtkTextMapper.h>

class vtkActor2D;
class vtkRenderer;
class vtkViewport;

class CMeasureLabelMapper : public vtkTextMapper {
 public:
  static CMeasureLabelMapper* New();
  vtkTypeMacro(CMeasureLabelMapper, vtkTextMapper);

  // Nothing where the renderer's label batch draws the label; the text mapper's own drawing
  // elsewhere.
  void RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) override;


 protected:
  CMeasureLabelMapper() = default;
  ~CMeasureLabelMapper() override = default;

 private:
  CMeasureLabelMapper(const CMeasureLabelMapper&) = delete;
  void operator=(const CMeasureLabelMapper&) = delete;
};

// Gives the renderer its label batch (once; again if it was taken out of the renderer).
void EnsureMeasureLabelBatch(vtkRenderer* renderer);
// Whether the renderer's label batch is in it and draws.
bool HasMeasureLabelBatch(vtkViewport* viewport);
// A label actor added to a renderer: the renderer gets its batch when the actor's mapper is a
// measure label's.
void EnsureMeasureLabelBatchFor(vtkRenderer* renderer, vtkActor2D* actor);
