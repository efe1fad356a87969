// Orthogonal slab mapper: parallel rays along the normal of a plane given by reslice axes
// (columns x axis, y axis, normal; translation the centre plane's origin). Pixel (x, y) is the
// slab point (x, y, 0).
#pragma once

#include "vtkext/SlabRayCastMapper.h"

class vtkMatrix4x4;
class CRayCastAverageHelperOrtho;

class CRayCastMapperOrtho : public CSlabRayCastMapper {
 public:
  static CRayCastMapperOrtho* New();
  vtkTypeMacro(CRayCastMapperOrtho, CSlabRayCastMapper);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  virtual CRayCastAverageHelperOrtho* GetAverageHelper() { return AverageHelper; }
  // Holds a reference; a new matrix raises AxesChanged.
  void SetResliceAxes(vtkMatrix4x4* axes);
  vtkMatrix4x4* GetResliceAxes() { return ResliceAxes; }

  void ComputeRayInfo(int x, int y, unsigned int pos[3], unsigned int dir[3],
                      unsigned int* numSteps) override;
  void ComputeRowRays(int y, int first, int count, Ray* rays) override;

  bool AxesChanged = true;

 protected:
  CRayCastMapperOrtho();
  ~CRayCastMapperOrtho() override;

  void GenerateImageOnThread(int threadID, int threadCount) override;
  bool PrepareGeometry(int width, int height) override;

  CRayCastAverageHelperOrtho* AverageHelper = nullptr;
  vtkMatrix4x4* ResliceAxes = nullptr;
  double ViewToVoxelsMatrix[16];

 private:
  CRayCastMapperOrtho(const CRayCastMapperOrtho&) = delete;
  void operator=(const CRayCastMapperOrtho&) = delete;
};
