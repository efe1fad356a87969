/*
 * Holds an editable spline drawn in an axial slice and turns it into the curve along which path
 * sections and the panoramic image are cut. The spline works in scene (voxel) units, while the
 * pipelines take world millimetres, so points are scaled on the way out and scaled back whenever
 * sections or the offset curve are drawn. Edits run through the spline, then drop the panoramic
 * offset and mark the normals stale; the new curve reaches the pipelines only when it is pushed or
 * the object is attached again. Attaching to a manager must come before anything that reads the
 * path or panoramic data. The segment, limit lines, ribbon and offset curve are display geometry
 * derived from that shared state.
 */
#include "visu/objects/Resample.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkGlyph3D.h>
#include <vtkGlyphSource2D.h>
#include <vtkImageData.h>
#include <vtkLineSource.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkSmartPointer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/ContextPlausibility.h"
#include "visu/interaction/CutPlaneCurved.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/MarkerGlyphs.h"
#include "visu/interaction/SegmentWidget.h"
#include "visu/interaction/Spline.h"
#include "visu/objects/GraphicItem.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The limit lines are drawn dashed: dashes and gaps of 8 scene units (about 8 pixels in an axial
// view at its fitted zoom), as a line stipple of pattern 255 once drew them. Dashes are
// geometry: the toolkit's line stipple draws solid lines.
constexpr double kLimitDash = 8.0;

vtkSmartPointer<vtkPolyData> DashedSegment(vtkLineSource* source) {
  double p0[3], p1[3];
  source->GetPoint1(p0);
  source->GetPoint2(p1);
  const double d[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  auto dashes = vtkSmartPointer<vtkPolyData>::New();
  vtkNew<vtkPoints> points;
  vtkNew<vtkCellArray> lines;
  for (double t = 0; length > 0 && t < length; t += 2 * kLimitDash) {
    const double t1 = std::min(length, t + kLimitDash);
    vtkIdType ids[2];
    for (int e = 0; e < 2; ++e) {
      const double f = (e == 0 ? t : t1) / length;
      ids[e] = points->InsertNextPoint(p0[0] + d[0] * f, p0[1] + d[1] * f, p0[2] + d[2] * f);
    }
    lines->InsertNextCell(2, ids);
  }
  dashes->SetPoints(points);
  dashes->SetLines(lines);
  return dashes;
}

// The steepness below which a direction counts as lying in the axial slice, so that OntoSlice does
// not divide by it.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The caller owns the returned item and deletes it; owner is only a back reference. Null comes
// back when the item cannot be made, and callers have to test for it.
CGraphicItem* NewItem(CGraphicObject* owner, int kind, int index, const double color[3]) {
  CGraphicItem* item = CGraphicItem::New();
  if (item) {
    item->owner = owner;
    item->kind = kind;
    item->index = index;
    item->SetColor(color);
  }
  return item;
}

// The polygon offset keeps lines lying in the plane of an image from flickering against it, and
// with scalars off the colour comes from the actor's property. The caller holds the one reference
// and must release it.
vtkPolyDataMapper* NewLineMapper() {
  vtkPolyDataMapper* mapper = vtkPolyDataMapper::New();
  if (mapper) {
    mapper->SetResolveCoincidentTopologyToPolygonOffset();
    mapper->ScalarVisibilityOff();
  }
  return mapper;
}

// The glyph is copied out of its source so that the source can be deleted at once. The caller owns
// the copy.
vtkPolyData* NewGlyph(int kind, bool filled) {
  vtkGlyphSource2D* glyph = vtkGlyphSource2D::New();
  if (!glyph) return nullptr;
  glyph->SetGlyphType(kind);
  glyph->SetFilled(filled ? 1 : 0);
  glyph->SetScale(1.0);
  glyph->SetCenter(0, 0, 0);
  glyph->Update();
  vtkPolyData* out = vtkPolyData::New();
  if (out) out->DeepCopy(glyph->GetOutput());
  glyph->Delete();
  return out;
}


// Gives up one reference, which frees the object only if nobody else holds it. The pointer is
// taken by reference and cleared, so releasing the same member twice does no harm.
template <typename T>
void ReleaseTyped(T*& object) {
  if (object) object->Delete();
  object = nullptr;
}

}  // namespace

// Replaces the list's content, but leaves it untouched when there is no spline. Missing points are
// skipped, and false then tells the caller that the list is shorter than the spline.
bool GetControlPointList(const CSpline* spline, CVisuPointList& list) {
  if (spline == nullptr) return false;
  list.clear();
  for (int i = 0; i < spline->GetControlPointCount(); ++i) {
    const double* p = spline->GetControlPoint(i);
    if (p) list.emplace_back(p[0], p[1], p[2]);
  }
  return static_cast<int>(list.size()) == spline->GetControlPointCount();
}

CResample::CResample() { m_type = e_Resample; }

// Construction has two stages because Init can fail part way. The object is then deleted, which
// releases the parts already made, and the caller gets null.
CResample* CResample::New() {
  auto* resample = new (std::nothrow) CResample();
  if (resample && !resample->Init()) {
    delete resample;
    return nullptr;
  }
  return resample;
}

