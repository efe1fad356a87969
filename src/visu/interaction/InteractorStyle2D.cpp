#include "visu/interaction/InteractorStyle2D.h"

#include <algorithm>
#include <cmath>

#include <vtkCamera.h>
#include <vtkImageData.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPropPicker.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {
bool IsObliqueRow(int type) { return type >= PL_A && type <= PL_C; }
bool IsOrientedRow(int type) { return type >= PL_O1 && type <= PL_O3; }
}  // namespace

CVisuInteractorStyle2D* CVisuInteractorStyle2D::New() {
  auto* style = static_cast<CVisuInteractorStyle2D*>(
      vtkObjectFactory::CreateInstance("CVisuInteractorStyle2D"));
  if (!style) {
    style = new CVisuInteractorStyle2D;
    style->InitializeObjectBase();
  }
  if (!style->Init()) {
    style->Delete();
    return nullptr;
  }
  return style;
}

CVisuInteractorStyle2D::CVisuInteractorStyle2D() = default;

CVisuInteractorStyle2D::~CVisuInteractorStyle2D() {
  if (Picker) Picker->Delete();
}

bool CVisuInteractorStyle2D::Init() {
  if (!Picker) Picker = vtkPropPicker::New();
  return Picker != nullptr;
}

void CVisuInteractorStyle2D::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  os << indent << "Revision: 1.0\n"
     << indent << "WheelToSlice: " << WheelToSlice << "\n"
     << indent << "LeftButtonToLut: " << LeftButtonToLut << "\n"
     << indent << "Brightness: " << Brightness << "\n"
     << indent << "Contrast: " << Contrast << "\n";
}

CVisuManager* CVisuInteractorStyle2D::GetVisuManager() const {
  IViewManager* views = Pipeline ? Pipeline->GetVisuManager() : nullptr;
  return views ? views->GetCoreManager() : nullptr;
}

bool CVisuInteractorStyle2D::ActivateView() {
  if (!Pipeline || !Pipeline->GetVisuManager()) return false;
  Pipeline->GetVisuManager()->SetActivePipelineWnd(Pipeline);
  return true;
}

// --- buttons --------------------------------------------------------------------------------

void CVisuInteractorStyle2D::OnMouseMove() {
  if (Panning)
    PanView();
  else if (LeftButtonToLut)
    DragLut();
}

void CVisuInteractorStyle2D::OnLeftButtonDown() {
  ActivateView();
  BeginLut();
}

void CVisuInteractorStyle2D::OnLeftButtonUp() { EndLut(); }

void CVisuInteractorStyle2D::OnRightButtonDown() {
  if (!ActivateView()) return;
  // Panning only makes sense while the image is enlarged beyond the view.
  if (Pipeline->GetZoom() < 1.0) Panning = true;
}

void CVisuInteractorStyle2D::OnRightButtonUp() { Panning = false; }

void CVisuInteractorStyle2D::OnLeftButtonDoubleClick() { ActivateView(); }

void CVisuInteractorStyle2D::OnRightButtonDoubleClick() { ActivateView(); }

void CVisuInteractorStyle2D::OnEnter() {
  if (Pipeline) Pipeline->SetFocus();
}

void CVisuInteractorStyle2D::OnLeave() {
  double value = 0.0;
  bool valid = false;
  CVisuObserver::GetInstance()->NotifyPointValue(&value, &valid);
}

// --- wheel ----------------------------------------------------------------------------------

void CVisuInteractorStyle2D::OnMouseWheelForward() { Wheel(true); }

void CVisuInteractorStyle2D::OnMouseWheelBackward() { Wheel(false); }

void CVisuInteractorStyle2D::Wheel(bool forward) {
  if (!ActivateView()) return;
  if (!CurrentRenderer) return;
  // The slice follows the notch at once; the views draw its newest position once the notches
  // waiting in the queue are taken too.
  CFrameScheduler::Batch batch(true);
  CPipeline2D* view = Pipeline;
  if (WheelToSlice) {
    const bool moved = forward ? view->PreviousSlice() : view->NextSlice();
    if (!moved) return;
    const int type = view->GetPipelineType();
    CVisuManager* manager = GetVisuManager();
    CCutPlanes* planes = manager ? manager->GetCutPlanes() : nullptr;
    if (IsObliqueRow(type) || !planes) {
      view->Render(false);
    } else if (IsOrientedRow(type)) {
      double centre[3] = {0, 0, 0};
      view->GetCutLinesCenter(centre);
      planes->HandleOrientedInteraction(view, 2, centre, true);
    } else {
      planes->HandleInteraction(view, 2, view->GetSliceIndex(), true);
    }
    return;
  }
  const double factor = forward ? 1.2 : 0.8333333333333334;
  if (!view->Zoom(factor)) return;
  view->Render(false);
  if (CVisuManager* manager = GetVisuManager()) manager->PropagateZoom(view);
}

// --- window / level -------------------------------------------------------------------------

