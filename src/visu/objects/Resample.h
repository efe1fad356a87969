// The panoramic curve drawn on the axial view (a resample): a spline through control points
// along the dental arch that drives the panoramic and path (cross-section) images of the volume.
// It also draws where the current cross-section lies (a segment whose end arrows change the
// section width), where the outer sections of a multi-image path view lie (two limit lines) and
// the outline of a thick panoramic slab (the ribbon), and keeps the section values saved with it.
#pragma once

#include "visu/objects/GraphicObject.h"
#include "visu/objects/ObjectContainers.h"

class CCutPlanes;
class CPipelinePano;
class CPipelinePath;
class CResampleObjectContainer;
class CSegmentWidget;
class CSpline;
class CVisuManager;
class CVisuVolume;
class vtkDoubleArray;
class vtkLineSource;
class vtkPoints;
class vtkPolyData;
class vtkPolyDataMapper;

// Adds `points` to the end of `spline` at once, their handles hidden as a loaded curve's are;
// false when one could not be added (or without a spline).
bool AddHiddenSplinePoints(CSpline* spline, const CVisuPointList& points);

class CResample : public CGraphicObject {
 public:
  // Null when a part cannot be made.
  static CResample* New();
  ~CResample() override;

  // The spline's items (curve, control points), the segment's line and end arrows, the two
  // limit lines and the offset-curve item.
  std::unique_ptr<CGraphicItem*[]> GetItems() override;
  int GetItemCount() override;
  void SetColor(double r, double g, double b) override;
  using CGraphicObject::SetColor;

  // Curve editing; the new control point's item is hidden until the edit handles show.
  CGraphicItem* AddPoint(const double point[3]);
  // The points appended as AddPoint does, the curve built once (CSpline::AddPoints).
  bool AddPoints(const CVisuPointList& points);
  CGraphicItem* InsertPoint(int index, const double point[3]);
  void RemovePoint(CGraphicItem* item);
  void MovePoint(CGraphicItem* item, const double position[3]);
  // Moves the whole curve only when every control point stays inside `bounds`.
  bool TranslateWithin(const double offset[3], const double bounds[6]);
  void UpdateCurve();

  // Binding to the volume's panoramic and path images through the manager.
  void AttachToManager(CVisuManager* manager);
  void DetachFromManager();
  // Lets go of the panoramic and path images and of the cut planes when another curve drives
  // them; the images keep what that curve gave them. Attaching again binds the curve anew.
  void Detach();
  void PushCurveToPipelines();
  // floor((n - 1) / 2) for n curve samples (0 below 2); -1 without curve.
  int ResetObliquePosition();
  void UpdateSegment();
  void UpdateLimitLines();
  // The segment scales about its middle so that its ends reach `point` (as far from the middle
  // as the point is); a length within the path image's range of widths becomes the width.
  void SetWidthFromPoint(const double point[3]);
  void SetHandleSize(double size);
  double GetHandleSize() const { return m_handleSize; }
  // Across the current section; (1, 0, 0) when not attached.
  void GetPathDirection(double out[3]);
  // The arch point a path index names (the path sections and the panoramic columns are cut at
  // one point per millimetre of arch), in scene (voxel) units at height 0; false without one.
  bool GetPathPoint(int index, double out[3]);
  // Outline of a `thickness`-voxel panoramic slab around the curve (empty below 2).
  bool UpdateRibbon(int thickness, bool fromPano, bool force);
  void RefreshPanoramicDisplay();
  // One in-plane unit normal per point (cross product of z with the tangent); false for fewer
  // than two points.
  bool ComputeNormals(vtkPoints* points);

  bool ToResampleContainer(CResampleObjectContainer& record) const;
  bool GetControlPoints(CVisuPointList& list) const;

  CSpline* GetSpline() const { return m_spline; }
  CGraphicItem* GetSegmentLineItem() const;
  CGraphicItem* GetSegmentArrowsItem() const;
  CSegmentWidget* GetSegmentWidget() const { return m_segment; }
  CGraphicItem* GetLimitLineItem(int i) const { return i == 0 || i == 1 ? m_limitItems[i] : nullptr; }
  vtkPolyDataMapper* GetLimitLineMapper(int i) const {
    return i == 0 || i == 1 ? m_limitMappers[i] : nullptr;
  }
  CGraphicItem* GetOffsetCurveItem() const { return m_offsetCurveItem; }
  vtkPolyDataMapper* GetCurveMapper() const { return m_curveMapper; }
  vtkPolyDataMapper* GetMarkerMapper() const { return m_markerMapper; }
  vtkPolyDataMapper* GetRubberBandMapper() const { return m_rubberBandMapper; }
  vtkPolyDataMapper* GetSegmentLineMapper() const { return m_segmentLineMapper; }
  vtkPolyDataMapper* GetSegmentGlyphMapper() const { return m_segmentGlyphMapper; }
  vtkPolyDataMapper* GetRibbonMapper() const { return m_ribbonMapper; }
  vtkPolyDataMapper* GetOffsetCurveMapper() const { return m_offsetCurveMapper; }
  vtkDoubleArray* GetNormals() const { return m_normals; }
  int GetRibbonThickness() const { return m_ribbonThickness; }
  CVisuManager* GetManager() const { return m_manager; }

