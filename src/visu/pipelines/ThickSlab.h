// Thick slabs: the mean of the volume over several samples centred on the shown slice, each
// sample weighted by its grey-ramp opacity, cast by the slab mappers (planar slabs for the
// orthogonal, path and oriented geometries, curved ones for the panoramic geometry). The slab
// image holds values of the input's own type so that a slab and a thin slice agree under one
// window/level.
#pragma once

#include <memory>
#include <vector>

#include "visu/pipelines/Pipeline.h"

class vtkPoints;
class vtkVolume;
class CRayCastMapperOrtho;
class CRayCastMapperPano;
class CSlabRayCastMapper;

// The slab thickness in samples that the slabs take for a requested count: a slab is centred on
// its slice, so only odd counts of 3 or more make one. An even count is lowered to the odd one
// below it and anything under 3 is the thin slice (1). The views' slabs and the slicing tool's
// both go through here, so that a view and a tool asked for 4 both show 3, as the slab bands at
// the cut lines do ((4 - 1) >> 1 samples on each side).
int SlabSampleCount(int requested);

// Samples on each side of the centre slice that the slab of a requested count covers (0 for the
// thin slice): where the other views mark a view's slab, with bands and borders at its cut line
// or an outline around its curve, so that the marks bound the slices the view shows.
int SlabHalfWidth(int requested);

class CPipelineThickSlabOrtho : public CPipelineData {
 public:
  // The slab with its mapper and volume; null when either cannot be made.
  static std::unique_ptr<CPipelineThickSlabOrtho> New();
  ~CPipelineThickSlabOrtho() override;

  bool SetOutputWidth(int width);
  bool SetOutputHeight(int height);
  int GetOutputWidth() const { return m_outputWidth; }
  int GetOutputHeight() const { return m_outputHeight; }
  // The reslice axes of the slice at the slab's centre (referenced), or null.
  void SetSlabAxes(vtkMatrix4x4* axes);
  // Odd thicknesses of 3 or more, in samples one voxel apart along the slab normal.
  bool SetSlabThickness(unsigned thickness);
  int GetSlabThickness() const { return m_slabThickness; }
  // Pixel grid of the slab image: that of the thin slice it replaces (origin, spacing and
  // extent in the slab axes' plane; the size becomes the output width and height).
  void SetOutputGeometry(vtkImageData* thinSlice);

  bool Update() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int) override { return nullptr; }

 protected:
  CPipelineThickSlabOrtho() = default;

 private:
  CRayCastMapperOrtho* m_mapper = nullptr;  // owned
  vtkVolume* m_volume = nullptr;            // owned
  vtkImageData* m_output = nullptr;         // owned
  vtkImageData* m_voxels = nullptr;         // owned: the input seen in voxel units
  vtkMatrix4x4* m_slabAxes = nullptr;       // referenced
  vtkMatrix4x4* m_castAxes = nullptr;       // owned: slab axes in the output's pixels
  unsigned long m_slabAxesMTime = 0;
  double m_outputOrigin[3] = {0, 0, 0};
  double m_outputSpacing[3] = {1, 1, 1};
  int m_outputExtent[6] = {0, -1, 0, -1, 0, 0};
  int m_outputWidth = 0;
  int m_outputHeight = 0;
  int m_slabThickness = 1;
};

class CPipelineThickSlabPano : public CPipelineData {
 public:
  // The slab with its mapper and volume; null when either cannot be made.
  static std::unique_ptr<CPipelineThickSlabPano> New();
  ~CPipelineThickSlabPano() override;

  // Rows of the cast image (0: one per voxel slice of the input).
  bool SetOutputHeight(int height);
  // The base curve (not referenced), the curve the image follows (referenced) and its offset,
  // all in the input's world coordinates. False, leaving the slab without a curve, for an
  // offset curve of fewer than 2 points.
  bool SetCurve(vtkPoints* curve, vtkPoints* offsetCurve, int offset);
  bool SetSlabThickness(unsigned thickness);
  int GetSlabThickness() const { return m_slabThickness; }
  int GetPointCount() const { return m_pointCount; }
  // The weight table of the curved image: entry i is the grey-ramp opacity of value r0 + i.
  const std::vector<double>& GetRamp() const { return m_ramp; }

  // The slab cast by rays along the normals.
  bool Update() override;
  // The slab built by the curved image builder (16-bit inputs; others are cast).
  bool UpdateCurvedImage() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int) override { return nullptr; }

 protected:
  CPipelineThickSlabPano() = default;

 private:
  // The curves in continuous voxel indices of the input, as the mapper and builder take them.
  bool MakeVoxelCurves();
  void PlaceOutput();

  CRayCastMapperPano* m_mapper = nullptr;  // owned
  vtkVolume* m_volume = nullptr;           // owned
  vtkImageData* m_output = nullptr;        // owned
  vtkImageData* m_voxels = nullptr;        // owned: the input seen in voxel units
  vtkPoints* m_offsetCurve = nullptr;      // referenced
  vtkPoints* m_curve = nullptr;            // not referenced
  vtkPoints* m_voxelCurve = nullptr;       // owned
  vtkPoints* m_voxelOffsetCurve = nullptr; // owned
  unsigned long m_offsetCurveMTime = 0;
  bool m_voxelCurvesDirty = true;
  int m_outputHeight = 0;
  int m_pointCount = 0;
  int m_slabThickness = 1;
  std::vector<double> m_ramp;
  int m_curveOffset = 0;
};

namespace thickslab {
// Component 0 of the mapper's ray-cast image mapped back from the 15-bit grey ramp over
// [low, high] into `output` (already allocated, width x height, one component of any type):
// low + v (high - low) / 32767, rounded to the nearest value of the output's type.
void CopyCastImage(CSlabRayCastMapper* mapper, int width, int height, double low, double high,
                   vtkImageData* output);
}  // namespace thickslab
