// The mouse in a 2D view: the wheel steps slices (or zooms), a left drag sets brightness and
// contrast, a right drag pans a zoomed view, a middle click moves the crossing of the cut lines
// to the clicked pixel; entering a view gives it the keyboard focus, leaving it clears the
// pixel-value read-out.
#pragma once

#include <vtkInteractorStyle.h>

class CPipeline2D;
class CVisuManager;
class vtkPropPicker;

class CVisuInteractorStyle2D : public vtkInteractorStyle {
 public:
  // Null when the picker cannot be made.
  static CVisuInteractorStyle2D* New();
  vtkTypeMacro(CVisuInteractorStyle2D, vtkInteractorStyle);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  bool Init();

  void SetPipeline(CPipeline2D* view) { Pipeline = view; }
  CPipeline2D* GetPipeline() const { return Pipeline; }

  // Public settings the creating view copies from the process-wide defaults.
  bool WheelToSlice = true;
  bool LeftButtonToLut = false;

  bool IsPanning() const { return Panning; }
  bool IsLutDragging() const { return LutDragging; }
  double GetBrightness() const { return Brightness; }
  double GetContrast() const { return Contrast; }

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
  void OnLeave() override;

  // The core manager of the view (null for a view without one).
  CVisuManager* GetVisuManager() const;

 protected:
  CVisuInteractorStyle2D();
  ~CVisuInteractorStyle2D() override;

 private:
  CVisuInteractorStyle2D(const CVisuInteractorStyle2D&) = delete;
  void operator=(const CVisuInteractorStyle2D&) = delete;

  // True when the style has a view with a manager; the view is then the active one.
  bool ActivateView();
  void Wheel(bool forward);
  void BeginLut();
  void DragLut();
  void EndLut();
  void PanView();
  void CentreOnPixel();

  CPipeline2D* Pipeline = nullptr;
  vtkPropPicker* Picker = nullptr;
  bool Panning = false;
  bool LutDragging = false;
  double Contrast = 0.0;
  const double ContrastStep = 0.0005;
  double Brightness = 0.0;
  const double BrightnessStep = 0.0001;
};
