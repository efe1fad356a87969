#include "visu/pipelines/View3DParts.h"

#include <vtkActor.h>
#include <vtkColorTransferFunction.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkImageData.h>
#include <vtkLODProp3D.h>
#include <vtkOutlineFilter.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkOutlineSource.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPlanes.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkVolume.h>
#include <vtkVolumeMapper.h>
#include <vtkVolumeProperty.h>

#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewServices.h"
#include "vtkext/Pipeline3DHelper.h"

CVolumeLevelsOfDetail::CVolumeLevelsOfDetail() {
  m_prop = vtkLODProp3D::New();
  m_prop->AutomaticLODSelectionOff();
  m_property = vtkVolumeProperty::New();
  m_property->SetInterpolationTypeToLinear();
  m_property->ShadeOn();
  m_property->SetAmbient(0.25);
  m_property->SetDiffuse(0.75);
  m_property->SetSpecular(0.25);
  m_property->SetSpecularPower(20);
}

CVolumeLevelsOfDetail::~CVolumeLevelsOfDetail() {
  RemoveLevels();
  m_prop->Delete();
  m_property->Delete();
}

void CVolumeLevelsOfDetail::RemoveLevels() {
  for (int* id : {&m_stillId, &m_interactiveId, &m_outlineId})
    if (*id) {
      m_prop->RemoveLOD(*id);
      *id = 0;
    }
  if (m_still) m_still->Delete();
  if (m_interactive) m_interactive->Delete();
  if (m_outlineMapper) m_outlineMapper->Delete();
  m_stillStrategy.reset();
  m_interactiveStrategy.reset();
  m_still = m_interactive = nullptr;
  m_outlineMapper = nullptr;
}

int CVolumeLevelsOfDetail::GetLevelCount() const { return m_prop->GetNumberOfLODs(); }

bool CVolumeLevelsOfDetail::AddStrategyLevels(vtkImageData* image, IViewVolume* source) {
  const R3D::IModel* model = source ? source->GetRenderingModel() : nullptr;
  if (!model) return false;
  const unsigned flags = kQualityRayCast | kRenderingShading | kRenderingLinearInterpolation;
  m_stillStrategy.reset(source->Create3DHelper(flags));
  m_interactiveStrategy.reset(source->Create3DHelper(flags));
  if (!m_stillStrategy || !m_interactiveStrategy || !m_stillStrategy->Build(image, model) ||
      !m_interactiveStrategy->Build(image, model) || !m_stillStrategy->GetMapper() ||
      !m_interactiveStrategy->GetMapper()) {
    m_stillStrategy.reset();
    m_interactiveStrategy.reset();
    return false;
  }
  // The interactive level casts a quarter of the rays, at twice the step.
  if (auto* coarse = vtkFixedPointVolumeRayCastMapper::SafeDownCast(m_interactiveStrategy->GetMapper())) {
    coarse->AutoAdjustSampleDistancesOff();
    coarse->SetImageSampleDistance(2.0);
    coarse->SetSampleDistance(2.0 * coarse->GetSampleDistance());
  }
  m_interactiveId = m_prop->AddLOD(m_interactiveStrategy->GetMapper(),
                                   m_interactiveStrategy->GetProperty(), 0.0);
  m_stillId = m_prop->AddLOD(m_stillStrategy->GetMapper(), m_stillStrategy->GetProperty(), 0.0);
  m_prop->SetAutomaticLODSelection(m_autoLOD);
  SelectLevel(false);
  return true;
}

