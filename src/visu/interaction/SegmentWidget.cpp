/*
 * Keeps a line source and a glyph filter in step, so that a segment carries a glyph at each end
 * turned along it. The line source holds the two end points and is the one place they are stored;
 * moving, translating or resizing writes them there and then calls Refresh, which rebuilds the
 * direction vectors and runs the glyph filter. Resizing first computes the new ends without
 * touching the segment and applies them if the length is accepted.
 */
#include "visu/interaction/SegmentWidget.h"

#include <cmath>
#include <new>

#include <vtkDoubleArray.h>
#include <vtkGlyph3D.h>
#include <vtkLineSource.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>

#include "visu/interaction/MarkerGlyphs.h"
#include "visu/objects/GraphicItem.h"

// A failed Init may leave some members null; the destructor copes with that, so deleting the
// half-built widget frees what was made.
CSegmentWidget* CSegmentWidget::New(int glyphKind) {
  auto* widget = new (std::nothrow) CSegmentWidget();
  if (widget && !widget->Init(glyphKind)) {
    delete widget;
    return nullptr;
  }
  return widget;
}

bool CSegmentWidget::Init(int glyphKind) {
  m_lineSource = vtkLineSource::New();
  if (!m_lineSource) return false;
  m_lineSource->Update();
  m_lineItem = CGraphicItem::New();
  if (!m_lineItem) return false;
  m_lineItem->kind = kItemAxis;
  m_lineItem->SetPolyData(m_lineSource->GetOutput());

  vtkPolyData* glyph = vtkPolyData::New();
  if (!glyph) return false;
  if (!MakeGlyphMarker(glyph, glyphKind, 1.0)) {
    glyph->Delete();
    return false;
  }
  m_glyphFilter = vtkGlyph3D::New();
  if (!m_glyphFilter) {
    glyph->Delete();
    return false;
  }
  m_glyphFilter->SetInputConnection(m_lineSource->GetOutputPort());
  m_glyphFilter->SetSourceData(glyph);
  // The filter holds its own reference to the glyph, so the local one is dropped here.
  glyph->Delete();
  m_glyphFilter->ScalingOn();
  // The vectors are as long as the segment; with data scaling off they give direction alone, and
  // glyph size comes from the scale factor.
  m_glyphFilter->SetScaleModeToDataScalingOff();
  m_glyphFilter->OrientOn();
  m_glyphFilter->SetVectorModeToUseVector();
  m_glyphFilter->SetIndexModeToOff();

  m_endVectors = vtkDoubleArray::New();
  if (!m_endVectors) return false;
  m_endVectors->SetNumberOfComponents(3);
  // One vector for each of the line's two points.
  m_endVectors->SetNumberOfTuples(2);
  m_endVectors->FillValue(0.0);

  m_glyphItem = CGraphicItem::New();
  if (!m_glyphItem) return false;
  m_glyphItem->kind = kItemHandle;
  // Fills the vectors and runs the filter before its output is handed to the item.
  Refresh();
  m_glyphItem->SetPolyData(m_glyphFilter->GetOutput());
  return true;
}

CSegmentWidget::~CSegmentWidget() {
  delete m_lineItem;
  delete m_glyphItem;
  if (m_lineSource) m_lineSource->Delete();
  if (m_glyphFilter) m_glyphFilter->Delete();
  if (m_endVectors) m_endVectors->Delete();
}

std::unique_ptr<CGraphicItem*[]> CSegmentWidget::GetItems() {
  CGraphicItem* items[2] = {m_lineItem, m_glyphItem};
  return MakeItemArray(items, 2);
}

// Picking reads the owner from the item, so both items must follow the widget's parent.
void CSegmentWidget::SetParent(CGraphicObject* owner) {
  CGraphicObject::SetParent(owner);
  if (m_lineItem) m_lineItem->owner = owner;
  if (m_glyphItem) m_glyphItem->owner = owner;
}

void CSegmentWidget::SetColor(double r, double g, double b) {
  CGraphicObject::SetColor(r, g, b);
  if (m_lineItem) m_lineItem->SetColor(m_color);
  if (m_glyphItem) m_glyphItem->SetColor(m_color);
}

vtkPolyData* CSegmentWidget::GetLineOutput() const {
  return m_lineSource ? m_lineSource->GetOutput() : nullptr;
}

vtkPolyData* CSegmentWidget::GetGlyphOutput() const {
  return m_glyphFilter ? m_glyphFilter->GetOutput() : nullptr;
}

