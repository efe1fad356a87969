/*
 * Builds a canal as a tube swept round a spline and cuts that tube for the 2D views. CSpline holds
 * the control points and the sampled line, m_tubeFilter wraps that line, and the tube mapper draws
 * the result. Adding points through the canal reconnects the filter. The canal's radius is kept in
 * millimetres, while the filter works in scene units, so a change of radius or of spacing sets the
 * filter's radius again. Sections come from the scene tube, except in a panoramic view without a
 * valid intersector, where a second tube is built in flattened coordinates.
 */
#include "visu/objects/RootCanal.h"

#include <new>
#include <vector>

#include <vtkCutter.h>
#include <vtkGlyphSource2D.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>
#include <vtkStripper.h>
#include <vtkTubeFilter.h>

#include "visu/interaction/IntersectorInfo.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/ObjectActors.h"
#include "visu/objects/ObjectContainers.h"
#include "visu/objects/Resample.h"
#include "visu/objects/SurfaceSection.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuTypes.h"

namespace {
// Shared by the whole process. New does not read it: a canal starts from its own m_radius, and
// this value reaches it only if a caller passes it to SetRadius.
double g_defaultCanalRadius = 1.25;
}  // namespace

double CRootCanal::GetDefaultRadius() { return g_defaultCanalRadius; }
void CRootCanal::SetDefaultRadius(double radius) {
  // Zero, negative and NaN values fail this test and leave the previous default in place.
  if (radius > 0) g_defaultCanalRadius = radius;
}

CRootCanal::CRootCanal() {
  m_type = e_RootCanal;
  CGraphicObject::SetColor(1.0, 0.5, 0.0);
}

CRootCanal* CRootCanal::New() {
  auto* canal = new (std::nothrow) CRootCanal();
  // Init may stop halfway, so the destructor has to cope with members that are still null.
  if (canal && !canal->Init()) {
    delete canal;
    return nullptr;
  }
  return canal;
}

bool CRootCanal::Init() {
  m_bodyItem = CGraphicItem::New();
  if (!m_bodyItem) return false;
  m_bodyItem->kind = kItemBody;
  m_bodyItem->owner = this;
  m_bodyItem->SetColor(m_color);
  m_spline = CSpline::New();
  if (!m_spline) return false;
  m_spline->SetParent(this);
  m_spline->SetColor(m_color);
  vtkGlyphSource2D* glyph = vtkGlyphSource2D::New();
  if (!glyph) return false;
  glyph->SetGlyphTypeToCircle();
  glyph->FilledOff();
  glyph->SetScale(1.0);
  glyph->SetCenter(0, 0, 0);
  glyph->Update();
  m_markerPolyData = vtkPolyData::New();
  // The deep copy cuts the circle loose from the glyph source, which can then be released.
  if (m_markerPolyData) m_markerPolyData->DeepCopy(glyph->GetOutput());
  glyph->Delete();
  if (!m_markerPolyData) return false;
  m_markerMapper = vtkPolyDataMapper::New();
  if (!m_markerMapper) return false;
  m_markerMapper->SetInputData(m_markerPolyData);
  m_markerMapper->SetResolveCoincidentTopologyToPolygonOffset();
  m_markerMapper->ScalarVisibilityOff();
  m_tubeFilter = vtkTubeFilter::New();
  if (!m_tubeFilter) return false;
  m_tubeFilter->SetNumberOfSides(12);
  // Still in millimetres here; SetSpacing and SetRadius replace it with the value in scene units.
  m_tubeFilter->SetRadius(m_radius);
  m_tubeFilter->CappingOn();
  m_tubeFilter->SetInputData(m_spline->GetLinePolyData());
  m_tubeMapper = vtkPolyDataMapper::New();
  if (!m_tubeMapper) return false;
  m_tubeMapper->SetInputConnection(m_tubeFilter->GetOutputPort());
  m_tubeMapper->SetResolveCoincidentTopologyToPolygonOffset();
  m_tubeMapper->ScalarVisibilityOff();
  return true;
}

CRootCanal::~CRootCanal() {
  delete m_spline;
  if (m_tubeFilter) m_tubeFilter->Delete();
  if (m_markerPolyData) m_markerPolyData->Delete();
  if (m_markerMapper) m_markerMapper->Delete();
  if (m_tubeMapper) m_tubeMapper->Delete();
  delete m_bodyItem;
}

std::unique_ptr<CGraphicItem*[]> CRootCanal::GetItems() {
  if (m_spline == nullptr) return nullptr;
  auto own = m_spline->GetItems();
  const int n = m_spline->GetItemCount();
  // For n = 4 this gives 5 slots: three spline items, the tube and the closing null, which
  // GetItemCount leaves out of its 4.
  std::unique_ptr<CGraphicItem*[]> items(new CGraphicItem*[static_cast<size_t>(n) + 1]);
  int k = 0;
  // The spline's own line comes first; the canal shows its tube instead.
  for (int i = 1; i < n; ++i) items[k++] = own[i];
  if (m_bodyItem) items[k++] = m_bodyItem;
  items[k] = nullptr;
  return items;
}

int CRootCanal::GetItemCount() {
  if (m_spline == nullptr) return 0;
  return m_spline->GetItemCount() - 1 + (m_bodyItem ? 1 : 0);
}

// A radius of 1.25 mm with a z spacing of 0.5 gives 2.5 scene units.
double CRootCanal::GetTubeRadius() const { return m_radius / m_spacing[2]; }

const double* CRootCanal::SetSpacing(const double spacing[3]) {
  // The base call goes first because GetTubeRadius divides by m_spacing.
  CGraphicObject::SetSpacing(spacing);
  if (m_tubeFilter) m_tubeFilter->SetRadius(GetTubeRadius());
  return spacing;
}

