// A single-precision point list that can insert and remove points in the middle, growing its
// storage in steps; the points of the polylines and of the angle arc.
#pragma once

#include <vtkPoints.h>

class CPoints : public vtkPoints {
 public:
  static CPoints* New();
  vtkTypeMacro(CPoints, vtkPoints);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  // Also records `size` as the growth step.
  vtkTypeBool Allocate(vtkIdType size, vtkIdType extension = 1000) override;
  // Index 0 .. count; the points from `index` on move up by one.
  bool InsertPointAt(vtkIdType index, const double point[3]);
  // The points after `index` move down by one; nothing past the end.
  void RemovePointAt(vtkIdType index);
  vtkIdType GetGrowthStep() const { return m_growthStep; }

 protected:
  CPoints();
  ~CPoints() override = default;

 private:
  CPoints(const CPoints&) = delete;
  void operator=(const CPoints&) = delete;
  vtkIdType m_growthStep = 5;
};