// Stops at the first part that cannot be made. The base class's colour setter is called directly
// because the spline and the offset curve do not exist yet; they take m_color as they are created.
bool CResample::Init() {
  double pano[3], path[3];
  GetPipelineTypeColor(PL_PANO, pano);
  GetPipelineTypeColor(PL_PATH, path);
  CGraphicObject::SetColor(pano[0], pano[1], pano[2]);
  m_spline = CSpline::New();
  if (!m_spline) return false;
  m_spline->SetParent(this);
  m_spline->SetColor(m_color);
  m_spline->SetChordLengthMode(true);

  // The cross-section segment: its line and an arrow head at each end, turned along it.
  m_segment = CSegmentWidget::New(kMarkerTriangleDown);
  if (!m_segment) return false;
  m_segment->SetParent(this);
  m_segment->SetColor(path);
  m_segment->SetGlyphScale(m_handleSize);
  m_segmentLineMapper = NewLineMapper();
  m_segmentGlyphMapper = NewLineMapper();
  if (!m_segmentLineMapper || !m_segmentGlyphMapper) return false;
  m_segmentLineMapper->SetInputData(m_segment->GetLineOutput());
  m_segmentGlyphMapper->SetInputData(m_segment->GetGlyphOutput());

  // Both limit lines start with their ends at the origin. Their length is zero, so they draw no
  // dashes until UpdateLimitLines places them.
  for (int i = 0; i < 2; ++i) {
    m_limitSources[i] = vtkLineSource::New();
    m_limitMappers[i] = NewLineMapper();
    m_limitItems[i] = NewItem(this, kItemAxis, i + 1, path);
    if (!m_limitSources[i] || !m_limitMappers[i] || !m_limitItems[i]) return false;
    m_limitSources[i]->SetPoint1(0, 0, 0);
    m_limitSources[i]->SetPoint2(0, 0, 0);
    m_limitSources[i]->Update();
    // The dashes are a snapshot and not a pipeline connection, so they do not follow the source.
    // Whoever moves the source must build them again, as SetLimitLine does.
    m_limitMappers[i]->SetInputData(DashedSegment(m_limitSources[i]));
    m_limitItems[i]->SetPolyData(m_limitSources[i]->GetOutput());
  }

  m_markerPolyData = NewGlyph(VTK_CIRCLE_GLYPH, false);
  m_markerMapper = NewLineMapper();
  if (!m_markerPolyData || !m_markerMapper) return false;
  m_markerMapper->SetInputData(m_markerPolyData);

  m_curveMapper = NewLineMapper();
  m_rubberBandMapper = NewLineMapper();
  if (!m_curveMapper || !m_rubberBandMapper) return false;
  m_curveMapper->SetInputData(m_spline->GetLinePolyData());
  // Connected by port, unlike the curve above, so the mapper follows the rubber band's source
  // without being given its data again.
  m_rubberBandMapper->SetInputConnection(m_spline->GetRubberBandSource()->GetOutputPort());

  m_ribbonMapper = NewLineMapper();
  m_offsetCurveMapper = NewLineMapper();
  if (!m_ribbonMapper || !m_offsetCurveMapper) return false;
  // An empty data set gives the mapper a valid input before there is a ribbon. The mapper keeps
  // its own reference, so the local one can be dropped at once.
  vtkPolyData* empty = vtkPolyData::New();
  if (!empty) return false;
  m_ribbonMapper->SetInputData(empty);
  empty->Delete();
  empty = vtkPolyData::New();
  if (!empty) return false;
  m_offsetCurveMapper->SetInputData(empty);
  empty->Delete();
  m_offsetCurveItem = NewItem(this, kItemLine, 1, m_color);
  if (!m_offsetCurveItem) return false;
  // The item and the mapper share one data set. Code that replaces it has to replace it in both,
  // or picking and drawing would disagree.
  m_offsetCurveItem->SetPolyData(m_offsetCurveMapper->GetInput());
  return true;
}

// Detaching comes first, so that the pipelines and the cut planes let go of the curve while its
// points and normals still exist.
CResample::~CResample() {
  DetachFromManager();
  delete m_spline;
  m_spline = nullptr;
  delete m_segment;
  m_segment = nullptr;
  ReleaseTyped(m_segmentLineMapper);
  ReleaseTyped(m_segmentGlyphMapper);
  for (int i = 0; i < 2; ++i) {
    ReleaseTyped(m_limitSources[i]);
    ReleaseTyped(m_limitMappers[i]);
    delete m_limitItems[i];
  }
  ReleaseTyped(m_markerPolyData);
  ReleaseTyped(m_markerMapper);
  ReleaseTyped(m_curveMapper);
  ReleaseTyped(m_rubberBandMapper);
  ReleaseTyped(m_ribbonMapper);
  ReleaseTyped(m_offsetCurveMapper);
  ReleaseTyped(m_normals);
  ReleaseTyped(m_worldCurve);
  delete m_offsetCurveItem;
}

// Lists the spline's items first, then five of this object's own, then a closing null. With 4
// spline items the array has 10 slots: 9 items and the null. The caller owns the array but not the
// items in it.
std::unique_ptr<CGraphicItem*[]> CResample::GetItems() {
  if (m_spline == nullptr) return nullptr;
  auto own = m_spline->GetItems();
  const int n = m_spline->GetItemCount();
  std::unique_ptr<CGraphicItem*[]> items(new CGraphicItem*[static_cast<size_t>(n) + 6]);
  int k = 0;
  for (int i = 0; i < n; ++i) items[k++] = own[i];
  items[k++] = GetSegmentLineItem();
  items[k++] = GetSegmentArrowsItem();
  items[k++] = m_limitItems[0];
  items[k++] = m_limitItems[1];
  items[k++] = m_offsetCurveItem;
  items[k] = nullptr;
  return items;
}

