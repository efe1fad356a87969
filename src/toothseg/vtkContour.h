#pragma once
// One slice contour of the tooth segmentation (not a VTK object despite its name): the
// contour's points and closed polyline, and the contour of the previous slice it came from.

class vtkPolyData;

class vtkContour {
 public:
  vtkContour();
  virtual ~vtkContour();
  vtkContour(const vtkContour&) = delete;
  vtkContour& operator=(const vtkContour&) = delete;

  vtkPolyData* PolyData() const { return m_polyData; }
  vtkContour* Parent() const { return m_parent; }
  void SetParent(vtkContour* parent) { m_parent = parent; }

 private:
  vtkContour* m_parent = nullptr;           // not owned
  vtkPolyData* m_polyData = nullptr;        // owned (one reference)
  vtkPolyData* m_secondPolyData = nullptr;  // owned (one reference); nothing fills it
  int m_flag = 0;
};
