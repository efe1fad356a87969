// The orientation cube in a corner of the 3D view: the toolkit's orientation-marker widget with
// a cube carrying the patient-direction letters, whose camera follows the view's camera turned
// by the volume's orientation, so that the letters name patient directions rather than the
// volume's grid axes.
#pragma once

#include <vtkCommand.h>
#include <vtkOrientationMarkerWidget.h>

class vtkAnnotatedCubeActor;
class vtkMatrix4x4;
class COrientationWidget;

// Brings the cube's camera up to date before each render of the view's renderer.
class COrientationMarkerWidgetObserver : public vtkCommand {
 public:
  static COrientationMarkerWidgetObserver* New();
  vtkTypeMacro(COrientationMarkerWidgetObserver, vtkCommand);
  void Execute(vtkObject* caller, unsigned long event, void* callData) override;
  // The widget served (not owned).
  COrientationWidget* Widget = nullptr;

 protected:
  COrientationMarkerWidgetObserver() = default;
};

class COrientationWidget : public vtkOrientationMarkerWidget {
 public:
  // Null when the cube or its camera observer cannot be made.
  static COrientationWidget* New();
  vtkTypeMacro(COrientationWidget, vtkOrientationMarkerWidget);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  // Makes the annotated cube (dark grey, letters in the annotation text colour, "R" "L" "A" "P"
  // "F" "H" on the x-, x+, y-, y+, z-, z+ faces) as the widget's marker, and the camera
  // observer; false when one of them cannot be made.
  bool CreateMarker();
  // The six face texts, in the order x-minus, x-plus, y-minus, y-plus, z-minus, z-plus; a null
  // text leaves its face as it is.
  void SetFaceTexts(const char* xMinus, const char* xPlus, const char* yMinus, const char* yPlus,
                    const char* zMinus, const char* zPlus);
  // The volume's orientation: three direction vectors (the volume's x, y, z in patient space),
  // the columns of the matrix applied to the view's camera before the cube's camera takes it.
  // Replaces the toolkit's own camera synchronisation by this one. 0 (nothing done) without a
  // current renderer, else 1.
  int SetOrientationMatrix(const double* orientation9);
  // The cube's camera from the view's camera (position, focal point, view-up turned by the
  // orientation matrix when there is one), reset so the cube fills its corner.
  void UpdateMarkerCamera();
  // Enabling again after a disable keeps the orientation-aware camera.
  void SetEnabled(int enabling) override;

  vtkAnnotatedCubeActor* GetMarker() const { return m_marker; }
  // Null until an orientation was set.
  vtkMatrix4x4* GetOrientationMatrix() const { return m_orientationMatrix; }
  // The renderer that draws the cube.
  vtkRenderer* GetMarkerRenderer() const { return Renderer; }

 protected:
  COrientationWidget() = default;
  ~COrientationWidget() override;

 private:
  COrientationWidget(const COrientationWidget&) = delete;
  void operator=(const COrientationWidget&) = delete;
  // Observes the current renderer's StartEvent with the camera observer in place of the
  // observation there is.
  void InstallCameraObserver();

  vtkAnnotatedCubeActor* m_marker = nullptr;
  vtkMatrix4x4* m_orientationMatrix = nullptr;
  COrientationMarkerWidgetObserver* m_cameraObserver = nullptr;
};