  int GetObliquePos() const { return m_obliquePos; }
  void SetObliquePos(int pos) {
    m_obliquePos = pos;
    m_obliqueFromSamples = false;
  }
  int GetPanoPos() const { return m_panoPos; }
  void SetPanoPos(int pos) { m_panoPos = pos; }
  double GetWidth() const { return m_width; }
  void SetWidth(double width) { m_width = width; }
  double GetHeight() const { return m_height; }
  void SetHeight(double height) { m_height = height; }
  double GetHeightPos() const { return m_heightPos; }
  void SetHeightPos(double pos) { m_heightPos = pos; }
  double GetObliqueAngle() const { return m_obliqueAngle; }
  void SetObliqueAngle(double radians) { m_obliqueAngle = radians; }

 private:
  CResample();
  bool Init();
  // After an edit of the curve: the offset curve is emptied, normals recomputed when needed and
  // the ribbon rebuilt.
  void CurveEdited(bool keepNormals);
  void SetSegment(const double p0[3], const double p1[3]);
  void SetLimitLine(int i, const double p0[3], const double p1[3]);
  // The path position and offset checked against the curve of `points` samples in `volume` as
  // the curve is bound: one off the curve, or an offset farther than the volume reaches, starts
  // as on a fresh curve (the centre; on the curve), with a note to the manager's context.
  void KeepPositionsOnCurve(long long points, CVisuVolume* volume);
  // Scene (voxel) <-> the volume image's world (millimetres).
  bool SceneFrame(double origin[3], double spacing[3]) const;
  vtkPoints* WorldCurve();

  CSpline* m_spline = nullptr;
  CPipelinePano* m_pano = nullptr;
  CPipelinePath* m_path = nullptr;
  CVisuManager* m_manager = nullptr;
  CCutPlanes* m_cutPlanes = nullptr;
  vtkPoints* m_worldCurve = nullptr;

  // The cross-section segment: a line and an arrow head at each end.
  double m_handleSize = 1.0;
  CSegmentWidget* m_segment = nullptr;
  vtkPolyDataMapper* m_segmentLineMapper = nullptr;
  vtkPolyDataMapper* m_segmentGlyphMapper = nullptr;

  CGraphicItem* m_limitItems[2] = {nullptr, nullptr};
  vtkLineSource* m_limitSources[2] = {nullptr, nullptr};
  vtkPolyDataMapper* m_limitMappers[2] = {nullptr, nullptr};
  vtkPolyData* m_markerPolyData = nullptr;
  vtkPolyDataMapper* m_markerMapper = nullptr;
  vtkPolyDataMapper* m_curveMapper = nullptr;
  vtkPolyDataMapper* m_rubberBandMapper = nullptr;
  vtkPolyDataMapper* m_ribbonMapper = nullptr;
  int m_ribbonThickness = 0;
  vtkDoubleArray* m_normals = nullptr;
  bool m_normalsDirty = false;
  vtkPolyDataMapper* m_offsetCurveMapper = nullptr;
  CGraphicItem* m_offsetCurveItem = nullptr;
  bool m_normalsFromPano = false;

  int m_obliquePos = 0;
  // The middle was taken from the spline's samples (no volume yet): taken again on the path's
  // points once the curve reaches the volume.
  bool m_obliqueFromSamples = false;
  int m_panoPos = 0;
  double m_width = -1.0;
  double m_height = -1.0;
  double m_heightPos = 0.0;
  double m_obliqueAngle = 0.0;
};

// Control points of a curve into a record's point list; false without curve.
bool GetControlPointList(const CSpline* spline, CVisuPointList& list);
// Binds the resample to the volume's panoramic and path images and brings the panoramic
// layouts' views up to date.
void ApplyResampleToViews(CVisuManager* manager, CResample* resample);
// Centres the section band of a new resample (its height and height position, which the path
// images take when it is applied) on an axial slice of the volume, the arch's level: the band
// keeps the path's height and stays inside the volume's slices.
void CentreResampleBandOn(CVisuVolume* volume, CResample* resample, double slice);
