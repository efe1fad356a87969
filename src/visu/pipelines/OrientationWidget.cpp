#include "visu/pipelines/OrientationWidget.h"

#include <vtkAnnotatedCubeActor.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>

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
