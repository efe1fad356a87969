// The orthogonal reslice geometry: cuts the volume into the images one axial, coronal or
// sagittal view shows (one, or several neighbouring slices of a split view), from a ring of
// reslicers so that stepping by one slice reslices a single image.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "visu/pipelines/Pipeline.h"

class vtkImageReslice;
class CPipelineThickSlabOrtho;

class CPipelineBase2D : public CPipelineData {
 public:
  // A geometry with a ring of `count` reslicers (linear, 2D output); null when it cannot be made.
  static std::unique_ptr<CPipelineBase2D> New(int count);
  ~CPipelineBase2D() override;

  bool CreateReslicers(int count);
  bool SetSplitCount(int count);
  bool SetSplitSpacing(int spacing);
  int GetSplitCount() const { return m_splitCount; }
  int GetSplitSpacing() const { return m_splitSpacing; }
  int GetImageCount() const { return m_imageCount; }
  // Nine doubles: x axis, y axis, slicing direction.
  bool SetResliceGeometry(const double* cosines9);
  bool GetResliceGeometry(double* cosines9) const;
  int GetAxis() const { return m_axis; }
  const double* GetNormal() const { return m_normal; }

  bool Update() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int index) override;
  vtkImageData* GetThickSlabOutput(int thickness) override;
  int SetSliceLine(const double* first3, const double* second3, double step,
                   const double* spacing3, double thickness) override;
  vtkImageData* GetSliceOutput(int index) override;
  vtkMatrix4x4* GetSliceAxes() override;
  bool CopyFrom(CPipelineData* other) override;

  // Returns the centre slice after the call; a slice outside the extent changes nothing.
  int SetCentreSlice(int slice, bool force);
  int GetCentreSlice() const { return m_centreSlice; }
  bool NextSlice();
  bool PreviousSlice();
  // (extent min + extent max) >> 1 along the slicing axis.
  int GetMiddleSlice() const;
  // Moves the reslicer that shows the centre image to slice `index`; false outside the extent.
  bool SetSlicePosition(int index);
  CPipelineThickSlabOrtho* GetThickSlab();
  // Number of single-image reslices run since creation (the stepping contract).
  uint64_t GetResliceRunCount() const { return m_resliceRuns; }

 protected:
  // The tests read which slices the images show.
  friend struct PipelineDataProbe;
  CPipelineBase2D() = default;

 private:
  int HalfCount() const;
  bool FullReslice();
  bool ResliceAt(vtkImageReslice* reslicer, int slice);
  bool ConnectInput();
  bool SliceInExtent(int slice) const;

  int m_centreSlice = 0;
  int m_imageCount = 1;
  int m_splitCount = 1;
  int m_edgeReslicer = 0;
  bool m_lastStepUp = true;
  int m_splitSpacing = 1;
  double m_normal[3] = {0, 0, 1};
  int m_axis = 2;
  std::deque<vtkImageReslice*> m_shown;
  std::deque<int> m_shownSlices;
  std::vector<vtkImageReslice*> m_reslicers;  // owned (one reference each)
  std::unique_ptr<CPipelineThickSlabOrtho> m_thickSlab;
  double m_lineStart[3] = {0, 0, 0};
  double m_lineEnd[3] = {0, 0, 0};
  double m_sliceStep[3] = {1, 1, 1};
  int m_slabThickness = 1;
  uint16_t m_reslicerCount = 1;
  uint16_t m_centreReslicer = 0;
  uint64_t m_resliceRuns = 0;
};
