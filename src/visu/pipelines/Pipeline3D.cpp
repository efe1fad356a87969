#include "visu/pipelines/Pipeline3D.h"

#include <algorithm>
#include <cmath>

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkBoxWidget2.h>
#include <vtkImageData.h>
#include <vtkLODProp3D.h>
#include <vtkOutlineSource.h>
#include <vtkSmartPointer.h>
#include <vtkPlanes.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkVolume.h>

#include "visu/core/CVisuManager.h"
#include "visu/core/CropBoxData.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CropCallback3D.h"
#include "visu/interaction/CutPlanesCallback3D.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/pipelines/PlanesRepresentation3D.h"
#include "visu/pipelines/View3DParts.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/ViewWindow.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// A long render stops as soon as mouse input waits in the window's queue.
void AbortWhenInputPending(vtkObject* caller, unsigned long, void* clientData, void*) {
  auto* window = vtkRenderWindow::SafeDownCast(caller);
  auto* surface = static_cast<IViewSurface*>(clientData);
  if (window && surface && surface->HasPendingInput()) window->SetAbortRender(1);
}

}  // namespace

CPipeline3D::CPipeline3D() = default;

CPipeline3D::~CPipeline3D() {
  if (m_planesCallback) {
    m_planesCallback->RemoveObservers(m_interactor);
    m_planesCallback->Delete();
  }
  if (m_cropCallback) {
    if (m_cropBox) m_cropBox->GetWidget()->RemoveObserver(m_cropCallback);
    m_cropCallback->Delete();
  }
  m_planes.reset();
  if (m_renderWindow && m_abortCallback) m_renderWindow->RemoveObserver(m_abortCallback);
  if (m_abortCallback) m_abortCallback->Delete();
  m_orientation.reset();
  m_cropBox.reset();
  if (m_interactor) m_interactor->SetInteractorStyle(nullptr);
  if (m_style) m_style->Delete();
  m_lod.reset();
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
  m_lod = std::make_unique<CVolumeLevelsOfDetail>();
  m_cropBox = std::make_unique<CCropBox>();
  m_orientation = std::make_unique<COrientationWidget>();
  m_style = CVisuInteractorStyle3D::New();
  m_style->SetView(this);
  m_interactor->SetInteractorStyle(m_style);
  auto* abort = vtkCallbackCommand::New();
  abort->SetCallback(AbortWhenInputPending);
  abort->SetClientData(m_surface.get());
  m_abortCallback = abort;
  m_renderWindow->AddObserver(vtkCommand::AbortCheckEvent, m_abortCallback, 0.0f);
  return true;
}

vtkInteractorObserver* CPipeline3D::GetInteractorStyle() const { return m_style; }

bool CPipeline3D::Update(bool) {
  m_needsUpdate = false;
  m_needsRender = true;
  return Build();
}

bool CPipeline3D::Build() {
  if (!m_volume) return false;
  vtkImageData* image = m_volume->GetImage3D();
  if (!m_built || m_inputChanged || image != m_input) {
    SetInputData(image);
    m_lod->SetInput(image, m_renderer, m_volume);
    double D[9];
    if (m_volume->GetOrientation(D)) m_orientation->Install(m_interactor, D);
    else m_orientation->Install(m_interactor, nullptr);
    if (image && !m_cameraSet) ResetCamera();
    if (m_planes) {
      m_planes->SetInput(image);
    } else if (m_showCutPlanes) {
      MakePlanesRepresentation();
    }
    m_inputChanged = false;
    m_built = true;
  }
  return true;
}

