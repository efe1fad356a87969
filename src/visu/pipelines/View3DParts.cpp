#include "visu/pipelines/View3DParts.h"

#include <vtkActor.h>
#include <vtkAnnotatedCubeActor.h>
#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkColorTransferFunction.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkOutlineSource.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlanes.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include "visu/pipelines/PipelineWnd.h"

CVolumeLevelsOfDetail::CVolumeLevelsOfDetail() {
  m_mapper = vtkFixedPointVolumeRayCastMapper::New();
  m_mapper->AutoAdjustSampleDistancesOff();
  m_mapper->SetImageSampleDistance(1.0);
  m_volume = vtkVolume::New();
  m_property = vtkVolumeProperty::New();
  m_property->SetInterpolationTypeToLinear();
  m_property->ShadeOn();
  m_property->SetAmbient(0.2);
  m_property->SetDiffuse(0.8);
  m_property->SetSpecular(0.2);
  m_volume->SetProperty(m_property);
  auto source = vtkSmartPointer<vtkOutlineSource>::New();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(source->GetOutputPort());
  m_outline = vtkActor::New();
  m_outline->SetMapper(mapper);
  m_outline->GetProperty()->SetColor(0.8, 0.8, 0.8);
  m_outline->VisibilityOff();
}

CVolumeLevelsOfDetail::~CVolumeLevelsOfDetail() {
  m_volume->Delete();
  m_mapper->Delete();
  m_property->Delete();
  m_outline->Delete();
}

void CVolumeLevelsOfDetail::SetInput(vtkImageData* image, vtkRenderer* renderer) {
  m_image = image;
  if (!renderer->HasViewProp(m_volume)) renderer->AddViewProp(m_volume);
  if (!renderer->HasViewProp(m_outline)) renderer->AddViewProp(m_outline);
  if (!image || image->GetNumberOfPoints() == 0) {
    m_volume->SetMapper(nullptr);
    m_volume->VisibilityOff();
    m_outline->VisibilityOff();
    return;
  }
  double range[2];
  image->GetScalarRange(range);
  // A bone-and-teeth ramp on Hounsfield-like values, or on the top of the range otherwise,
  // until the rendering model gives its transfer functions.
  const bool signedCt = range[0] < 0;
  const double lo = signedCt ? 250.0 : range[0] + 0.3 * (range[1] - range[0]);
  const double hi = signedCt ? 1500.0 : range[1];
  auto opacity = vtkSmartPointer<vtkPiecewiseFunction>::New();
  opacity->AddPoint(range[0], 0.0);
  opacity->AddPoint(lo, 0.0);
  opacity->AddPoint(lo + 0.25 * (hi - lo), 0.15);
  opacity->AddPoint(hi, 0.85);
  opacity->AddPoint(std::max(hi, range[1]), 0.85);
  auto colour = vtkSmartPointer<vtkColorTransferFunction>::New();
  colour->AddRGBPoint(lo, 0.55, 0.25, 0.15);
  colour->AddRGBPoint(lo + 0.3 * (hi - lo), 0.9, 0.8, 0.65);
  colour->AddRGBPoint(hi, 1.0, 1.0, 0.95);
  m_property->SetScalarOpacity(opacity);
  m_property->SetColor(colour);
  m_mapper->SetInputData(image);
  m_volume->SetMapper(m_mapper);
  m_volume->VisibilityOn();
  auto* outlineMapper = vtkPolyDataMapper::SafeDownCast(m_outline->GetMapper());
  auto* source = vtkOutlineSource::SafeDownCast(outlineMapper->GetInputAlgorithm());
  source->SetBounds(image->GetBounds());
  m_outline->VisibilityOff();
}

void CVolumeLevelsOfDetail::SetInteractive(bool interactive) {
  m_interactive = interactive;
  m_mapper->SetImageSampleDistance(interactive ? 2.0 : 1.0);
  m_mapper->SetSampleDistance(interactive ? 2.0 : 1.0);
  // With no volume to draw, the outline stands for it while the camera moves.
  m_outline->SetVisibility(interactive && !m_volume->GetVisibility() && m_image);
}

CVolumeLevelsOfDetail::Level CVolumeLevelsOfDetail::GetCurrentLevel() const {
  if (!m_image) return kNone;
  if (!m_volume->GetVisibility()) return kOutline;
  return m_interactive ? kInteractive : kStill;
}

double CVolumeLevelsOfDetail::GetImageSampleDistance() const {
  return m_mapper->GetImageSampleDistance();
}

