// A straight segment with a glyph at each end turned along the segment: the in-view handle of
// the panoramic curve's cross-section (arrow heads whose drag sets the section width). Two
// pickable parts: the segment (axis code) and the two end glyphs (handle code).
#pragma once

#include "visu/objects/GraphicObject.h"

class vtkDoubleArray;
class vtkGlyph3D;
class vtkLineSource;
class vtkPolyData;

class CSegmentWidget : public CGraphicObject {
 public:
  // `glyphKind` is a marker glyph kind (1..6); null when a part cannot be made.
  static CSegmentWidget* New(int glyphKind);
  ~CSegmentWidget() override;

  // Line item, glyph item.
  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override { return 2; }
  // The widget and both items report to `owner` when picked.
  void SetParent(CGraphicObject* owner) override;
  void SetOwner(CGraphicObject* owner) { SetParent(owner); }
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;

  // The segment and its end glyphs, kept current by every change of the ends or of the glyph
  // scale (mappers may take them as their input data).
  vtkPolyData* GetLineOutput() const;
  vtkPolyData* GetGlyphOutput() const;
  CGraphicItem* GetLineItem() const { return m_lineItem; }
  CGraphicItem* GetGlyphItem() const { return m_glyphItem; }

  // which 0: first end, 1: second end; any other value changes nothing.
  void SetEndPoint(int which, const double point[3]);
  void GetEndPoint(int which, double point[3]) const;
  void TranslateSegment(const double delta[3]);
  void SetGlyphScale(double factor);

  // The ends of the segment scaled about its middle so that its half-length reaches `point`
  // (measured in x and y; `point` takes the middle's z). The new length, or -1 when it falls
  // outside [minLength, maxLength] (a negative limit is no limit) or the segment has no length.
  double ComputeResize(double point[3], double minLength, double maxLength, double end1[3],
                       double end2[3]) const;
  double MeasureResize(double point[3], double minLength, double maxLength) const;
  // ComputeResize, applied when the length is accepted; -1 (nothing changed) otherwise.
  double Resize(double point[3], double minLength, double maxLength);

 private:
  CSegmentWidget() = default;
  bool Init(int glyphKind);
  // Updates the line, gives its output the end directions the glyphs turn along and makes the
  // glyphs again.
  void Refresh();

  CGraphicItem* m_lineItem = nullptr;
  vtkLineSource* m_lineSource = nullptr;
  CGraphicItem* m_glyphItem = nullptr;
  vtkGlyph3D* m_glyphFilter = nullptr;
  vtkDoubleArray* m_endVectors = nullptr;
};
