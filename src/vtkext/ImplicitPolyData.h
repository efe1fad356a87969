// Signed distance of a point to a polygonal surface along the normal of the nearest point's
// cells (positive outside for outward normals); the intersector of the curved cut uses it.
#pragma once

#include <vtkImplicitFunction.h>

class vtkIdList;
class vtkMergePoints;
class vtkPolyData;
class vtkPolygon;
class vtkTriangleFilter;

class vtkImplicitPolyData : public vtkImplicitFunction {
 public:
  static vtkImplicitPolyData* New();
  vtkTypeMacro(vtkImplicitPolyData, vtkImplicitFunction);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  vtkMTimeType GetMTime() override;
  using vtkImplicitFunction::EvaluateFunction;
  double EvaluateFunction(double x[3]) override;
  void EvaluateGradient(double x[3], double g[3]) override;

  // Triangulates the polygons of the input (vertices and lines are dropped). The input held
  // already is prepared again when it was modified since.
  void SetInput(vtkPolyData* input);

  virtual void SetNoValue(double value);
  virtual double GetNoValue() { return NoValue; }
  virtual void SetNoGradient(double g[3]) { SetNoGradient(g[0], g[1], g[2]); }
  virtual void SetNoGradient(double x, double y, double z);
  virtual void GetNoGradient(double g[3]);
  virtual double* GetNoGradient() { return NoGradient; }

  // The value answered before an input is set or where no cell is found.
  static constexpr double kLargeValue = 9.999999680285692e37;

 protected:
  vtkImplicitPolyData();
  ~vtkImplicitPolyData() override;

  // Index of the cell of the nearest input point with the largest (x - p) . n, -1 for none.
  bool NearestCell(double x[3], double* best, double normal[3]);

  double NoValue = kLargeValue;
  double NoGradient[3] = {0.0, 0.0, 1.0};
  vtkTriangleFilter* Triangles = nullptr;
  vtkPolyData* Input = nullptr;
  vtkPolyData* Source = nullptr;
  vtkMTimeType SourceTime = 0;  // the source's modification time when it was prepared
  vtkMergePoints* Locator = nullptr;
  vtkPolygon* Polygon = nullptr;
  vtkIdList* Cells = nullptr;

 private:
  vtkImplicitPolyData(const vtkImplicitPolyData&) = delete;
  void operator=(const vtkImplicitPolyData&) = delete;
};
