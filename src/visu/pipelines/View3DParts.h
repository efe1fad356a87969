// The parts of the 3D view: the volume with its still and interactive levels of detail (an
// outline while there is nothing to render), the mouse style that rotates, pans, spins and
// zooms the camera, and the two small commands of the view's render window and crop box.
#pragma once

#include <vtkCommand.h>
#include <vtkInteractorStyle.h>

#include <memory>

#include "visu/pipelines/CropBox3D.h"
#include "visu/pipelines/OrientationWidget.h"

class vtkLODProp3D;
class vtkPolyDataMapper;
class vtkImageData;
class vtkPlane;
class CPipelineWnd;
class CPipeline3D;
class CPipeline3DHelper;
class IViewSurface;
class IViewVolume;
namespace R3D {
class IModel;
}

// The volume of the 3D view as a level-of-detail prop with two levels, each a volume-mapper
// strategy built with its own quality flags: the still level at rest and the interactive level
// while the camera or the crop box moves. A volume no strategy can render is shown by its
// outline instead.
// Where the GL is a software rasteriser (no GPU), the GPU ray caster that the texture strategy
// draws with runs its fragment program in the rasteriser and is several times slower than the
// changed CPU ray caster: both levels are built with ray casting allowed there, the interactive
// one stepping at the caster's interactive sample distance. Crop planes, colour sets, material
// and lights are the same for both levels either way. On a GPU the levels keep their flags.
class CVolumeLODs {
 public:
  CVolumeLODs();
  ~CVolumeLODs();
  CVolumeLODs(const CVolumeLODs&) = delete;
  CVolumeLODs& operator=(const CVolumeLODs&) = delete;

  // The rendering flags given to the strategies made from now on.
  bool SetRenderingFlags(int flags);
  int GetRenderingFlags() const { return m_renderingFlags; }
  // The level with the process-wide still (interactive) quality flags. Without a rendering
  // model (a view used without the visualisation core) the strategies render a bone ramp.
  bool CreateStillLevel(IViewVolume* volume, const R3D::IModel* model);
  bool CreateInteractiveLevel(IViewVolume* volume, const R3D::IModel* model);
  // Replaces one level: its old toolkit level and strategy go first. False without a volume or
  // when the volume gives no strategy; a strategy that cannot be built leaves the outline.
  bool CreateLevel(unsigned qualityFlags, std::unique_ptr<CPipeline3DHelper>& strategy,
                   int& levelId, IViewVolume* volume, const R3D::IModel* model);
  // The outline of `image` as a level of its own (once); false without an image.
  bool AddOutlineLevel(vtkImageData* image);
  // With the automatic level-of-detail switch off, the level built with these quality flags
  // becomes the prop's selected level; with it on the prop chooses by itself.
  void SelectLevel(unsigned qualityFlags);
  // 2 interactive, 1 still, 0 none (the outline).
  int GetCurrentLevel() const;
  // The change goes to both strategies; the result is the interactive strategy's (the still
  // one's without it), 0 without strategies.
  int UpdateTransferFunctions(int kind, const R3D::IModel* model);
  // Both strategies clip with `single` when given, then with each of the six planes when given.
  void AddClippingPlanes(vtkPlane* const* six, vtkPlane* single = nullptr);
  void RemoveClippingPlanes(vtkPlane* const* six, vtkPlane* single = nullptr);
  // Deletes the prop, both strategies and the outline mapper.
  void Destroy();

  vtkLODProp3D* GetProp() const { return m_prop; }
  CPipeline3DHelper* GetStillStrategy() const { return m_stillStrategy.get(); }
  CPipeline3DHelper* GetInteractiveStrategy() const { return m_interactiveStrategy.get(); }
  bool HasOutlineLevel() const { return m_outlineId != 0; }
  int GetLevelCount() const;
  // The quality flags a level asked for with `flags` is built with on this platform.
  static unsigned PlatformQualityFlags(unsigned flags);
  // Whether the levels were built for a software rasteriser; a view whose GL was not known yet
  // when they were built compares this with what its first frame finds.
  bool BuiltForSoftwareGL() const { return m_softwareGL; }

