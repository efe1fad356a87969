/*
 * Shows a lettered cube whose camera is recomputed from the view's camera at each StartEvent of
 * the view's renderer. Setting an orientation matrix swaps the base widget's observation for this
 * class's observer, which calls back into the widget to turn the camera, frame the cube and apply
 * the zoom. Both observations share the base class's id field, so one is in force at a time, and
 * enabling the widget again has to repeat the swap. The cube itself places its letters again only
 * when a key built from its settings changes.
 */
#include "visu/pipelines/OrientationWidget.h"

#include <vtkAnnotatedCubeActor.h>
#include <vtkAssembly.h>
#include <vtkCamera.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>

#include <string>
#include <utility>

#include "visu/core/CVisuInterface.h"

namespace {

// The toolkit's annotated cube places its letters again at every render pass (the opaque, the
// translucent and its question before it): a turned face text gets a new transform each time,
// and the letters' outlines are then cut again by the edge filter (edges found, points merged),
// at every frame of the view. This cube places them again only when what places them changed.
class CMarkerCube : public vtkAnnotatedCubeActor {
 public:
  static CMarkerCube* New();
  vtkTypeMacro(CMarkerCube, vtkAnnotatedCubeActor);

  // The three overrides go straight to the assembly after PlaceLetters, so the letters are right
  // whichever of them the renderer calls first.
  int RenderOpaqueGeometry(vtkViewport* viewport) override {
    PlaceLetters();
    return Assembly->RenderOpaqueGeometry(viewport);
  }
  int RenderTranslucentPolygonalGeometry(vtkViewport* viewport) override {
    PlaceLetters();
    return Assembly->RenderTranslucentPolygonalGeometry(viewport);
  }
  vtkTypeBool HasTranslucentPolygonalGeometry() override {
    PlaceLetters();
    return Assembly->HasTranslucentPolygonalGeometry();
  }

 private:
  // Joins the six texts and five numbers into one byte string and compares it with that of the
  // last placement. A setting that is to affect the placement must be part of this key, or
  // changing it has no effect on screen.
  void PlaceLetters() {
    std::string key;
    for (const char* text : {XPlusFaceText, XMinusFaceText, YPlusFaceText, YMinusFaceText,
                             ZPlusFaceText, ZMinusFaceText}) {
      key += text ? text : "";
      // The separator keeps a text tied to its face: "A" followed by an empty text differs from an
      // empty text followed by "A".
      key += '\n';
    }
    const double numbers[5] = {FaceTextScale, XFaceTextRotation, YFaceTextRotation,
                               ZFaceTextRotation,
                               static_cast<double>(GetCubeProperty()->GetRepresentation())};
    // The raw bytes compare the numbers exactly, without formatting. With the default letters the
    // key is 12 characters of text plus 40 bytes for five 8-byte doubles.
    key.append(reinterpret_cast<const char*>(numbers), sizeof(numbers));
    if (m_placed && key == m_placedFor) return;
    UpdateProps();
    m_placedFor = std::move(key);
    m_placed = true;
  }

  bool m_placed = false;
  std::string m_placedFor;
};

vtkStandardNewMacro(CMarkerCube);

}  // namespace

COrientationMarkerWidgetObserver* COrientationMarkerWidgetObserver::New() {
  return new COrientationMarkerWidgetObserver;
}

void COrientationMarkerWidgetObserver::Execute(vtkObject*, unsigned long, void*) {
  // The destructor clears Widget, so an observer that outlives its widget does nothing.
  if (Widget) Widget->UpdateMarkerCamera();
}

// An object factory may supply the instance; one of the wrong type is released and a plain widget
// is made instead. The caller owns the returned reference.
COrientationWidget* COrientationWidget::New() {
  vtkObject* made = vtkObjectFactory::CreateInstance("COrientationWidget", false);
  COrientationWidget* widget = COrientationWidget::SafeDownCast(made);
  if (!widget && made) made->Delete();
  if (!widget) {
    widget = new COrientationWidget;
    // An object made with plain new needs this call, which the object factory macros otherwise
    // make.
    widget->InitializeObjectBase();
  }
  if (!widget->CreateMarker()) {
    widget->Delete();
    return nullptr;
  }
  return widget;
}

COrientationWidget::~COrientationWidget() {
  // The toolkit's destructor takes the marker out of its renderer; the cube itself stays alive
  // as long as the base holds it.
  if (m_marker) m_marker->Delete();
  if (m_cameraObserver) {
    // Cleared first, since someone else may still hold a reference to the observer after the
    // Delete below.
    m_cameraObserver->Widget = nullptr;
    if (CurrentRenderer && StartEventObserverId != 0)
      CurrentRenderer->RemoveObserver(StartEventObserverId);
    // Zero means no observation, so the id just removed is not used again by the base class.
    StartEventObserverId = 0;
    m_cameraObserver->Delete();
  }
  if (m_orientationMatrix) m_orientationMatrix->Delete();
}

