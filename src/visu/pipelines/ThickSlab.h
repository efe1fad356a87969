// Thick slabs: the mean of the volume over several slices centred on the shown slice, for the
// planar geometries (orthogonal, path, oriented), in the input's own scalar type so that a slab
// and a thin slice agree under one window/level.
#pragma once

#include <memory>

#include "visu/pipelines/Pipeline.h"

class vtkImageReslice;

class CPipelineThickSlabOrtho : public CPipelineData {
 public:
  static std::unique_ptr<CPipelineThickSlabOrtho> New();
  ~CPipelineThickSlabOrtho() override;

  bool SetOutputWidth(int width);
  bool SetOutputHeight(int height);
  // The reslice axes of the slice at the slab's centre (referenced), or null.
  void SetSlabAxes(vtkMatrix4x4* axes);
  // Odd thicknesses of 3 or more, in samples along the slab normal.
  bool SetSlabThickness(unsigned thickness);
  int GetSlabThickness() const { return m_slabThickness; }
  // Origin, spacing and extent of the slab image: those of the thin slice it replaces.
  void SetOutputGeometry(vtkImageData* thinSlice);

  bool Update() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int) override { return m_slabAxes; }

 protected:
  CPipelineThickSlabOrtho() = default;

 private:
  vtkImageReslice* m_reslicer = nullptr;  // owned
  vtkMatrix4x4* m_slabAxes = nullptr;     // referenced
  unsigned long m_slabAxesMTime = 0;
  double m_outputOrigin[3] = {0, 0, 0};
  double m_outputSpacing[3] = {1, 1, 1};
  int m_outputExtent[6] = {0, -1, 0, -1, 0, 0};
  int m_outputWidth = 0;
  int m_outputHeight = 0;
  int m_slabThickness = 1;
};