 private:
  vtkLODProp3D* m_prop = nullptr;
  std::unique_ptr<CPipeline3DHelper> m_stillStrategy;
  std::unique_ptr<CPipeline3DHelper> m_interactiveStrategy;
  vtkPolyDataMapper* m_outlineMapper = nullptr;
  int m_stillId = 0, m_interactiveId = 0, m_outlineId = 0;
  unsigned m_stillFlags = 0, m_interactiveFlags = 0;
  int m_renderingFlags = 0;
  bool m_softwareGL = false;
};

// Mouse input of the 3D view turned into camera motion: the left button rotates (with Control
// spins, with Shift pans, with both dollies), the right button pans, the wheel zooms; the
// middle button and double clicks only make the view the active one. The owning view is told
// when an interaction starts and ends, and its camera is stored at every release.
class CVisuInteractorStyle3D : public vtkInteractorStyle {
 public:
  static CVisuInteractorStyle3D* New();
  vtkTypeMacro(CVisuInteractorStyle3D, vtkInteractorStyle);

  void SetOwner(CPipeline3D* owner) { m_owner = owner; }
  CPipeline3D* GetOwner() const { return m_owner; }
  // The owner as a view window (the interaction callbacks find their view through it).
  CPipelineWnd* GetView() const;

  vtkSetMacro(MotionFactor, double);
  vtkGetMacro(MotionFactor, double);

  // The owner's StartInteraction for true, EndInteraction for false.
  void NotifyOwnerInteraction(bool start);
  // The owner becomes its manager's active view.
  void ActivateOwner();

  void OnMouseMove() override;
  void OnLeftButtonDown() override;
  void OnLeftButtonUp() override;
  void OnMiddleButtonDown() override;
  void OnMiddleButtonUp() override {}
  void OnRightButtonDown() override;
  void OnRightButtonUp() override;
  void OnMouseWheelForward() override;
  void OnMouseWheelBackward() override;
  void OnLeftButtonDoubleClick() override;
  void OnRightButtonDoubleClick() override;
  void OnEnter() override;
  void OnLeave() override {}
  void OnKeyDown() override {}
  void OnKeyUp() override {}
  void OnExpose() override {}
  void OnConfigure() override {}

  void Rotate() override;
  void Spin() override;
  void Pan() override;
  void Dolly() override;
  // Dollies by `factor` (a parallel camera's scale is divided by it); does not render.
  virtual void Dolly(double factor);

 protected:
  CVisuInteractorStyle3D() = default;
  ~CVisuInteractorStyle3D() override = default;

 private:
  CVisuInteractorStyle3D(const CVisuInteractorStyle3D&) = delete;
  void operator=(const CVisuInteractorStyle3D&) = delete;
  // Finds the renderer under the event position; false (nothing else done) without one.
  bool FindRenderer();
  void StoreOwnerCamera();
  void WheelStep(double direction);

  double MotionFactor = 10.0;
  CPipeline3D* m_owner = nullptr;
};

// Stops a long render of the 3D view as soon as mouse input waits (the render window's abort
// check). Only a still frame stops: the frames of a moving hand are light, and stopping them
// would leave the hand without any. The view's still frame is then drawn at the next rest.
class CAbortCallback : public vtkCommand {
 public:
  static CAbortCallback* New() { return new CAbortCallback; }
  void SetSurface(IViewSurface* surface) { m_surface = surface; }
  void SetView(CPipelineWnd* view) { m_view = view; }
  void Execute(vtkObject* caller, unsigned long event, void* data) override;

 private:
  IViewSurface* m_surface = nullptr;
  CPipelineWnd* m_view = nullptr;
};

namespace VtkExtensionsAPI {

// Switches a 3D view to its interactive level while its crop box is dragged and back to the
// still level when the drag ends.
class LODSelectorCommand : public vtkCommand {
 public:
  static LODSelectorCommand* New() { return new LODSelectorCommand; }
  void SetView(CPipelineWnd* view) { m_view = view; }
  void Execute(vtkObject* caller, unsigned long event, void* data) override;

 private:
  CPipelineWnd* m_view = nullptr;
};

}  // namespace VtkExtensionsAPI
