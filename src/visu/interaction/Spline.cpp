/*
 * Fits three cardinal splines, one per coordinate, through a line's control points and stores the
 * evaluated samples as a single polyline in m_linePolyData. With m_chordLength the parameter is
 * the distance along the points and samples lie one unit apart; otherwise it is the control index,
 * with 30 samples per segment. Compute rebuilds the samples and their count, while Update
 * overwrites them in place when the count can stay. Editing methods change the control points
 * first and then call one of the two. Two free functions apply the same sampling to bare points,
 * and their caller owns the returned polydata.
 */
#include "visu/interaction/Spline.h"

#include <cmath>
#include <new>

#include <vtkCardinalSpline.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>

#include "visu/objects/GraphicItem.h"

namespace {

// One polyline cell through points 0 .. count - 1.
vtkSmartPointer<vtkCellArray> MakePolylineCell(vtkIdType count) {
  auto cells = vtkSmartPointer<vtkCellArray>::New();
  cells->AllocateExact(1, count);
  cells->InsertNextCell(count);
  for (vtkIdType i = 0; i < count; ++i) cells->InsertCellPoint(i);
  return cells;
}

// Fits three splines on the points by cumulative chord length; the total length.
double FitByChordLength(vtkPoints* points, vtkCardinalSpline* const s[3]) {
  // The same splines are fitted twice in a row, so the knots of the earlier fit must go first.
  for (int c = 0; c < 3; ++c) s[c]->RemoveAllPoints();
  double length = 0.0, prev[3], p[3];
  // Needs at least one point. Starting from point 0 makes the first distance zero, so the first
  // knot sits at t = 0.
  points->GetPoint(0, prev);
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    points->GetPoint(i, p);
    length += Distance3D(p, prev);
    for (int c = 0; c < 3; ++c) s[c]->AddPoint(length, p[c]);
    for (int c = 0; c < 3; ++c) prev[c] = p[c];
  }
  return length;
}

// floor(length + 0.5) + 1 samples at t = 0, 1, 2, ...
void SampleAtUnitSteps(vtkCardinalSpline* const s[3], double length, vtkPoints* out) {
  for (int c = 0; c < 3; ++c) s[c]->Compute();
  // A length of 10.4 gives 11 samples, the last at t = 10, just short of the end. A length of 10.6
  // gives 12, and the last one at t = 11 is clamped by the spline to its end point.
  const vtkIdType count = static_cast<vtkIdType>(std::floor(length + 0.5)) + 1;
  out->SetNumberOfPoints(count);
  for (vtkIdType j = 0; j < count; ++j) {
    const double t = static_cast<double>(j);
    out->SetPoint(j, s[0]->Evaluate(t), s[1]->Evaluate(t), s[2]->Evaluate(t));
  }
  out->Modified();
}

// 30 samples per control segment of splines fitted by control index (t = 0 .. count - 1):
// 30 x count - 29 samples.
void SampleAtIndexSteps(vtkCardinalSpline* const s[3], int count, vtkPoints* out) {
  // Four controls give 91 samples and t = i * 3 / 90, so sample 30k falls exactly on control k.
  // The count must be at least 2, or the divisor samples - 1 becomes zero.
  const vtkIdType samples = 30 * static_cast<vtkIdType>(count) - 29;
  out->SetNumberOfPoints(samples);
  for (vtkIdType i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) * (count - 1) / (samples - 1);
    out->SetPoint(i, s[0]->Evaluate(t), s[1]->Evaluate(t), s[2]->Evaluate(t));
  }
  out->Modified();
}

}  // namespace

CSpline* CSpline::New() {
  auto* spline = new (std::nothrow) CSpline;
  if (!spline) return nullptr;
  if (!spline->InitSpline()) {
    delete spline;
    return nullptr;
  }
  return spline;
}

CSpline::~CSpline() {
  // The null test lets New delete a spline whose InitSpline stopped early.
  for (vtkCardinalSpline* s : m_splines)
    if (s) s->Delete();
}

bool CSpline::InitSpline() {
  if (!Init()) return false;
  for (vtkCardinalSpline*& s : m_splines) {
    s = vtkCardinalSpline::New();
    if (!s) return false;
  }
  return true;
}

void CSpline::ClearSplines() {
  for (vtkCardinalSpline* s : m_splines) s->RemoveAllPoints();
}

void CSpline::ComputeSplines() {
  for (vtkCardinalSpline* s : m_splines) s->Compute();
}

