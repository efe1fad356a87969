// The parts of the 3D view: the volume with its still and interactive levels of detail (an
// outline while there is nothing to render), the crop box, the orientation cube and the mouse
// style that rotates, pans, spins and zooms the camera.
#pragma once

#include <vtkInteractorStyleTrackballCamera.h>

class vtkActor;
class vtkBoxWidget2;
class vtkFixedPointVolumeRayCastMapper;
class vtkImageData;
class vtkOrientationMarkerWidget;
class vtkPlanes;
class vtkRenderer;
class vtkRenderWindowInteractor;
class vtkVolume;
class vtkVolumeProperty;
class CPipelineWnd;

class CVolumeLevelsOfDetail {
 public:
  enum Level { kNone = -1, kOutline = 0, kInteractive = 1, kStill = 2 };
  CVolumeLevelsOfDetail();
  ~CVolumeLevelsOfDetail();
  // Shows `image` (or its outline without one) in `renderer`.
  void SetInput(vtkImageData* image, vtkRenderer* renderer);
  // The interactive level draws with coarser image samples while the camera moves.
  void SetInteractive(bool interactive);
  Level GetCurrentLevel() const;
  double GetImageSampleDistance() const;
  vtkVolume* GetVolume() const { return m_volume; }
  vtkActor* GetOutline() const { return m_outline; }
  vtkFixedPointVolumeRayCastMapper* GetMapper() const { return m_mapper; }
  void SetClippingPlanes(vtkPlanes* planes);

 private:
  vtkFixedPointVolumeRayCastMapper* m_mapper;
  vtkVolume* m_volume;
  vtkVolumeProperty* m_property;
  vtkActor* m_outline;
  vtkImageData* m_image = nullptr;
  bool m_interactive = false;
};

class CCropBox {
 public:
  CCropBox();
  ~CCropBox();
  // Places the box around `bounds` and turns it on in the interactor.
  bool Enable(vtkRenderWindowInteractor* interactor, vtkRenderer* renderer, const double* bounds6);
  void Disable();
  bool IsEnabled() const { return m_enabled; }
  // The six face planes (-x, +x, -y, +y, -z, +z) of the box.
  void GetPlanes(vtkPlanes* planes) const;
  // Moves the box to `bounds` without interaction (context restore, tests).
  void PlaceBox(const double* bounds6);
  vtkBoxWidget2* GetWidget() const { return m_widget; }

 private:
  vtkBoxWidget2* m_widget;
  bool m_enabled = false;
};

class COrientationWidget {
 public:
  COrientationWidget();
  ~COrientationWidget();
  // The cube with the patient-direction letters; `orientation9` turns it with the volume.
  bool Install(vtkRenderWindowInteractor* interactor, const double* orientation9);
  void Uninstall();
  vtkOrientationMarkerWidget* GetWidget() const { return m_widget; }

 private:
  vtkOrientationMarkerWidget* m_widget;
};

class CVisuInteractorStyle3D : public vtkInteractorStyleTrackballCamera {
 public:
  static CVisuInteractorStyle3D* New();
  vtkTypeMacro(CVisuInteractorStyle3D, vtkInteractorStyleTrackballCamera);
  void SetView(CPipelineWnd* view) { m_view = view; }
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