CGraphicItem* CResample::GetSegmentLineItem() const {
  return m_segment ? m_segment->GetLineItem() : nullptr;
}

CGraphicItem* CResample::GetSegmentArrowsItem() const {
  return m_segment ? m_segment->GetGlyphItem() : nullptr;
}

// The five are the segment's line and arrows, the two limit lines and the offset curve. The number
// must change together with GetItems.
int CResample::GetItemCount() { return m_spline ? m_spline->GetItemCount() + 5 : 0; }

// Only the spline and the offset curve follow the object's colour. The segment and the limit lines
// keep the path colour given to them in Init.
void CResample::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_spline) m_spline->SetColor(r, g, b);
  if (m_offsetCurveItem) m_offsetCurveItem->SetColor(m_color);
}

// ---- curve editing ---------------------------------------------------------------------------

void CResample::CurveEdited(bool keepNormals) {
  // An offset belongs to the curve it was taken from, so an edit returns it to zero and empties
  // the offset curve's display.
  m_panoPos = 0;
  if (auto* empty = vtkPolyData::New()) {
    m_offsetCurveMapper->SetInputData(empty);
    m_offsetCurveItem->SetPolyData(empty);
    empty->Delete();
  }
  // Normals depend only on the direction between neighbouring points, so a plain shift may keep
  // them. Those borrowed from the panoramic data belong to its offset curve and are never kept.
  if (!keepNormals || m_normalsFromPano) m_normalsDirty = true;
  // The ribbon goes back to the spline itself. It has to be forced: after a shift the thickness is
  // unchanged and the normals are clean, so UpdateRibbon would otherwise return early and leave
  // the band at the old place.
  if (m_ribbonThickness > 1) UpdateRibbon(m_ribbonThickness, false, true);
}

// The point starts hidden. Unlike InsertPoint, this neither updates the spline here nor resets the
// offset, so a caller adding points one by one finishes with UpdateCurve.
CGraphicItem* CResample::AddPoint(const double point[3]) {
  if (m_spline == nullptr) return nullptr;
  CGraphicItem* item = m_spline->AddPoint(point);
  if (item) item->shown = 0;
  return item;
}

bool AddHiddenSplinePoints(CSpline* spline, const CVisuPointList& points) {
  if (spline == nullptr) return false;
  const int first = spline->GetControlPointCount();
  std::vector<double> positions;
  positions.reserve(points.size() * 3);
  for (const CVisuPoint& p : points) positions.insert(positions.end(), {p.x, p.y, p.z});
  // The result is kept and the hiding still runs, so points that were added before a failure do
  // not show either.
  const bool all = spline->AddPoints(positions.data(), static_cast<int>(points.size()));
  // The line's own item comes first, then the control points in order.
  auto items = spline->GetItems();
  // With 3 points already present, item 0 is the line and items 1 to 3 are the old points, so
  // hiding starts at item 4 and leaves the old ones as they were.
  for (int i = first + 1; items && items[i]; ++i) items[i]->shown = 0;
  return all;
}

bool CResample::AddPoints(const CVisuPointList& points) { return AddHiddenSplinePoints(m_spline, points); }

// The offset and the normals are reset only when the point was really inserted; a refused point
// leaves the curve's state alone.
CGraphicItem* CResample::InsertPoint(int index, const double point[3]) {
  if (m_spline == nullptr) return nullptr;
  CGraphicItem* item = m_spline->InsertPoint(index, point);
  if (item) {
    m_spline->Update();
    CurveEdited(false);
  }
  return item;
}

void CResample::RemovePoint(CGraphicItem* item) {
  if (m_spline == nullptr || item == nullptr) return;
  m_spline->RemovePoint(item);
  m_spline->Update();
  CurveEdited(false);
}

void CResample::MovePoint(CGraphicItem* item, const double position[3]) {
  if (m_spline == nullptr || item == nullptr) return;
  m_spline->MovePoint(item, position);
  CurveEdited(false);
}

// The spline decides whether the whole shift fits the bounds. If it does not, false is returned
// before the segment or the limit lines move, so they stay in step with the curve. The pipelines
// are not told here; that takes PushCurveToPipelines.
bool CResample::TranslateWithin(const double offset[3], const double bounds[6]) {
  if (m_spline == nullptr || !m_spline->MoveWithinBounds(offset, bounds)) return false;
  if (m_segment) m_segment->TranslateSegment(offset);
  for (int line = 0; line < 2; ++line) {
    double a[3], b[3];
    // Both ends are read before SetLimitLine writes to the same source.
    for (int i = 0; i < 3; ++i) {
      a[i] = m_limitSources[line]->GetPoint1()[i] + offset[i];
      b[i] = m_limitSources[line]->GetPoint2()[i] + offset[i];
    }
    SetLimitLine(line, a, b);
  }
  // A shift changes no direction, so the normals may stay.
  CurveEdited(true);
  return true;
}

// Unlike CurveEdited this leaves the panoramic offset alone, so a value set beforehand survives
// until AttachToManager checks it.
void CResample::UpdateCurve() {
  if (m_spline) m_spline->Update();
  m_normalsDirty = true;
}

