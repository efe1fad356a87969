// The oriented cut planes: three perpendicular planes (PL_O1, PL_O2, PL_O3) that cross at a
// centre and turn together about the normal of any of them. The centre and the three reslice
// matrices are kept in the volume context; the planes move from the oriented views (a cut line,
// the crossing of both, the view's own plane) and from the 3D view, always within the square
// box the planes turn in, and the lines where two planes meet are drawn in the 3D view.
#pragma once

#include "visu/interaction/CutPlane.h"

class CCollisionDetectionFilter;
class CPipelineOriented;
class vtkPlaneSource;
class vtkPolyData;
class vtkTransform;
class vtkTriangleFilter;
class vtkTrivialProducer;

class CCutPlaneOriented : public CCutPlane {
 public:
  CCutPlaneOriented() = default;
  ~CCutPlaneOriented() override;

  bool Create() override;
  // The side of the planes: the volume's largest face diagonal (in the volume's world).
  bool Build(bool force) override;
  // The centre back to the middle of the volume, the planes to their preset axes through it.
  bool Reset() override;
  // The views' planes back on the axes kept in the context.
  bool RestoreAxes() override;
  // `line` 0 or 1: the plane drawn as that cut line of an oriented view through `point` (view
  // coordinates); -1 both planes through the crossing; 2 the view's own plane. From the 3D view
  // `line` is the plane index and `point` a world point. Points outside the box are ignored.
  void MoveCenter(CPipelineWnd* view, int line, const double* point, bool render) override;
  void GetCenter(double* out3) const override;
  void GetAxisColor(int axis, double rgb[3]) const override;
  bool GetCrossLineColors(CPipelineWnd* view, double first[3], double second[3]) const override;
  // The lines where two planes meet: output k lies in both planes other than k.
  void GetLineOutputs(vtkAlgorithmOutput** x, vtkAlgorithmOutput** y,
                      vtkAlgorithmOutput** z) const override;
  // Turns the two planes drawn as the cut lines of an oriented view by `angle` (radians) about
  // the view's normal through the centre.
  void Rotate(CPipelineWnd* view, int axis, double angle) override;

  // Reslice matrix k (16 doubles, row by row), the planes placed first; false for k > 2.
  bool GetOrientedAxes(int k, double out16[16]);
  // The rotation centre (volume world), recorded in the visual context.
  void SetOrientedCenter(const double point[3]);
  // Plane k through `point` (world), which becomes the centre; the next move from the 3D view
  // then only reports. 0 for a k outside 0..2.
  int MoveTo3D(int k, const double point[3]);
  // Within the box the planes turn in (its half side widened by 0.001).
  bool IsInsideBox(const double point[3]) const;
  // A point outside the box is brought back onto it along `direction` through the centre.
  void ClampToBox(double point[3], const double direction[3]) const;
  // The planes' squares from the stored axes and the lines where they meet: 3, or 0 when the
  // lines could not be made.
  int UpdateIntersections();

  // The next move places the planes again (reset, or on the stored axes).
  void ForgetPlacement() { m_placed = false; }

  double GetOrientedPlaneSize() const { return m_planeSize; }
  vtkPolyData* GetPlaneSurface(int k) const { return k >= 0 && k < 3 ? m_surfaces[k] : nullptr; }
  vtkPolyData* GetIntersection(int k) const {
    return k >= 0 && k < 3 ? m_intersections[k] : nullptr;
  }
  vtkTransform* GetRotation() const { return m_rotation; }

 private:
  CPipelineOriented* Data(int pipelineType) const;
  // Built, and placed once: on the stored axes when the context holds them, else reset.
  bool Prepare();
  // Centre and half side of the box in the volume's world; false without a volume image.
  bool Box(double centre[3], double& half) const;
  // The stored matrix k, as it is.
  const double* StoredAxes(int k) const;
  void StoreAxes(int k, CPipelineOriented* data);
  void ApplyRotationToPlane(int pipelineType, int k);

  vtkTransform* m_rotation = nullptr;
  double m_planeSize = 0.0;
  bool m_movedIn3D = false;
  bool m_placed = false;
  vtkPlaneSource* m_planes[3] = {nullptr, nullptr, nullptr};
  vtkTriangleFilter* m_triangles[3] = {nullptr, nullptr, nullptr};
  CCollisionDetectionFilter* m_collisions[3] = {nullptr, nullptr, nullptr};
  vtkPolyData* m_surfaces[3] = {nullptr, nullptr, nullptr};
  vtkPolyData* m_intersections[3] = {nullptr, nullptr, nullptr};
  vtkTrivialProducer* m_outputs[3] = {nullptr, nullptr, nullptr};
  // Used while the manager has no context.
  double m_centre[3] = {0, 0, 0};
  double m_axes[3][16] = {};
};
