#include "visu/pipelines/Pipeline3D.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkLight.h>
#include <vtkLODProp3D.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkOutlineSource.h>
#include <vtkSmartPointer.h>
#include <vtkPlanes.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkVolume.h>

#include "presets/IModel.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CropCallback3D.h"
#include "visu/interaction/CutPlanesCallback3D.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/VisuCallbacks.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/CropBox3D.h"
#include "visu/pipelines/FrameScheduler.h"
#include "visu/pipelines/PlanesRepresentation3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ExtensionParameters.h"
#include "vtkext/Pipeline3DHelper.h"

namespace {

// Light sets of the rendering model by quality bit, best first.
constexpr struct {
  unsigned bit;
  int set;
} kLightSetBits[] = {{0x100, 2}, {0x80, 1}, {0x40, 0}};

// The 3D view's share of crop-box changes (a drag in the view, the 2D views, a reset): the box
// has followed, the view shows it on its interactive level and renders on its still level later.
class CropBoxOwner : public CropBoxObs {
 public:
  explicit CropBoxOwner(CPipeline3D* view) : m_view(view) {}
  void OnCropBoxChanged() override {
    m_view->StartInteraction();
    m_view->Render(false);
    m_view->EndInteraction();
  }

 private:
  CPipeline3D* m_view;
};

}  // namespace

CPipeline3D::CPipeline3D() = default;

CPipeline3D::~CPipeline3D() {
  if (m_registeredWith && m_registeredWith == m_visuManager) m_registeredWith->Unregister3DView(this);
  if (CCutPlanesCallback3D* planes = GetCutPlanesCallback()) planes->RemoveObservers(m_interactor);
  m_planes.reset();
  ReleaseCropPlanes();
  DeleteCropBox();
  if (m_cropPlanesCommand && m_renderer) m_renderer->RemoveObserver(m_cropPlanesCommand);
  if (m_glCheck && m_renderer) m_renderer->RemoveObserver(m_glCheck);
  if (m_glCheck) m_glCheck->Delete();
  if (m_lodSelector) m_lodSelector->Delete();
  if (m_cropPlanesCommand) m_cropPlanesCommand->Delete();
  if (m_renderWindow && m_abortCallback) m_renderWindow->RemoveObserver(m_abortCallback);
  if (m_abortCallback) m_abortCallback->Delete();
  if (m_orientation) m_orientation->Delete();
  m_orientation = nullptr;
  if (m_interactor) m_interactor->SetInteractorStyle(nullptr);
  if (m_style) m_style->Delete();
  DropLevels();
}

bool CPipeline3D::Create(int type, IViewWindow* parent, bool placeInParent, float posX, float posY,
                         float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) {
  if (type != PL_3D) return false;
  if (!CPipelineWnd::Create(type, parent, placeInParent, posX, posY, sizeX, sizeY, showCutPlanes,
                            sliceMakerMode))
    return false;
  const double* bg = ViewDisplaySettings::Get().background3D;
  m_renderer->SetBackground(bg[0], bg[1], bg[2]);
  SetFrameColor(ViewDisplaySettings::Get().frameColor3D);
  // A long volume render stops as soon as the user moves or clicks the mouse.
  m_abortCallback = CAbortCallback::New();
  m_abortCallback->SetSurface(m_surface.get());
  m_abortCallback->SetView(this);
  m_renderWindow->AddObserver(vtkCommand::AbortCheckEvent, m_abortCallback, 0.0f);
  auto* glCheck = vtkCallbackCommand::New();
  glCheck->SetClientData(this);
  glCheck->SetCallback([](vtkObject*, unsigned long, void* view, void*) {
    static_cast<CPipeline3D*>(view)->MatchLevelsToGL();
  });
  m_glCheck = glCheck;
  m_renderer->AddObserver(vtkCommand::StartEvent, m_glCheck, 0.0f);
  // The mouse style is there from the start: the interaction callbacks attached before the
  // first image find their view through it.
  return MakeInteractionObjects();
}


bool CPipeline3D::Update(bool markModified) {
  m_needsUpdate = false;
  m_needsRender = true;
  if (markModified && m_input) m_input->Modified();
  return Build();
}

