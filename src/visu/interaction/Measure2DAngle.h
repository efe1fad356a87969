// The angle measure of a 2D view: three points (the vertex in the middle), the arc drawn between
// the legs and one label with the angle in degrees beside the vertex, outside the angle.
#pragma once

#include "visu/interaction/Measure2DDrawn.h"

class CArc;

class CMeasure2DAngle : public CMeasure2DDrawn {
 public:
  // Null when a part cannot be made.
  static CMeasure2DAngle* New();
  ~CMeasure2DAngle() override;
  // False at the first part that cannot be made.
  bool Init(int kind);

  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override;
  void SetColor(double r, double g, double b) override;
  using CMeasure2DDrawn::SetColor;
  bool TranslateWithin(const double offset[3], const double bounds[6]) override;
  void Translate(const double offset[3]) override;
  void MovePoint(CGraphicItem* item, const double position[3]) override;
  // Whole degrees followed by the degree sign (one byte, 0xB0).
  std::string FormatValue(double value) override;

  // Raises VisuUtils::Exception when the line cannot take the point.
  CGraphicItem* AddPointItem(const double point[3]) override;
  void UpdateMeasure(int index) override;
  void GetLabelOffset(int label, vtkRenderer* renderer, CPipelineWnd* view,
                      int offset[2]) override;
  double GetLabelValue(int) override { return m_angle; }
  int GetLabelCount() const override { return 1; }
  void GetStoredLabelOffset(int label, int offset[2]) const override;
  CGraphicItem* GetLabelItem(int) override { return m_anchor; }
  vtkMapper2D* GetLabelMapper(int label) override;
  vtkPolyDataMapper2D* GetArcMapper() override { return m_arcMapper; }
  CArc* GetArc() const { return m_arc; }
  double GetAngle() const { return m_angle; }
  // The label's text (the degree sign in UTF-8, as the toolkit draws it).
  std::string GetLabelText() const;

 protected:
  void ColorLabels() override;

 private:
  CMeasure2DAngle();
  void ComputeAngle();
  void ComputeArc();

  CGraphicItem* m_anchor = nullptr;      // owned
  CMeasureLabelMapper* m_labelMapper = nullptr;  // one reference
  double m_angle = 0.0;
  int m_offset[2] = {0, 0};
  CArc* m_arc = nullptr;                     // owned
  vtkPolyDataMapper2D* m_arcMapper = nullptr;  // one reference
};
