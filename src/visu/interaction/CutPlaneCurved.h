// The curved cut plane behind the panoramic view (the arch curve moved along its normals, with
// the volume's height) and the path view (sections across the curve). It keeps three indices in
// the volume context: 0 the path position along the curve, 1 the panoramic offset along the
// normals, 2 the axial level shared with the ortho z plane; it draws in the panoramic view the
// two lines bounding the height window of the path sections, lets that window move, resize and
// tilt, and keeps the bound panoramic curve and the panoramic and path images in step.
#pragma once

#include "visu/interaction/CutPlane.h"

class CResample;
class CPipelinePano;
class CPipelinePath;
class vtkFloatArray;
class vtkGlyph3D;
class vtkLineSource;
class vtkCollection;
class vtkPolyData;
class CVisuManager;

class CCutPlaneCurved : public CCutPlaneIndexed {
 public:
  CCutPlaneCurved() = default;
  ~CCutPlaneCurved() override;

  bool Create() override;
  // Places the two window lines across the panoramic image (rebuilt every time).
  bool Build(bool force) override;
  // The path at the middle of the bound curve, no panoramic offset, the axial level at the
  // volume's middle; false without a bound curve.
  bool Reset() override;
  void GetSliceIndices(int* out3) const override;
  // A move from a view: line 2 is the view's own slice, 0 and 1 its two cut lines (pixel
  // indices of the view's image). Unchanged values send nothing.
  void SetSliceIndex(CPipelineWnd* view, int line, int value, bool render) override;
  void GetAxisColor(int axis, double rgb[3]) const override;
  bool GetCrossLineColors(CPipelineWnd* view, double first[3], double second[3]) const override;
  // Tilts the path sections from the panoramic view's path line (axis 0).
  void Rotate(CPipelineWnd* view, int axis, double angle) override;

  // Binds the panoramic curve (null unbinds); indices 0 and 1 come from the curve's saved ones.
  void SetResample(CResample* resample);
  CResample* GetResample() const { return m_resample; }
  // The two window lines and their end triangles, in the panoramic view's world (x the column,
  // y millimetres); only for the panoramic view.
  bool GetPanoLineOutputs(CPipelineWnd* view, vtkPolyData* lines[2], vtkPolyData* glyphs[2]);
  // A drag of the window in the panoramic view along its vertical axis (axis 1): `line` 0 the
  // lower, 1 the upper line, -1 both; `value` the cursor's height in the view's world. With
  // `move` the window is carried (height kept), otherwise the dragged line resizes it (within
  // the path's height limits). False when nothing changed.
  bool DragPathWindow(CPipelineWnd* view, int axis, int line, double value, bool move);
  // The window lines back on the path's centre and height (mode 1 only).
  bool UpdatePathWindowLines(int mode);
  // After a window drag: the path sections are cut again and the panoramic layouts' path and 3D
  // views brought up to date.
  bool RefreshPathViews(CPipelineWnd* view, int axis, bool render);
  // Tilt of the path sections (radians) for the path view's row; 0 for others.
  double GetTilt(int pipelineType) const;
  // Across the path sections for the path view's row (from the bound curve); (1, 0, 0) for
  // others or without a curve.
  void GetPathDirection(int pipelineType, double out[3]) const;
  // Half the section width that would reach `point` from the section's middle (the marker's
  // segment stretched about its middle); -0.5 beyond the path's widest section, -1 without a
  // bound curve or path.
  double DistanceToPathMarker(const double point[3]) const;
  // The path sections stand upright again: no tilt in the path or the bound curve, the sections
  // cut again and the path window's lines redrawn. False without a manager.
  bool ResetTilt();
  // The path marker's point in the panoramic image (column, height in voxels).
  void GetPanoMarkerPoint(double out[3], bool useOffset) const;

  // Window of the path sections in voxels of the volume's height: centre and visible half
  // height (the section height shortened by the tilt).
  bool GetPathWindow(double& centre, double& halfHeight) const;
  vtkLineSource* GetWindowLine(int i) const { return i == 0 || i == 1 ? m_lines[i] : nullptr; }

 private:
  CPipelinePano* Pano() const;
  CPipelinePath* Path() const;
  void WriteIndices(const int* indices3);
  // Both window lines at heights `lower` and `upper` (voxels), across `columns` columns.
  void PlaceLines(double lower, double upper);
  double CosTilt() const;

  CResample* m_resample = nullptr;
  vtkLineSource* m_lines[2] = {nullptr, nullptr};
  vtkGlyph3D* m_glyphs[2] = {nullptr, nullptr};
  vtkFloatArray* m_endVectors = nullptr;
  double m_lineY[2] = {0, 0};  // voxels
  int m_columns = 0;
};

// The ticks of the path sections shown side by side, drawn across the panoramic image for an
// off-screen render: one tick per section at its column of the panoramic view, from the path
// window's lower line to its upper one and leaning with the sections, in the path view's colour,
// with the current section's place as the path view shows it ("60.00 mm") at its tick and
// -n/2, n/2 at the outer ones (more than two sections), hanging from the image's top row, in
// the view's world scaled by `scale`. A new collection the caller releases; null without a
// volume or path, or without sections.
vtkCollection* CreatePathTickActors(CVisuManager* manager, double scale);
