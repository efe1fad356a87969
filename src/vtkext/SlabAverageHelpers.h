// The averaging helpers of the slab mappers: each render thread walks the rays of its rows
// (row modulo thread count) and writes the opacity-weighted mean colour of the samples, nearest
// neighbour, one component. The helper bases only declare GenerateImage.
#pragma once

#include <vtkObject.h>

#include <cstdint>

class vtkVolume;
class CRayCastMapperOrtho;
class CRayCastMapperPano;
class CSlabRayCastMapper;

// Fills the 65536 entries of a raw-value table of the mapper's packed grey table for voxels of
// the given 16-bit type (VTK_SHORT or VTK_UNSIGNED_SHORT): entry r is the packed entry the
// averaging reads for a voxel whose 16 bits are r. False for other types.
bool BuildRawPackedGreyTable(CSlabRayCastMapper* mapper, int type, uint64_t* table);

class CRayCastHelperOrtho : public vtkObject {
 public:
  static CRayCastHelperOrtho* New();
  vtkTypeMacro(CRayCastHelperOrtho, vtkObject);
  virtual void GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                             CRayCastMapperOrtho* mapper);

 protected:
  CRayCastHelperOrtho() = default;
  ~CRayCastHelperOrtho() override = default;
};

class CRayCastHelperPano : public vtkObject {
 public:
  static CRayCastHelperPano* New();
  vtkTypeMacro(CRayCastHelperPano, vtkObject);
  virtual void GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                             CRayCastMapperPano* mapper);

 protected:
  CRayCastHelperPano() = default;
  ~CRayCastHelperPano() override = default;
};

class CRayCastAverageHelperOrtho : public CRayCastHelperOrtho {
 public:
  static CRayCastAverageHelperOrtho* New();
  vtkTypeMacro(CRayCastAverageHelperOrtho, CRayCastHelperOrtho);
  void GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                     CRayCastMapperOrtho* mapper) override;

 protected:
  CRayCastAverageHelperOrtho() = default;
  ~CRayCastAverageHelperOrtho() override = default;
};

class CRayCastAverageHelperPano : public CRayCastHelperPano {
 public:
  static CRayCastAverageHelperPano* New();
  vtkTypeMacro(CRayCastAverageHelperPano, CRayCastHelperPano);
  void GenerateImage(int threadID, int threadCount, vtkVolume* volume,
                     CRayCastMapperPano* mapper) override;

 protected:
  CRayCastAverageHelperPano() = default;
  ~CRayCastAverageHelperPano() override = default;
};
