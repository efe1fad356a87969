// The smooth curve through a line's control points: three cardinal splines x(t), y(t), z(t)
// sampled into one polyline, either 30 samples per control segment (t = control index) or, in
// chord-length mode, one sample per world unit of arc length (the panoramic curve, whose sample
// index is the column of the panoramic image).
#pragma once

#include <vector>

#include "visu/interaction/Line.h"

class vtkCardinalSpline;
class vtkPoints;
class vtkPolyData;

class CSpline : public CLine {
 public:
  // Null when a part cannot be made.
  static CSpline* New();
  ~CSpline() override;

  CGraphicItem* AddPoint(const double position[3]) override;
  // The samples are built once (AddPoint builds them again for each point: a curve read with
  // thousands cost the square of its points).
  bool AddPoints(const double* positions, int count) override;
  CGraphicItem* InsertPoint(int index, const double position[3]) override;
  void RemovePoint(CGraphicItem* item) override;
  bool MoveWithinBounds(const double delta[3], const double bounds[6]) override;
  void Translate(const double delta[3]) override;
  void MovePoint(CGraphicItem* item, const double position[3]) override;
  bool Update() override;

  // Full rebuild of the samples; false (samples kept) for fewer than two points or, in
  // chord-length mode, a zero length.
  bool Compute();
  void SetChordLengthMode(bool on) { m_chordLength = on ? 1 : 0; }
  bool IsChordLengthMode() const { return m_chordLength != 0; }
  int GetSampleCount() const { return m_sampleCount; }
  int GetLastSampleIndex() const { return m_lastSample; }
  const std::vector<double>& GetControlParameters() const { return m_parameters; }
  // Control segment holding sample s (the control point at its start); -1 when none.
  int SampleToControlIndex(int s) const;

 protected:
  CSpline() = default;
  bool InitSpline();
  void ClearSplines();
  void ComputeSplines();
  // Second chord-length pass: re-fits on the samples so that they lie one unit apart.
  void Reparameterise(vtkPoints* points, double firstLength);

  vtkCardinalSpline* m_splines[3] = {nullptr, nullptr, nullptr};
  std::vector<double> m_parameters;
  unsigned char m_chordLength = 0;
  int m_sampleCount = 600;
  int m_lastSample = 599;
};

// The curve through `points` re-sampled at unit arc length as one polyline; null for fewer than
// two points or a zero length. The caller owns the result.
vtkPolyData* ResampleCurveByLength(vtkPoints* points);

// The curve through `points` as a spline in index mode draws it (t = point index, 30 samples
// per segment), as one polyline; null for fewer than two points. The caller owns the result.
vtkPolyData* SampleCurveByIndex(vtkPoints* points);