// Returns -1 only when there is no spline. Asking for the world curve also refreshes the stored
// points.
int CResample::ResetObliquePosition() {
  if (m_spline == nullptr) return -1;
  // A path index: the middle of the arch's points as the path and panoramic image take them
  // (without a volume, the spline's own samples).
  vtkPoints* world = WorldCurve();
  vtkPolyData* curve = m_spline->GetLinePolyData();
  const vtkIdType n = world ? world->GetNumberOfPoints()
                            : (curve && curve->GetPoints() ? curve->GetNumberOfPoints() : 0);
  // With 101 points the index is 50, with 100 it is 49; fewer than two points give 0.
  m_obliquePos = n >= 2 ? static_cast<int>((n - 1) / 2) : 0;
  // Remembers that the index was counted along the spline's samples and not along the resampled
  // points. AttachToManager then counts it again once a volume makes the real curve available.
  m_obliqueFromSamples = world == nullptr;
  return m_obliquePos;
}

// ---- normals and ribbon ----------------------------------------------------------------------

bool CResample::ComputeNormals(vtkPoints* points) {
  // With fewer than two points there is no direction: false is returned, and the old normals and
  // their stale mark remain.
  const vtkIdType n = points ? points->GetNumberOfPoints() : 0;
  if (n <= 1) return false;
  vtkDoubleArray* normals = vtkDoubleArray::New();
  if (!normals) return false;
  normals->SetNumberOfComponents(3);
  normals->SetNumberOfTuples(n);
  for (vtkIdType i = 0; i < n; ++i) {
    double a[3], b[3];
    // The tangent runs between the two neighbours of a point. The ends have only one neighbour, so
    // the first uses points 0 and 1 and the last uses n-2 and n-1.
    points->GetPoint(i == 0 ? 0 : (i == n - 1 ? n - 2 : i - 1), a);
    points->GetPoint(i == 0 ? 1 : (i == n - 1 ? n - 1 : i + 1), b);
    double t[2] = {b[0] - a[0], b[1] - a[1]};
    const double length = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    // Coinciding neighbours have no direction. The normal then stays zero, where dividing would
    // have given invalid numbers.
    if (length > 0) {
      t[0] /= length;
      t[1] /= length;
    }
    // The tangent turned a quarter turn in the slice plane: (1, 0) becomes (0, 1). The sign
    // decides which side of the curve counts as positive.
    normals->SetTuple3(i, -t[1], t[0], 0.0);
  }
  ReleaseTyped(m_normals);
  m_normals = normals;
  m_normalsDirty = false;
  return true;
}

// Builds the closed outline of a band around either the panoramic offset curve or the spline.
// Nothing is done when the thickness is the same and the normals are clean, unless forced; a
// caller that moved the points without touching either must force it.
bool CResample::UpdateRibbon(int thickness, bool fromPano, bool force) {
  if (!force && !m_normalsDirty && thickness == m_ribbonThickness) return true;
  m_ribbonThickness = thickness;
  vtkPoints* source = nullptr;
  vtkPoints* panoCurve = nullptr;
  if (fromPano && m_pano && m_pano->GetOffsetCurve()) {
    double origin[3], spacing[3];
    if (SceneFrame(origin, spacing)) {
      panoCurve = vtkPoints::New();
      for (vtkIdType i = 0; i < m_pano->GetOffsetCurve()->GetNumberOfPoints(); ++i) {
        double p[3];
        m_pano->GetOffsetCurve()->GetPoint(i, p);
        // The panoramic data is in millimetres, so its points are brought back to voxels. With
        // origin 10 and spacing 0.5, a coordinate of 30 becomes 40.
        panoCurve->InsertNextPoint((p[0] - origin[0]) / spacing[0], (p[1] - origin[1]) / spacing[1],
                                   0.0);
      }
      source = panoCurve;
      vtkDoubleArray* normals = m_pano->GetOffsetNormals();
      m_normalsFromPano = true;
      // The panoramic normals can be shared only if there is one for each point; otherwise they
      // are computed from the converted points below.
      if (normals && normals->GetNumberOfTuples() == panoCurve->GetNumberOfPoints()) {
        // The new reference is taken before the old one is released. Both may be the same array,
        // and releasing first could free it.
        normals->Register(nullptr);
        ReleaseTyped(m_normals);
        m_normals = normals;
        m_normalsDirty = false;
      } else {
        m_normalsDirty = true;
      }
    }
  }
  if (source == nullptr) {
    vtkPolyData* line = m_spline ? m_spline->GetLinePolyData() : nullptr;
    source = line ? line->GetPoints() : nullptr;
    // Normals left from the offset curve do not fit the spline, even if the counts happen to
    // match, so they are marked stale on the way back.
    if (m_normalsFromPano) {
      m_normalsFromPano = false;
      m_normalsDirty = true;
    }
  }
  const vtkIdType n = source ? source->GetNumberOfPoints() : 0;
  if (n == 0) {
    ReleaseTyped(panoCurve);
    return false;
  }
  if (m_normals == nullptr || m_normalsDirty || m_normals->GetNumberOfTuples() != n)
    ComputeNormals(source);
  // A fresh data set replaces the old outline first, so a thickness of 1 or less simply leaves the
  // band empty.
  vtkPolyData* ribbon = vtkPolyData::New();
  m_ribbonMapper->SetInputData(ribbon);
  ribbon->Delete();
  if (thickness > 1 && m_normals && m_normals->GetNumberOfTuples() == n) {
    // Integer division gives the half width in voxels: thickness 5 reaches 2 to each side, and 4
    // reaches only 1. At 2 it is 0, and both sides fall on the curve.
    const int h = (thickness - 1) / 2;
    vtkPoints* points = vtkPoints::New();
    points->SetNumberOfPoints(2 * n);
    for (vtkIdType i = 0; i < n; ++i) {
      double p[3], nrm[3];
      source->GetPoint(i, p);
      m_normals->GetTuple(i, nrm);
      points->SetPoint(i, p[0] - h * nrm[0], p[1] - h * nrm[1], 0.0);
      // The second side is stored backwards, so that counting up runs along one side and returns
      // along the other. With 3 points, the first side is 0, 1, 2 and the point opposite 0 is 5.
      // The cell repeats point 0 to close, hence 2n + 1 entries.
      points->SetPoint(2 * n - 1 - i, p[0] + h * nrm[0], p[1] + h * nrm[1], 0.0);
    }
    vtkCellArray* cells = vtkCellArray::New();
    cells->InsertNextCell(2 * n + 1);
    for (vtkIdType i = 0; i < 2 * n; ++i) cells->InsertCellPoint(i);
    cells->InsertCellPoint(0);
    ribbon->SetPoints(points);
    ribbon->SetLines(cells);
    points->Delete();
    cells->Delete();
  }
  ReleaseTyped(panoCurve);
  return true;
}