// Returns false for fewer than two controls or, by chord length, when all of them coincide; the
// existing polyline and sample count are then left as they were.
bool CSpline::Compute() {
  const int n = m_count;
  if (n <= 1) return false;
  ClearSplines();
  double L = 0.0;
  if (m_chordLength) {
    // Holds the curve parameter of each control in list order, for SampleToControlIndex. Controls
    // 3 and then 4 units apart give 0, 3, 7.
    m_parameters.clear();
    const double* prev = GetControlPoint(0);
    for (CGraphicItem* item : m_controls) {
      L += Distance3D(item->position, prev);
      for (int c = 0; c < 3; ++c) m_splines[c]->AddPoint(L, item->position[c]);
      m_parameters.push_back(L);
      prev = item->position;
    }
    if (L <= 0) return false;
  } else {
    // SampleAtIndexSteps evaluates from 0 to n - 1, so the item indices must run over that same
    // range.
    for (CGraphicItem* item : m_controls)
      for (int c = 0; c < 3; ++c) m_splines[c]->AddPoint(item->index, item->position[c]);
  }
  ComputeSplines();
  auto points = vtkSmartPointer<vtkPoints>::New();
  if (m_chordLength)
    SampleAtUnitSteps(m_splines, L, points);
  else
    SampleAtIndexSteps(m_splines, n, points);
  m_sampleCount = static_cast<int>(points->GetNumberOfPoints());
  m_lastSample = m_sampleCount - 1;
  // Must come before the cell is built, because it can change m_sampleCount.
  if (m_chordLength) Reparameterise(points, L);
  m_linePolyData->SetPoints(points);
  m_linePolyData->SetLines(MakePolylineCell(m_sampleCount));
  m_linePolyData->Modified();
  return true;
}

// Second pass: refits the splines on the samples themselves, whose spacing follows the curve more
// closely than the chords between controls, and samples again at unit steps.
void CSpline::Reparameterise(vtkPoints* points, double L1) {
  const double L2 = FitByChordLength(points, m_splines);
  if (L2 <= 0) return;
  // Overwriting the points is fine here, since the splines already hold their own copy of the
  // coordinates.
  SampleAtUnitSteps(m_splines, L2, points);
  m_sampleCount = static_cast<int>(points->GetNumberOfPoints());
  m_lastSample = m_sampleCount - 1;
  // Stretches the control parameters to the new length: with L1 = 100 and L2 = 110, a control at
  // 40 moves to 44.
  for (double& p : m_parameters) p = p * L2 / L1;
}

// By chord length the sample count follows the curve's length, so a full Compute is needed. By
// index the count depends only on the number of controls, so the points are rewritten and the cell
// is kept; this needs samples from an earlier Compute.
bool CSpline::Update() {
  if (m_chordLength) return Compute();
  vtkPoints* points = m_linePolyData->GetPoints();
  if (!points || points->GetNumberOfPoints() == 0) return false;
  const int n = m_count;
  if (n <= 1) return false;
  ClearSplines();
  for (CGraphicItem* item : m_controls)
    for (int c = 0; c < 3; ++c) m_splines[c]->AddPoint(item->index, item->position[c]);
  ComputeSplines();
  const int count = static_cast<int>(points->GetNumberOfPoints());
  const double last = m_lastSample > 0 ? m_lastSample : 1;
  for (int i = 0; i < count; ++i) {
    const double t = i * (n - 1) / last;
    points->SetPoint(i, m_splines[0]->Evaluate(t), m_splines[1]->Evaluate(t),
                     m_splines[2]->Evaluate(t));
  }
  points->Modified();
  m_linePolyData->Modified();
  return true;
}

CGraphicItem* CSpline::AddPoint(const double position[3]) {
  CGraphicItem* item = CLine::AddPoint(position);
  // The result is ignored because a first point cannot form a curve yet but is still added.
  if (item) Compute();
  return item;
}

bool CSpline::AddPoints(const double* positions, int count) {
  bool all = true;
  // Stops at the first failure and keeps the points added before it. The curve is computed once
  // for the whole batch.
  for (int i = 0; i < count && all; ++i) all = CLine::AddPoint(positions + 3 * i) != nullptr;
  Compute();
  return all;
}

CGraphicItem* CSpline::InsertPoint(int index, const double position[3]) {
  CGraphicItem* item = CLine::InsertPoint(index, position);
  if (item) Compute();
  return item;
}

