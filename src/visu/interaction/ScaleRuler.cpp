/*
 * Draws two tick rulers in viewport pixels, one along the bottom and one along the left edge, each
 * with its own geometry, mapper and 2D actor at index 0 and 1. Each opaque pass first takes the
 * pixel size from a parallel camera when m_followCamera is set, then rebuilds both rulers, so they
 * follow zooming and resizing. The overlay pass draws what the opaque pass built.
 */
#include "visu/interaction/ScaleRuler.h"

#include <cmath>

#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCoordinate.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>
#include <vtkViewport.h>

// An object factory may supply a subclass; an object of another type is deleted and a plain ruler
// made. The actors are created outside the constructor so that a failure can be returned as null.
CScaleRuler* CScaleRuler::New() {
  vtkObject* made = vtkObjectFactory::CreateInstance("CScaleRuler", false);
  CScaleRuler* ruler = CScaleRuler::SafeDownCast(made);
  if (!ruler && made) made->Delete();
  if (!ruler) {
    ruler = new CScaleRuler;
    ruler->InitializeObjectBase();
  }
  if (!ruler->CreateRulerActors()) {
    ruler->Delete();
    return nullptr;
  }
  return ruler;
}

CScaleRuler::CScaleRuler() {
  GetPositionCoordinate()->SetCoordinateSystemToNormalizedViewport();
  GetPositionCoordinate()->SetValue(0, 0, 0);
  GetPosition2Coordinate()->SetCoordinateSystemToNormalizedViewport();
  GetPosition2Coordinate()->SetValue(1, 1, 0);
  // By default vtkActor2D measures its second position from the first; without the reference, (1,
  // 1) is the viewport's far corner.
  GetPosition2Coordinate()->SetReferenceCoordinate(nullptr);
  PickableOff();
}

CScaleRuler::~CScaleRuler() {
  for (int i = 0; i < 2; ++i) {
    if (m_actors[i]) m_actors[i]->Delete();
    if (m_mappers[i]) m_mappers[i]->Delete();
    if (m_geometry[i]) m_geometry[i]->Delete();
  }
}

bool CScaleRuler::CreateRulerActors() {
  for (int i = 0; i < 2; ++i) {
    m_geometry[i] = vtkPolyData::New();
    m_mappers[i] = vtkPolyDataMapper2D::New();
    m_actors[i] = vtkActor2D::New();
    // The objects made so far stay in the arrays, and the destructor deletes them.
    if (!m_geometry[i] || !m_mappers[i] || !m_actors[i]) return false;
    m_mappers[i]->SetInputData(m_geometry[i]);
    m_actors[i]->SetMapper(m_mappers[i]);
    m_actors[i]->PickableOff();
  }
  return true;
}

void CScaleRuler::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << "CScaleRuler $Revision: 1.0 $\n";
}

void CScaleRuler::SetTickSpacing(double x, double y) {
  if (x == m_tickSpacing[0] && y == m_tickSpacing[1]) return;
  m_tickSpacing[0] = x;
  m_tickSpacing[1] = y;
  Modified();
}

void CScaleRuler::SetMargin(int x, int y) {
  if (x == m_margin[0] && y == m_margin[1]) return;
  m_margin[0] = x;
  m_margin[1] = y;
  Modified();
}

void CScaleRuler::SetPixelSpacing(double x, double y) {
  // TickStep divides by these values, so a zero is refused and the previous spacing stays.
  if (x == 0 || y == 0) return;
  // BuildRuler may call this at each render; an unchanged value must not mark the ruler as
  // modified.
  if (m_pixelSpacingKnown && x == m_pixelSpacing[0] && y == m_pixelSpacing[1]) return;
  m_pixelSpacing[0] = x;
  m_pixelSpacing[1] = y;
  m_pixelSpacingKnown = true;
  Modified();
}

int CScaleRuler::GetDepth(int edge) const {
  // The depth of the horizontal ruler is measured upwards, so edge 0 uses the y margin and the
  // other edge the x margin. With a margin of 10, ticks of 5 and a long tick period above 1, it is
  // 10 + 13 + 1 = 24 pixels.
  const int margin = m_margin[edge == 0 ? 1 : 0];
  const double longest = m_longTickPeriod > 1 ? 2.5 * m_tickLength : double(m_tickLength);
  return margin + static_cast<int>(std::ceil(longest)) + 1;
}

