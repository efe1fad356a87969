// The drawn shape of the polyline measures: an open chain of straight segments through an
// ordered list of point handles that the user places, inserts, deletes and drags. Line point i
// is always the position of handle i, and segment i joins points i and i + 1.
#pragma once

#include <list>
#include <memory>

#include <vtkSmartPointer.h>

class vtkCellArray;
class vtkPoints;
class vtkPolyData;

// One placed point: its own one-point poly data (what draws it), position and chain index.
struct PolylineHandle {
  vtkSmartPointer<vtkPolyData> polyData;
  double position[3] = {0, 0, 0};
  int index = 0;
};

class CPolyline {
 public:
  // Null when a toolkit object cannot be made.
  static std::unique_ptr<CPolyline> Create();
  virtual ~CPolyline() = default;

  PolylineHandle* AppendPoint(const double position[3]);
  PolylineHandle* InsertPoint(int index, const double position[3]);
  void DeletePoint(PolylineHandle* handle);
  // Moves every point by the offset when all stay within (xmin, xmax, ymin, ymax, zmin, zmax).
  bool TranslateWithin(const double offset[3], const double bounds[6]);
  void Translate(const double offset[3]);
  void MovePoint(PolylineHandle* handle, const double position[3]);
  bool RebuildLines();

  int GetPointCount() const { return m_count; }
  int GetLastIndex() const { return m_lastIndex; }
  vtkPolyData* GetPolyData() const { return m_polyData; }
  vtkPoints* GetPoints() const { return m_points; }
  const std::list<std::unique_ptr<PolylineHandle>>& GetHandles() const { return m_handles; }

 private:
  CPolyline() = default;
  bool Initialize();
  void AppendSegment(const double position[3]);
  void InsertChainPoint(int index, const double position[3]);
  std::unique_ptr<PolylineHandle> NewHandle(int index, const double position[3]);

  std::list<std::unique_ptr<PolylineHandle>> m_handles;
  int m_count = 0;
  int m_lastIndex = 0;
  int m_lastSegment[2] = {0, 0};
  vtkSmartPointer<vtkPoints> m_points;
  vtkSmartPointer<vtkCellArray> m_lines;
  vtkSmartPointer<vtkPolyData> m_polyData;
};
