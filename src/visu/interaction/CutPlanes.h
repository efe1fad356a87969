// The cut planes of one displayed volume: the ortho, curved, oblique and oriented planes, and
// the routing of each view interaction to the plane that owns the view's kind.
#pragma once

#include <memory>

class CVisuManager;
class CPipelineWnd;
class CCutPlane;
class CResample;

// Hands the 3D view the drawings of the ortho, curved and oriented cut planes; every new set
// of cut planes installs them again.
void RegisterPlanesRepresentations3D();

class CCutPlanes {
 public:
  // Null when a plane cannot be made.
  static std::unique_ptr<CCutPlanes> Create(CVisuManager* manager);
  ~CCutPlanes();
  CCutPlanes(const CCutPlanes&) = delete;
  CCutPlanes& operator=(const CCutPlanes&) = delete;

  // Kind 1 ortho, 2 curved, 3 oblique, 4 oriented; null for other kinds or a kind not made.
  CCutPlane* GetCutPlane(int kind) const;
  // Builds every plane (again when forced) and resets the positions to the volume centre.
  bool BuildAndReset(bool force);
  // A context was loaded: the oriented planes go back on the axes it keeps.
  bool ApplyStoredPositions();

  // An interaction of kind 0/1 (the two cut lines across the view) or 2 (the view's own
  // slice) with an integer value; renders the view when no plane takes it and `render` is set.
  int HandleInteraction(CPipelineWnd* view, int kind, int value, bool render);
  // The same for the oriented plane with a point of the view.
  int HandleOrientedInteraction(CPipelineWnd* view, int kind, const double* point3,
                                bool render);
  bool GetCurvedSliceIndices(int* out3) const;
  // The colours of a 2D view's two cut lines, each that of the view kind it shows, from the plane
  // that owns the view's kind; white for a view that is not a plane's (the 3D view). False for a
  // null view or when the owning plane was not made.
  bool GetLineColors(CPipelineWnd* view, double colour0[3], double colour1[3]) const;
  // Binds the panoramic curve to the curved plane (null unbinds) and places its window lines.
  void SetResample(CResample* resample);
  // Unbinds `resample` when it is the bound one.
  void ForgetResample(CResample* resample);

  // Turns the planes shown by the panoramic view (the path sections, `angle` their whole tilt)
  // or by an oriented view (turned by `angle` about its normal); other views are left alone.
  void RotateView(CPipelineWnd* view, int line, double angle);
  // The point the panoramic view's cut lines turn about, in its world (column, millimetres);
  // false without the curved plane's path.
  bool GetPanoRotationCentre(double point[3]) const;
  // The present tilt of the path sections (0 without the curved plane).
  double GetPathAngle() const;
  // The path sections upright again (no tilt); false without the curved plane or its curve.
  bool ResetPathTilt();
  // A drag of boundary `handle` (0 lower, 1 upper) of the path window in the panoramic view to
  // height `value` of its world: resized, or carried whole when `rightDrag` is set.
  bool DragCurvedBoundary(CPipelineWnd* view, int line, int handle, double value,
                          bool rightDrag);
  // The end of that drag: the path sections are cut again and the arch views follow.
  bool FinishCurvedBoundary(CPipelineWnd* view, int line, bool render);
  bool IsCurvedReady() const;

 private:
  explicit CCutPlanes(CVisuManager* manager);
  CCutPlane* PlaneOfView(CPipelineWnd* view) const;

  CVisuManager* m_manager;
  std::unique_ptr<CCutPlane> m_planes[4];
};
