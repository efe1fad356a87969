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

vtkStandardNewMacro(CScaleRuler);

CScaleRuler::CScaleRuler() {
  GetPositionCoordinate()->SetCoordinateSystemToNormalizedViewport();
  GetPositionCoordinate()->SetValue(0, 0, 0);
  GetPosition2Coordinate()->SetCoordinateSystemToNormalizedViewport();
  GetPosition2Coordinate()->SetValue(1, 1, 0);
  GetPosition2Coordinate()->SetReferenceCoordinate(nullptr);
  for (int i = 0; i < 2; ++i) {
    m_geometry[i] = vtkPolyData::New();
    m_mappers[i] = vtkPolyDataMapper2D::New();
    m_mappers[i]->SetInputData(m_geometry[i]);
    m_actors[i] = vtkActor2D::New();
    m_actors[i]->SetMapper(m_mappers[i]);
    m_actors[i]->PickableOff();
  }
  PickableOff();
}

CScaleRuler::~CScaleRuler() {
  for (int i = 0; i < 2; ++i) {
    m_actors[i]->Delete();
    m_mappers[i]->Delete();
    m_geometry[i]->Delete();
  }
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

void CScaleRuler::SetPixelSize(double x, double y) {
  if (x == 0 || y == 0) return;
  if (m_pixelSizeKnown && x == m_pixelSize[0] && y == m_pixelSize[1]) return;
  m_pixelSize[0] = x;
  m_pixelSize[1] = y;
  m_pixelSizeKnown = true;
  Modified();
}

int CScaleRuler::GetDepth(int edge) const {
  const int margin = m_margin[edge == 0 ? 1 : 0];
  const double longest = m_longTickPeriod > 1 ? 2.5 * m_tickLength : double(m_tickLength);
  return margin + static_cast<int>(std::ceil(longest)) + 1;
}

double CScaleRuler::TickStep(int a) const {
  return m_pixelSizeKnown ? m_tickSpacing[a] / m_pixelSize[a] : 2.0 * m_tickSpacing[a];
}

void CScaleRuler::BuildRulers(int width, int height) {
  const int size[2] = {width, height};
  for (int a = 0; a < 2; ++a) {
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    const double step = TickStep(a);
    const double x0 = m_margin[0], y0 = m_margin[1];
    const double end = size[a] - 1 - m_margin[a];
    // The base line, then one tick per step from the corner (numbered from 1).
    auto segment = [&](double ax, double ay, double bx, double by) {
      const vtkIdType ids[2] = {points->InsertNextPoint(ax, ay, 0),
                                points->InsertNextPoint(bx, by, 0)};
      lines->InsertNextCell(2, ids);
    };
    if (a == 0)
      segment(x0, y0, end, y0);
    else
      segment(x0, y0, x0, end);
    if (step >= 1.0 && std::isfinite(step)) {
      int number = 1;
      for (double d = step; m_margin[a] + d <= end; d += step, ++number) {
        const double length =
            (number % m_longTickPeriod == 0) ? 2.5 * m_tickLength : double(m_tickLength);
        if (a == 0)
          segment(x0 + d, y0, x0 + d, y0 + length);
        else
          segment(x0, y0 + d, x0 + length, y0 + d);
      }
    }
    m_geometry[a]->SetPoints(points);
    m_geometry[a]->SetLines(lines);
    m_geometry[a]->Modified();
  }
  m_builtSize[0] = width;
  m_builtSize[1] = height;
  m_builtTime = GetMTime();
}

int CScaleRuler::RenderOpaqueGeometry(vtkViewport*) { return 0; }

int CScaleRuler::RenderOverlay(vtkViewport* viewport) {
  if (!viewport || !GetVisibility()) return 0;
  const int* size = viewport->GetSize();
  if (m_followCamera) {
    vtkRenderer* renderer = vtkRenderer::SafeDownCast(viewport);
    vtkCamera* camera = renderer ? renderer->GetActiveCamera() : nullptr;
    if (camera && camera->GetParallelProjection() && size[1] > 0) {
      const double pixel = 2.0 * camera->GetParallelScale() / size[1];
      if (pixel > 0 && (!m_pixelSizeKnown || pixel != m_pixelSize[0] || pixel != m_pixelSize[1]))
        SetPixelSize(pixel, pixel);
    }
  }
  if (size[0] != m_builtSize[0] || size[1] != m_builtSize[1] || GetMTime() > m_builtTime)
    BuildRulers(size[0], size[1]);
  int drawn = 0;
  for (vtkActor2D* actor : m_actors) {
    actor->GetProperty()->DeepCopy(GetProperty());
    drawn += actor->RenderOverlay(viewport);
  }
  return drawn;
}

void CScaleRuler::ReleaseGraphicsResources(vtkWindow* window) {
  for (vtkActor2D* actor : m_actors) actor->ReleaseGraphicsResources(window);
  Superclass::ReleaseGraphicsResources(window);
}
