// The view transform of a 2D view: its matrix is the view's current reslice axes, so it maps
// points between the view's frame (x, y in the slice, z along the normal) and the volume's world
// frame, tells which world axis a view axis runs along and gives the view normal. The panoramic
// view has no linear reslice: its points map through the panoramic curve.
#pragma once

#include <vtkTransform.h>

class CPipeline2D;
class vtkMatrix4x4;
class vtkProp3D;

class CTransform : public vtkTransform {
 public:
  // Reports itself as a plain toolkit transform: code that tests the class name by text keeps
  // treating the view transform as one.
  vtkAbstractTypeMacroWithNewInstanceType(CTransform, vtkTransform, vtkTransform,
                                          "vtkTransform");

  // Null for a null view.
  static CTransform* CreateTransform(CPipeline2D* view);

  // Identity, then the axes (when given); from then on the transform counts as set.
  void SetAxes(vtkMatrix4x4* matrix);
  bool IsAxesSet() const { return m_axesSet; }
  // Whether the matrix differs from what it was at the previous call (false at the first).
  bool TakeMatrixChanged();
  CPipeline2D* GetView() const { return m_view; }

  bool ViewToWorld(const double in[3], double out[3]);
  void WorldToView(const double in[3], double out[3]);
  // World axis (0..2) the view axis runs along, from `matrix` or the transform's own; -1 when
  // it cannot be told.
  int GetWorldAxis(int viewAxis, vtkMatrix4x4* matrix = nullptr);
  int GetViewAxis(int worldAxis);
  // The normalised third column; (0, 0, 1) and false without a matrix.
  bool GetNormal(double out[3]);
  // Gives the prop the inverse matrix, so that world geometry shows in the view's frame.
  void ApplyInverseToProp(vtkProp3D* prop);

 protected:
  CTransform();
  ~CTransform() override = default;
  vtkAbstractTransform* MakeTransform() override;

 private:
  CTransform(const CTransform&) = delete;
  void operator=(const CTransform&) = delete;

  bool m_axesSet = false;
  double m_seen[16] = {0};
  bool m_seenSet = false;
  CPipeline2D* m_view = nullptr;
};
