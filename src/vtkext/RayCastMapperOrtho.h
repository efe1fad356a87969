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
  void ComputeRowStarts(int y, int first, int count, int64_t* starts) override;

  bool AxesChanged = true;

 protected:
  CRayCastMapperOrtho();
  ~CRayCastMapperOrtho() override;

  void GenerateImageOnThread(int threadID, int threadCount) override;
  bool PrepareGeometry(int width, int height) override;
  void PrepareCast() override;
  // The voxel axis along the slab normal when the normal runs along one voxel axis and the
  // pixels do not move along it, else -1.
  int AxisAlongNormal() const;

  CRayCastAverageHelperOrtho* AverageHelper = nullptr;
  vtkMatrix4x4* ResliceAxes = nullptr;
  double ViewToVoxelsMatrix[16];
  // While HasCommonSteps: the two voxel axes across the normal and their element increments.
  int AcrossAxes[2] = {0, 1};
  int64_t AcrossIncrements[2] = {1, 1};
  // Per axis across the normal, when its coordinate does not change with the pixel's row: the
  // element offset of every column of the image (-1 outside the volume), worked out once a cast.
  bool ColumnOnly[2] = {false, false};
  std::vector<int64_t> ColumnParts[2];

 private:
  CRayCastMapperOrtho(const CRayCastMapperOrtho&) = delete;
  void operator=(const CRayCastMapperOrtho&) = delete;
};
