// The crop box of the 3D view: a box around the volume whose faces the user drags to cut the
// rendered volume.
#pragma once

class vtkBoxWidget2;
class vtkPlanes;
class vtkRenderer;
class vtkRenderWindowInteractor;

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
