// A displayed volume and manager of its own for views used without the visualisation core:
// tests, benchmarks and off-screen tools. It holds one reslice geometry per view kind, a
// window/level look-up table and the orthogonal cut-plane positions.
#pragma once

#include <map>
#include <memory>

#include "visu/pipelines/ViewServices.h"

class vtkImageData;
class vtkWindowLevelLookupTable;
class CPipelineData;
class vtkPoints;

class CStandaloneVisu : public IViewVolume, public IViewManager {
 public:
  CStandaloneVisu();
  ~CStandaloneVisu() override;

  // The image (referenced); origin and spacing are the image's own.
  void SetImage(vtkImageData* image);
  // Direction cosines of the volume's x and y axes; z is their cross product.
  void SetOrientation(const double* x3, const double* y3);
  void SetWindowLevel(double window, double level);
  void SetOrthoSliceIndices(const int* indices3);
  void SetSplit(int pipelineType, int count, int spacing);
  // The dental arch curve (world x, y) of the panoramic and path views (referenced).
  void SetArchCurve(vtkPoints* curve);
  // Path index along the arch, panoramic offset and axial level; until set, the middle of the
  // arch, the panoramic view's offset and the axial slice.
  void SetCurvedSliceIndices(const int* indices3);

  vtkImageData* GetImage2D() override { return m_image; }
  CPipelineData* GetPipelineData(int pipelineType) override;
  bool GetOrientation(double* matrix9) const override;
  vtkScalarsToColors* GetLut2D() override;
  IViewVolume* GetViewVolume() override { return this; }
  bool GetOrthoSliceIndices(int* indices3) override;
  bool GetCurvedSliceIndices(int* indices3) override;
  int SetViewCount(int pipelineType, int count) override;
  int GetViewCount(int pipelineType) override;
  bool SetSliceStep(int pipelineType, int step) override;
  int GetSlabThickness(int pipelineType) override;
  void SetSlabThickness(int pipelineType, int thickness, CVisuLayout* from = nullptr) override;

 private:
  vtkImageData* m_image = nullptr;
  vtkWindowLevelLookupTable* m_lut = nullptr;
  double m_orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  bool m_orientationSet = false;
  int m_ortho[3] = {0, 0, 0};
  bool m_orthoSet = false;
  std::map<int, std::unique_ptr<CPipelineData>> m_geometries;
  std::map<int, std::pair<int, int>> m_split;
  std::map<int, int> m_thickness;
  vtkPoints* m_arch = nullptr;
  int m_curved[3] = {0, 0, 0};
  bool m_curvedSet = false;
};