// Shows the shifted curve only when the offset is not zero, as it would otherwise lie on the
// spline; an empty data set then clears the earlier one.
void CResample::RefreshPanoramicDisplay() {
  if (m_pano == nullptr) return;
  vtkPolyData* shown = vtkPolyData::New();
  double origin[3], spacing[3];
  vtkPoints* curve = m_pano->GetOffsetCurve();
  if (m_pano->GetCurveOffset() != 0 && curve && SceneFrame(origin, spacing)) {
    vtkPoints* points = vtkPoints::New();
    vtkCellArray* cells = vtkCellArray::New();
    cells->InsertNextCell(curve->GetNumberOfPoints());
    for (vtkIdType i = 0; i < curve->GetNumberOfPoints(); ++i) {
      double p[3];
      curve->GetPoint(i, p);
      points->InsertNextPoint((p[0] - origin[0]) / spacing[0], (p[1] - origin[1]) / spacing[1], 0);
      cells->InsertCellPoint(i);
    }
    shown->SetPoints(points);
    shown->SetLines(cells);
    points->Delete();
    cells->Delete();
  }
  m_offsetCurveMapper->SetInputData(shown);
  m_offsetCurveItem->SetPolyData(shown);
  shown->Delete();
  if (m_ribbonThickness >= 2) {
    // The thickness has not changed, so the stale mark is what gets the unforced call past its
    // early return.
    m_normalsDirty = true;
    UpdateRibbon(m_ribbonThickness, true, false);
  }
}

// ---- binding to the views --------------------------------------------------------------------

bool CResample::SceneFrame(double origin[3], double spacing[3]) const {
  // Fails without a manager, a volume or a 2D image, and leaves the outputs unset, so callers must
  // test the result before using them.
  CVisuVolume* volume = m_manager ? m_manager->GetVolume() : nullptr;
  vtkImageData* image = volume ? volume->GetImage2D() : nullptr;
  if (image == nullptr) return false;
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  // Callers divide by the spacing, so a zero is replaced by 1.
  for (int i = 0; i < 3; ++i)
    if (spacing[i] == 0) spacing[i] = 1;
  return true;
}

// Scales the spline's samples to millimetres, flattens them to z = 0 and resamples them by length.
// The result belongs to this object and must not be released by the caller. On failure null is
// returned, while points stored by an earlier call remain in m_worldCurve.
vtkPoints* CResample::WorldCurve() {
  vtkPolyData* line = m_spline ? m_spline->GetLinePolyData() : nullptr;
  vtkPoints* samples = line ? line->GetPoints() : nullptr;
  double origin[3], spacing[3];
  if (samples == nullptr || samples->GetNumberOfPoints() < 2 || !SceneFrame(origin, spacing))
    return nullptr;
  vtkNew<vtkPoints> world;
  world->SetNumberOfPoints(samples->GetNumberOfPoints());
  for (vtkIdType i = 0; i < samples->GetNumberOfPoints(); ++i) {
    double p[3];
    samples->GetPoint(i, p);
    world->SetPoint(i, origin[0] + p[0] * spacing[0], origin[1] + p[1] * spacing[1], 0.0);
  }
  // One point per millimetre of arch: the panoramic image has one column per point, and the
  // path sections are cut at the same points, so a path index is the column that shows it.
  vtkPolyData* resampled = ResampleCurveByLength(world);
  if (resampled == nullptr) return nullptr;
  if (m_worldCurve == nullptr) m_worldCurve = vtkPoints::New();
  // The points are copied into the same object each time, so a pointer handed out earlier keeps
  // referring to the current curve.
  m_worldCurve->DeepCopy(resampled->GetPoints());
  resampled->Delete();
  m_worldCurve->Modified();
  return m_worldCurve;
}

