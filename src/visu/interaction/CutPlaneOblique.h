// The oblique cut planes: no stored position, only the two cut lines with their end ticks that
// the oblique views draw, sized by the volume.
#pragma once

#include "visu/interaction/CutPlane.h"

class vtkLineSource;
class vtkHedgeHog;
class vtkFloatArray;

class CCutPlaneOblique : public CCutPlane {
 public:
  CCutPlaneOblique() = default;
  ~CCutPlaneOblique() override;

  bool Create() override;
  bool Build(bool force) override;
  bool Reset() override { return true; }
  void GetAxisColor(int axis, double rgb[3]) const override;
  bool GetCrossLineColors(CPipelineWnd* view, double first[3], double second[3]) const override;
  // Line `i` (0 along x, 1 along y) with a tick at each end pointing to its centre.
  vtkHedgeHog* GetTicks(int i) const { return (i == 0 || i == 1) ? m_ticks[i] : nullptr; }
  vtkLineSource* GetLine(int i) const { return (i == 0 || i == 1) ? m_lines[i] : nullptr; }

 private:
  vtkLineSource* m_lines[2] = {nullptr, nullptr};
  vtkHedgeHog* m_ticks[2] = {nullptr, nullptr};
  vtkFloatArray* m_vectors[2] = {nullptr, nullptr};
};
