// The orthogonal cut planes: three slice indices (x, y, z) of the volume, moved from the 2D
// orthogonal views, the panoramic view's axial line and the 3D view.
#pragma once

#include "visu/interaction/CutPlane.h"

class vtkLineSource;

class CCutPlaneOrtho : public CCutPlaneIndexed {
 public:
  CCutPlaneOrtho() = default;
  ~CCutPlaneOrtho() override;

  bool Create() override;
  bool Build(bool force) override;
  bool Reset() override;
  void GetSliceIndices(int* out3) const override;
  void SetSliceIndex(CPipelineWnd* view, int line, int value, bool render) override;
  void GetAxisColor(int axis, double rgb[3]) const override;
  bool GetCrossLineColors(CPipelineWnd* view, double first[3], double second[3]) const override;
  void GetLineOutputs(vtkAlgorithmOutput** x, vtkAlgorithmOutput** y,
                      vtkAlgorithmOutput** z) const override;

  // Stores the three indices in the volume context (positions become active).
  void SetSliceIndices(const int* indices3);

 private:
  vtkLineSource* m_lines[3] = {nullptr, nullptr, nullptr};
};
