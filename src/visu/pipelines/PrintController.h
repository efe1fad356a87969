// The slice maker of a layout in slice-maker mode: per 2D view the distance between sliced
// images and the physical slab thickness, the slicing lines shown in the other views, and the
// series of sliced images made by the cut-plane slicer.
#pragma once

#include <map>
#include <memory>
#include <vector>

class CVisuLayout;
class CPipeline2D;
class CPipelineWnd;
class vtkImageData;

// What the cut-plane slicer offers the slice maker (the interaction library provides it).
class ISlicedImageMaker {
 public:
  virtual ~ISlicedImageMaker() = default;
  // Appends the sliced images of `view` between its two slicing lines; false on failure.
  virtual bool MakeSlicedImages(CPipeline2D* view, double spacing, double slabSpacing,
                                std::vector<vtkImageData*>& out) = 0;
};

class CPrintController {
 public:
  struct Settings {
    double spacing = 0;
    double slabSpacing = 0;
  };
  static std::unique_ptr<CPrintController> New();
  virtual ~CPrintController() = default;

  bool Bind(CVisuLayout* layout);
  bool SetSlicedImagesSpacing(CPipeline2D* view, double spacing);
  bool SetSlabSpacing(CPipeline2D* view, double value);
  void RefreshOtherViews(CPipeline2D* view);
  // The sliced images of `view` (owned by the caller: one reference each).
  bool CreateSlicedImages(CPipeline2D* view, std::vector<vtkImageData*>& out);
  void SetSlicedImageMaker(ISlicedImageMaker* maker) { m_maker = maker; }
  Settings GetSettings(CPipeline2D* view) const;

 private:
  CPrintController() = default;
  CVisuLayout* m_layout = nullptr;
  ISlicedImageMaker* m_maker = nullptr;
  std::map<CPipeline2D*, Settings> m_settings;
};