bool CPipeline3D::MakePlanesRepresentation() {
  if (!m_showCutPlanes) return false;
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  m_planes = CreatePlanesRepresentation3D(core, m_cutPlaneKind);
  if (!m_planes) return false;
  m_planes->SetInput(m_input);
  if (m_visuManager) m_planes->SetLookupTable(m_visuManager->GetLut2D());
  m_planes->SetVisibility(m_planesVisible);
  CVisuObserver::GetInstance()->Notify3DPlanesVisibility(m_planesVisible ? 1 : 0);
  m_planes->SetRenderer(m_renderer);
  SetPlanesMode(m_planesMode);
  ResetPlanes();
  // The planes are dragged with the right button.
  if (core && !m_planesCallback) {
    m_planesCallback = CCutPlanesCallback3D::New(core);
    if (m_planesCallback) m_planesCallback->AddObservers(m_interactor);
  }
  return true;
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

void CPipeline3D::ReleaseInput() {
  if (m_lod) m_lod->SetInput(nullptr, m_renderer);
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
  m_needsRender = true;
  return true;
}

void CPipeline3D::StartInteraction() {
  CPipelineWnd::StartInteraction();
  if (m_lod) m_lod->SelectLevel(true);
}

void CPipeline3D::EndInteraction() {
  CPipelineWnd::EndInteraction();
  if (m_lod) m_lod->SelectLevel(false);
  m_needsRender = true;
}

void CPipeline3D::UpdateTextSize(bool render) {
  m_needsRender = true;
  if (render) Render(false);
}

void CPipeline3D::UpdateBackgroundColor(bool render) {
  const double* bg = ViewDisplaySettings::Get().background3D;
  m_renderer->SetBackground(bg[0], bg[1], bg[2]);
  m_needsRender = true;
  if (render) Render(false);
}

void CPipeline3D::UpdateVolumeRendering(bool render) {
  m_inputChanged = true;
  Build();
  if (render) Render(true);
}

void CPipeline3D::UpdateOrientationMarker(bool render) {
  double D[9];
  if (m_volume && m_volume->GetOrientation(D)) m_orientation->Install(m_interactor, D);
  m_needsRender = true;
  if (render) Render(false);
}

bool CPipeline3D::Zoom(double factor) {
  if (!m_renderer || factor <= 0) return false;
  m_renderer->GetActiveCamera()->Dolly(factor);
  m_renderer->ResetCameraClippingRange();
  m_needsRender = true;
  Render(false);
  return true;
}

bool CPipeline3D::EnableCropBox(bool enable) {
  if (!m_cropBox) return false;
  if (!enable) {
    m_cropBox->Disable();
    m_lod->SetClippingPlanes(nullptr);
    m_needsRender = true;
    return true;
  }
  if (m_cropBox->IsEnabled()) return true;
  if (!m_input) return false;
  if (!m_cropBox->Enable(m_interactor, m_renderer, m_input->GetBounds())) return false;
  // The box shows the volume's crop box and writes its moves back into it.
  CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
  if (std::shared_ptr<CropBoxData> data = core ? core->GetCropBoxData().lock() : nullptr) {
    double origin[3], spacing[3];
    GetVolumeSceneFrame(core, origin, spacing);
    PlaceCropBoxOnData(m_cropBox.get(), *data, origin, spacing);
  }
  if (core && !m_cropCallback) {
    m_cropCallback = CropCallback3D::New(core);
    m_cropCallback->SetCropBox(m_cropBox.get());
    m_cropCallback->SetEndInteractionEvent(core->GetEventMonitor());
    for (unsigned long event : {vtkCommand::InteractionEvent, vtkCommand::EndInteractionEvent})
      m_cropBox->GetWidget()->AddObserver(event, m_cropCallback, 0.0f);
  }
  auto planes = vtkSmartPointer<vtkPlanes>::New();
  m_cropBox->GetPlanes(planes);
  m_lod->SetClippingPlanes(planes);
  // The box crops the volume while it is dragged; the interactive level while dragging.
  auto* command = vtkCallbackCommand::New();
  command->SetClientData(this);
  command->SetCallback([](vtkObject*, unsigned long event, void* data, void*) {
    auto* view = static_cast<CPipeline3D*>(data);
    if (event == vtkCommand::StartInteractionEvent) view->StartInteraction();
    if (event == vtkCommand::EndInteractionEvent) view->EndInteraction();
    auto planes = vtkSmartPointer<vtkPlanes>::New();
    view->GetCropBox()->GetPlanes(planes);
    view->GetLevelsOfDetail()->SetClippingPlanes(planes);
  });
  for (unsigned long event : {vtkCommand::StartInteractionEvent, vtkCommand::InteractionEvent,
                              vtkCommand::EndInteractionEvent})
    m_cropBox->GetWidget()->AddObserver(event, command, 10000.0f);
  command->Delete();
  m_needsRender = true;
  return true;
}

bool CPipeline3D::IsCropBoxEnabled() { return m_cropBox && m_cropBox->IsEnabled(); }

bool CPipeline3D::GetViewAxes(const int*, double*, double*) { return false; }
