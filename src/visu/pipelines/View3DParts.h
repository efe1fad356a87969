// The parts of the 3D view: the volume with its still and interactive levels of detail (an
// outline while there is nothing to render), the crop box, the orientation cube and the mouse
// style that rotates, pans, spins and zooms the camera.
#pragma once

#include <vtkInteractorStyleTrackballCamera.h>

#include <memory>

#include "visu/pipelines/CropBox3D.h"
#include "visu/pipelines/OrientationWidget.h"

class vtkActor;
class vtkLODProp3D;
class vtkPolyDataMapper;
class vtkFixedPointVolumeRayCastMapper;
class vtkImageData;
class vtkPlanes;
class vtkRenderer;
class vtkRenderWindowInteractor;
class vtkVolume;
class vtkVolumeProperty;
class CPipelineWnd;
class CPipeline3DHelper;
class IViewVolume;

// The volume of the 3D view as a level-of-detail prop with a still level (full image sampling)
// and an interactive level (coarser image and ray sampling); an outline of the volume stands
// in when there is nothing to ray-cast.
class CVolumeLevelsOfDetail {
 public:
  CVolumeLevelsOfDetail();
  ~CVolumeLevelsOfDetail();
  // Builds both levels on `image` (an outline level without one) and puts the prop in `renderer`.
  // With a source that offers volume-mapper strategies and a rendering model, the levels are
  // its strategies rendering the model's transfer functions; otherwise a plain ray caster with a
  // bone ramp.
  bool SetInput(vtkImageData* image, vtkRenderer* renderer, IViewVolume* source = nullptr);
  // The interactive level while the camera or the crop box moves, the still level otherwise;
  // with automatic selection on, the prop chooses by itself.
  void SelectLevel(bool interactive);
  void SetAutoLOD(bool automatic);
  // 2 interactive, 1 still, 0 none (outline).
  int GetCurrentLevel() const;
  bool HasOutlineLevel() const { return m_outlineId != 0; }
  int GetLevelCount() const;
  vtkLODProp3D* GetProp() const { return m_prop; }
  void SetClippingPlanes(vtkPlanes* planes);

 private:
  void RemoveLevels();
  bool AddStrategyLevels(vtkImageData* image, IViewVolume* source);
  vtkLODProp3D* m_prop;
  std::unique_ptr<CPipeline3DHelper> m_stillStrategy;
  std::unique_ptr<CPipeline3DHelper> m_interactiveStrategy;
  vtkFixedPointVolumeRayCastMapper* m_still = nullptr;
  vtkFixedPointVolumeRayCastMapper* m_interactive = nullptr;
  vtkVolumeProperty* m_property;
  vtkPolyDataMapper* m_outlineMapper = nullptr;
  int m_stillId = 0, m_interactiveId = 0, m_outlineId = 0;
  bool m_autoLOD = false;
};

class CVisuInteractorStyle3D : public vtkInteractorStyleTrackballCamera {
 public:
  static CVisuInteractorStyle3D* New();
  vtkTypeMacro(CVisuInteractorStyle3D, vtkInteractorStyleTrackballCamera);
  void SetView(CPipelineWnd* view) { m_view = view; }
  CPipelineWnd* GetView() const { return m_view; }
  void StartRotate() override;
  void EndRotate() override;
  void StartPan() override;
  void EndPan() override;
  void StartSpin() override;
  void EndSpin() override;
  void StartDolly() override;
  void EndDolly() override;
  void OnMouseWheelForward() override;
  void OnMouseWheelBackward() override;

 private:
  CPipelineWnd* m_view = nullptr;
};
