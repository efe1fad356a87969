#include "visu/pipelines/CropBox3D.h"

#include <vtkBoxRepresentation.h>
#include <vtkBoxWidget2.h>
#include <vtkPlanes.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>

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