void CPipeline3D::SetVisuManager(IViewManager* manager) {
  if (m_registeredWith && m_registeredWith != manager) {
    m_registeredWith->Unregister3DView(this);
    m_registeredWith = nullptr;
  }
  CPipelineWnd::SetVisuManager(manager);
}

bool CPipeline3D::Build() {
  if (!m_volume) return false;
  vtkImageData* image = m_volume->GetImage3D();
  if (m_built && !m_inputChanged && image == m_input) return true;
  SetInputData(image);
  m_inputChanged = false;
  // The image of the 3D build may come later (the loader hands it over when it is ready).
  if (!image) {
    DropLevels();
    m_built = false;
    return true;
  }
  UpdateLights(InteractiveQualityFlags);
  if (!BuildVolume() || !MakeInteractionObjects()) return false;
  if (m_planes) {
    m_planes->SetInput(PlanesImage());
  } else if (m_showCutPlanes) {
    MakePlanesRepresentation();
  }
  if (!m_cameraSet) {
    CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
    CContextVolume* context = core ? core->GetContext() : nullptr;
    if (context && context->cameraActive) {
      SetCamera(context->GetCameraPosition(), context->GetCameraFocalPoint(),
                context->GetCameraViewUp());
      m_cameraSet = true;
    } else if (DefaultRotation3D.set) {
      SetRotationXYZ(DefaultRotation3D.xyz[0], DefaultRotation3D.xyz[1], DefaultRotation3D.xyz[2]);
      m_cameraSet = true;
    } else {
      ResetCamera();
    }
  }
  UpdateOrientationMarker(false);
  // A case saved with the crop box on around its oriented planes opens with it on.
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  if (core && core->GetContext() && core->GetContext()->cropBoxEnabled && m_cutPlaneKind == 4)
    EnableCropBox(true);
  // The manager centres its 3D views on the crop box when the box changes.
  if (m_visuManager && m_registeredWith != m_visuManager) {
    m_visuManager->Register3DView(this, [this] { CenterOnCropBox(); });
    m_registeredWith = m_visuManager;
  }
  m_built = true;
  return true;
}

void CPipeline3D::DropLevels() {
  if (!m_lod) return;
  // The texture levels share one mapper that counts its planes: the old levels give theirs back.
  if (m_cropPlanes[0]) m_lod->RemoveClippingPlanes(m_cropPlanes);
  if (m_renderer) m_renderer->RemoveViewProp(m_lod->GetProp());
  m_lod.reset();
}

bool CPipeline3D::BuildVolume() {
  DropLevels();
  m_lod = std::make_unique<CVolumeLODs>();
  if (m_renderer) m_renderer->AddViewProp(m_lod->GetProp());
  // Without the visualisation core's model the levels render a bone ramp of their own.
  const R3D::IModel* model = m_volume ? m_volume->GetRenderingModel() : nullptr;
  m_lod->SetRenderingFlags(VolumeRenderingFlags);
  if (!m_lod->CreateInteractiveLevel(m_volume, model)) return false;
  if (!m_lod->CreateStillLevel(m_volume, model)) return false;
  if (m_cropPlanes[0]) m_lod->AddClippingPlanes(m_cropPlanes);
  return true;
}

void CPipeline3D::MatchLevelsToGL() {
  if (!m_lod || !m_built) return;
  const bool software =
      VtkExtensionsAPI::GetGLRendererKind() == VtkExtensionsAPI::GLRendererKind::Software;
  if (software == m_lod->BuiltForSoftwareGL()) return;
  // The renderer gathers its props after this event: the frame already draws the new levels.
  const bool interactive = m_lod->GetCurrentLevel() == 2;
  BuildVolume();
  if (interactive && m_lod) m_lod->SelectLevel(InteractiveQualityFlags);
}

bool CPipeline3D::MakeInteractionObjects() {
  if (!m_interactor || !m_renderer) return false;
  if (m_style || m_orientation) return true;
  m_style = CVisuInteractorStyle3D::New();
  m_style->SetOwner(this);
  m_interactor->SetInteractorStyle(m_style);
  m_style->SetDefaultRenderer(m_renderer);
  // The orientation cube, in the lower-left corner; the view works without it when it cannot
  // be made.
  m_orientation = COrientationWidget::New();
  if (m_orientation) {
    m_orientation->SetInteractor(m_interactor);
    m_orientation->SetCurrentRenderer(m_renderer);
    PlaceOrientationCube();
    m_orientation->SetFaceTexts("R", "L", "A", "P", "F", "H");
  }
  return true;
}