// The order matters: when the line source runs again it rebuilds its output without the vectors,
// so it is updated first and the vectors are attached afterwards.
void CSegmentWidget::Refresh() {
  if (!m_lineSource) return;
  m_lineSource->Update();
  if (!m_endVectors) return;
  const double* a = m_lineSource->GetPoint1();
  const double* b = m_lineSource->GetPoint2();
  // Each vector points from its own end towards the other: ends at x = 0 and x = 10 give (10, 0,
  // 0) and (-10, 0, 0).
  m_endVectors->SetTuple3(0, b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  m_endVectors->SetTuple3(1, a[0] - b[0], a[1] - b[1], a[2] - b[2]);
  m_endVectors->Modified();
  m_lineSource->GetOutput()->GetPointData()->SetVectors(m_endVectors);
  // The line's output changed in place: the glyphs are made again now, so that what holds the
  // glyph output sees it current.
  if (m_glyphFilter) {
    m_glyphFilter->Modified();
    m_glyphFilter->Update();
  }
}

void CSegmentWidget::SetEndPoint(int which, const double point[3]) {
  if (!m_lineSource || (which != 0 && which != 1)) return;
  if (which == 0)
    m_lineSource->SetPoint1(point[0], point[1], point[2]);
  else
    m_lineSource->SetPoint2(point[0], point[1], point[2]);
  m_lineSource->Modified();
  Refresh();
}

// For an invalid `which`, `point` is left unwritten.
void CSegmentWidget::GetEndPoint(int which, double point[3]) const {
  if (!m_lineSource || (which != 0 && which != 1)) return;
  const double* p = which == 0 ? m_lineSource->GetPoint1() : m_lineSource->GetPoint2();
  for (int i = 0; i < 3; ++i) point[i] = p[i];
}

void CSegmentWidget::TranslateSegment(const double delta[3]) {
  if (!m_lineSource) return;
  const double* a = m_lineSource->GetPoint1();
  const double* b = m_lineSource->GetPoint2();
  // a and b point into the line source's own storage, so both moved ends are computed before
  // either is set.
  const double p1[3] = {a[0] + delta[0], a[1] + delta[1], a[2] + delta[2]};
  const double p2[3] = {b[0] + delta[0], b[1] + delta[1], b[2] + delta[2]};
  m_lineSource->SetPoint1(p1[0], p1[1], p1[2]);
  m_lineSource->SetPoint2(p2[0], p2[1], p2[2]);
  Refresh();
}

void CSegmentWidget::SetGlyphScale(double factor) {
  if (!m_glyphFilter) return;
  m_glyphFilter->SetScaleFactor(factor);
  m_glyphFilter->Update();
}

// Ends (0, 0, 0) and (10, 0, 0) with `point` at (5, 8) have their middle at (5, 0, 0), a
// half-length of 5 and a pointer distance of 8. The scale is 1.6, the ends move to x = -3 and x =
// 13, and the length is 16; a maxLength of 15 would return -1.
double CSegmentWidget::ComputeResize(double point[3], double minLength, double maxLength,
                                     double end1[3], double end2[3]) const {
  if (!m_lineSource) return -1.0;
  const double* a = m_lineSource->GetPoint1();
  const double* b = m_lineSource->GetPoint2();
  double m[3];
  for (int i = 0; i < 3; ++i) m[i] = (a[i] + b[i]) / 2.0;
  // Written before the checks, so the caller's `point` changes even when the resize is refused.
  point[2] = m[2];
  const double toMouse = std::hypot(point[0] - m[0], point[1] - m[1]);
  const double half = std::sqrt((a[0] - m[0]) * (a[0] - m[0]) + (a[1] - m[1]) * (a[1] - m[1]) +
                                (a[2] - m[2]) * (a[2] - m[2]));
  // A segment without length has no direction to scale along.
  if (!(half > 0.0)) return -1.0;
  const double s = toMouse / half;
  for (int i = 0; i < 3; ++i) {
    end1[i] = m[i] + s * (a[i] - m[i]);
    end2[i] = m[i] + s * (b[i] - m[i]);
  }
  const double length =
      std::sqrt((end1[0] - end2[0]) * (end1[0] - end2[0]) +
                (end1[1] - end2[1]) * (end1[1] - end2[1]) +
                (end1[2] - end2[2]) * (end1[2] - end2[2]));
  // The limits apply to the full length, not the half; end1 and end2 are already filled when this
  // refuses.
  if ((minLength >= 0.0 && length < minLength) || (maxLength >= 0.0 && length > maxLength))
    return -1.0;
  return length;
}

double CSegmentWidget::MeasureResize(double point[3], double minLength, double maxLength) const {
  double end1[3], end2[3];
  return ComputeResize(point, minLength, maxLength, end1, end2);
}

double CSegmentWidget::Resize(double point[3], double minLength, double maxLength) {
  double end1[3], end2[3];
  const double length = ComputeResize(point, minLength, maxLength, end1, end2);
  // An accepted length is never negative, so the sign alone tells refusal apart.
  if (length < 0.0) return -1.0;
  m_lineSource->SetPoint1(end1[0], end1[1], end1[2]);
  m_lineSource->SetPoint2(end2[0], end2[1], end2[2]);
  Refresh();
  return length;
}
