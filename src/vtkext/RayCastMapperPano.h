// Panoramic slab mapper: one ray per curve point along the curve's normal in the axial plane,
// one image row per voxel slice (the curve is in voxel coordinates of the input).
#pragma once

#include <vector>

#include "vtkext/SlabRayCastMapper.h"

class vtkPoints;
class CRayCastAverageHelperPano;

class CRayCastMapperPano : public CSlabRayCastMapper {
 public:
  static CRayCastMapperPano* New();
  vtkTypeMacro(CRayCastMapperPano, CSlabRayCastMapper);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  virtual CRayCastAverageHelperPano* GetAverageHelper() { return AverageHelper; }
  // Holds a reference; a new curve raises CurveChanged.
  void SetCurve(vtkPoints* curve);
  vtkPoints* GetCurve() { return Curve; }
  const std::vector<float>& GetCurveNormals() const { return CurveNormals; }

  void ComputeRayInfo(int x, int y, unsigned int pos[3], unsigned int dir[3],
                      unsigned int* numSteps) override;
  void ComputeRowRays(int y, int first, int count, Ray* rays) override;

  bool CurveChanged = true;

 protected:
  CRayCastMapperPano();
  ~CRayCastMapperPano() override;

  void GenerateImageOnThread(int threadID, int threadCount) override;
  bool PrepareGeometry(int width, int height) override;
  void PrepareCast() override;
  // The ray of curve point x in the slice at z (ComputeRayInfo's rule).
  void ComputeColumnRay(int x, double z, Ray& ray);

  CRayCastAverageHelperPano* AverageHelper = nullptr;
  vtkPoints* Curve = nullptr;
  std::vector<float> CurveNormals;  // three per curve point
  std::vector<double> CurvePoints;  // copy of the curve, three per point
  // A ray along the normal stays in its slice: the ray of a curve point is the same in every
  // slice inside the voxel box but for its slice coordinate. Set up once a cast, one a column
  // (in the box's first slice).
  std::vector<Ray> ColumnRays;

 private:
  CRayCastMapperPano(const CRayCastMapperPano&) = delete;
  void operator=(const CRayCastMapperPano&) = delete;
};
