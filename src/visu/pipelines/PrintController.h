// The slice maker of a layout in slice-maker mode: per 2D view the distance between sliced
// images and the physical slab thickness, the slicing lines shown in the other views, and the
// series of sliced images made between the slicing lines.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class CVisuLayout;
class CVisuManager;
class CPipeline2D;
class CPipelineWnd;
class CCutPlanesSlicer;
class CCutPlanesSlicerCallback2D;
class FilterProgress;
class CVisuImageContainerList;
struct CVisuImageLines;

// One end of a sliced range: an index along a curved view, a world point for a planar one.
struct CVisuPositions {
  int position = 0;
  double point[3] = {0, 0, 0};
};

// What builds the images of a series (the sliced image series of the interaction code).
class ISlicedImageMaker {
 public:
  virtual ~ISlicedImageMaker() = default;
  // Appends the images of `view` from positions[0] to positions[1] as the layout's image
  // records (the list owns their images); false on failure.
  virtual bool MakeSlicedImages(CPipeline2D* view, const CVisuPositions positions[2],
                                double spacing, double slabSpacing, CVisuImageContainerList& out,
                                FilterProgress* progress) = 0;
  // Brings every image of the list to one size.
  virtual bool EqualiseSliceImages(CVisuImageContainerList& list) = 0;
};

class CPrintController {
 public:
  struct Settings {
    double spacing = 0;
    double slabSpacing = 0;
  };
  // Null when the slicer or its callback cannot be made.
  static std::unique_ptr<CPrintController> New();
  virtual ~CPrintController();

  bool Bind(CVisuLayout* layout);
  bool SetSlicedImagesSpacing(CPipeline2D* view, double spacing);
  bool SetSlabSpacing(CPipeline2D* view, double value);
  // Every other 2D view places its slicing lines again and is rendered.
  void RefreshOtherViews(CPipeline2D* view);
  // A slicing line of `view` moved.
  void NotifySlicerChanged(int line, CPipeline2D* view);
  // The sliced images of `view` between its range's ends, then one reference image of every
  // other 2D view of the layout that shows where they lie.
  bool CreateSlicedImages(CPipeline2D* view, CVisuImageContainerList& out,
                          FilterProgress* progress = nullptr);
  // What the reference image of `other` shows for a series of `count` images of `sliced` from
  // positions[0] to positions[1]: nothing, its plain image, or the series' lines (then filled
  // in `lines`, in pixels of `other`'s image).
  enum class Reference { None, Plain, Lines };
  Reference GetReferenceLines(CPipeline2D* sliced, CPipeline2D* other,
                              const CVisuPositions positions[2], int count,
                              CVisuImageLines& lines) const;
  Settings GetSettings(CPipeline2D* view) const;
  CCutPlanesSlicer* GetSlicer() const { return m_slicer.get(); }
  CCutPlanesSlicerCallback2D* GetSlicerCallback() const { return m_callback; }
  CVisuManager* GetVisuManager() const;
  CVisuLayout* GetLayout() const { return m_layout; }

 private:
  CPrintController() = default;
  bool AddReferenceImages(CPipeline2D* view, const CVisuPositions positions[2], int count,
                          CVisuImageContainerList& out);
  CCutPlanesSlicerCallback2D* m_callback = nullptr;
  std::unique_ptr<CCutPlanesSlicer> m_slicer;
  std::unique_ptr<ISlicedImageMaker> m_ownMaker;
  CVisuLayout* m_layout = nullptr;
  ISlicedImageMaker* m_maker = nullptr;
  std::map<CPipeline2D*, Settings> m_settings;
};