void CRootCanal::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_spline) m_spline->SetColor(r, g, b);
  if (m_bodyItem) m_bodyItem->SetColor(m_color);
}

bool CRootCanal::SetRadius(double radius) {
  // Written as a negation so that NaN is refused too.
  if (m_tubeFilter == nullptr || !(radius > 0)) return false;
  m_radius = radius;
  m_tubeFilter->SetRadius(GetTubeRadius());
  return true;
}

CGraphicItem* CRootCanal::AddPoint(const double point[3]) {
  if (m_spline == nullptr) return nullptr;
  CGraphicItem* item = m_spline->AddPoint(point);
  if (item) {
    ReconnectTube();
    item->shown = 0;
  }
  return item;
}

bool CRootCanal::AddPoints(const CVisuPointList& points) {
  if (m_spline == nullptr) return false;
  const bool all = AddHiddenSplinePoints(m_spline, points);
  // Done even when AddHiddenSplinePoints reports a failure, since some of the points may already
  // be in the curve.
  ReconnectTube();
  return all;
}

bool CRootCanal::ReconnectTube() {
  if (m_tubeFilter == nullptr) return false;
  m_tubeFilter->SetInputData(m_spline ? m_spline->GetLinePolyData() : nullptr);
  // Makes the filter run again at the next update even if it is handed the same polydata.
  m_tubeFilter->Modified();
  return true;
}

void CRootCanal::MarkTubeModified() {
  if (m_tubeFilter) m_tubeFilter->Modified();
}

bool CRootCanal::IntersectWithView(CPipelineWnd* view, CIntersectorInfo* info,
                                   vtkPolyDataMapper* mapper) {
  if (view == nullptr || mapper == nullptr || m_tubeFilter == nullptr) return false;
  if (m_spline == nullptr || m_spline->GetControlPointCount() < 2) return false;
  // A valid intersector takes precedence over the view's type, so even a panoramic view is cut by
  // it.
  if (info != nullptr && info->IsValid())
    return CutSurfaceWithInfo(view, info, m_tubeFilter->GetOutputPort(), m_id, mapper, m_spacing);
  if (view->GetPipelineType() != PL_PANO)
    return CutSurfaceWithView(view, m_tubeFilter->GetOutputPort(), m_id, mapper, m_spacing);
  return CutAlongPanoramicView(view, mapper);
}

bool CRootCanal::CutAlongPanoramicView(CPipelineWnd* view, vtkPolyDataMapper* mapper) {
  // The panoramic image lays the arch out flat: the canal's points go there (position along the
  // curve and height, both in millimetres, and depth across the surface), and its course between
  // them is read there, so that a canal whose points were placed on the panoramic surface stays
  // on it between them. Its straight course in the volume leaves the curved surface between two
  // points, and the surface cut its tube there to a point, or not at all.
  vtkNew<vtkPoints> laidOut;
  for (int i = 0; i < m_spline->GetControlPointCount(); ++i) {
    double at[3];
    // One point without a panoramic position gives up the whole section, before the mapper is
    // touched.
    if (!PanoramicPosition(view, m_spacing, m_spline->GetControlPoint(i), at)) return false;
    laidOut->InsertNextPoint(at);
  }
  // Takes over the returned reference, so the line is released on every way out.
  vtkSmartPointer<vtkPolyData> line = vtk::TakeSmartPointer(SampleCurveByIndex(laidOut));
  if (!line) return false;
  // The tube of the canal's radius about that course, cut by the shown surface (depth 0): the
  // outline is in the panoramic image's own coordinates.
  vtkNew<vtkTubeFilter> tube;
  tube->SetInputData(line);
  tube->SetNumberOfSides(m_tubeFilter->GetNumberOfSides());
  // Plain millimetres, not GetTubeRadius, because the laid-out points are in millimetres already.
  tube->SetRadius(m_radius);
  tube->CappingOn();
  vtkNew<vtkPlane> surface;
  surface->SetOrigin(0, 0, 0);
  // The third coordinate is depth, so this plane is the shown surface. With a radius of 1.25, a
  // course lying 1 mm off it is cut about 0.75 mm to each side; one lying 2 mm off is not cut.
  surface->SetNormal(0, 0, 1);
  vtkNew<vtkCutter> cutter;
  cutter->SetInputConnection(tube->GetOutputPort());
  cutter->SetCutFunction(surface);
  // Joins the cutter's separate segments into polylines.
  vtkNew<vtkStripper> stripper;
  stripper->SetInputConnection(cutter->GetOutputPort());
  stripper->Update();
  vtkNew<vtkPolyData> outline;
  // The copy does not depend on the local filters, and the mapper's own reference keeps it alive
  // after this method returns.
  outline->DeepCopy(stripper->GetOutput());
  mapper->SetInputData(outline);
  mapper->ScalarVisibilityOff();
  // When the tube misses the surface the mapper has still received the empty outline, which
  // replaces the earlier one.
  return outline->GetNumberOfPoints() > 0;
}

bool CRootCanal::ToTubeContainer(CTubeObjectContainer& record) const {
  ToContainer(record);
  const bool listed = GetControlPointList(m_spline, record.points);
  // Stored in millimetres, and also when there is no curve to list.
  record.radius = m_radius;
  return listed;
}

int GetSplinePointCount(CGraphicObject* object) {
  // A null object fails both casts and counts as 0.
  if (auto* canal = dynamic_cast<CRootCanal*>(object))
    return canal->GetSpline() ? canal->GetSpline()->GetControlPointCount() : 0;
  if (auto* resample = dynamic_cast<CResample*>(object))
    return resample->GetSpline() ? resample->GetSpline()->GetControlPointCount() : 0;
  return 0;
}
