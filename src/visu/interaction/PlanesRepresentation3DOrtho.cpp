#include "visu/interaction/PlanesRepresentation3DOrtho.h"

#include <vtkActor.h>
#include <vtkAlgorithmOutput.h>
#include <vtkImageData.h>
#include <vtkLookupTable.h>
#include <vtkPlaneSource.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlanes.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/pipelines/VisuTypes.h"
#include "vtkext/ImagePlane.h"

vtkActor* MakeFlatLineActor(vtkAlgorithmOutput* output) {
  if (!output) return nullptr;
  vtkPolyDataMapper* mapper = vtkPolyDataMapper::New();
  vtkActor* actor = vtkActor::New();
  if (!mapper || !actor) {
    if (mapper) mapper->Delete();
    if (actor) actor->Delete();
    return nullptr;
  }
  mapper->SetInputConnection(output);
  mapper->SetResolveCoincidentTopologyToPolygonOffset();
  actor->SetMapper(mapper);
  mapper->Delete();
  actor->PickableOff();
  vtkProperty* property = actor->GetProperty();
  property->SetAmbient(1.0);
  property->SetDiffuse(0.0);
  property->SetSpecular(0.0);
  return actor;
}

std::unique_ptr<CPlanesRepresentation3DOrtho> CPlanesRepresentation3DOrtho::New(
    CVisuManager* manager) {
  std::unique_ptr<CPlanesRepresentation3DOrtho> made(new CPlanesRepresentation3DOrtho);
  if (!made->Init(manager)) return nullptr;
  return made;
}

CPlanesRepresentation3DOrtho::~CPlanesRepresentation3DOrtho() {
  SetRenderer(nullptr);
  for (CImagePlane*& plane : m_planes)
    if (plane) plane->Delete();
  for (vtkActor*& line : m_lines)
    if (line) line->Delete();
}

bool CPlanesRepresentation3DOrtho::Init(CVisuManager* manager) {
  m_manager = manager;
  for (int i = 0; i < 3; ++i) {
    m_planes[i] = CImagePlane::New();
    if (!m_planes[i]) return false;
  }
  UpdateColors();
  CCutPlanes* planes = manager ? manager->GetCutPlanes() : nullptr;
  CCutPlane* ortho = planes ? planes->GetCutPlane(kCutPlaneOrtho) : nullptr;
  if (!ortho) return false;
  // The lines come from a built plane; build it now when the volume is already there.
  if (!ortho->IsBuilt()) ortho->Build(false);
  vtkAlgorithmOutput* outputs[3] = {nullptr, nullptr, nullptr};
  ortho->GetLineOutputs(&outputs[0], &outputs[1], &outputs[2]);
  for (int i = 0; i < 3; ++i) {
    if (!outputs[i]) continue;
    m_lines[i] = MakeFlatLineActor(outputs[i]);
    if (!m_lines[i]) return false;
  }
  UpdateColors();
  return true;
}

double CPlanesRepresentation3DOrtho::SlicePosition(int axis, int index) const {
  if (axis < 0 || axis > 2) return static_cast<double>(index);
  double origin[3], spacing[3];
  GetVolumeSceneFrame(m_manager, origin, spacing);
  return origin[axis] + index * spacing[axis];
}

void CPlanesRepresentation3DOrtho::AddLines(vtkRenderer* renderer) {
  if (!renderer || m_linesShown) return;
  for (vtkActor* line : m_lines)
    if (line) renderer->AddViewProp(line);
  m_linesShown = true;
}

void CPlanesRepresentation3DOrtho::RemoveLines(vtkRenderer* renderer) {
  if (!renderer) return;
  for (vtkActor* line : m_lines)
    if (line) renderer->RemoveViewProp(line);
  m_linesShown = false;
}

void CPlanesRepresentation3DOrtho::SetDisplayMode(int mode) {
  if (mode < 0 || mode > 2) return;
  for (CImagePlane* plane : m_planes) plane->SetDisplayMode(mode);
  m_mode = mode;
  if (mode == 0)
    RemoveLines(m_renderer);
  else
    AddLines(m_renderer);
}

bool CPlanesRepresentation3DOrtho::UpdateFromCutPlanes() {
  CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr;
  CCutPlane* ortho = planes ? planes->GetCutPlane(kCutPlaneOrtho) : nullptr;
  if (!ortho) return false;
  int indices[3];
  ortho->GetSliceIndices(indices);
  for (int i = 0; i < 3; ++i) SetPlanePosition(i, indices[i]);
  return true;
}

