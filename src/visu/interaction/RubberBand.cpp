/*
 * Keeps a two-point line source, its mapper and its actor, and moves that actor between the
 * overlay renderers of the views. Init must succeed before any other call, because the end points
 * are written straight to the source.
 */
#include "visu/interaction/RubberBand.h"

#include <vtkActor.h>
#include <vtkLineSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include "visu/pipelines/PipelineWnd.h"

CRubberBand::~CRubberBand() {
  if (m_actor) m_actor->Delete();
  if (m_mapper) m_mapper->Delete();
  if (m_source) m_source->Delete();
}

bool CRubberBand::Init() {
  m_source = vtkLineSource::New();
  m_mapper = vtkPolyDataMapper::New();
  m_actor = vtkActor::New();
  if (!m_source || !m_mapper || !m_actor) return false;
  m_mapper->SetInputConnection(m_source->GetOutputPort());
  // Draws the line in front of an image in the same plane. In VTK this setting is shared by all
  // mappers.
  m_mapper->SetResolveCoincidentTopologyToPolygonOffset();
  m_mapper->ScalarVisibilityOff();
  m_actor->SetMapper(m_mapper);
  m_actor->PickableOff();
  m_actor->GetProperty()->LightingOff();
  return true;
}

void CRubberBand::StartAt(const double point[3]) {
  m_source->SetPoint1(point[0], point[1], point[2]);
  SetEnd(point);
}

void CRubberBand::SetEnd(const double point[3]) {
  m_source->SetPoint2(point[0], point[1], point[2]);
  m_source->Modified();
}

void CRubberBand::MoveTo(CPipelineWnd* from, CPipelineWnd* to) {
  RemoveFrom(from);
  // The new view is not rendered here; that is left to the caller.
  if (to && to->GetOverlayRenderer()) to->GetOverlayRenderer()->AddActor(m_actor);
}

void CRubberBand::RemoveFrom(CPipelineWnd* view) {
  vtkRenderer* overlay = view ? view->GetOverlayRenderer() : nullptr;
  // Avoids a needless render when the line is not in this view.
  if (!overlay || !overlay->HasViewProp(m_actor)) return;
  overlay->RemoveActor(m_actor);
  view->Render(false);
}