void CVisuInteractorStyle2D::BeginLut() {
  CVisuManager* manager = GetVisuManager();
  if (manager && manager->GetLut2D()) {
    Brightness = manager->GetLut2D()->GetBrightness();
    Contrast = manager->GetLut2D()->GetContrast();
  }
  LutDragging = true;
}

void CVisuInteractorStyle2D::DragLut() {
  if (!LutDragging || !Interactor) return;
  const int* now = Interactor->GetEventPosition();
  const int* last = Interactor->GetLastEventPosition();
  const double dx = now[0] - last[0], dy = now[1] - last[1];
  CVisuManager* manager = GetVisuManager();
  CLut2D* lut = manager ? manager->GetLut2D() : nullptr;
  if (!lut) return;
  Brightness = std::clamp(Brightness - dx * BrightnessStep, 0.0, 1.0);
  lut->SetBrightness(Brightness);
  Contrast = std::clamp(Contrast - dy * ContrastStep, 0.0, 1.0);
  lut->SetContrast(Contrast);
  manager->Update2DViews(true);
  manager->Render(true, false);
  CVisuObserver::GetInstance()->NotifyLut2D(Brightness, Contrast);
}

void CVisuInteractorStyle2D::EndLut() {
  CVisuManager* manager = GetVisuManager();
  if (LutDragging && manager && manager->GetContext() && manager->GetLut2D()) {
    CContextVolume* context = manager->GetContext();
    context->windowLevel = manager->GetLut2D()->GetLevel();
    context->windowWidth = manager->GetLut2D()->GetWidth();
    context->lut2DActive = 1;
  }
  LutDragging = false;
}

// --- pan ------------------------------------------------------------------------------------

void CVisuInteractorStyle2D::PanView() {
  if (!Pipeline || !Interactor || !CurrentRenderer) return;
  double focal[3];
  CurrentRenderer->GetActiveCamera()->GetFocalPoint(focal);
  double focalDisplay[3];
  ComputeWorldToDisplay(focal[0], focal[1], focal[2], focalDisplay);
  const int* now = Interactor->GetEventPosition();
  const int* last = Interactor->GetLastEventPosition();
  double worldNow[4], worldLast[4];
  ComputeDisplayToWorld(now[0], now[1], focalDisplay[2], worldNow);
  ComputeDisplayToWorld(last[0], last[1], focalDisplay[2], worldLast);
  double motion[3];
  for (int i = 0; i < 3; ++i) motion[i] = worldLast[i] - worldNow[i];
  Pipeline->Pan(motion, false);
  Interactor->Render();
  CVisuManager* manager = GetVisuManager();
  if (!manager) return;
  CTransform* transform = Pipeline->UpdateTransform();
  if (!transform) transform = Pipeline->GetViewTransform();
  double volumeMotion[3] = {motion[0], motion[1], motion[2]};
  if (transform) {
    const double v[4] = {motion[0], motion[1], motion[2], 0.0};
    double out[4];
    transform->GetMatrix()->MultiplyPoint(v, out);
    for (int i = 0; i < 3; ++i) volumeMotion[i] = out[i];
  }
  manager->PropagatePan(Pipeline, volumeMotion);
}

// --- centre on a pixel ----------------------------------------------------------------------

void CVisuInteractorStyle2D::OnMiddleButtonDown() {
  if (!ActivateView() || !Interactor) return;
  CentreOnPixel();
}

void CVisuInteractorStyle2D::CentreOnPixel() {
  CPipeline2D* view = Pipeline;
  const int type = view->GetPipelineType();
  if (!view->GetShowCutPlanes() || IsObliqueRow(type)) return;
  const int* pos = Interactor->GetEventPosition();
  vtkRenderer* renderer = Interactor->FindPokedRenderer(pos[0], pos[1]);
  if (!renderer || !Picker->PickProp(pos[0], pos[1], renderer)) return;
  double p[3];
  Picker->GetPickPosition(p);
  // The pick is in the view's frame; the cut lines take pixel indices of the shown image.
  double origin[3] = {0, 0, 0}, spacing[3] = {1, 1, 1};
  if (vtkImageData* image = view->GetInput()) {
    image->GetOrigin(origin);
    image->GetSpacing(spacing);
  }
  int ix = static_cast<int>(std::floor((p[0] - origin[0]) / spacing[0] + 0.5));
  int iy = static_cast<int>(std::floor((p[1] - origin[1]) / spacing[1] + 0.5));
  if (!view->MoveCutLinesCenter(ix, iy, true)) return;
  CVisuManager* manager = GetVisuManager();
  CCutPlanes* planes = manager ? manager->GetCutPlanes() : nullptr;
  if (!planes) return;
  if (IsOrientedRow(type)) {
    const double point[3] = {p[0], p[1], 0.0};
    planes->HandleOrientedInteraction(view, -1, point, false);
    return;
  }
  planes->HandleInteraction(view, 0, ix, false);
  planes->HandleInteraction(view, 1, iy, false);
}