double CScaleRuler::TickStep(int a) const {
  // Pixels between ticks: a tick spacing of 10 at 0.25 per pixel gives 40. Until a pixel spacing
  // is known, two pixels per unit are assumed, which gives 20.
  return m_pixelSpacingKnown ? m_tickSpacing[a] / m_pixelSpacing[a] : 2.0 * m_tickSpacing[a];
}

void CScaleRuler::BuildRuler(vtkViewport* viewport) {
  if (!viewport) return;
  const int* size = viewport->GetSize();
  if (m_followCamera) {
    vtkRenderer* renderer = vtkRenderer::SafeDownCast(viewport);
    vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr;
    if (camera && camera->GetParallelProjection() && size[1] > 0) {
      // The parallel scale is half the visible height: a scale of 100 in a viewport 400 pixels
      // high gives 0.5 per pixel, used for both axes.
      const double pixel = 2.0 * camera->GetParallelScale() / size[1];
      if (pixel > 0) SetPixelSpacing(pixel, pixel);
    }
  }
  BuildRulers(size[0], size[1]);
}

void CScaleRuler::BuildRulers(int width, int height) {
  const int size[2] = {width, height};
  const double x0 = m_margin[0], y0 = m_margin[1];
  for (int a = 0; a < 2; ++a) {
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    auto segment = [&](double ax, double ay, double bx, double by) {
      const vtkIdType ids[2] = {points->InsertNextPoint(ax, ay, 0),
                                points->InsertNextPoint(bx, by, 0)};
      lines->InsertNextCell(2, ids);
    };
    // Ticks numbered from 1, one step apart from the margin, the last within the viewport.
    // Ticks closer than a pixel would only fill the edge: none then.
    const double step = TickStep(a);
    // Pixels from the margin to the last pixel. A width of 500 with a margin of 10 leaves 489, so
    // a step of 40 gives 12 ticks, the last at 490.
    const double room = size[a] - m_margin[a] - 1;
    const int count = (step >= 1.0 && std::isfinite(step) && room > 0)
                          ? static_cast<int>(std::floor(room / step))
                          : 0;
    for (int k = 1; k <= count; ++k) {
      // With a period of 5, ticks 5, 10 and so on are two and a half times as long.
      const double length = (k % m_longTickPeriod == 0) ? 2.5 * m_tickLength : double(m_tickLength);
      if (a == 0)
        segment(x0 + k * step, y0, x0 + k * step, y0 + length);
      else
        segment(x0, y0 + k * step, x0 + length, y0 + k * step);
    }
    // With a width of 500 and a margin of 10 the line runs from 10 to 489. The test drops it when
    // the viewport is too small for the end to lie beyond the start.
    if (m_showBaseLine && room > m_margin[a]) {
      // Along the edge, as far from the far edge as the margin is from the near one.
      const double end = room;
      if (a == 0)
        segment(x0, y0, end, y0);
      else
        segment(x0, y0, x0, end);
    }
    // Discards the previous frame's ruler. The poly data then holds its own references to the new
    // points and lines, which outlive the vtkNew variables.
    m_geometry[a]->Initialize();
    m_geometry[a]->SetPoints(points);
    m_geometry[a]->SetLines(lines);
  }
}

int CScaleRuler::RenderOpaqueGeometry(vtkViewport* viewport) {
  if (!viewport) return 0;
  BuildRuler(viewport);
  int drawn = 0;
  for (vtkActor2D* actor : m_actors) {
    // Copied at each render, so a colour or line width set on the ruler itself reaches both inner
    // actors.
    actor->GetProperty()->DeepCopy(GetProperty());
    drawn += actor->RenderOpaqueGeometry(viewport);
  }
  return drawn;
}

int CScaleRuler::RenderOverlay(vtkViewport* viewport) {
  int drawn = 0;
  for (vtkActor2D* actor : m_actors) drawn += actor->RenderOverlay(viewport);
  return drawn;
}

void CScaleRuler::ReleaseGraphicsResources(vtkWindow* window) {
  // The inner actors are not known to the renderer, so their resources are released from here.
  for (vtkActor2D* actor : m_actors) actor->ReleaseGraphicsResources(window);
  Superclass::ReleaseGraphicsResources(window);
}
