/*
 * Adds insertion and removal at an index to vtkPoints by shifting the points behind that index one
 * place, with the storage enlarged before the count reaches it.
 */
#include "visu/interaction/Points.h"

#include <vtkObjectFactory.h>

vtkStandardNewMacro(CPoints);

CPoints::CPoints() : vtkPoints(VTK_FLOAT) {}

void CPoints::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << indent << "Revision: 1.0\n" << indent << "Growth step: " << m_growthStep << "\n";
}

vtkTypeBool CPoints::Allocate(vtkIdType size, vtkIdType extension) {
  m_growthStep = size;
  return Superclass::Allocate(size, extension);
}

bool CPoints::InsertPointAt(vtkIdType index, const double point[3]) {
  const vtkIdType count = GetNumberOfPoints();
  if (index < 0 || index > count) return false;
  // With the initial step of 5, inserting into 4 points gives 4 + 1 >= 5, so room is made for 10.
  if (count + 1 >= m_growthStep) {
    m_growthStep += 5;
    if (!Resize(m_growthStep)) return false;
  }
  SetNumberOfPoints(count + 1);
  // Runs from the end down, so each point is copied before it is overwritten.
  for (vtkIdType i = count; i > index; --i) {
    double p[3];
    GetPoint(i - 1, p);
    SetPoint(i, p);
  }
  SetPoint(index, point);
  Modified();
  return true;
}

void CPoints::RemovePointAt(vtkIdType index) {
  const vtkIdType count = GetNumberOfPoints();
  if (index < 0 || index >= count) return;
  for (vtkIdType i = index + 1; i < count; ++i) {
    double p[3];
    GetPoint(i, p);
    SetPoint(i - 1, p);
  }
  SetNumberOfPoints(count - 1);
  Modified();
}
