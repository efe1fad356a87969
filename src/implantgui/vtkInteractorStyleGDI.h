// The implant previews' mouse style: a left drag turns the camera about the implant (Shift held
// does nothing), the middle button, right button, wheel and keys do nothing.
#pragma once

#include <vtkInteractorStyle.h>

class vtkInteractorStyleGDI : public vtkInteractorStyle {
 public:
  static vtkInteractorStyleGDI* New();
  vtkTypeMacro(vtkInteractorStyleGDI, vtkInteractorStyle);

  void OnLeftButtonDown() override;
  void OnLeftButtonUp() override;
  void OnMouseMove() override;
  void Rotate() override;
  void Pan() override {}
  // Nothing else the interactor sends moves the implant.
  void OnMiddleButtonDown() override {}
  void OnMiddleButtonUp() override {}
  void OnRightButtonDown() override {}
  void OnRightButtonUp() override {}
  void OnMouseWheelForward() override {}
  void OnMouseWheelBackward() override {}
  void OnChar() override {}
  void OnKeyPress() override {}
  void OnKeyRelease() override {}

  double MotionFactor = 10.0;

 protected:
  vtkInteractorStyleGDI() = default;
  ~vtkInteractorStyleGDI() override = default;

 private:
  vtkInteractorStyleGDI(const vtkInteractorStyleGDI&) = delete;
  void operator=(const vtkInteractorStyleGDI&) = delete;
};