void CSpline::RemovePoint(CGraphicItem* item) {
  CLine::RemovePoint(item);
  // The sample count follows the control count: a removal rebuilds the samples.
  if (!Compute()) Update();
}

void CSpline::MovePoint(CGraphicItem* item, const double position[3]) {
  if (!item) return;
  item->SetPosition(position);
  if (vtkPoints* p = item->GetPolyData() ? item->GetPolyData()->GetPoints() : nullptr) {
    // The item's own polydata keeps its location as point 0, which must follow the position.
    p->SetPoint(0, position);
    p->Modified();
  }
  Update();
}

void CSpline::Translate(const double delta[3]) {
  ShiftControlPoints(delta);
  Update();
}

bool CSpline::MoveWithinBounds(const double delta[3], const double bounds[6]) {
  // Every control is tested before anything moves, so the line shifts as a whole or not at all.
  // Limits are inclusive: x = 8 moved by 3 against a maximum of 10 is refused.
  for (CGraphicItem* item : m_controls)
    for (int c = 0; c < 3; ++c) {
      const double v = item->position[c] + delta[c];
      if (v < bounds[2 * c] || v > bounds[2 * c + 1]) return false;
    }
  Translate(delta);
  return true;
}

int CSpline::SampleToControlIndex(int s) const {
  if (s < 0 || s > m_lastSample) return -1;
  // With 30 samples per segment, sample 45 belongs to the segment starting at control 1.
  if (!m_chordLength) return s / 30;
  if (m_parameters.empty() || s > m_parameters.back()) return -1;
  // Sample s lies at parameter s, and the parameters never decrease, so counting those not beyond
  // s finds the last control passed. With 0, 3.2, 7.5, sample 5 gives control 1.
  int count = 0;
  for (double p : m_parameters)
    if (p <= s) ++count;
  return count - 1;
}

vtkPolyData* ResampleCurveByLength(vtkPoints* points) {
  if (!points || points->GetNumberOfPoints() < 2) return nullptr;
  vtkSmartPointer<vtkCardinalSpline> s[3] = {vtkSmartPointer<vtkCardinalSpline>::New(),
                                             vtkSmartPointer<vtkCardinalSpline>::New(),
                                             vtkSmartPointer<vtkCardinalSpline>::New()};
  vtkCardinalSpline* const raw[3] = {s[0], s[1], s[2]};
  const double L1 = FitByChordLength(points, raw);
  if (L1 <= 0) return nullptr;
  // The first pass goes to separate points, so the caller's input stays unchanged.
  auto first = vtkSmartPointer<vtkPoints>::New();
  SampleAtUnitSteps(raw, L1, first);
  const double L2 = FitByChordLength(first, raw);
  if (L2 <= 0) return nullptr;
  auto second = vtkSmartPointer<vtkPoints>::New();
  SampleAtUnitSteps(raw, L2, second);
  vtkPolyData* out = vtkPolyData::New();
  out->SetPoints(second);
  out->SetLines(MakePolylineCell(second->GetNumberOfPoints()));
  out->Modified();
  return out;
}

vtkPolyData* SampleCurveByIndex(vtkPoints* points) {
  const vtkIdType count = points ? points->GetNumberOfPoints() : 0;
  if (count < 2) return nullptr;
  vtkSmartPointer<vtkCardinalSpline> s[3] = {vtkSmartPointer<vtkCardinalSpline>::New(),
                                             vtkSmartPointer<vtkCardinalSpline>::New(),
                                             vtkSmartPointer<vtkCardinalSpline>::New()};
  vtkCardinalSpline* const raw[3] = {s[0], s[1], s[2]};
  for (vtkIdType i = 0; i < count; ++i) {
    double p[3];
    points->GetPoint(i, p);
    // Using the index as parameter keeps coincident points as distinct knots, so no length check
    // is needed. Two points give 31 samples.
    for (int c = 0; c < 3; ++c) raw[c]->AddPoint(static_cast<double>(i), p[c]);
  }
  for (vtkCardinalSpline* spline : raw) spline->Compute();
  auto samples = vtkSmartPointer<vtkPoints>::New();
  SampleAtIndexSteps(raw, static_cast<int>(count), samples);
  vtkPolyData* out = vtkPolyData::New();
  out->SetPoints(samples);
  out->SetLines(MakePolylineCell(samples->GetNumberOfPoints()));
  out->Modified();
  return out;
}
