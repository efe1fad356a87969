// Reslice geometries of planes in any direction: the oblique plane through a centre point with
// the cosines its cut plane gives (one image), and the oriented planes given by a matrix, with
// several parallel images stepped one reslice per step, a thick slab and the slicing tool.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "visu/pipelines/Pipeline.h"

class vtkImageReslice;
class vtkTransform;
class CPipelineThickSlabOrtho;

class CPipelineOblic : public CPipelineData {
 public:
  static std::unique_ptr<CPipelineOblic> New(int count);
  ~CPipelineOblic() override;

  bool SetSplitCount(int count);
  bool SetSplitSpacing(int spacing);
  bool SetResliceGeometry(const double* cosines9);
  bool CenterOnVolume();
  void SetCentre(const double* centre3);
  const double* GetCentre() const { return m_centre; }
  const double* GetNormal() const { return m_normal; }
  bool NextSlice() { return Step(+1); }
  bool PreviousSlice() { return Step(-1); }

  bool Update() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int index) override;
  uint64_t GetResliceRunCount() const { return m_resliceRuns; }

 protected:
  CPipelineOblic() = default;

 private:
  bool Step(int direction);
  bool Reslice();
  void SetOutputGeometry();
  std::vector<vtkImageReslice*> m_reslicers;
  int m_splitCount = 1;
  int m_splitSpacing = 1;
  double m_normal[3] = {0, 0, 1};
  double m_centre[3] = {0, 0, 0};
  double m_cosines[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  bool m_shown = false;
  uint64_t m_resliceRuns = 0;
};

class CPipelineOriented : public CPipelineData {
 public:
  static std::unique_ptr<CPipelineOriented> New(int count);
  ~CPipelineOriented() override;

  bool SetSplitCount(int count);
  bool SetSplitSpacing(int spacing);
  int GetImageCount() const { return m_imageCount; }
  // Nine direction cosines (x axis, y axis, slicing direction) and the plane's centre point.
  bool SetPlaneGeometry(const double* cosines9, const double* centre3);
  bool SetResliceMatrix(const double* matrix16);
  bool GetResliceMatrix(double* matrix16);
  bool ApplyTransform(vtkTransform* transform);
  void ProjectOnPlane(const double* point3, double* out3) const;
  bool ProjectOnNeighbourPlane(bool up, const double* point3, double* out3);
  double GetPlaneOffset(int index);
  bool MoveTo(const double* point3);
  bool NextSlice();
  bool PreviousSlice();
  const double* GetOrigin() const { return m_origin; }
  const double* GetNormal() const { return m_normal; }
  // Side of the square images in pixels.
  int GetImageSide() const { return m_side + 1; }
  CPipelineThickSlabOrtho* GetThickSlab();

  bool Update() override;
  vtkImageData* GetOutput(int index) override;
  vtkMatrix4x4* GetResliceAxes(int index) override;
  vtkImageData* GetThickSlabOutput(int thickness) override;
  int SetSliceLine(const double* first3, const double* second3, double step,
                   const double* spacing3, double thickness) override;
  vtkImageData* GetSliceOutput(int index) override;
  vtkMatrix4x4* GetSliceAxes() override;
  bool CopyFrom(CPipelineData* other) override;
  uint64_t GetResliceRunCount() const { return m_resliceRuns; }

 protected:
  CPipelineOriented() = default;

 private:
  int HalfCount() const { return m_imageCount % 2 ? m_imageCount / 2 : m_imageCount / 2 - 1; }
  void ComputeSide();
  void SetOutputGeometry(vtkImageReslice* reslicer);
  bool FullReslice();
  bool ResliceAtOffset(vtkImageReslice* reslicer, int steps);
  void StepPoint(double steps, double* out) const;

  std::vector<vtkImageReslice*> m_reslicers;
  std::deque<vtkImageReslice*> m_shown;
  std::deque<int> m_shownOffsets;
  std::unique_ptr<CPipelineThickSlabOrtho> m_thickSlab;
  int m_imageCount = 1;
  int m_splitSpacing = 1;
  double m_origin[3] = {0, 0, 0};
  double m_normal[3] = {0, 0, 1};
  double m_lineStart[3] = {0, 0, 0};
  double m_lineEnd[3] = {0, 0, 0};
  double m_sliceStep[3] = {1, 1, 1};
  int m_slabThickness = 1;
  double m_planeCentre[3] = {0, 0, 0};
  bool m_originFromCentre = false;  // the origin waits for the input's size
  double m_cosines[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int m_side = 0;            // D: the images are (D + 1) x (D + 1) pixels
  double m_pixel = 1.0;      // pixel size of the images
  uint64_t m_resliceRuns = 0;
};