void CPipeline3D::PlaceOrientationCube() {
  if (!m_orientation) return;
  int x = 0, y = 0, width = 0, height = 0;
  if (!GetViewportRect(x, y, width, height) || width <= 0 || height <= 0) {
    m_orientation->SetViewport(0.0, 0.0, 0.18, 0.18);
    return;
  }
  // A square a few pixels in from the corner: the cube turned corner-on reaches the edge of its
  // square, which would otherwise be the view's edge under the frame, and a square keeps the
  // cube from being squeezed in a wide or tall view.
  const double margin = 6.0;
  const double shortSide = std::min(width, height);
  const double side = std::max(0.0, std::min(0.18 * shortSide, shortSide - 2.0 * margin));
  m_orientation->SetViewport(margin / width, margin / height, (margin + side) / width,
                             (margin + side) / height);
}

void CPipeline3D::UpdateLights(unsigned qualityFlags) {
  const R3D::IModel* model = m_volume ? m_volume->GetRenderingModel() : nullptr;
  if (!model || !m_renderer) return;
  std::vector<vtkLight*> lights;
  bool tried = false;
  for (const auto& entry : kLightSetBits) {
    // From the best set the flags ask for, down to the plainest one the model has.
    if (!tried && !(qualityFlags & entry.bit)) continue;
    tried = true;
    if (R3D::ILightModel* set = model->GetLight(entry.set)) set->GetLights(lights);
    if (!lights.empty()) break;
  }
  if (lights.empty()) return;
  // A shaded sample takes the material's ambient share of its colour once, however many lights
  // there are. The CPU ray caster adds each light's ambient colour weighted by its intensity
  // (black in the model's sets, so the ambient share was lost): the lights split white between
  // them. The GPU caster of the texture levels takes the ambient share from the sample itself.
  double intensities = 0.0;
  for (vtkLight* light : lights) intensities += light->GetSwitch() ? light->GetIntensity() : 0.0;
  m_renderer->RemoveAllLights();
  for (vtkLight* light : lights) {
    if (intensities > 0.0) {
      const double share = 1.0 / intensities;
      light->SetAmbientColor(share, share, share);
    }
    m_renderer->AddLight(light);
  }
  if (VtkExtensionsAPI::IsVtkExtensionsInstalled())
    VtkExtensionsAPI::SetVtkExtensionsLightCount(static_cast<int>(lights.size()));
}

int CPipeline3D::UpdateTransferFunctions(int change) {
  const R3D::IModel* model = m_volume ? m_volume->GetRenderingModel() : nullptr;
  if (!model || !m_lod) return 0;
  if (change == R3D::kChangeAll || change == R3D::kChangeLightModel) {
    const int level = m_lod->GetCurrentLevel();
    if (level == 1) UpdateLights(StillQualityFlags);
    if (level == 2) UpdateLights(InteractiveQualityFlags);
  }
  m_needsRender = true;
  return m_lod->UpdateTransferFunctions(change, model);
}

bool CPipeline3D::MakePlanesRepresentation() {
  if (!m_showCutPlanes) return false;
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  m_planes = CreatePlanesRepresentation3D(core, m_cutPlaneKind);
  if (!m_planes) return false;
  m_planes->SetInput(PlanesImage());
  if (m_visuManager) m_planes->SetLookupTable(m_visuManager->GetLut2D());
  // The planes show as the volume's context has them (a case may have hidden them).
  CContextVolume* context = core ? core->GetContext() : nullptr;
  if (context) m_planesVisible = context->planes3DVisible;
  m_planes->SetVisibility(m_planesVisible);
  CVisuObserver::GetInstance()->Notify3DPlanesVisibility(m_planesVisible ? 1 : 0);
  m_planes->SetRenderer(m_renderer);
  // The display mode the user chose for the volume's planes, kept in its context.
  if (context && context->planes3DMode >= 0 && context->planes3DMode <= 2) m_planesMode = context->planes3DMode;
  SetPlanesMode(m_planesMode);
  ResetPlanes();
  // The planes are dragged with the right button, through the manager's callback.
  if (CCutPlanesCallback3D* planes = GetCutPlanesCallback()) planes->AddObservers(m_interactor);
  return true;
}

