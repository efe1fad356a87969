// The orientation cube in the corner of the 3D view: patient-direction letters on its faces,
// turned with the camera.
#pragma once

class vtkOrientationMarkerWidget;
class vtkRenderWindowInteractor;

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