bool CVolumeLevelsOfDetail::SetInput(vtkImageData* image, vtkRenderer* renderer,
                                     IViewVolume* source) {
  RemoveLevels();
  if (renderer && !renderer->HasViewProp(m_prop)) renderer->AddViewProp(m_prop);
  if (!image) return false;
  const bool renderable = image->GetNumberOfPoints() > 1 && image->GetNumberOfScalarComponents() == 1;
  if (renderable && AddStrategyLevels(image, source)) return true;
  if (renderable) {
    double range[2];
    image->GetScalarRange(range);
    // A bone-and-teeth ramp on Hounsfield values, or on the top of the range otherwise, until
    // the rendering model gives its transfer functions.
    const bool signedCt = range[0] < 0;
    const double lo = signedCt ? 250.0 : range[0] + 0.3 * (range[1] - range[0]);
    const double hi = signedCt ? 1500.0 : range[1];
    auto opacity = vtkSmartPointer<vtkPiecewiseFunction>::New();
    opacity->AddPoint(std::min(range[0], lo - 1), 0.0);
    opacity->AddPoint(lo, 0.0);
    opacity->AddPoint(lo + 0.25 * (hi - lo), 0.2);
    opacity->AddPoint(hi, 0.9);
    opacity->AddPoint(std::max(hi + 1, range[1]), 0.9);
    auto colour = vtkSmartPointer<vtkColorTransferFunction>::New();
    colour->AddRGBPoint(lo, 0.62, 0.36, 0.24);
    colour->AddRGBPoint(lo + 0.3 * (hi - lo), 0.93, 0.84, 0.70);
    colour->AddRGBPoint(hi, 1.0, 1.0, 0.96);
    m_property->SetScalarOpacity(opacity);
    m_property->SetColor(colour);
    m_still = vtkFixedPointVolumeRayCastMapper::New();
    m_still->SetInputData(image);
    m_still->AutoAdjustSampleDistancesOff();
    m_still->SetImageSampleDistance(1.0);
    m_interactive = vtkFixedPointVolumeRayCastMapper::New();
    m_interactive->SetInputData(image);
    m_interactive->AutoAdjustSampleDistancesOff();
    m_interactive->SetImageSampleDistance(2.0);
    m_interactive->SetSampleDistance(2.0 * m_interactive->GetSampleDistance());
    m_interactiveId = m_prop->AddLOD(m_interactive, m_property, 0.0);
    m_stillId = m_prop->AddLOD(m_still, m_property, 0.0);
    m_prop->SetAutomaticLODSelection(m_autoLOD);
    SelectLevel(false);
    return true;
  }
  // Nothing to ray-cast: the volume's box stands in for it.
  auto outline = vtkSmartPointer<vtkOutlineFilter>::New();
  outline->SetInputData(image);
  m_outlineMapper = vtkPolyDataMapper::New();
  m_outlineMapper->SetInputConnection(outline->GetOutputPort());
  auto property = vtkSmartPointer<vtkProperty>::New();
  property->SetColor(0.8, 0.8, 0.8);
  m_outlineId = m_prop->AddLOD(m_outlineMapper, property, 0.0);
  m_prop->SetSelectedLODID(m_outlineId);
  return false;
}

void CVolumeLevelsOfDetail::SetAutoLOD(bool automatic) {
  m_autoLOD = automatic;
  m_prop->SetAutomaticLODSelection(automatic);
}

void CVolumeLevelsOfDetail::SelectLevel(bool interactive) {
  if (m_autoLOD) return;
  const int id = interactive ? m_interactiveId : m_stillId;
  if (id) m_prop->SetSelectedLODID(id);
}

int CVolumeLevelsOfDetail::GetCurrentLevel() const {
  const int selected = m_prop->GetSelectedLODID();
  if (m_interactiveId && selected == m_interactiveId) return 2;
  if (m_stillId && selected == m_stillId) return 1;
  return 0;
}

void CVolumeLevelsOfDetail::SetClippingPlanes(vtkPlanes* planes) {
  for (vtkFixedPointVolumeRayCastMapper* m : {m_still, m_interactive})
    if (m) m->SetClippingPlanes(planes);
  for (CPipeline3DHelper* strategy : {m_stillStrategy.get(), m_interactiveStrategy.get()})
    if (strategy && strategy->GetMapper()) strategy->GetMapper()->SetClippingPlanes(planes);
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
