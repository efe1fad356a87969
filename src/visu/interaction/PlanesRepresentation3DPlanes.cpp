/*
 * Builds three image planes and the lines where they meet, and keeps them in one renderer at a
 * time. Initialize makes the planes and takes the line outputs from the manager's cut plane; it
 * must have succeeded before the display mode, visibility, lookup table or a renderer is set,
 * because those loops use the planes unchecked. The display mode and the renderer together decide
 * whether the lines are in the scene. The lines follow the cut plane through their pipeline
 * connection, while the planes move only by calls made here.
 */
#include "visu/interaction/PlanesRepresentation3DPlanes.h"

#include <vtkActor.h>
#include <vtkAlgorithmOutput.h>
#include <vtkLookupTable.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTransform.h>

#include "visu/core/CVisuManager.h"
#include "visu/interaction/CutPlane.h"
#include "visu/interaction/CutPlanes.h"
#include "vtkext/ImagePlane.h"

namespace {

// Takes over the caller's reference to the mapper: the actor keeps it on success and it is deleted
// on failure, so neither MakeFlatLineActor has anything to release.
vtkActor* FlatActorOn(vtkPolyDataMapper* mapper) {
  vtkActor* actor = mapper ? vtkActor::New() : nullptr;
  if (!actor) {
    if (mapper) mapper->Delete();
    return nullptr;
  }
  // The lines lie in the planes they mark; without the offset both would compete for the same
  // depth. VTK keeps this setting for all mappers, not for this one alone.
  mapper->SetResolveCoincidentTopologyToPolygonOffset();
  actor->SetMapper(mapper);
  mapper->Delete();
  actor->PickableOff();
  vtkProperty* property = actor->GetProperty();
  // Ambient light alone gives the exact property colour, whatever the angle of the line to the
  // lamps.
  property->SetAmbient(1.0);
  property->SetDiffuse(0.0);
  property->SetSpecular(0.0);
  return actor;
}

}  // namespace

vtkActor* MakeFlatLineActor(vtkAlgorithmOutput* output) {
  if (!output) return nullptr;
  vtkPolyDataMapper* mapper = vtkPolyDataMapper::New();
  if (mapper) mapper->SetInputConnection(output);
  return FlatActorOn(mapper);
}

vtkActor* MakeFlatLineActor(vtkPolyData* data) {
  if (!data) return nullptr;
  vtkPolyDataMapper* mapper = vtkPolyDataMapper::New();
  if (mapper) mapper->SetInputData(data);
  return FlatActorOn(mapper);
}

CPlanesRepresentation3DImagePlanes::~CPlanesRepresentation3DImagePlanes() {
  // Has to come before the deletes: it takes the planes and lines out of the renderer while they
  // still exist.
  SetRenderer(nullptr);
  for (CImagePlane*& plane : m_planes)
    if (plane) plane->Delete();
  for (vtkActor*& line : m_lines)
    if (line) line->Delete();
}

// May stop halfway: the arrays start out null and the destructor deletes just what was made.
bool CPlanesRepresentation3DImagePlanes::Initialize() {
  for (CImagePlane*& plane : m_planes) {
    plane = CImagePlane::New();
    if (!plane) return false;
  }
  CCutPlanes* planes = m_manager ? m_manager->GetCutPlanes() : nullptr;
  CCutPlane* cut = planes ? planes->GetCutPlane(m_cutPlaneKind) : nullptr;
  if (!cut) return false;
  // The lines come from a built plane; build it now when the volume is already there.
  if (!cut->IsBuilt()) cut->Build(false);
  vtkAlgorithmOutput* outputs[3] = {nullptr, nullptr, nullptr};
  cut->GetLineOutputs(&outputs[0], &outputs[1], &outputs[2]);
  for (int i = 0; i < 3; ++i) {
    // A missing output is no failure; that line stays null, which is why the other methods test
    // each line.
    if (!outputs[i]) continue;
    m_lines[i] = MakeFlatLineActor(outputs[i]);
    if (!m_lines[i]) return false;
  }
  UpdateColors();
  return true;
}

