/*
 * Shows the volume of a 3D view at two levels of detail, turns mouse input into camera motion and
 * stops still frames when input waits. Each level is a strategy whose mapper and property are
 * added to one shared prop, and the prop's level id ties them to the quality flags asked for, by
 * which a level is later selected. A press tells the owning view that an interaction starts and
 * sets the style's state, moves act on that state, and the release ends both and stores the
 * camera. Levels must be built before transfer functions or clipping planes are given, as those go
 * to the strategies that exist then.
 */
#include "visu/pipelines/View3DParts.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkImageData.h>
#include <vtkLODProp3D.h>
#include <vtkObjectFactory.h>
#include <vtkOutlineFilter.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlane.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolumeMapper.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <cmath>

#include "visu/core/CVisuInterface.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/ViewWindow.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/Pipeline3DHelper.h"
#include "vtkext/R3DModelAdapter.h"

namespace {

// Without a rendering model: a bone-and-teeth ramp on Hounsfield values, or on the top of the
// range of an unsigned image.
void ApplyBoneRamp(vtkImageData* image, vtkVolumeProperty* property) {
  // A negative minimum marks the image as signed. An unsigned range of 0 to 4095 gives lo = 1228.5
  // and hi = 4095, so the lowest 30 % of the range is transparent.
  double range[2];
  image->GetScalarRange(range);
  const bool signedCt = range[0] < 0;
  const double lo = signedCt ? 250.0 : range[0] + 0.3 * (range[1] - range[0]);
  const double hi = signedCt ? 1500.0 : range[1];
  auto opacity = vtkSmartPointer<vtkPiecewiseFunction>::New();
  // The outer points stay strictly outside lo and hi even for an image of one value: with 5
  // everywhere, lo is 5 and this point falls at 4.
  opacity->AddPoint(std::min(range[0], lo - 1), 0.0);
  opacity->AddPoint(lo, 0.0);
  opacity->AddPoint(lo + 0.25 * (hi - lo), 0.2);
  opacity->AddPoint(hi, 0.9);
  opacity->AddPoint(std::max(hi + 1, range[1]), 0.9);
  auto colour = vtkSmartPointer<vtkColorTransferFunction>::New();
  colour->AddRGBPoint(lo, 0.62, 0.36, 0.24);
  colour->AddRGBPoint(lo + 0.3 * (hi - lo), 0.93, 0.84, 0.70);
  colour->AddRGBPoint(hi, 1.0, 1.0, 0.96);
  property->SetScalarOpacity(opacity);
  property->SetColor(colour);
  property->SetAmbient(0.25);
  property->SetDiffuse(0.75);
  property->SetSpecular(0.25);
  property->SetSpecularPower(20);
}

// A single-component image of more than one voxel; anything else is shown by its outline.
bool IsRenderable(vtkImageData* image) {
  return image && image->GetNumberOfPoints() > 1 && image->GetNumberOfScalarComponents() == 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CVolumeLODs::CVolumeLODs() : m_prop(vtkLODProp3D::New()) {
  m_prop->SetAutomaticLODSelection(VtkExtensionsAPI::GetAutoLODSwitch());
}

CVolumeLODs::~CVolumeLODs() { Destroy(); }

// May run more than once, as the pointers are cleared and the ids set to 0. Afterwards no level
// can be added, because CreateLevel and AddOutlineLevel return false without the prop.
void CVolumeLODs::Destroy() {
  if (m_prop) {
    m_prop->Delete();
    m_prop = nullptr;
  }
  m_stillId = m_interactiveId = m_outlineId = 0;
  DestroyPipeline3DHelper(m_stillStrategy);
  DestroyPipeline3DHelper(m_interactiveStrategy);
  if (m_outlineMapper) {
    m_outlineMapper->Delete();
    m_outlineMapper = nullptr;
  }
}

bool CVolumeLODs::SetRenderingFlags(int flags) {
  m_renderingFlags = flags;
  return true;
}

int CVolumeLODs::GetLevelCount() const { return m_prop ? m_prop->GetNumberOfLODs() : 0; }

// Only adds the ray-cast bit and keeps the others, so applying it twice changes nothing.
unsigned CVolumeLODs::PlatformQualityFlags(unsigned flags) {
  if (VtkExtensionsAPI::GetGLRendererKind() == VtkExtensionsAPI::GLRendererKind::Software)
    return flags | kQualityRayCast;
  return flags;
}

bool CVolumeLODs::CreateStillLevel(IViewVolume* volume, const R3D::IModel* model) {
  // The flags are kept as asked for, not as the platform changes them, because SelectLevel
  // compares them with the flags its caller asks for.
  m_stillFlags = StillQualityFlags;
  return CreateLevel(m_stillFlags, m_stillStrategy, m_stillId, volume, model);
}

bool CVolumeLODs::CreateInteractiveLevel(IViewVolume* volume, const R3D::IModel* model) {
  m_interactiveFlags = InteractiveQualityFlags;
  if (!CreateLevel(m_interactiveFlags, m_interactiveStrategy, m_interactiveId, volume, model))
    return false;
  // CreateLevel also succeeds when only the outline could be made. The cast of a null strategy
  // gives null, so this step is then skipped.
  if (auto* rayCast = dynamic_cast<CPipeline3DRayCastHelper*>(m_interactiveStrategy.get()))
    rayCast->CastAtInteractiveSampleDistance();
  return true;
}

bool CVolumeLODs::CreateLevel(unsigned qualityFlags, std::unique_ptr<CPipeline3DHelper>& strategy,
                              int& levelId, IViewVolume* volume, const R3D::IModel* model) {
  if (!m_prop) return false;
  // The prop lets go of the old mapper before its strategy is destroyed. An id of 0 means that the
  // level does not exist, and it stays 0 if the build below fails.
  if (levelId) {
    m_prop->RemoveLOD(levelId);
    levelId = 0;
  }
  DestroyPipeline3DHelper(strategy);
  if (!volume) return false;
  // A volume of the visualisation core hands out its own strategies (it knows whether its
  // full-resolution image is loaded); a view used on its own makes them directly.
  // Selected by the flags asked for, built with the platform's.
  m_softwareGL =
      VtkExtensionsAPI::GetGLRendererKind() == VtkExtensionsAPI::GLRendererKind::Software;
  const unsigned builtFlags = PlatformQualityFlags(qualityFlags);
  strategy.reset(volume->Create3DHelper(builtFlags));
  if (!strategy) strategy = CreatePipeline3DHelper(builtFlags, true);
  if (!strategy) return false;
  vtkImageData* image = volume->GetImage3D();
  // Tests the flags asked for, not the built ones: a ray caster found here, though ray casting was
  // not requested, stands in for the texture level. It has to know this before Build.
  if (!(qualityFlags & kQualityRayCast))
    if (auto* rayCast = dynamic_cast<CPipeline3DRayCastHelper*>(strategy.get()))
      rayCast->TakeTextureLevelsPlace();
  strategy->SetRenderingFlags(static_cast<unsigned>(m_renderingFlags));
  bool built = false;
  if (IsRenderable(image)) {
    if (model) {
      built = strategy->Build(image, model);
    } else {
      // The typed null names the overload of Build that is meant. The ramp goes on afterwards, to
      // the property that the built strategy hands to the prop below.
      built = strategy->Build(image, static_cast<const VtkExtensionsAPI::IRenderingModel*>(nullptr));
      if (built) ApplyBoneRamp(image, strategy->GetProperty());
    }
  }
  if (built && strategy->GetMapper()) {
    // The switch is read again here, so a change made since the constructor takes effect with the
    // next level built.
    m_prop->SetAutomaticLODSelection(VtkExtensionsAPI::GetAutoLODSwitch());
    levelId = m_prop->AddLOD(strategy->GetMapper(), strategy->GetProperty(), 0.0);
    // A fresh level is the shown one until the view selects another.
    if (!VtkExtensionsAPI::GetAutoLODSwitch()) m_prop->SetSelectedLODID(levelId);
    return true;
  }
  // The unusable strategy goes before the outline is added, so later calls for transfer functions
  // and planes skip this level.
  DestroyPipeline3DHelper(strategy);
  return AddOutlineLevel(image);
}

bool CVolumeLODs::AddOutlineLevel(vtkImageData* image) {
  // Both levels share one outline, so when the second also fails to build, the first one's outline
  // serves.
  if (m_outlineId) return true;
  if (!image || !m_prop) return false;
  auto outline = vtkSmartPointer<vtkOutlineFilter>::New();
  outline->SetInputData(image);
  m_outlineMapper = vtkPolyDataMapper::New();
  m_outlineMapper->SetInputConnection(outline->GetOutputPort());
  auto property = vtkSmartPointer<vtkProperty>::New();
  property->SetColor(0.8, 0.8, 0.8);
  m_outlineId = m_prop->AddLOD(m_outlineMapper, property, 0.0);
  // The outline is selected only while neither level exists; a still level already built stays
  // shown when the interactive one fails.
  if (!m_stillId && !m_interactiveId) m_prop->SetSelectedLODID(m_outlineId);
  return true;
}

// Flags that match no built level leave the selection as it is, which keeps the outline shown when
// it is all there is. If both levels were asked for with equal flags the still one wins, as it is
// tested last.
void CVolumeLODs::SelectLevel(unsigned qualityFlags) {
  if (!m_prop || VtkExtensionsAPI::GetAutoLODSwitch()) return;
  int id = 0;
  if (m_interactiveId && qualityFlags == m_interactiveFlags) id = m_interactiveId;
  if (m_stillId && qualityFlags == m_stillFlags) id = m_stillId;
  if (id) m_prop->SetSelectedLODID(id);
}

int CVolumeLODs::GetCurrentLevel() const {
  if (!m_prop) return 0;
  const int selected = m_prop->GetSelectedLODID();
  if (m_interactiveId && selected == m_interactiveId) return 2;
  if (m_stillId && selected == m_stillId) return 1;
  return 0;
}

// The result tells only whether a strategy was there to take the change: 1 with either of them, 0
// without.
int CVolumeLODs::UpdateTransferFunctions(int kind, const R3D::IModel* model) {
  if (m_stillStrategy) m_stillStrategy->UpdateTransferFunctions(kind, model);
  if (m_interactiveStrategy) m_interactiveStrategy->UpdateTransferFunctions(kind, model);
  return (m_stillStrategy || m_interactiveStrategy) ? 1 : 0;
}

// `six` must point to six planes, as all are read. CreateLevel gives no planes to a new strategy,
// so a rebuilt level needs them added again.
void CVolumeLODs::AddClippingPlanes(vtkPlane* const* six, vtkPlane* single) {
  for (CPipeline3DHelper* strategy : {m_stillStrategy.get(), m_interactiveStrategy.get()}) {
    if (!strategy) continue;
    if (single) strategy->AddClippingPlane(single);
    if (six)
      for (int i = 0; i < 6; ++i) strategy->AddClippingPlane(six[i]);
  }
}

void CVolumeLODs::RemoveClippingPlanes(vtkPlane* const* six, vtkPlane* single) {
  for (CPipeline3DHelper* strategy : {m_stillStrategy.get(), m_interactiveStrategy.get()}) {
    if (!strategy) continue;
    if (single) strategy->RemoveClippingPlane(single);
    if (six)
      for (int i = 0; i < 6; ++i) strategy->RemoveClippingPlane(six[i]);
  }
}

// ---------------------------------------------------------------------------------------------

vtkObjectFactoryNewMacro(CVisuInteractorStyle3D);

CPipelineWnd* CVisuInteractorStyle3D::GetView() const { return m_owner; }

void CVisuInteractorStyle3D::NotifyOwnerInteraction(bool start) {
  if (!m_owner) return;
  if (start)
    m_owner->StartInteraction();
  else
    m_owner->EndInteraction();
}

void CVisuInteractorStyle3D::ActivateOwner() {
  if (!m_owner || !m_owner->GetVisuManager()) return;
  m_owner->GetVisuManager()->SetActivePipelineWnd(m_owner);
}

void CVisuInteractorStyle3D::StoreOwnerCamera() {
  if (m_owner) m_owner->StoreCameraInContext();
}

// Sets CurrentRenderer, which the camera methods work on, from the position of the current event.
bool CVisuInteractorStyle3D::FindRenderer() {
  if (!Interactor) return false;
  const int* p = Interactor->GetEventPosition();
  FindPokedRenderer(p[0], p[1]);
  return CurrentRenderer != nullptr;
}

void CVisuInteractorStyle3D::OnLeftButtonDown() {
  // The view is told before the renderer is looked for, so the release, which always reports the
  // end, has its matching start even when no renderer is found.
  NotifyOwnerInteraction(true);
  if (!FindRenderer()) return;
  // Sends the following moves and the release to this style until ReleaseFocus.
  GrabFocus(EventCallbackCommand);
  const bool shift = Interactor->GetShiftKey() != 0;
  const bool control = Interactor->GetControlKey() != 0;
  // Both keys are tested first, since either single test would also accept the pair.
  if (shift && control)
    StartDolly();
  else if (shift)
    StartPan();
  else if (control)
    StartSpin();
  else
    StartRotate();
}

void CVisuInteractorStyle3D::OnLeftButtonUp() {
  NotifyOwnerInteraction(false);
  // The motion to end is taken from the state and not from the keys, which may have changed since
  // the press.
  switch (State) {
    case VTKIS_ROTATE:
      EndRotate();
      break;
    case VTKIS_PAN:
      EndPan();
      break;
    case VTKIS_SPIN:
      EndSpin();
      break;
    case VTKIS_DOLLY:
      EndDolly();
      break;
    default:
      break;
  }
  if (Interactor) ReleaseFocus();
  StoreOwnerCamera();
}

void CVisuInteractorStyle3D::OnMiddleButtonDown() { ActivateOwner(); }
void CVisuInteractorStyle3D::OnLeftButtonDoubleClick() { ActivateOwner(); }
void CVisuInteractorStyle3D::OnRightButtonDoubleClick() { ActivateOwner(); }

void CVisuInteractorStyle3D::OnRightButtonDown() {
  NotifyOwnerInteraction(true);
  if (!FindRenderer()) return;
  GrabFocus(EventCallbackCommand);
  StartPan();
  ActivateOwner();
}

void CVisuInteractorStyle3D::OnRightButtonUp() {
  NotifyOwnerInteraction(false);
  // A rotation begun with the left button is not ended here and keeps the focus until its own
  // release.
  if (State == VTKIS_PAN) {
    EndPan();
    if (Interactor) ReleaseFocus();
  }
  StoreOwnerCamera();
}

void CVisuInteractorStyle3D::OnMouseMove() {
  if (State != VTKIS_ROTATE && State != VTKIS_PAN && State != VTKIS_SPIN && State != VTKIS_DOLLY)
    return;
  if (!FindRenderer()) return;
  switch (State) {
    case VTKIS_ROTATE:
      Rotate();
      break;
    case VTKIS_PAN:
      Pan();
      break;
    case VTKIS_SPIN:
      Spin();
      break;
    default:
      Dolly();
      break;
  }
  // Sent after the camera has moved, so observers see the new view.
  InvokeEvent(vtkCommand::InteractionEvent, nullptr);
}

void CVisuInteractorStyle3D::WheelStep(double direction) {
  NotifyOwnerInteraction(true);
  if (!FindRenderer()) {
    // The press and its release come as one event here: the view goes back to rest at once.
    NotifyOwnerInteraction(false);
    return;
  }
  GrabFocus(EventCallbackCommand);
  StartDolly();
  // With a MotionFactor of 10 and a MouseWheelMotionFactor of 1, a forward step gives 1.1^2 = 1.21
  // and a backward step 1/1.21, so one undoes the other.
  Dolly(std::pow(1.1, MotionFactor * 0.2 * MouseWheelMotionFactor * direction));
  if (m_owner) {
    m_owner->StoreCameraInContext();
    // The handles are resized after the zoom and before the render, so the same frame shows them
    // at their new size.
    m_owner->ResizeCropBoxHandles();
    ActivateOwner();
  }
  Interactor->Render();
  // Comes after the render, so that frame is drawn while the view still counts as in interaction.
  NotifyOwnerInteraction(false);
  EndDolly();
  ReleaseFocus();
}

void CVisuInteractorStyle3D::OnMouseWheelForward() { WheelStep(1.0); }
void CVisuInteractorStyle3D::OnMouseWheelBackward() { WheelStep(-1.0); }

void CVisuInteractorStyle3D::OnEnter() {
  if (m_owner) m_owner->SetFocus();
}

void CVisuInteractorStyle3D::Rotate() {
  if (!CurrentRenderer || !Interactor) return;
  vtkRenderWindowInteractor* rwi = Interactor;
  const int dx = rwi->GetEventPosition()[0] - rwi->GetLastEventPosition()[0];
  const int dy = rwi->GetEventPosition()[1] - rwi->GetLastEventPosition()[1];
  const int* size = rwi->GetRenderWindow()->GetSize();
  if (size[0] <= 0 || size[1] <= 0) return;
  // A drag of 40 pixels in a window 400 wide turns the camera by 40 * (-20 / 400) * 10 = -20
  // degrees, so the turn depends on the share of the window crossed, not on its pixels.
  const double azimuth = dx * (-20.0 / size[0]) * MotionFactor;
  const double elevation = dy * (-20.0 / size[1]) * MotionFactor;
  vtkCamera* camera = CurrentRenderer->GetActiveCamera();
  camera->Azimuth(azimuth);
  camera->Elevation(elevation);
  // Elevation leaves the view-up vector as it was; without this, repeated steps could bring it
  // parallel to the view direction.
  camera->OrthogonalizeViewUp();
  if (AutoAdjustCameraClippingRange) CurrentRenderer->ResetCameraClippingRange();
  if (rwi->GetLightFollowCamera()) CurrentRenderer->UpdateLightsGeometryToFollowCamera();
  rwi->Render();
}

void CVisuInteractorStyle3D::Spin() {
  if (!CurrentRenderer || !Interactor) return;
  vtkRenderWindowInteractor* rwi = Interactor;
  const double* centre = CurrentRenderer->GetCenter();
  const int* p = rwi->GetEventPosition();
  const int* last = rwi->GetLastEventPosition();
  // The angles are those of the pointer around the renderer's centre: moving from right of it to
  // straight above rolls by 90 degrees. Crossing the left side jumps from 179 to -179, a roll of
  // -358 degrees, which is the same as 2.
  const double now = std::atan2(p[1] - centre[1], p[0] - centre[0]);
  const double before = std::atan2(last[1] - centre[1], last[0] - centre[0]);
  vtkCamera* camera = CurrentRenderer->GetActiveCamera();
  camera->Roll((now - before) * 57.29577951308232);
  camera->OrthogonalizeViewUp();
  rwi->Render();
}

void CVisuInteractorStyle3D::Pan() {
  if (!CurrentRenderer || !Interactor) return;
  vtkRenderWindowInteractor* rwi = Interactor;
  vtkCamera* camera = CurrentRenderer->GetActiveCamera();
  double focal[3], position[3], display[3], now[4], last[4];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  // The focal point's display depth is used for both pointer positions, so what lies at that depth
  // follows the pointer.
  ComputeWorldToDisplay(focal[0], focal[1], focal[2], display);
  const double depth = display[2];
  ComputeDisplayToWorld(rwi->GetEventPosition()[0], rwi->GetEventPosition()[1], depth, now);
  ComputeDisplayToWorld(rwi->GetLastEventPosition()[0], rwi->GetLastEventPosition()[1], depth,
                        last);
  double motion[3];
  // Last minus now, because the camera moves against the drag. Focal point and position shift
  // alike, which keeps view direction and distance.
  for (int i = 0; i < 3; ++i) motion[i] = last[i] - now[i];
  camera->SetFocalPoint(focal[0] + motion[0], focal[1] + motion[1], focal[2] + motion[2]);
  camera->SetPosition(position[0] + motion[0], position[1] + motion[1], position[2] + motion[2]);
  if (rwi->GetLightFollowCamera()) CurrentRenderer->UpdateLightsGeometryToFollowCamera();
  rwi->Render();
}

void CVisuInteractorStyle3D::Dolly() {
  if (!CurrentRenderer || !Interactor) return;
  const double* centre = CurrentRenderer->GetCenter();
  // Guards the division below. With a centre at 200 and a MotionFactor of 10, a drag of 20 pixels
  // up gives 1.1^1, a zoom in by a tenth.
  if (centre[1] == 0.0) return;
  const int dy = Interactor->GetEventPosition()[1] - Interactor->GetLastEventPosition()[1];
  Dolly(std::pow(1.1, dy * MotionFactor / centre[1]));
  Interactor->Render();
}

void CVisuInteractorStyle3D::Dolly(double factor) {
  if (!CurrentRenderer || factor == 0.0) return;
  vtkCamera* camera = CurrentRenderer->GetActiveCamera();
  // Distance does not change the size in a parallel projection, so the scale is changed instead: a
  // factor of 2 takes a scale of 100 to 50 and doubles the image. The camera stays put, so its
  // clipping range still fits.
  if (camera->GetParallelProjection()) {
    camera->SetParallelScale(camera->GetParallelScale() / factor);
  } else {
    camera->Dolly(factor);
    if (AutoAdjustCameraClippingRange) CurrentRenderer->ResetCameraClippingRange();
  }
  if (Interactor && Interactor->GetLightFollowCamera())
    CurrentRenderer->UpdateLightsGeometryToFollowCamera();
}

// ---------------------------------------------------------------------------------------------

void CAbortCallback::Execute(vtkObject* caller, unsigned long, void*) {
  auto* window = vtkRenderWindow::SafeDownCast(caller);
  // A frame already aborted returns here, so it is reported to the scheduler once, however often
  // the check runs.
  if (!window || !m_surface || window->GetAbortRender()) return;
  // A desired rate of 1 or more marks a frame of a moving view, which is left to finish. Pending
  // input is asked for last, so only for frames that may be stopped.
  if (window->GetDesiredUpdateRate() >= 1 || !m_surface->HasPendingInput()) return;
  window->SetAbortRender(1);
  if (m_view) CFrameScheduler::Get().StillAbandoned(m_view);
}

namespace VtkExtensionsAPI {

void LODSelectorCommand::Execute(vtkObject*, unsigned long event, void*) {
  if (!m_view) return;
  // Events other than the start and end of the interaction are ignored.
  if (event == vtkCommand::EndInteractionEvent)
    m_view->EndInteraction();
  else if (event == vtkCommand::StartInteractionEvent)
    m_view->StartInteraction();
}

}  // namespace VtkExtensionsAPI
