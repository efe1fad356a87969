// The views' side of the visualisation core: the displayed volume (CVisuVolume) and its manager
// seen through the interfaces the views and layouts use. It keeps the reslice geometries per
// view kind on the volume's full-resolution 2D image and colours them with the manager's shared
// 2D window/level table; the 3D view renders the volume's built 3D image.
#pragma once

#include "StandaloneVisu.h"

class CVisuVolume;

class CVisuCoreViewSource : public CStandaloneVisu {
 public:
  explicit CVisuCoreViewSource(CVisuVolume* volume);
  ~CVisuCoreViewSource() override;

  // Takes the volume's current 2D image (call after a new volume was loaded).
  void Refresh();

  vtkImageData* GetImage2D() override;
  vtkImageData* GetImage3D() override;
  CPipelineData* GetPipelineData(int pipelineType) override;
  bool GetOrientation(double* matrix9) const override;
  bool IsSpacingSet() const override;
  vtkScalarsToColors* GetLut2D() override;
  CVisuManager* GetCoreManager() override;
  bool AddLayout(CVisuLayout* layout) override;
  void RemoveLayout(CVisuLayout* layout) override;

 private:
  CVisuVolume* m_core;
};