void CPlanesRepresentation3DOrtho::SetPlanePosition(int plane, int position) {
  if (plane < 0 || plane > 2 || !m_planes[plane]->Visibility || !m_input) return;
  const double at = SlicePosition(plane, position);
  double point[3] = {0, 0, 0};
  m_planes[plane]->GetPlaneSource()->GetCenter(point);
  point[plane] = at;
  m_planes[plane]->SetPlaneThroughPoint(point);
  // The meeting lines in this plane follow it.
  for (int k : {(plane + 1) % 3, (plane + 2) % 3}) {
    if (!m_lines[k]) continue;
    double p[3];
    m_lines[k]->GetPosition(p);
    p[plane] = at;
    m_lines[k]->SetPosition(p);
  }
}

void CPlanesRepresentation3DOrtho::SetPlane(int plane, const double* point) {
  if (plane < 0 || plane > 2 || !point || !m_planes[plane]->Visibility) return;
  m_planes[plane]->SetPlaneThroughPoint(point);
  for (vtkActor* line : m_lines)
    if (line) line->Modified();
}

void CPlanesRepresentation3DOrtho::SetVisibility(bool visible) {
  CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr;
  CCutPlane* ortho = planes ? planes->GetCutPlane(kCutPlaneOrtho) : nullptr;
  for (int i = 0; i < 3; ++i) {
    const bool wasVisible = m_planes[i]->Visibility;
    m_planes[i]->SetVisibility(visible);
    // A plane that was hidden missed the moves made meanwhile.
    if (visible && !wasVisible && ortho) SetPlanePosition(i, ortho->GetSliceIndex(i));
    if (m_lines[i]) m_lines[i]->SetVisibility(visible);
  }
}

void CPlanesRepresentation3DOrtho::UpdateColors() {
  for (int i = 0; i < 3; ++i) {
    double rgb[3];
    GetPipelineTypeColor(PL_X + i, rgb);
    if (m_planes[i]) m_planes[i]->SetColor(rgb[0], rgb[1], rgb[2]);
    if (m_lines[i]) m_lines[i]->GetProperty()->SetColor(rgb);
  }
}

void CPlanesRepresentation3DOrtho::CollectPlaneIdentifiers(std::map<const void*, int>& ids) {
  for (int i = 0; i < 3; ++i)
    if (m_planes[i] && m_planes[i]->TextureActor) ids[m_planes[i]->TextureActor] = i;
}

void CPlanesRepresentation3DOrtho::SetRenderer(vtkRenderer* renderer) {
  if (renderer == m_renderer) return;
  if (m_renderer) {
    for (CImagePlane* plane : m_planes) plane->RemoveFromRenderer(m_renderer);
    RemoveLines(m_renderer);
  }
  m_renderer = renderer;
  if (!renderer) return;
  for (CImagePlane* plane : m_planes) plane->AddToRenderer(renderer);
  if (m_mode != 0) AddLines(renderer);
}

bool CPlanesRepresentation3DOrtho::SetInput(vtkImageData* image) {
  m_input = image;
  if (!image) {
    for (CImagePlane* plane : m_planes) plane->SetInputData(nullptr);
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    m_planes[i]->SetInputData(image);
    m_planes[i]->SetPlaneOrientation(i);
  }
  // The lines run along their axis in voxel indices: scaled and shifted into the scene.
  const double origin[3] = {SlicePosition(0, 0), SlicePosition(1, 0), SlicePosition(2, 0)};
  const double unit[3] = {SlicePosition(0, 1) - origin[0], SlicePosition(1, 1) - origin[1],
                          SlicePosition(2, 1) - origin[2]};
  for (int k = 0; k < 3; ++k) {
    if (!m_lines[k]) continue;
    m_lines[k]->SetScale(unit[0], unit[1], unit[2]);
    double p[3];
    m_lines[k]->GetPosition(p);
    p[k] = origin[k];
    m_lines[k]->SetPosition(p);
  }
  // The planes start across the whole image: place them again at the cut planes.
  UpdateFromCutPlanes();
  return true;
}

bool CPlanesRepresentation3DOrtho::SetLookupTable(vtkScalarsToColors* table) {
  auto* lut = vtkLookupTable::SafeDownCast(table);
  for (CImagePlane* plane : m_planes) {
    plane->UserLookupTable = lut != nullptr;
    if (lut) plane->SetLookupTable(lut);
  }
  return table == nullptr || lut != nullptr;
}

bool CPlanesRepresentation3DOrtho::TransformPlane(int plane, vtkTransform* transform) {
  if (!transform) return false;
  for (int i = 0; i < 3; ++i) {
    if (i == plane) continue;
    m_planes[i]->ApplyTransform(transform);
    if (m_lines[i]) m_lines[i]->Modified();
  }
  return true;
}
