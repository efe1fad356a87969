// What the views and layouts ask of the visualisation core: the displayed volume (its images,
// geometry and reslice geometries per view kind) and its manager (the shared 2D look-up table,
// cut-plane positions, slab thicknesses, graphic objects and the layout bookkeeping). The core's
// CVisuVolume and CVisuManager implement these; the defaults keep a view usable on its own.
#pragma once

#include <functional>
#include <vector>

class vtkImageData;
class vtkPolyData;
class vtkScalarsToColors;
class CPipelineData;
class CPipeline3DHelper;
namespace R3D {
class IModel;
}
class CPipelineWnd;
class CVisuLayout;
class CVisuManager;
class IViewManager;

class IViewVolume {
 public:
  virtual ~IViewVolume() = default;
  // The full-resolution image the 2D views cut; null without volume.
  virtual vtkImageData* GetImage2D() = 0;
  // The image the 3D view renders (the 3D build's), null until it is ready.
  virtual vtkImageData* GetImage3D() { return GetImage2D(); }
  // The reslice geometry of a view kind, created on first request; null for other kinds.
  virtual CPipelineData* GetPipelineData(int pipelineType) = 0;
  // Direction cosines, 3 x 3 row by row, columns the volume's x, y, z in patient space; false
  // when the volume has no orientation.
  virtual bool GetOrientation(double* matrix9) const = 0;
  virtual bool IsSpacingSet() const { return true; }
  // A new volume-mapper strategy for the 3D view's quality flags (the caller deletes it); null
  // when the volume offers none (the view then uses its own ray caster).
  virtual CPipeline3DHelper* Create3DHelper(unsigned /*flags*/) { return nullptr; }
  // The rendering model whose transfer functions and material the 3D view renders with.
  virtual const R3D::IModel* GetRenderingModel() { return nullptr; }
  // The manager of the volume, which a layout not yet attached asks to add it; null when the
  // volume has none.
  virtual IViewManager* GetViewManager() { return nullptr; }
};

class IViewManager {
 public:
  virtual ~IViewManager() = default;
  virtual vtkScalarsToColors* GetLut2D() = 0;
  virtual IViewVolume* GetViewVolume() = 0;
  // The core manager behind this interface; null for views used without the core.
  virtual CVisuManager* GetCoreManager() { return nullptr; }
  // Current slice indices of the orthogonal cut planes (x, y, z); false without them.
  virtual bool GetOrthoSliceIndices(int* indices3) { (void)indices3; return false; }
  // Positions of the curved cut plane: path index along the curve, panoramic offset, axial
  // level; false without the curved plane.
  virtual bool GetCurvedSliceIndices(int* indices3) { (void)indices3; return false; }
  // Colours of the two cut lines of a view.
  virtual bool GetLineColors(CPipelineWnd* view, double* colour0, double* colour1);
  virtual int GetSlabThickness(int /*pipelineType*/) { return 1; }
  // The poly data the curved cut plane draws over a panoramic view: two pairs, each member
  // possibly null; false when there are none.
  virtual bool GetPanoOverlays(CPipelineWnd* /*view*/, vtkPolyData* first[2],
                               vtkPolyData* second[2]) {
    first[0] = first[1] = second[0] = second[1] = nullptr;
    return false;
  }
  // Tilt of the path section in radians (0 without a curved cut plane).
  virtual double GetPathAngle() { return 0.0; }
  // The manager's list of 3D views: a view registers once per build (counted) with what
  // centres it on the crop box, and leaves when its count drops to 0.
  virtual void Register3DView(CPipelineWnd* /*view*/, std::function<void()> /*centreOnCropBox*/) {}
  virtual void Unregister3DView(CPipelineWnd* /*view*/) {}
  virtual void SetActivePipelineWnd(CPipelineWnd* /*view*/) {}
  virtual CPipelineWnd* GetActivePipelineWnd() { return nullptr; }
  // Layout bookkeeping; a manager without it accepts every layout.
  virtual bool AddLayout(CVisuLayout* layout);
  virtual void RemoveLayout(CVisuLayout* layout);
  // The layouts attached to the manager, in the order they came.
  virtual std::vector<CVisuLayout*> GetLayouts() { return {}; }
  virtual void AttachLayoutViews(CVisuLayout* /*layout*/) {}
  virtual int SetViewCount(int /*pipelineType*/, int /*count*/) { return 1; }
  virtual int GetViewCount(int /*pipelineType*/) { return 1; }
  // The split spacing of a kind for every layout and view of the manager; false when the
  // manager leaves it to the layout (refused, unchanged or not every view took it).
  virtual bool SetSliceStep(int /*pipelineType*/, int /*step*/) { return false; }
  // Brings the views of a kind up to date with their images and draws them.
  virtual void UpdateViewsOfType(int /*pipelineType*/) {}
  // The slab thickness of a kind for the manager's views: the largest among its layouts, shown
  // by the views of the other kinds of every layout but `from`.
  virtual void SetSlabThickness(int /*pipelineType*/, int /*thickness*/, CVisuLayout* /*from*/ = nullptr) {}
  // The views of a layout show the slabs the manager holds for a kind (0: every kind).
  virtual void ApplyThicknessesToLayout(int /*pipelineType*/, CVisuLayout* /*layout*/,
                                        bool /*render*/) {}
  // The 2D views of every layout but those of the kind draw their cut and split lines again.
  virtual void RefreshCutLines(int /*pipelineType*/, bool /*render*/) {}
  virtual void UpdateLayoutCallbacks(CVisuLayout* /*layout*/, int /*family*/) {}
  virtual void AddGraphicObjectsToLayout(CVisuLayout* /*layout*/, int /*family*/) {}
  // From the given views only (the members of a split that goes), else from the whole layout.
  virtual void RemoveGraphicObjectsFromLayout(
      CVisuLayout* /*layout*/, int /*family*/,
      const std::vector<CPipelineWnd*>* /*views*/ = nullptr) {}
  virtual void AddGraphicObjectsToWindow(CPipelineWnd* /*view*/, int /*family*/, bool /*render*/) {}
};