CropCallback3D* CPipeline3D::GetCropCallback() const { return m_cropCallback; }

CCutPlanesCallback3D* CPipeline3D::GetCutPlanesCallback() const {
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  CVisuCallbacks* callbacks = core ? core->GetCallbacks() : nullptr;
  return callbacks ? callbacks->Get<CCutPlanesCallback3D>(VisuCallbackKind::CutPlanes3D) : nullptr;
}

vtkImageData* CPipeline3D::PlanesImage() const {
  return m_volume ? m_volume->GetImage2D() : nullptr;
}

bool CPipeline3D::SetPlanesMode(int mode) {
  if (!m_planes) return false;
  m_planes->SetDisplayMode(mode);
  m_planesMode = mode;
  CVisuObserver::GetInstance()->Notify3DPlanesMode(mode);
  m_needsRender = true;
  return true;
}

bool CPipeline3D::SetPlanesModeIfChanged(int mode) {
  if (!m_built || m_needsUpdate || !m_showCutPlanes) return false;
  if (mode == m_planesMode) return true;
  return SetPlanesMode(mode);
}

void CPipeline3D::CollectPlaneIdentifiers(std::map<const void*, int>& identifiers) {
  if (m_planes) m_planes->CollectPlaneIdentifiers(identifiers);
}

bool CPipeline3D::ResetPlanes() {
  if (!m_planes || !m_planes->UpdateFromCutPlanes()) return false;
  m_needsRender = true;
  return true;
}

void CPipeline3D::AfterPlaneChange(bool render) {
  m_needsRender = true;
  if (!render) return;
  StartInteraction();
  Render(false);
  EndInteraction();
}

void CPipeline3D::MovePlanes(int plane, const double* point, bool moved, bool render) {
  if (!moved || !m_planes) return;
  m_planes->SetPlane(plane, point);
  AfterPlaneChange(render);
}

void CPipeline3D::SetPlanePosition(int plane, int slice, bool, bool render) {
  if (!m_planes) return;
  m_planes->SetPlanePosition(plane, slice);
  AfterPlaneChange(render);
}

bool CPipeline3D::RotatePlane(int plane, double, void* transform, bool render) {
  if (!m_planes) return false;
  if (!m_planes->TransformPlane(plane, static_cast<vtkTransform*>(transform))) return false;
  AfterPlaneChange(render);
  return true;
}

void CPipeline3D::SetPlanesVisibility(bool visible) {
  m_planesVisible = visible;
  if (!m_showCutPlanes || !m_planes) return;
  m_planes->SetVisibility(visible);
  CVisuObserver::GetInstance()->Notify3DPlanesVisibility(visible ? 1 : 0);
  m_needsRender = true;
}

void CPipeline3D::UpdateCutLineColors(bool render) {
  if (!m_showCutPlanes || !m_planes) return;
  m_planes->UpdateColors();
  m_needsRender = true;
  if (render) Render(false);
}

