/*
 * Turns a left drag over a preview into camera movement. A press picks the renderer and sets the
 * state, moves act only in the rotate state, and the release ends whichever state was begun.
 */
#include "implantgui/vtkInteractorStyleGDI.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkObjectFactory.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

vtkStandardNewMacro(vtkInteractorStyleGDI);

void vtkInteractorStyleGDI::OnLeftButtonDown() {
  vtkRenderWindowInteractor* in = this->Interactor;
  if (!in) return;
  this->FindPokedRenderer(in->GetEventPosition()[0], in->GetEventPosition()[1]);
  if (!this->CurrentRenderer) return;
  // Shift starts the pan state, in which OnMouseMove returns early and Pan is empty, so the view
  // stays still.
  if (in->GetShiftKey())
    this->StartPan();
  else
    this->StartRotate();
}

void vtkInteractorStyleGDI::OnLeftButtonUp() {
  if (this->State == VTKIS_ROTATE)
    this->EndRotate();
  else if (this->State == VTKIS_PAN)
    this->EndPan();
}

void vtkInteractorStyleGDI::OnMouseMove() {
  if (this->State != VTKIS_ROTATE || !this->Interactor) return;
  const int* p = this->Interactor->GetEventPosition();
  this->FindPokedRenderer(p[0], p[1]);
  this->Rotate();
  this->InvokeEvent(vtkCommand::InteractionEvent, nullptr);
}

void vtkInteractorStyleGDI::Rotate() {
  vtkRenderWindowInteractor* in = this->Interactor;
  if (!this->CurrentRenderer || !in) return;
  const int dx = in->GetEventPosition()[0] - in->GetLastEventPosition()[0];
  const int dy = in->GetEventPosition()[1] - in->GetLastEventPosition()[1];
  const int* size = this->CurrentRenderer->GetRenderWindow()->GetSize();
  const double w = size[0] > 0 ? size[0] : 1, h = size[1] > 0 ? size[1] : 1;
  vtkCamera* camera = this->CurrentRenderer->GetActiveCamera();
  // With the default factor of 10, a drag across the whole width turns the camera 200 degrees; 30
  // pixels in a window 300 wide give -20.
  camera->Azimuth(dx * (-20.0 / w) * this->MotionFactor);
  camera->Elevation(dy * (-20.0 / h) * this->MotionFactor);
  // Elevation leaves the view-up vector as it was; this makes it perpendicular to the new viewing
  // direction.
  camera->OrthogonalizeViewUp();
  if (this->AutoAdjustCameraClippingRange) this->CurrentRenderer->ResetCameraClippingRange();
  if (in->GetLightFollowCamera()) this->CurrentRenderer->UpdateLightsGeometryToFollowCamera();
  in->Render();
}
