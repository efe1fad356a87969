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

  bool CurveChanged = true;

 protected:
  CRayCastMapperPano();
  ~CRayCastMapperPano() override;

  void GenerateImageOnThread(int threadID, int threadCount) override;
  bool PrepareGeometry(int width, int height) override;

  CRayCastAverageHelperPano* AverageHelper = nullptr;
  vtkPoints* Curve = nullptr;
  std::vector<float> CurveNormals;  // three per curve point
  std::vector<double> CurvePoints;  // copy of the curve, three per point

 private:
  CRayCastMapperPano(const CRayCastMapperPano&) = delete;
  void operator=(const CRayCastMapperPano&) = delete;
};