void COrientationWidget::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << "COrientationWidget $Revision: 1.0 $\n";
}

// The widget keeps its own reference to the cube besides the one the base takes in
// SetOrientationMarker. After a failure New deletes the widget, and the destructor copes with
// members still null.
bool COrientationWidget::CreateMarker() {
  m_marker = CMarkerCube::New();
  if (!m_marker) return false;
  m_marker->GetCubeProperty()->SetInterpolationToFlat();
  m_marker->GetCubeProperty()->SetColor(0.2, 0.2, 0.2);
  double colour[3];
  GetAnnotationTextColor(colour);
  m_marker->GetTextEdgesProperty()->SetColor(colour);
  SetFaceTexts("R", "L", "A", "P", "F", "H");
  m_marker->SetZFaceTextRotation(-90.0);
  SetOrientationMarker(m_marker);
  m_cameraObserver = COrientationMarkerWidgetObserver::New();
  if (!m_cameraObserver) return false;
  m_cameraObserver->Widget = this;
  return true;
}

void COrientationWidget::SetFaceTexts(const char* xMinus, const char* xPlus, const char* yMinus,
                                      const char* yPlus, const char* zMinus, const char* zPlus) {
  if (!m_marker) return;
  if (xMinus) m_marker->SetXMinusFaceText(xMinus);
  if (xPlus) m_marker->SetXPlusFaceText(xPlus);
  if (yMinus) m_marker->SetYMinusFaceText(yMinus);
  if (yPlus) m_marker->SetYPlusFaceText(yPlus);
  if (zMinus) m_marker->SetZMinusFaceText(zMinus);
  if (zPlus) m_marker->SetZPlusFaceText(zPlus);
}

int COrientationWidget::SetOrientationMatrix(const double* o) {
  if (!CurrentRenderer || !o) return 0;
  if (!m_orientationMatrix) m_orientationMatrix = vtkMatrix4x4::New();
  m_orientationMatrix->Identity();
  // Vector j fills column j, so the array is read as o[3 * j + i]. If the first vector is (0, 1,
  // 0), element (1, 0) becomes 1 and a camera at (5, 0, 0) turns to (0, 5, 0). The fourth row and
  // column stay those of the identity, so nothing is shifted.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m_orientationMatrix->SetElement(i, j, o[3 * j + i]);
  InstallCameraObserver();
  return 1;
}

void COrientationWidget::InstallCameraObserver() {
  if (!CurrentRenderer || !m_cameraObserver) return;
  // The old observation goes first; otherwise two observers would set the cube's camera in the
  // same frame.
  if (StartEventObserverId != 0) CurrentRenderer->RemoveObserver(StartEventObserverId);
  StartEventObserverId = CurrentRenderer->AddObserver(vtkCommand::StartEvent, m_cameraObserver, 1);
}

void COrientationWidget::SetEnabled(int enabling) {
  const int was = GetEnabled();
  Superclass::SetEnabled(enabling);
  // The base class sets up its own camera observation on enabling, so ours is put back afterwards.
  // GetEnabled is asked again because the base may refuse to enable, for instance without an
  // interactor.
  if (enabling && !was && GetEnabled() && m_orientationMatrix) InstallCameraObserver();
}

void COrientationWidget::UpdateMarkerCamera() {
  if (!CurrentRenderer || !Renderer) return;
  vtkCamera* main = CurrentRenderer->GetActiveCamera();
  // Four slots per point: the camera fills the first three, the last is for the homogeneous
  // coordinate.
  double points[3][4];
  main->GetPosition(points[0]);
  main->GetFocalPoint(points[1]);
  main->GetViewUp(points[2]);
  if (m_orientationMatrix) {
    // View-up can be turned like the two points because the matrix holds no translation.
    for (double* p : points) {
      p[3] = 1.0;
      m_orientationMatrix->MultiplyPoint(p, p);
      if (p[3] != 0.0)
        for (int i = 0; i < 3; ++i) p[i] /= p[3];
    }
  }
  vtkCamera* camera = Renderer->GetActiveCamera();
  camera->SetPosition(points[0]);
  camera->SetFocalPoint(points[1]);
  camera->SetViewUp(points[2]);
  camera->SetUseHorizontalViewAngle(main->GetUseHorizontalViewAngle());
  // The reset keeps the viewing direction but chooses a new distance, so how far the view's camera
  // stands from its scene does not affect the cube's size.
  Renderer->ResetCamera();
  // Zoom comes after the reset, which restores the view angle or parallel scale; before it the
  // zoom would be lost, and without the reset it would build up frame by frame.
  camera->Zoom(GetZoom());
  UpdateOutline();
}
