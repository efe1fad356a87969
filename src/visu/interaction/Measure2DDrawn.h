// What the two 2D measure kinds (lengths and angles) share: the straight point line, the point
// marker and its mapper, the mappers of the line and of the rubber band drawn while the measure
// grows, the world coordinate they are placed with, the text labels' look, and the edit
// controller the kind chooses.
#pragma once

#include <memory>
#include <string>

#include "visu/objects/Measure2D.h"
#include "visu/pipelines/MeasureActors2D.h"

class Measure2DCtrl;
class vtkPolyData;
class vtkPolyDataMapper2D;
class CMeasureLabelMapper;

class CMeasure2DDrawn : public CMeasure2D, public IMeasure2DActorSource {
 public:
  // Adds a point; true when the measure took it.
  bool AddPoint(const double point[3]) override;
  double GetValue(int index) override { return GetLabelValue(index); }
  int GetValueCount() override { return GetLabelCount(); }
  // The 2D views draw their images in millimetres, so with a voxel size a measure's points are
  // millimetres already: the size given only tells that lengths read in millimetres, and the
  // measure keeps a unit scale (whether drawn by mouse or read back from a record).
  const double* SetSpacing(const double spacing[3]) override;
  void SetColor(double r, double g, double b) override;
  using CMeasure2D::SetColor;

  // A new point and its handle (flag cleared: handles show in edit mode only); null when the
  // line refuses it.
  CGraphicItem* AddPointItem(const double point[3]) override = 0;
  // Recomputes the values and label texts that a change of point `index` touches.
  virtual void UpdateMeasure(int index) = 0;
  // Pixel offset of label i from its anchor in `renderer` (and, given a 2D view, kept inside
  // its image where possible); stored with the label.
  virtual void GetLabelOffset(int label, vtkRenderer* renderer, CPipelineWnd* view,
                              int offset[2]) = 0;
  virtual double GetLabelValue(int label) = 0;
  virtual int GetLabelCount() const = 0;
  virtual void GetStoredLabelOffset(int label, int offset[2]) const = 0;
  // Every label's text again (after a change of unit).
  void RefreshLabels();

  Measure2DCtrl* GetEditController() const { return m_ctrl.get(); }
  // Made at the first call (a measure drawn by hand); null without a line.
  vtkPolyDataMapper2D* GetRubberBandMapper();

  // What the actors read.
  CGraphicObject* GetMeasureObject() override { return this; }
  int GetPointCount() override;
  int GetSliceOffset() override { return m_viewIndex; }
  vtkPolyDataMapper2D* GetPointGlyphMapper() override;
  vtkPolyDataMapper2D* GetLineMapper() override;
  CGraphicItem* GetLineItem() override;
  void ComputeLabelOffset(int label, vtkRenderer* renderer, CPipelineWnd* view,
                          int offset[2]) override {
    GetLabelOffset(label, renderer, view, offset);
  }

 protected:
  CMeasure2DDrawn() = default;
  // Stores the kind and makes the point line, the marker and the mappers; false at the first
  // part that cannot be made.
  bool InitShape(int kind);
  void SetController(std::shared_ptr<Measure2DCtrl> ctrl);
  // A label text mapper in the measure's colour; null when it cannot be made.
  CMeasureLabelMapper* NewLabelMapper() const;
  virtual void ColorLabels() = 0;
  // The world coordinate shared by the mappers drawn in scene units.
  void PlaceInWorld(vtkPolyDataMapper2D* mapper) const;

  // Display position of a world point in `renderer`.
  static void ToDisplay(vtkRenderer* renderer, const double world[3], double display[2]);
  // Candidate offset (4 pixels off the anchor) on the side (fx, fy) for a w x h text.
  static void Candidate(int fx, int fy, const int size[2], int offset[2]);

 private:
  std::shared_ptr<Measure2DCtrl> m_ctrl;
};
