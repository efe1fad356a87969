// The text labels of the 2D measures drawn together: a renderer that shows measure labels holds
// one batch actor, which draws every visible label of that renderer in one pass from one texture
// (an atlas of the labels' own rendered texts), instead of one texture, one buffer and one draw
// call per label. The labels stay ordinary actors with their own text mappers (placed, shown,
// hidden and coloured as before); their mappers only leave the drawing to the batch of the
// renderer they are drawn in, and draw themselves where a renderer has none.
#pragma once

#include <string>

#include <vtkMapper2D.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>

class vtkActor2D;
class vtkRenderer;
class vtkTextMapper;
class vtkTextProperty;
class vtkViewport;

// A label's text and look, as a text mapper holds them, without a text mapper's image, buffers and
// texture: the renderer's batch draws the text; only where a renderer has no batch does the label
// make a text mapper and draw itself.
class CMeasureLabelMapper : public vtkMapper2D {
 public:
  static CMeasureLabelMapper* New();
  vtkTypeMacro(CMeasureLabelMapper, vtkMapper2D);

  void SetInput(const char* text);
  const char* GetInput() const { return m_text.c_str(); }
  vtkTextProperty* GetTextProperty() const;
  // The size of the text as a text mapper renders it at the viewport's resolution.
  void GetSize(vtkViewport* viewport, int size[2]);

  // Nothing where the renderer's label batch draws the label; a text mapper's drawing elsewhere.
  void RenderOverlay(vtkViewport* viewport, vtkActor2D* actor) override;
  // Drawn by its own text mapper whether or not the renderer has a batch (a text the batch
  // cannot hold).
  void RenderOverlayAlone(vtkViewport* viewport, vtkActor2D* actor);
  void ReleaseGraphicsResources(vtkWindow* window) override;
  vtkMTimeType GetMTime() override;

 protected:
  CMeasureLabelMapper();
  ~CMeasureLabelMapper() override;

 private:
  CMeasureLabelMapper(const CMeasureLabelMapper&) = delete;
  void operator=(const CMeasureLabelMapper&) = delete;
  // The text mapper that draws and sizes the label where the batch does not; made at first use.
  vtkTextMapper* Own();

  std::string m_text;
  vtkSmartPointer<vtkTextProperty> m_style;
  vtkSmartPointer<vtkTextMapper> m_own;
};

// Gives the renderer its label batch (once; again if it was taken out of the renderer).
void EnsureMeasureLabelBatch(vtkRenderer* renderer);
// Whether the renderer's label batch is in it and draws.
bool HasMeasureLabelBatch(vtkViewport* viewport);
// A label actor added to a renderer: the renderer gets its batch when the actor's mapper is a
// measure label's.
void EnsureMeasureLabelBatchFor(vtkRenderer* renderer, vtkActor2D* actor);