void CVolumeLevelsOfDetail::SetClippingPlanes(vtkPlanes* planes) {
  m_mapper->SetClippingPlanes(planes);
}

CCropBox::CCropBox() {
  m_widget = vtkBoxWidget2::New();
  auto representation = vtkSmartPointer<vtkBoxRepresentation>::New();
  representation->SetPlaceFactor(1.0);
  representation->GetOutlineProperty()->SetColor(1.0, 0.85, 0.2);
  m_widget->SetRepresentation(representation);
  m_widget->RotationEnabledOff();
}

CCropBox::~CCropBox() {
  Disable();
  m_widget->Delete();
}

bool CCropBox::Enable(vtkRenderWindowInteractor* interactor, vtkRenderer* renderer,
                      const double* bounds) {
  if (!interactor || !renderer) return false;
  m_widget->SetInteractor(interactor);
  m_widget->SetCurrentRenderer(renderer);
  m_widget->GetRepresentation()->SetRenderer(renderer);
  PlaceBox(bounds);
  m_widget->On();
  m_enabled = true;
  return true;
}

void CCropBox::Disable() {
  if (m_enabled) m_widget->Off();
  m_enabled = false;
}

void CCropBox::PlaceBox(const double* bounds) {
  m_widget->GetRepresentation()->PlaceWidget(const_cast<double*>(bounds));
}

void CCropBox::GetPlanes(vtkPlanes* planes) const {
  vtkBoxRepresentation::SafeDownCast(m_widget->GetRepresentation())->GetPlanes(planes);
}

COrientationWidget::COrientationWidget() { m_widget = vtkOrientationMarkerWidget::New(); }

COrientationWidget::~COrientationWidget() {
  Uninstall();
  m_widget->Delete();
}

bool COrientationWidget::Install(vtkRenderWindowInteractor* interactor, const double* o) {
  if (!interactor) return false;
  auto cube = vtkSmartPointer<vtkAnnotatedCubeActor>::New();
  // Faces at -x, +x, -y, +y, -z, +z of patient space.
  cube->SetXMinusFaceText("R");
  cube->SetXPlusFaceText("L");
  cube->SetYMinusFaceText("A");
  cube->SetYPlusFaceText("P");
  cube->SetZMinusFaceText("F");
  cube->SetZPlusFaceText("H");
  cube->SetFaceTextScale(0.6);
  cube->GetCubeProperty()->SetColor(0.35, 0.4, 0.5);
  cube->GetTextEdgesProperty()->SetColor(0.9, 0.9, 0.9);
  if (o) {
    // The volume's own axes are what the camera sees: turn the cube from patient space into
    // volume space, so its letters name the directions the rendered volume shows.
    vtkNew<vtkMatrix4x4> m;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m->SetElement(r, c, o[3 * c + r]);
    cube->SetUserMatrix(m);
  }
  m_widget->SetOrientationMarker(cube);
  m_widget->SetInteractor(interactor);
  m_widget->SetViewport(0.0, 0.0, 0.18, 0.18);
  m_widget->SetEnabled(1);
  m_widget->InteractiveOff();
  return true;
}


void COrientationWidget::Uninstall() {
  if (m_widget->GetEnabled()) m_widget->SetEnabled(0);
}

vtkStandardNewMacro(CVisuInteractorStyle3D);

#define ZD_STYLE_FORWARD(Start, End)                            \
  void CVisuInteractorStyle3D::Start() {                        \
    if (m_view) m_view->StartInteraction();                     \
    vtkInteractorStyleTrackballCamera::Start();                 \
  }                                                             \
  void CVisuInteractorStyle3D::End() {                          \
    vtkInteractorStyleTrackballCamera::End();                   \
    if (m_view) {                                               \
      m_view->EndInteraction();                                 \
      m_view->Render(true);                                     \
    }                                                           \
  }
ZD_STYLE_FORWARD(StartRotate, EndRotate)
ZD_STYLE_FORWARD(StartPan, EndPan)
ZD_STYLE_FORWARD(StartSpin, EndSpin)
ZD_STYLE_FORWARD(StartDolly, EndDolly)
#undef ZD_STYLE_FORWARD

void CVisuInteractorStyle3D::OnMouseWheelForward() {
  if (m_view) m_view->Zoom(1.1);
  else vtkInteractorStyleTrackballCamera::OnMouseWheelForward();
}

void CVisuInteractorStyle3D::OnMouseWheelBackward() {
  if (m_view) m_view->Zoom(1.0 / 1.1);
  else vtkInteractorStyleTrackballCamera::OnMouseWheelBackward();
}