void CPipeline3D::ResetCamera() {
  vtkCamera* camera = m_renderer->GetActiveCamera();
  camera->ParallelProjectionOff();
  // The camera frames the volume alone: the cut planes and widgets around it may still be laid
  // out on another frame (voxel indices) when the first image arrives.
  double bounds[6];
  vtkLODProp3D* volumeProp = m_lod ? m_lod->GetProp() : nullptr;
  const double* volumeBounds =
      volumeProp && m_lod->GetLevelCount() > 0 ? volumeProp->GetBounds() : nullptr;
  if (volumeBounds && volumeBounds[0] <= volumeBounds[1] && volumeBounds[2] <= volumeBounds[3] &&
      volumeBounds[4] <= volumeBounds[5]) {
    std::copy(volumeBounds, volumeBounds + 6, bounds);
    m_renderer->ResetCamera(bounds);
  } else {
    m_renderer->ResetCamera();
  }
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  const double distance = std::sqrt((position[0] - focal[0]) * (position[0] - focal[0]) +
                                    (position[1] - focal[1]) * (position[1] - focal[1]) +
                                    (position[2] - focal[2]) * (position[2] - focal[2]));
  // The patient seen from the front: anterior is -y, the head +z.
  double D[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (m_volume) m_volume->GetOrientation(D);
  // Patient direction -y and +z expressed in volume axes (D is orthonormal: its transpose).
  const double front[3] = {-D[3], -D[4], -D[5]};
  const double head[3] = {D[6], D[7], D[8]};
  // The fit above keeps the whole box (corners of air included) in view whatever the rotation;
  // the patient inside fills the view better from a little closer.
  const double closer = 0.7 * distance;
  camera->SetPosition(focal[0] + front[0] * closer, focal[1] + front[1] * closer,
                      focal[2] + front[2] * closer);
  camera->SetViewUp(head);
  m_renderer->ResetCameraClippingRange();
  m_cameraSet = true;
  m_needsRender = true;
}

bool CPipeline3D::SetCamera(const double* position, const double* focalPoint,
                            const double* viewUp) {
  if (!m_renderer || !m_interactor || !m_style) return false;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  camera->SetPosition(position[0], position[1], position[2]);
  camera->SetFocalPoint(focalPoint[0], focalPoint[1], focalPoint[2]);
  camera->SetViewUp(viewUp[0], viewUp[1], viewUp[2]);
  AfterCameraChange();
  ResizeCropBoxHandles();
  return true;
}

void CPipeline3D::SetRotationXYZ(double x, double y, double z) {
  if (!m_renderer) return;
  // The angles turn the camera in the patient's frame. A volume stored turned (rows running to
  // the patient's right, slices stepping down the patient) lies turned in the scene, so the
  // camera is carried into the volume's frame by the inverse of its direction cosines: the
  // patient is seen the same way up whatever the storage order.
  vtkNew<vtkCamera> patient;
  patient->SetPosition(0, 0, 1);
  patient->SetFocalPoint(0, 0, 0);
  patient->SetViewUp(0, 1, 0);
  patient->Azimuth(y);
  patient->Elevation(x);
  patient->Roll(z);
  patient->OrthogonalizeViewUp();
  double position[3], up[3];
  patient->GetPosition(position);
  patient->GetViewUp(up);
  double D[9];
  if (m_volume && m_volume->GetOrientation(D)) {
    const double p[3] = {position[0], position[1], position[2]}, u[3] = {up[0], up[1], up[2]};
    for (int i = 0; i < 3; ++i) {
      position[i] = D[i] * p[0] + D[3 + i] * p[1] + D[6 + i] * p[2];
      up[i] = D[i] * u[0] + D[3 + i] * u[1] + D[6 + i] * u[2];
    }
  }
  vtkCamera* camera = m_renderer->GetActiveCamera();
  camera->SetFocalPoint(0, 0, 0);
  camera->SetPosition(position);
  camera->SetViewUp(up);
  m_renderer->ResetCamera();
  camera->OrthogonalizeViewUp();
  AfterCameraChange();
  ResizeCropBoxHandles();
  StoreCameraInContext();
}

void CPipeline3D::AfterCameraChange() {
  if (m_style && m_style->GetAutoAdjustCameraClippingRange()) m_renderer->ResetCameraClippingRange();
  if (m_interactor && m_interactor->GetLightFollowCamera())
    m_renderer->UpdateLightsGeometryToFollowCamera();
  m_needsRender = true;
}

bool CPipeline3D::StoreCameraInContext() {
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  CContextVolume* context = core ? core->GetContext() : nullptr;
  if (!m_renderer || !context) return false;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  context->SetCameraPosition(camera->GetPosition());
  context->SetCameraFocalPoint(camera->GetFocalPoint());
  context->SetCameraViewUp(camera->GetViewUp());
  return true;
}

void CPipeline3D::ResizeCropBoxHandles() {
  if (m_cropBox && m_cropBox->GetEnabled()) m_cropBox->SizeHandles();
}

void CPipeline3D::ReleaseInput() {
  DropLevels();
  m_built = false;
  m_needsUpdate = true;
}

bool CPipeline3D::UpdateSize() {
  if (m_frameState == 1) return true;
  int x, y, width, height;
  if (!GetViewportRect(x, y, width, height) || width <= 0 || height <= 0) return false;
  m_surface->SetRect(x, y, width, height);
  m_renderer->SetViewport(0, 0, 1, 1);
  m_overlayRenderer->SetViewport(0, 0, 1, 1);
  m_frameSource->SetBounds(0, width - 1, 0, height - 1, 0, 0);
  m_renderer->GetActiveCamera()->SetUseHorizontalViewAngle(
      static_cast<double>(height) / width >= 1.0);
  PlaceOrientationCube();
  m_needsRender = true;
  return true;
}

bool CPipeline3D::DrawsStillInBands() const {
  return !(m_lod && dynamic_cast<CPipeline3DRayCastHelper*>(m_lod->GetStillStrategy()));
}

void CPipeline3D::StartInteraction() {
  if (m_lod) m_lod->SelectLevel(InteractiveQualityFlags);
  if (VtkExtensionsAPI::IsVtkExtensionsInstalled()) UpdateLights(InteractiveQualityFlags);
  CPipelineWnd::StartInteraction();
}

void CPipeline3D::EndInteraction() {
  // A quick picture asked for while the hand moves (a plane, a rebuild) leaves the view light
  // until the hand rests.
  if (CFrameScheduler::Get().HoldStill(this)) {
    m_needsRender = true;
    return;
  }
  if (m_lod) m_lod->SelectLevel(StillQualityFlags);
  if (VtkExtensionsAPI::IsVtkExtensionsInstalled()) UpdateLights(StillQualityFlags);
  CPipelineWnd::EndInteraction();
  m_needsRender = true;
}

void CPipeline3D::UpdateTextSize(bool render) {
  m_needsRender = true;
  if (render) Render(false);
}

void CPipeline3D::UpdateBackgroundColor(bool render) {
  const double* bg = ViewDisplaySettings::Get().background3D;
  m_renderer->SetBackground(bg[0], bg[1], bg[2]);
  SetFrameColor(ViewDisplaySettings::Get().frameColor3D);
  m_needsRender = true;
  if (render) Render(false);
}

void CPipeline3D::UpdateVolumeRendering(bool render) {
  if (!m_volume) return;
  if (!m_built || m_volume->GetImage3D() != m_input) {
    // A new image (the loader's full-resolution build): the whole view follows it.
    m_inputChanged = true;
    Build();
  } else {
    BuildVolume();
  }
  m_needsRender = true;
  // One quick picture, then the view is back at rest on its still level.
  StartInteraction();
  if (render) Render(true);
  EndInteraction();
}

void CPipeline3D::UpdateOrientationMarker(bool render) {
  if (!m_volume || !m_orientation) return;
  // Shown, without mouse interaction, only for a volume that knows its patient orientation.
  double D[9];
  if (m_volume->GetOrientation(D)) {
    m_orientation->SetCurrentRenderer(m_renderer);
    m_orientation->SetEnabled(1);
    if (m_orientation->GetInteractive()) {
      // The toolkit draws the view through its interactor when the cube stops taking the mouse,
      // at once and at whatever quality the window has (a full-quality cast while the hand
      // moves, in the middle of a rebuild): the cube comes with the view's next frame instead.
      auto swallow = vtkSmartPointer<vtkCallbackCommand>::New();
      swallow->SetCallback([](vtkObject*, unsigned long, void*, void*) {});
      swallow->SetAbortFlagOnExecute(1);
      const unsigned long tag =
          m_interactor->AddObserver(vtkCommand::RenderEvent, swallow, 1000.0f);
      const int enableRender = m_interactor->GetEnableRender();
      m_interactor->EnableRenderOff();
      m_orientation->InteractiveOff();
      m_interactor->SetEnableRender(enableRender);
      m_interactor->RemoveObserver(tag);
    }
    double V[9];
    OrientationVectorsOf(D, V);
    m_orientation->SetOrientationMatrix(V);
  } else {
    m_orientation->SetEnabled(0);
  }
  m_needsRender = true;
  if (render) Render(false);
}

void CPipeline3D::Pan(const double* offset, bool) {
  if (!m_renderer || !offset) return;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  double focal[3], position[3], display[3], moved[4];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  m_renderer->SetWorldPoint(focal[0], focal[1], focal[2], 1.0);
  m_renderer->WorldToDisplay();
  m_renderer->GetDisplayPoint(display);
  m_renderer->SetDisplayPoint(display[0] + offset[0], display[1] + offset[1], display[2]);
  m_renderer->DisplayToWorld();
  m_renderer->GetWorldPoint(moved);
  if (moved[3] == 0.0) return;
  double motion[3];
  for (int i = 0; i < 3; ++i) motion[i] = moved[i] / moved[3] - focal[i];
  camera->SetFocalPoint(focal[0] + motion[0], focal[1] + motion[1], focal[2] + motion[2]);
  camera->SetPosition(position[0] + motion[0], position[1] + motion[1], position[2] + motion[2]);
  if (m_interactor && m_interactor->GetLightFollowCamera())
    m_renderer->UpdateLightsGeometryToFollowCamera();
  m_needsRender = true;
  StoreCameraInContext();
}

bool CPipeline3D::Zoom(double factor) {
  if (!m_renderer || !m_interactor || !m_style || factor <= 0) return false;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  if (camera->GetParallelProjection()) {
    camera->SetParallelScale(camera->GetParallelScale() / factor);
  } else {
    camera->Dolly(factor);
    if (m_style->GetAutoAdjustCameraClippingRange()) m_renderer->ResetCameraClippingRange();
  }
  if (m_interactor->GetLightFollowCamera()) m_renderer->UpdateLightsGeometryToFollowCamera();
  m_needsRender = true;
  ResizeCropBoxHandles();
  StoreCameraInContext();
  return true;
}

void CPipeline3D::CenterOnCropBox() {
  if (m_cropBox && m_cropBox->GetEnabled() && m_renderer) {
    double b[6] = {VTK_DOUBLE_MAX, VTK_DOUBLE_MIN, VTK_DOUBLE_MAX, VTK_DOUBLE_MIN, VTK_DOUBLE_MAX,
                   VTK_DOUBLE_MIN};
    for (int corner = 0; corner < 8; ++corner) {
      double p[3];
      m_cropBox->GetPoint(corner, p);
      for (int a = 0; a < 3; ++a) {
        b[2 * a] = std::min(b[2 * a], p[a]);
        b[2 * a + 1] = std::max(b[2 * a + 1], p[a]);
      }
    }
    m_renderer->GetActiveCamera()->SetFocalPoint((b[0] + b[1]) / 2, (b[2] + b[3]) / 2,
                                                 (b[4] + b[5]) / 2);
    m_needsRender = true;
  }
  Render(false);
}

void CPipeline3D::RefreshCropPlanes() {
  if (!m_cropPlanes[0] || !m_cropBox) return;
  auto planes = vtkSmartPointer<vtkPlanes>::New();
  m_cropBox->GetPlanes(planes);
  if (planes->GetNumberOfPlanes() < 6) return;
  for (int i = 0; i < 6; ++i) planes->GetPlane(i, m_cropPlanes[i]);
}

void CPipeline3D::ReleaseCropPlanes() {
  if (!m_cropPlanes[0]) return;
  if (m_lod) m_lod->RemoveClippingPlanes(m_cropPlanes);
  for (vtkPlane*& plane : m_cropPlanes) {
    plane->Delete();
    plane = nullptr;
  }
}

bool CPipeline3D::EnableCropBox(bool enable) {
  if (!enable) {
    if (!m_cropBox) return true;
    ReleaseCropPlanes();
    if (m_cropPlanesCommand) m_renderer->RemoveObserver(m_cropPlanesCommand);
    DeleteCropBox();
    CVisuObserver::GetInstance()->NotifyCropToolState(0);
    m_needsRender = true;
    return true;
  }
  if (m_cropBox) return true;
  if (!m_input || !m_interactor || !m_renderer) return false;
  CCropBox* box = CCropBox::New();
  if (!box) return false;
  // The box shows the volume's crop box and writes its moves back into it.
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  std::shared_ptr<CropBoxData> data = core ? core->GetCropBoxData().lock() : nullptr;
  if (!m_cropOwner) m_cropOwner = std::make_unique<CropBoxOwner>(this);
  if (data) box->SetCropBoxData(m_cropOwner.get(), data);
  box->SetInteractor(m_interactor);
  // The box lives in the volume's layer; its handles go before the camera style and the cut
  // planes (its centre handle sits where the planes cross).
  box->SetDefaultRenderer(m_renderer);
  box->SetPriority(2.0f);
  box->SetPlaceFactor(1.0);
  box->InsideOutOn();
  box->SetInputData(m_input);
  if (!SetCropBoxVolumeFrame(box, core)) {
    double bounds[6];
    m_input->GetBounds(bounds);
    box->LimitExtents = 1;
    for (int a = 0; a < 3; ++a) box->MaximumExtents[a] = bounds[2 * a + 1] - bounds[2 * a];
  }
  // The interactive level while the box is dragged (the prop chooses by itself otherwise).
  if (!VtkExtensionsAPI::GetAutoLODSwitch()) {
    if (!m_lodSelector) {
      m_lodSelector = VtkExtensionsAPI::LODSelectorCommand::New();
      m_lodSelector->SetView(this);
    }
    for (unsigned long event : {vtkCommand::StartInteractionEvent, vtkCommand::EndInteractionEvent})
      box->AddObserver(event, m_lodSelector, 10000.0f);
  }
  if (data)
    box->UpdateFromCropData();
  else
    box->PlaceWidget();
  // The widget shows unless the case's context hid it; the crop applies either way.
  CContextVolume* context = core ? core->GetContext() : nullptr;
  const bool visible = context == nullptr || context->cropBoxVisible;
  box->SetEnabled(visible ? 1 : 0);
  CVisuCallbacks* callbacks = core ? core->GetCallbacks() : nullptr;
  m_cropCallback = callbacks ? callbacks->Get<CropCallback3D>(VisuCallbackKind::Crop3D) : nullptr;
  if (m_cropCallback) {
    m_cropCallback->SetCropBox(box);
    box->AddCropObservers(m_cropCallback);
  }
  m_cropBox = box;
  // Both levels clip with six planes of their own that follow the box's faces.
  for (vtkPlane*& plane : m_cropPlanes) plane = vtkPlane::New();
  RefreshCropPlanes();
  if (m_lod) m_lod->AddClippingPlanes(m_cropPlanes);
  if (!m_cropPlanesCommand) {
    auto* command = vtkCallbackCommand::New();
    command->SetClientData(this);
    command->SetCallback([](vtkObject*, unsigned long, void* data, void*) {
      static_cast<CPipeline3D*>(data)->RefreshCropPlanes();
    });
    m_cropPlanesCommand = command;
  }
  // Every picture clips where the box is, however it got there (drag, context, reset).
  m_renderer->AddObserver(vtkCommand::StartEvent, m_cropPlanesCommand);
  CVisuObserver::GetInstance()->NotifyCropToolVisibility(visible ? 1 : 0);
  CVisuObserver::GetInstance()->NotifyCropToolState(1);
  m_needsRender = true;
  return true;
}

void CPipeline3D::DeleteCropBox() {
  if (!m_cropBox) return;
  if (m_cropCallback) {
    m_cropBox->RemoveObserver(m_cropCallback);
    if (m_cropCallback->GetBox() == m_cropBox) m_cropCallback->SetCropBox(nullptr);
    m_cropCallback = nullptr;
  }
  if (m_lodSelector) m_cropBox->RemoveObserver(m_lodSelector);
  // Disabled and taken off the crop box's observers by its destructor.
  m_cropBox->Delete();
  m_cropBox = nullptr;
}

bool CPipeline3D::IsCropBoxEnabled() { return m_cropBox != nullptr; }

bool CPipeline3D::GetViewAxes(const int*, double* point, double* axes) {
  if (!m_volume || !m_renderer || !point || !axes) return false;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  if (!camera) return false;
  double D[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  m_volume->GetOrientation(D);
  vtkMatrix4x4* view = camera->GetViewTransformMatrix();
  point[0] = point[1] = point[2] = 0.0;
  // The camera's right and up (the view matrix's first two rows, in the scene) through the
  // orientation, whose columns are the volume's axes in the patient's frame.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      axes[3 * r + c] = D[3 * c + 0] * view->GetElement(r, 0) +
                        D[3 * c + 1] * view->GetElement(r, 1) +
                        D[3 * c + 2] * view->GetElement(r, 2);
  return true;
}