// Binds the object to the manager and hands its stored values to the path and panoramic data. The
// manager is stored first because WorldCurve finds the volume through it. Without a volume the
// binding stops after the cut planes.
void CResample::AttachToManager(CVisuManager* manager) {
  if (manager == nullptr) return;
  if (m_manager && m_manager != manager) DetachFromManager();
  m_manager = manager;
  m_cutPlanes = manager->GetCutPlanes();
  CVisuVolume* volume = manager->GetVolume();
  if (volume == nullptr) return;
  m_path = volume->GetPathPipelineData();
  m_pano = volume->GetPanoPipelineData();
  vtkPoints* curve = WorldCurve();
  if (m_normals == nullptr || m_normalsDirty) {
    vtkPolyData* line = m_spline ? m_spline->GetLinePolyData() : nullptr;
    if (line) ComputeNormals(line->GetPoints());
  }
  // An index counted along the spline's samples means nothing on the resampled curve, so it is
  // taken anew before the range check and before the path sees it.
  if (curve && m_obliqueFromSamples) ResetObliquePosition();
  if (curve) KeepPositionsOnCurve(curve->GetNumberOfPoints(), volume);
  if (m_path) {
    m_path->SetPathPoints(curve, true);
    if (curve && m_obliquePos >= 0 && m_obliquePos < curve->GetNumberOfPoints())
      m_path->SetCentreIndex(m_obliquePos, true);
    // A width or height that is not positive counts as unset, and the path keeps its own. Reading
    // the values back makes the object hold what the path really uses. The height position is
    // passed on only together with a height.
    if (m_width > 0) m_path->SetWidth(m_width);
    m_width = m_path->GetWidth();
    if (m_height > 0) {
      m_path->SetHeight(m_height);
      m_path->SetHeightPos(m_heightPos);
    }
    m_height = m_path->GetHeight();
    m_heightPos = m_path->GetHeightPos();
    if (m_obliqueAngle != 0) m_path->SetObliqueAngle(m_obliqueAngle);
    m_obliqueAngle = m_path->GetObliqueAngle();
  }
  if (m_pano) {
    m_pano->SetImageHeight(volume->GetDimensions()[2]);
    m_pano->SetCurve(curve);
    if (m_normals) m_pano->SetNormals(m_normals);
    if (curve) m_pano->SetCurveOffset(m_panoPos);
  }
  // The cut planes come last, when the path and panoramic data already hold the curve and its
  // checked positions.
  if (m_cutPlanes) m_cutPlanes->SetResample(this);
}

void CResample::KeepPositionsOnCurve(long long points, CVisuVolume* volume) {
  // The positions an analysis kept are used here for the first time: a path position off the
  // curve would index no section (and reach the sections' arithmetic far outside the curve),
  // and an offset far from the curve is built of ever more points (100,000 kept the window
  // busy for minutes). Each starts as on a fresh curve, and the load says so.
  CContextVolume* context = m_manager ? m_manager->GetContext() : nullptr;
  // Valid indices run from 0 to points - 1. On a curve of 120 points, 119 is kept and 120 is
  // replaced by 59. The reset happens with or without a context; only the note needs one.
  if (m_obliquePos < 0 || m_obliquePos >= points) {
    ResetObliquePosition();
    if (context)
      context->AddNote("The analysis's path position lies outside its panoramic curve: the path "
                       "view starts at the curve's centre.");
  }
  const double step = m_pano ? m_pano->OffsetUnit() : 1.0;
  if (!ContextPlausibility::PanoramicOffset(m_panoPos, step, ContextPlausibility::ExtentOf(volume))) {
    m_panoPos = 0;
    if (context)
      context->AddNote("The analysis's panoramic offset lies farther from its curve than the "
                       "volume reaches: the panoramic image starts on the curve.");
  }
}

void CResample::DetachFromManager() {
  CVisuVolume* volume = m_manager ? m_manager->GetVolume() : nullptr;
  if (volume) {
    // The stored pointer is compared with what the volume holds now and used only if they match.
    // If the volume has since replaced its data, the old pointer is just dropped.
    if (m_path && volume->GetPathPipelineData() == m_path) m_path->SetPathPoints(nullptr, true);
    if (m_pano && volume->GetPanoPipelineData() == m_pano) m_pano->SetCurve(nullptr);
  }
  // Asked of the manager: while it is being destroyed its cut planes may be gone already.
  if (CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr)
    planes->ForgetResample(this);
  m_path = nullptr;
  m_pano = nullptr;
  m_cutPlanes = nullptr;
  m_manager = nullptr;
}

// Forgets the pointers without calling through them, unlike DetachFromManager, so it also serves
// when the objects behind them are gone. The manager stays set.
void CResample::Detach() {
  m_path = nullptr;
  m_pano = nullptr;
  m_cutPlanes = nullptr;
}

// Hands over only the curve and its normals after an edit; the section position, width, height and
// tilt are not sent again. A curve that cannot be built is passed on as null.
void CResample::PushCurveToPipelines() {
  vtkPoints* curve = WorldCurve();
  if (m_path) m_path->SetPathPoints(curve, false);
  if (m_pano) {
    m_pano->SetCurve(curve);
    vtkPolyData* line = m_spline ? m_spline->GetLinePolyData() : nullptr;
    if (line && (m_normals == nullptr || m_normalsDirty)) ComputeNormals(line->GetPoints());
    if (m_normals) m_pano->SetNormals(m_normals);
  }
}

void CResample::SetSegment(const double p0[3], const double p1[3]) {
  if (!m_segment) return;
  m_segment->SetEndPoint(0, p0);
  m_segment->SetEndPoint(1, p1);
}

void CResample::SetLimitLine(int i, const double p0[3], const double p1[3]) {
  m_limitSources[i]->SetPoint1(p0[0], p0[1], p0[2]);
  m_limitSources[i]->SetPoint2(p1[0], p1[1], p1[2]);
  // The item holds the source's output directly and the mapper draws only the dashes, so nothing
  // else would bring that output up to date.
  m_limitSources[i]->Update();
  // The line itself stays whole (its item is picked and measured); only what is drawn is dashed.
  if (m_limitMappers[i]) m_limitMappers[i]->SetInputData(DashedSegment(m_limitSources[i]));
}

