// The length measures of a 2D view: a two-point distance or a polyline length, with one text
// label per point (label 0 the total length at the first point, label i the length of the
// segment that ends at point i).
#pragma once

#include <vector>

#include "visu/interaction/Measure2DDrawn.h"

class CMeasure2DPolyline : public CMeasure2DDrawn {
 public:
  // Kind 2 (distance) or 3 (polyline); null when a part cannot be made.
  static CMeasure2DPolyline* New(int kind);
  ~CMeasure2DPolyline() override;

  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override;
  bool TranslateWithin(const double offset[3], const double bounds[6]) override;
  void Translate(const double offset[3]) override;
  void MovePoint(CGraphicItem* item, const double position[3]) override;
  // Lengths in the current unit with the spacing set, else whole pixels.
  std::string FormatValue(double value) override;

  CGraphicItem* AddPointItem(const double point[3]) override;
  // The line built and the values worked out once (AddPointItem works out the total again for
  // each point).
  bool AddPoints(const CVisuPointList& points) override;
  void UpdateMeasure(int index) override;
  void GetLabelOffset(int label, vtkRenderer* renderer, CPipelineWnd* view,
                      int offset[2]) override;
  // Labels are read with a bounds test: std::out_of_range past the end.
  double GetLabelValue(int label) override { return m_labels.at(label).value; }
  int GetLabelCount() const override { return static_cast<int>(m_labels.size()); }
  void GetStoredLabelOffset(int label, int offset[2]) const override;
  CGraphicItem* GetLabelItem(int label) override { return m_labels.at(label).anchor; }
  vtkMapper2D* GetLabelMapper(int label) override;
  // The text label i shows.
  std::string GetLabelText(int label) const;

 protected:
  void ColorLabels() override;

 private:
  explicit CMeasure2DPolyline(int kind);
  struct Label {
    CGraphicItem* anchor = nullptr;  // owned
    CMeasureLabelMapper* mapper = nullptr;  // one reference, made on demand
    double value = 0.0;
    int offset[2] = {0, 0};
  };
  bool AppendLabel();
  // The label's text mapper, made with the label's text at the first call; null when it cannot
  // be made. Throws std::out_of_range past the last label.
  CMeasureLabelMapper* LabelMapper(int label);
  void DropLabel(Label& label);
  double ComputeValue(int label);
  void ShiftAnchors(const double offset[3]);

  std::vector<Label> m_labels;
};