void CPlanesRepresentation3DImagePlanes::AddLines(vtkRenderer* renderer) {
  // Both SetDisplayMode and SetRenderer lead here, so the flag keeps the lines from being added
  // twice.
  if (!renderer || m_linesShown) return;
  for (vtkActor* line : m_lines)
    if (line) renderer->AddViewProp(line);
  m_linesShown = true;
}

void CPlanesRepresentation3DImagePlanes::RemoveLines(vtkRenderer* renderer) {
  if (!renderer) return;
  for (vtkActor* line : m_lines)
    if (line) renderer->RemoveViewProp(line);
  m_linesShown = false;
}

void CPlanesRepresentation3DImagePlanes::SetDisplayMode(int mode) {
  if (mode < 0 || mode > 2) return;
  for (CImagePlane* plane : m_planes) plane->SetDisplayMode(mode);
  // Kept even without a renderer, so that SetRenderer can add the lines later.
  m_mode = mode;
  if (mode == 0)
    RemoveLines(m_renderer);
  else
    AddLines(m_renderer);
}

void CPlanesRepresentation3DImagePlanes::SetVisibility(bool visible) {
  for (int i = 0; i < 3; ++i) {
    const bool wasVisible = m_planes[i]->Visibility;
    m_planes[i]->SetVisibility(visible);
    // A plane that was hidden missed the moves and turns made meanwhile.
    if (visible && !wasVisible) PlaceAgain(i);
    if (m_lines[i]) m_lines[i]->SetVisibility(visible);
  }
}

void CPlanesRepresentation3DImagePlanes::MovePlaneThrough(int i, const double* point) {
  if (i < 0 || i > 2 || !point || !m_planes[i]->Visibility) return;
  m_planes[i]->SetPlaneThroughPoint(point);
  for (vtkActor* line : m_lines)
    if (line) line->Modified();
}

void CPlanesRepresentation3DImagePlanes::UpdateColors() {
  for (int i = 0; i < 3; ++i) {
    double rgb[3];
    GetPipelineTypeColor(m_firstRow + i, rgb);
    if (m_planes[i]) m_planes[i]->SetColor(rgb[0], rgb[1], rgb[2]);
    if (m_lines[i]) m_lines[i]->GetProperty()->SetColor(rgb);
  }
}

void CPlanesRepresentation3DImagePlanes::CollectPlaneIdentifiers(std::map<const void*, int>& ids) {
  for (int i = 0; i < 3; ++i)
    if (m_planes[i] && m_planes[i]->TextureActor) ids[m_planes[i]->TextureActor] = i;
}

void CPlanesRepresentation3DImagePlanes::SetRenderer(vtkRenderer* renderer) {
  if (renderer == m_renderer) return;
  if (m_renderer) {
    for (CImagePlane* plane : m_planes)
      if (plane) plane->RemoveFromRenderer(m_renderer);
    // Also clears m_linesShown; otherwise AddLines would return at once for the next renderer.
    RemoveLines(m_renderer);
  }
  m_renderer = renderer;
  if (!renderer) return;
  for (CImagePlane* plane : m_planes) plane->AddToRenderer(renderer);
  if (m_mode != 0) AddLines(renderer);
}

bool CPlanesRepresentation3DImagePlanes::SetLookupTable(vtkScalarsToColors* table) {
  auto* lut = vtkLookupTable::SafeDownCast(table);
  for (CImagePlane* plane : m_planes) {
    plane->UserLookupTable = lut != nullptr;
    if (lut) plane->SetLookupTable(lut);
  }
  // Null succeeds and just clears the user table flag; a table of another class clears it too but
  // returns false.
  return table == nullptr || lut != nullptr;
}

bool CPlanesRepresentation3DImagePlanes::TransformPlane(int plane, vtkTransform* transform) {
  if (!transform) return false;
  for (int i = 0; i < 3; ++i) {
    // An index outside 0 to 2, such as -1, leaves no plane out and turns all three.
    if (i == plane) continue;
    m_planes[i]->ApplyTransform(transform);
    if (m_lines[i]) m_lines[i]->Modified();
  }
  return true;
}