void CResample::SetHandleSize(double size) {
  // Written as a negation so that an invalid number is refused along with zero and negative sizes.
  if (!(size > 0)) return;
  m_handleSize = size;
  if (m_segment) m_segment->SetGlyphScale(size);
}

namespace {

// The section frame of a path image in scene (voxel) units: its first corner, the width and the
// height vectors.
bool SectionFrame(vtkMatrix4x4* axes, double width, double height, const double origin[3],
                  const double spacing[3], double corner[3], double across[3], double up[3]) {
  if (axes == nullptr) return false;
  // Width and height are counts of voxels, turned into millimetres with the x and z spacing. The
  // axes give the directions in columns 0 and 1 and the corner in column 3, and each component is
  // divided by its own axis's spacing. Upright, 40 slices of 2 mm make 80 mm and come back as 40
  // slices.
  const double widthMm = width * spacing[0], heightMm = height * spacing[2];
  for (int r = 0; r < 3; ++r) {
    corner[r] = (axes->GetElement(r, 3) - origin[r]) / spacing[r];
    across[r] = axes->GetElement(r, 0) * widthMm / spacing[r];
    up[r] = axes->GetElement(r, 1) * heightMm / spacing[r];
  }
  return true;
}

// Slides a point along `direction` onto the axial slice k.
void OntoSlice(double p[3], const double direction[3], const int* k) {
  // A direction lying in the slice never reaches another one, so the point stays where it is, as
  // it does when no slice is known.
  if (k == nullptr || std::fabs(direction[2]) <= kEpsilon) return;
  // From z = 10 with a direction rising by 40, slice 30 gives s = 0.5, so x and y move by half the
  // direction too. This is what shifts the line when the section is tilted.
  const double s = (*k - p[2]) / direction[2];
  p[0] += s * direction[0];
  p[1] += s * direction[1];
  // Set outright, so that rounding cannot leave the point slightly off the slice.
  p[2] = *k;
}

}  // namespace

// Places the segment where the central section crosses the shown axial slice. It starts at the
// middle of the section's side edge and slides along the height direction onto the slice; if the
// slice is unknown it stays at half height.
void CResample::UpdateSegment() {
  double origin[3], spacing[3], corner[3], across[3], up[3];
  if (m_path == nullptr || !SceneFrame(origin, spacing) ||
      !SectionFrame(m_path->GetResliceAxes(0), m_path->GetWidth(), m_path->GetHeight(), origin,
                    spacing, corner, across, up))
    return;
  int indices[3] = {0, 0, 0};
  const bool known = m_cutPlanes && m_cutPlanes->GetCurvedSliceIndices(indices);
  double m[3];
  for (int i = 0; i < 3; ++i) m[i] = corner[i] + up[i] / 2;
  OntoSlice(m, up, known ? &indices[2] : nullptr);
  // Only the first end is slid. The second is found from it across the section, so the length
  // always matches the section's width.
  const double end[3] = {m[0] + across[0], m[1] + across[1], m[2] + across[2]};
  SetSegment(m, end);
  UpdateLimitLines();
}

// Does for the two outermost sections what UpdateSegment does for the central one. With a single
// path view there is nothing to limit, and the lines keep their last position.
void CResample::UpdateLimitLines() {
  const int count = m_manager ? m_manager->GetSplitCount(PL_PATH) : 0;
  if (count <= 1 || m_path == nullptr) return;
  double origin[3], spacing[3];
  if (!SceneFrame(origin, spacing)) return;
  // Sections are numbered from the centre: with 5 views the lines belong to sections -2 and 2.
  const int h = count / 2;
  int indices[3] = {0, 0, 0};
  const bool known = m_cutPlanes && m_cutPlanes->GetCurvedSliceIndices(indices);
  for (int line = 0; line < 2; ++line) {
    double corner[3], across[3], up[3];
    if (!SectionFrame(m_path->GetResliceAxes(line == 0 ? -h : h), m_path->GetWidth(),
                      m_path->GetHeight(), origin, spacing, corner, across, up)) {
      // A section without axes collapses its line to a point, which draws no dashes, so no
      // outdated line stays behind.
      const double zero[3] = {0, 0, 0};
      SetLimitLine(line, zero, zero);
      continue;
    }
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = corner[i] + up[i] / 2;
    OntoSlice(p, up, known ? &indices[2] : nullptr);
    const double q[3] = {p[0] + across[0], p[1] + across[1], p[2] + across[2]};
    SetLimitLine(line, p, q);
  }
}

void CResample::SetWidthFromPoint(const double point[3]) {
  if (!m_segment) return;
  // The segment scales about its middle to reach the point, within the widths the path allows.
  double p[3] = {point[0], point[1], point[2]};
  const double width = m_path ? m_segment->Resize(p, m_path->GetWidthMin(), m_path->GetWidthMax())
                              : m_segment->Resize(p, -1.0, -1.0);
  // A negative result means that the segment was not resized, and both the path's width and the
  // stored one are left alone.
  if (width < 0) return;
  if (m_path) m_path->SetWidth(width);
  m_width = width;
}

bool CResample::GetPathPoint(int index, double out[3]) {
  // The points the path and panoramic pipelines were given (made anew only when there are none:
  // remaking them would mark the panoramic's curve changed).
  vtkPoints* curve = m_worldCurve ? m_worldCurve : WorldCurve();
  double origin[3], spacing[3];
  // The index counts the resampled points, the same numbering as the path position. Outside that
  // range the output is left untouched.
  if (curve == nullptr || index < 0 || index >= curve->GetNumberOfPoints() ||
      !SceneFrame(origin, spacing))
    return false;
  double p[3];
  curve->GetPoint(index, p);
  out[0] = (p[0] - origin[0]) / spacing[0];
  out[1] = (p[1] - origin[1]) / spacing[1];
  out[2] = 0.0;
  return true;
}

