// Contact between two triangle surfaces: the pairs of triangles of input 0 and input 1 that
// intersect (listed as "ContactCells" on copies of both inputs) and the segments along which
// they meet (output 2); the contacting cells can be coloured. The oriented cut planes take the
// segments as the intersection line of two planes.
#pragma once

#include <vtkPolyDataAlgorithm.h>

class vtkOBBTree;
class vtkOBBNode;
class vtkMatrix4x4;
class vtkIdTypeArray;

class CCollisionDetectionFilter : public vtkPolyDataAlgorithm {
 public:
  static CCollisionDetectionFilter* New();
  vtkTypeMacro(CCollisionDetectionFilter, vtkPolyDataAlgorithm);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  void SetInput(int index, vtkPolyData* input);
  vtkPolyData* GetInput(int index);
  vtkIdTypeArray* GetContactCells(int index);
  vtkIdType GetNumberOfContacts();

  vtkGetMacro(NumberOfBoxTests, int);
  vtkSetMacro(NumberOfCellsPerNode, int);
  vtkGetMacro(NumberOfCellsPerNode, int);
  vtkSetMacro(GenerateScalars, int);
  vtkGetMacro(GenerateScalars, int);
  vtkBooleanMacro(GenerateScalars, int);
  vtkSetMacro(BoxTolerance, float);
  vtkGetMacro(BoxTolerance, float);
  void SetCellTolerance(double tolerance);
  vtkGetMacro(CellTolerance, float);
  vtkSetClampMacro(Opacity, float, 0.0f, 1.0f);
  vtkGetMacro(Opacity, float);

  // The polygon test behind the contacts: true when P and Q cross, with the two points of the
  // crossing in x1, x2. Bounds are (xmin, xmax, ymin, ymax, zmin, zmax).
  static bool IntersectPolygons(int np, double* P, double boundsP[6], int nq, double* Q,
                                double boundsQ[6], double tolerance, double x1[3], double x2[3]);
  // Point in triangle with a squared-distance tolerance at the vertices.
  static bool PointInTriangle(const double x[3], const double p1[3], const double p2[3],
                              const double p3[3], double tolerance);

 protected:
  CCollisionDetectionFilter();
  ~CCollisionDetectionFilter() override;
  int FillInputPortInformation(int port, vtkInformation* info) override;
  int RequestData(vtkInformation*, vtkInformationVector**, vtkInformationVector*) override;

 private:
  CCollisionDetectionFilter(const CCollisionDetectionFilter&) = delete;
  void operator=(const CCollisionDetectionFilter&) = delete;
  static int TestPair(vtkOBBNode* a, vtkOBBNode* b, vtkMatrix4x4* transform, void* self);

  vtkOBBTree* Tree0 = nullptr;
  vtkOBBTree* Tree1 = nullptr;
  int NumberOfBoxTests = 0;
  int NumberOfCellsPerNode = 2;
  int GenerateScalars = 0;
  float BoxTolerance = 0.0f;
  float CellTolerance = 0.0f;
  float Opacity = 1.0f;
};