// Falls back to the x axis when there is no section. Otherwise it is the reverse of the section's
// width direction, so it points from the segment's second end towards its first.
void CResample::GetPathDirection(double out[3]) {
  out[0] = 1;
  out[1] = out[2] = 0;
  vtkMatrix4x4* axes = m_path ? m_path->GetResliceAxes(0) : nullptr;
  if (axes == nullptr) return;
  for (int i = 0; i < 3; ++i) out[i] = -axes->GetElement(i, 0);
}

// ---- exchange --------------------------------------------------------------------------------

bool CResample::GetControlPoints(CVisuPointList& list) const {
  return GetControlPointList(m_spline, list);
}

// The record is filled completely even when some control points could not be listed; false reports
// only that.
bool CResample::ToResampleContainer(CResampleObjectContainer& record) const {
  ToContainer(record);
  const bool listed = GetControlPoints(record.points);
  record.width = m_width;
  record.height = m_height;
  record.heightPos = m_heightPos;
  record.obliqueAngle = m_obliqueAngle;
  record.obliquePos = m_obliquePos;
  record.panoPos = m_panoPos;
  return listed;
}

// ---- the views -------------------------------------------------------------------------------

void CentreResampleBandOn(CVisuVolume* volume, CResample* resample, double slice) {
  CPipelinePath* path = volume && resample ? volume->GetPathPipelineData() : nullptr;
  const int slices = volume ? volume->GetDimensions()[2] : 0;
  if (path == nullptr || slices < 1 || !std::isfinite(slice)) return;
  // The band cannot be taller than the volume. Its centre must then stay half a band from both
  // ends: with 100 slices and height 40 it lies between 19.5 and 79.5, so slice 5 gives 19.5.
  const double height = std::min(path->GetHeight(), static_cast<double>(slices));
  const double half = (height - 1.0) * 0.5;
  resample->SetHeight(height);
  // The min and max keep the two bounds in order, which std::clamp requires.
  resample->SetHeightPos(std::clamp(slice, std::min(half, slices - 1.0 - half),
                                    std::max(half, slices - 1.0 - half)));
}

// Attaching comes first, because the views updated below draw from the path and panoramic data
// that it fills.
void ApplyResampleToViews(CVisuManager* manager, CResample* resample) {
  if (manager == nullptr || resample == nullptr) return;
  resample->AttachToManager(manager);
  // The path window's two lines in the panoramic view take the sections' centre, height and tilt
  // (attaching rebuilt the curved plane from the same values; the lines are set here as the path
  // now stands, whatever that rebuild found).
  if (CCutPlanes* planes = manager->GetCutPlanes())
    if (auto* curved = dynamic_cast<CCutPlaneCurved*>(planes->GetCutPlane(kCutPlaneCurved)))
      curved->UpdatePathWindowLines(1);
  const int split = manager->GetSplitLineCount(PL_PANO);
  bool pathSeen = false;
  for (CVisuLayout* layout : manager->GetLayouts()) {
    const int type = layout->GetLayoutType();
    if (!IsSameLayoutFamily(type, LYT_PANORAMIC) && type != LYT_3D_PANO) continue;
    for (CPipelineWnd* view : layout->GetViews()) {
      const int pipeline = view->GetPipelineType();
      if (pipeline == PL_PANO || pipeline == PL_PATH) {
        // The panoramic view's path line leans with the curve's sections. It is set to the tilt,
        // not turned by it: the view may still stand at the tilt of a curve applied before.
        if (pipeline == PL_PANO)
          if (auto* pano = dynamic_cast<CPipeline2D*>(view))
            pano->SetCutLinesAngle(resample->GetObliqueAngle(), true);
        view->Update(true);
        view->SetNeedsRender();
        // The segment belongs to the curve and not to a view, so one update is enough, made after
        // the first path view has been brought up to date.
        if (pipeline == PL_PATH && !pathSeen) {
          pathSeen = true;
          resample->UpdateSegment();
        }
      } else if (pipeline == PL_Z) {
        if (split > 1)
          if (auto* axial = dynamic_cast<CPipeline2D*>(view)) axial->SetSplitLines(PL_PANO, split);
      } else if (pipeline == PL_3D) {
        // The 3D view's panoramic surface and path section are cut again along the new curve.
        view->SetPlanePosition(0, 0, true, false);
        view->SetPlanePosition(1, 0, true, false);
      }
    }
    layout->UpdateSize(true);
  }
  // Axial layouts outside the panoramic family are handled separately. They need the split lines
  // only when they show the curve and the panoramic is really split, and they are rendered here at
  // once.
  for (CVisuLayout* layout : manager->GetLayouts()) {
    if (layout->GetLayoutType() != LYT_2DZ || !layout->GetGOFlag(e_Resample) || split <= 1) continue;
    for (CPipelineWnd* view : layout->GetViews())
      if (auto* view2D = dynamic_cast<CPipeline2D*>(view)) {
        view2D->SetSplitLines(PL_PANO, split);
        view2D->Render(false);
      }
  }
  // Without a path view the loop never placed the segment, but other views may still show it.
  if (!pathSeen) resample->UpdateSegment();
}
