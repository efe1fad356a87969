/*
 * Shows a crop box in a VTK scene and lets the pointer move, resize, scale and turn it. The
 * geometry lives in 15 shared points: corners 0 to 7, face centres 8 to 13 and the centre 14.
 * Interactor events arrive in ProcessEvents; a press picks a handle or face and sets m_state,
 * OnMouseMove turns the drag into new corners, and PositionHandles derives the other points from
 * them. In the other direction, a change of the shared crop data reaches OnCropBoxChanged, which
 * rebuilds the points from voxel face centres.
 */
#include "visu/pipelines/CropBox3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <vtkActor.h>
#include <vtkAssemblyPath.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCellArray.h>
#include <vtkCellPicker.h>
#include <vtkCommand.h>
#include <vtkDoubleArray.h>
#include <vtkMath.h>
#include <vtkObjectFactory.h>
#include <vtkPlanes.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

namespace {

// Point indices of the six faces (-x, +x, -y, +y, -z, +z).
constexpr vtkIdType kFaces[6][4] = {{3, 0, 4, 7}, {1, 2, 6, 5}, {0, 1, 5, 4},
                                    {2, 3, 7, 6}, {0, 3, 2, 1}, {4, 5, 6, 7}};

// How a face handle moves its face: the direction it starts from, the normals that steer it
// (its own first), the corners it carries and the axis whose extent limits it.
struct FaceMove {
  double start[3];
  // Indices into m_normals, ordered so that the second crossed with the third gives the first. For
  // the -x face {0, 4, 2}: (0,0,-1) x (0,-1,0) = (-1,0,0), which lets GetDirection replace a lost
  // normal.
  int normals[3];
  int corners[4];
  int axis;
};
constexpr FaceMove kFaceMoves[6] = {
    {{-1, 0, 0}, {0, 4, 2}, {0, 3, 4, 7}, 0}, {{1, 0, 0}, {1, 3, 5}, {1, 2, 5, 6}, 0},
    {{0, -1, 0}, {2, 0, 4}, {0, 1, 4, 5}, 1}, {{0, 1, 0}, {3, 5, 1}, {2, 3, 6, 7}, 1},
    {{0, 0, -1}, {4, 2, 0}, {0, 1, 2, 3}, 2}, {{0, 0, 1}, {5, 1, 3}, {4, 5, 6, 7}, 2}};

// The face centres and the centre as midpoints of two corners.
constexpr int kMidpoints[7][2] = {{0, 7}, {1, 6}, {0, 5}, {2, 7}, {1, 3}, {5, 7}, {0, 6}};

bool IsZero(const double v[3]) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; }

void Midpoint(const double a[3], const double b[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = 0.5 * (a[i] + b[i]);
}

}  // namespace

// Construction has two steps so that a failure can be reported: if Initialize fails, the
// half-built box is deleted and the caller gets null. A factory object of another class is dropped
// and a plain CCropBox used instead.
CCropBox* CCropBox::New() {
  vtkObject* made = vtkObjectFactory::CreateInstance("CCropBox");
  CCropBox* box = made ? dynamic_cast<CCropBox*>(made) : nullptr;
  if (!box) {
    if (made) made->Delete();
    box = new CCropBox;
    box->InitializeObjectBase();
  }
  if (!box->Initialize()) {
    box->Delete();
    return nullptr;
  }
  return box;
}

CCropBox::CCropBox() {
  for (double& e : MaximumExtents) e = DBL_MAX;
  // The owner turns the box on and off; a key press must not.
  KeyPressActivation = 0;
}

CCropBox::~CCropBox() {
  // The interactor must not call into a deleted box.
  if (Enabled && Interactor) SetEnabled(0);
  if (auto data = m_data.lock()) data->RemoveObserver(this);
  // Tests for null because Initialize can stop halfway, and New then deletes a box that lacks some
  // of these objects.
  auto release = [](auto*& object) {
    if (object) object->Delete();
    object = nullptr;
  };
  release(m_hexActor);
  release(m_hexMapper);
  release(m_hexPolyData);
  release(m_points);
  release(m_faceActor);
  release(m_faceMapper);
  release(m_facePolyData);
  for (int i = 0; i < 7; ++i) {
    release(m_handles[i]);
    release(m_handleMappers[i]);
    release(m_spheres[i]);
  }
  release(m_outlineActor);
  release(m_outlineMapper);
  release(m_outlinePolyData);
  release(m_handlePicker);
  release(m_hexPicker);
  release(m_transform);
  release(HandleProperty);
  release(SelectedHandleProperty);
  release(m_faceProperty);
  release(m_selectedFaceProperty);
  release(OutlineProperty);
  release(SelectedOutlineProperty);
}

bool CCropBox::Initialize() {
  EventCallbackCommand->SetCallback(CCropBox::ProcessEvents);

  m_points = vtkPoints::New(VTK_DOUBLE);
  m_hexPolyData = vtkPolyData::New();
  m_hexMapper = vtkPolyDataMapper::New();
  m_hexActor = vtkActor::New();
  if (!m_points || !m_hexPolyData || !m_hexMapper || !m_hexActor) return false;
  // The box, the highlighted face and the wires share m_points, so moving one point moves it in
  // the three poly data together.
  m_points->SetNumberOfPoints(15);
  m_hexPolyData->SetPoints(m_points);
  vtkCellArray* faces = vtkCellArray::New();
  if (!faces) return false;
  // The cells go in in the order of kFaces, which lets OnLeftButtonDown use the picked cell id as
  // a face index.
  for (const auto& face : kFaces) faces->InsertNextCell(4, face);
  m_hexPolyData->SetPolys(faces);
  faces->Delete();
  m_hexMapper->SetInputData(m_hexPolyData);
  m_hexActor->SetMapper(m_hexMapper);

  m_facePolyData = vtkPolyData::New();
  m_faceMapper = vtkPolyDataMapper::New();
  m_faceActor = vtkActor::New();
  vtkCellArray* quad = vtkCellArray::New();
  if (!m_facePolyData || !m_faceMapper || !m_faceActor || !quad) {
    if (quad) quad->Delete();
    return false;
  }
  const vtkIdType initial[4] = {4, 5, 6, 7};
  quad->InsertNextCell(4, initial);
  m_facePolyData->SetPoints(m_points);
  m_facePolyData->SetPolys(quad);
  quad->Delete();
  m_faceMapper->SetInputData(m_facePolyData);
  m_faceActor->SetMapper(m_faceMapper);

  m_outlinePolyData = vtkPolyData::New();
  m_outlineMapper = vtkPolyDataMapper::New();
  m_outlineActor = vtkActor::New();
  vtkCellArray* lines = vtkCellArray::New();
  if (!m_outlinePolyData || !m_outlineMapper || !m_outlineActor || !lines) {
    if (lines) lines->Delete();
    return false;
  }
  m_outlinePolyData->SetPoints(m_points);
  m_outlinePolyData->SetLines(lines);
  lines->Delete();
  m_outlineMapper->SetInputData(m_outlinePolyData);
  m_outlineActor->SetMapper(m_outlineMapper);
  m_outlineActor->PickableOff();

  CreateDefaultProperties();
  if (!HandleProperty || !SelectedHandleProperty || !m_faceProperty || !m_selectedFaceProperty ||
      !OutlineProperty || !SelectedOutlineProperty)
    return false;
  GenerateOutline();

  for (int i = 0; i < 7; ++i) {
    m_spheres[i] = vtkSphereSource::New();
    m_handleMappers[i] = vtkPolyDataMapper::New();
    m_handles[i] = vtkActor::New();
    if (!m_spheres[i] || !m_handleMappers[i] || !m_handles[i]) return false;
    m_spheres[i]->SetThetaResolution(16);
    m_spheres[i]->SetPhiResolution(8);
    m_handleMappers[i]->SetInputConnection(m_spheres[i]->GetOutputPort());
    m_handles[i]->SetMapper(m_handleMappers[i]);
  }

  m_transform = vtkTransform::New();
  if (!m_transform) return false;

  double bounds[6] = {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5};
  PlaceWidget(bounds);
  // PlaceWidget set this flag, but nothing has been picked yet. While it is 0, VTK sizes the
  // handles from InitialLength.
  ValidPick = 0;

  // Two pickers are needed because the centre handle lies inside the box: a shared one would hit a
  // face of the hexahedron in front of it. The pick lists also keep other props of the scene out.
  m_handlePicker = vtkCellPicker::New();
  m_hexPicker = vtkCellPicker::New();
  if (!m_handlePicker || !m_hexPicker) return false;
  m_handlePicker->SetTolerance(0.001);
  for (vtkActor* handle : m_handles) m_handlePicker->AddPickList(handle);
  m_handlePicker->PickFromListOn();
  m_hexPicker->SetTolerance(0.001);
  m_hexPicker->AddPickList(m_hexActor);
  m_hexPicker->PickFromListOn();
  return true;
}

void CCropBox::CreateDefaultProperties() {
  HandleProperty = vtkProperty::New();
  SelectedHandleProperty = vtkProperty::New();
  m_faceProperty = vtkProperty::New();
  m_selectedFaceProperty = vtkProperty::New();
  OutlineProperty = vtkProperty::New();
  SelectedOutlineProperty = vtkProperty::New();
  if (!HandleProperty || !SelectedHandleProperty || !m_faceProperty || !m_selectedFaceProperty ||
      !OutlineProperty || !SelectedOutlineProperty)
    return;
  HandleProperty->SetColor(1, 1, 1);
  SelectedHandleProperty->SetColor(1, 0, 0);
  m_faceProperty->SetColor(1, 1, 1);
  // Opacity 0 hides the face actor while no face is selected, so it can stay in the renderer;
  // HighlightFace just swaps its property.
  m_faceProperty->SetOpacity(0);
  m_selectedFaceProperty->SetColor(1, 1, 1);
  m_selectedFaceProperty->SetOpacity(0.25);
  OutlineProperty->SetRepresentationToWireframe();
  OutlineProperty->SetAmbient(1.0);
  OutlineProperty->SetAmbientColor(1, 1, 1);
  OutlineProperty->SetLineWidth(1);
  SelectedOutlineProperty->SetRepresentationToWireframe();
  SelectedOutlineProperty->SetAmbient(1.0);
  SelectedOutlineProperty->SetAmbientColor(0.6, 0.6, 0.6);
  SelectedOutlineProperty->SetLineWidth(2);
}

void CCropBox::PrintSelf(ostream& os, vtkIndent indent) {
  Superclass::PrintSelf(os, indent);
  const double* b = InitialBounds;
  os << indent << "Initial Bounds: "
     << "(" << b[0] << "," << b[1] << ") "
     << "(" << b[2] << "," << b[3] << ") "
     << "(" << b[4] << "," << b[5] << ")\n";
  auto property = [&](const char* label, const char* none, vtkProperty* p) {
    if (p)
      os << indent << label << p << "\n";
    else
      os << indent << none;
  };
  property("Handle Property: ", "Handle Property: (none)\n", HandleProperty);
  property("Selected Handle Property: ", "SelectedHandle Property: (none)\n",
           SelectedHandleProperty);
  property("Face Property: ", "Face Property: (none)\n", m_faceProperty);
  property("Selected Face Property: ", "Selected Face Property: (none)\n",
           m_selectedFaceProperty);
  property("Outline Property: ", "Outline Property: (none)\n", OutlineProperty);
  property("Selected Outline Property: ", "Selected Outline Property: (none)\n",
           SelectedOutlineProperty);
  auto flag = [&](const char* label, int value) {
    os << indent << label << (value ? "On\n" : "Off\n");
  };
  flag("Outline Cursor Wires: ", OutlineCursorWires);
  flag("Inside Out: ", InsideOut);
  flag("Translation Enabled: ", TranslationEnabled);
  flag("Scaling Enabled: ", ScalingEnabled);
  flag("Rotation Enabled: ", RotationEnabled);
}

// --- enabling and events -----------------------------------------------------------------------

void CCropBox::SetEnabled(int enabling) {
  if (!Interactor) {
    vtkErrorMacro(<< "The interactor must be set prior to enabling/disabling widget");
    return;
  }
  if (enabling) {
    if (Enabled) return;
    // If no renderer is set, the one under the last event position is taken. If that fails too,
    // the box stays disabled and no event is sent.
    if (!CurrentRenderer) {
      const int* at = Interactor->GetLastEventPosition();
      SetCurrentRenderer(Interactor->FindPokedRenderer(at[0], at[1]));
      if (!CurrentRenderer) return;
    }
    Enabled = 1;
    // Priority ranks these observers against others on the interactor. It matters because a
    // handled event raises the abort flag, which stops the observers that come later.
    for (unsigned long event :
         {vtkCommand::MouseMoveEvent, vtkCommand::LeftButtonPressEvent,
          vtkCommand::LeftButtonReleaseEvent, vtkCommand::RightButtonPressEvent,
          vtkCommand::RightButtonReleaseEvent})
      Interactor->AddObserver(event, EventCallbackCommand, Priority);
    CurrentRenderer->AddActor(m_hexActor);
    // Setting the properties again on enabling wipes highlights left by a drag that disabling cut
    // short.
    m_hexActor->SetProperty(OutlineProperty);
    CurrentRenderer->AddActor(m_outlineActor);
    m_outlineActor->SetProperty(OutlineProperty);
    CurrentRenderer->AddActor(m_faceActor);
    m_faceActor->SetProperty(m_faceProperty);
    for (vtkActor* handle : m_handles) {
      CurrentRenderer->AddActor(handle);
      handle->SetProperty(HandleProperty);
    }
    InvokeEvent(vtkCommand::EnableEvent, nullptr);
  } else {
    if (!Enabled) return;
    Enabled = 0;
    Interactor->RemoveObserver(EventCallbackCommand);
    if (CurrentRenderer) {
      CurrentRenderer->RemoveActor(m_hexActor);
      CurrentRenderer->RemoveActor(m_outlineActor);
      CurrentRenderer->RemoveActor(m_faceActor);
      for (vtkActor* handle : m_handles) CurrentRenderer->RemoveActor(handle);
    }
    m_currentHandle = nullptr;
    // DisableEvent goes out while CurrentRenderer is still set, so its observers can read it. The
    // reset afterwards makes the next enabling choose a renderer anew.
    InvokeEvent(vtkCommand::DisableEvent, nullptr);
    SetCurrentRenderer(nullptr);
  }
}

void CCropBox::ProcessEvents(vtkObject*, unsigned long event, void* clientData, void*) {
  auto* self = static_cast<CCropBox*>(clientData);
  switch (event) {
    case vtkCommand::MouseMoveEvent: self->OnMouseMove(); break;
    case vtkCommand::LeftButtonPressEvent: self->OnLeftButtonDown(); break;
    case vtkCommand::LeftButtonReleaseEvent: self->OnLeftButtonUp(); break;
    case vtkCommand::RightButtonPressEvent: self->OnRightButtonDown(); break;
    case vtkCommand::RightButtonReleaseEvent: self->OnRightButtonUp(); break;
    default: break;
  }
}

namespace {

vtkProp* PickedProp(vtkCellPicker* picker, int x, int y, vtkRenderer* renderer) {
  if (!picker->Pick(x, y, 0.0, renderer)) return nullptr;
  vtkAssemblyPath* path = picker->GetPath();
  return path ? path->GetFirstNode()->GetViewProp() : nullptr;
}

}  // namespace

// Handles are tested before faces. When nothing is hit, the method returns without raising the
// abort flag, so the press stays available to other observers, such as a camera control.
void CCropBox::OnLeftButtonDown() {
  const int x = Interactor->GetEventPosition()[0];
  const int y = Interactor->GetEventPosition()[1];
  if (!CurrentRenderer || !CurrentRenderer->IsInViewport(x, y)) {
    m_state = Outside;
    return;
  }
  if (vtkProp* handle = PickedProp(m_handlePicker, x, y, CurrentRenderer)) {
    m_state = Moving;
    // HighlightHandle returns the face index 0 to 5, or -1 for the centre handle, so a face handle
    // also lights its face and the centre handle lights none.
    HighlightFace(HighlightHandle(handle));
    m_handlePicker->GetPickPosition(LastPickPosition);
    ValidPick = 1;
  } else if (RotationEnabled != 1) {
    m_state = Outside;
    return;
  } else if (PickedProp(m_hexPicker, x, y, CurrentRenderer)) {
    m_state = Moving;
    m_hexPicker->GetPickPosition(LastPickPosition);
    ValidPick = 1;
    // The handle must be cleared first: with m_currentHandle null, HighlightFace puts m_faceActor
    // there, and OnMouseMove takes that as a rotation.
    HighlightHandle(nullptr);
    HighlightFace(static_cast<int>(m_hexPicker->GetCellId()));
  } else {
    HighlightHandle(nullptr);
    HighlightFace(-1);
    m_state = Outside;
    return;
  }
  EventCallbackCommand->SetAbortFlag(1);
  StartInteraction();
  InvokeEvent(vtkCommand::StartInteractionEvent, nullptr);
}

void CCropBox::OnLeftButtonUp() {
  if (m_state == Outside || m_state == Start) return;
  m_state = Start;
  // The order matters after a rotation: m_currentHandle is then the face actor, HighlightHandle
  // gives it the opaque HandleProperty, and HighlightFace(-1) makes it invisible again.
  HighlightHandle(nullptr);
  HighlightFace(-1);
  SizeHandles();
  EventCallbackCommand->SetAbortFlag(1);
  EndInteraction();
  InvokeEvent(vtkCommand::EndInteractionEvent, nullptr);
}

void CCropBox::OnRightButtonDown() {
  const int x = Interactor->GetEventPosition()[0];
  const int y = Interactor->GetEventPosition()[1];
  if (!CurrentRenderer || !CurrentRenderer->IsInViewport(x, y)) {
    m_state = Outside;
    return;
  }
  vtkProp* picked = PickedProp(m_handlePicker, x, y, CurrentRenderer);
  if (m_currentHandle) m_currentHandle->SetProperty(HandleProperty);
  m_currentHandle = vtkActor::SafeDownCast(picked);
  // Scaling starts from the centre handle alone; after a miss or on another handle the press is
  // left to other observers.
  if (!m_currentHandle || m_currentHandle != m_handles[6]) {
    m_state = Outside;
    return;
  }
  m_state = Scaling;
  HighlightOutline(true);
  m_handlePicker->GetPickPosition(LastPickPosition);
  ValidPick = 1;
  EventCallbackCommand->SetAbortFlag(1);
  StartInteraction();
  InvokeEvent(vtkCommand::StartInteractionEvent, nullptr);
}

void CCropBox::OnRightButtonUp() {
  // A release without a scaling press of its own (the box enabled in between) ends nothing.
  if (m_state == Outside || m_state == Start) return;
  m_state = Start;
  HighlightOutline(false);
  SizeHandles();
  EventCallbackCommand->SetAbortFlag(1);
  EndInteraction();
  InvokeEvent(vtkCommand::EndInteractionEvent, nullptr);
}

void CCropBox::OnMouseMove() {
  if (m_state == Start || m_state == Outside || !CurrentRenderer) return;
  vtkCamera* camera = CurrentRenderer->GetActiveCamera();
  if (!camera) return;
  const int x = Interactor->GetEventPosition()[0];
  const int y = Interactor->GetEventPosition()[1];
  const int* last = Interactor->GetLastEventPosition();

  // Both pointer positions at the depth of the last pick.
  double display[3], from[4], to[4];
  // A pointer position has no depth of its own, so both borrow that of the pick. Their difference
  // is then the drag in world units.
  ComputeWorldToDisplay(LastPickPosition[0], LastPickPosition[1], LastPickPosition[2], display);
  ComputeDisplayToWorld(last[0], last[1], display[2], from);
  ComputeDisplayToWorld(x, y, display[2], to);

  if (m_state == Moving && m_currentHandle) {
    if (RotationEnabled && m_currentHandle == m_faceActor) {
      double normal[3];
      camera->GetViewPlaneNormal(normal);
      Rotate(x, y, from, to, normal);
    } else if (TranslationEnabled) {
      if (m_currentHandle == m_handles[6]) {
        Translate(from, to);
      } else if (ScalingEnabled) {
        // Moving one face changes the size as well as the position, so it needs both
        // TranslationEnabled and ScalingEnabled; the centre handle needs just the first.
        for (int h = 0; h < 6; ++h)
          if (m_currentHandle == m_handles[h]) MoveFaceOf(h, from, to);
      }
    }
  } else if (m_state == Scaling && ScalingEnabled) {
    Scale(from, to, x, y);
  }
  EventCallbackCommand->SetAbortFlag(1);
  InvokeEvent(vtkCommand::InteractionEvent, nullptr);
}

// --- geometry ----------------------------------------------------------------------------------

void CCropBox::GetPoint(int index, double point[3]) const {
  // An index outside 0 to 14 leaves point as it was.
  if (index < 0 || index > 14) return;
  m_points->GetPoint(index, point);
}

void CCropBox::PlaceWidget(double bounds[6]) {
  double adjusted[6], centre[3];
  // VTK scales the bounds about their centre by PlaceFactor here, so the box can differ from the
  // bounds passed in.
  AdjustBounds(bounds, adjusted, centre);
  const double& x0 = adjusted[0];
  const double& x1 = adjusted[1];
  const double& y0 = adjusted[2];
  const double& y1 = adjusted[3];
  const double& z0 = adjusted[4];
  const double& z1 = adjusted[5];
  // kFaces, kFaceMoves and kMidpoints rely on this corner order: 0 to 3 run round the z0 face, and
  // 4 to 7 lie opposite them at z1.
  const double corners[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                                {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  for (int i = 0; i < 8; ++i) m_points->SetPoint(i, corners[i]);
  for (int i = 0; i < 6; ++i) InitialBounds[i] = adjusted[i];
  // The diagonal of the box: sides of 2, 3 and 6 give sqrt(4 + 9 + 36) = 7.
  InitialLength = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
  for (int i = 0; i < 3; ++i) LastPickPosition[i] = centre[i];
  ValidPick = 1;
  PositionHandles();
  ComputeNormals();
  SizeHandles();
}

// Derives points 8 to 14 from the corners, so a method that moves corners must call it afterwards.
// For example, the -x centre is the middle of corners 0 and 7, which lie diagonally across that
// face.
void CCropBox::PositionHandles() {
  for (int i = 0; i < 7; ++i) {
    double a[3], b[3], mid[3];
    m_points->GetPoint(kMidpoints[i][0], a);
    m_points->GetPoint(kMidpoints[i][1], b);
    Midpoint(a, b, mid);
    m_points->SetPoint(8 + i, mid);
    m_spheres[i]->SetCenter(mid);
  }
  // SetPoint does not update the modification time, so without these calls VTK could go on drawing
  // the old shape.
  m_points->Modified();
  m_facePolyData->Modified();
  m_hexPolyData->Modified();
  GenerateOutline();
}

void CCropBox::GenerateOutline() {
  vtkCellArray* lines = m_outlinePolyData->GetLines();
  lines->Reset();
  if (OutlineCursorWires) {
    // Joins opposite face centres, 8-9, 10-11 and 12-13: three wires that cross in the centre of
    // the box.
    for (vtkIdType first : {8, 10, 12}) {
      const vtkIdType line[2] = {first, first + 1};
      lines->InsertNextCell(2, line);
    }
  }
  m_outlinePolyData->Modified();
}

void CCropBox::SizeHandles() {
  // The base method is hidden by this one, hence the full name. With a valid pick and a renderer
  // its result depends on the view at LastPickPosition, so the radii are refreshed after a drag.
  const double radius = vtk3DWidget::SizeHandles(0.8);
  for (vtkSphereSource* sphere : m_spheres) sphere->SetRadius(radius);
}

void CCropBox::ComputeNormals() {
  double p0[3], p1[3], p3[3], p4[3];
  m_points->GetPoint(0, p0);
  m_points->GetPoint(1, p1);
  m_points->GetPoint(3, p3);
  m_points->GetPoint(4, p4);
  // Corner 0 belongs to the -x, -y and -z faces, so the edges ending there point out of them:
  // corners (0,0,0) and (2,0,0) give (-2,0,0), normalized to (-1,0,0). An edge without length
  // stays zero, which GetDirection handles.
  for (int i = 0; i < 3; ++i) {
    m_normals[0][i] = p0[i] - p1[i];
    m_normals[2][i] = p0[i] - p3[i];
    m_normals[4][i] = p0[i] - p4[i];
  }
  for (int k = 0; k < 6; k += 2) {
    vtkMath::Normalize(m_normals[k]);
    for (int i = 0; i < 3; ++i) m_normals[k + 1][i] = -m_normals[k][i];
  }
}

void CCropBox::GetPlanes(vtkPlanes* planes) {
  if (!planes) return;
  ComputeNormals();
  vtkPoints* centres = vtkPoints::New(VTK_DOUBLE);
  vtkDoubleArray* normals = vtkDoubleArray::New();
  centres->SetNumberOfPoints(6);
  normals->SetNumberOfComponents(3);
  normals->SetNumberOfTuples(6);
  // With outward normals vtkPlanes is negative inside the box; InsideOut swaps the sides.
  const double sign = InsideOut ? -1.0 : 1.0;
  for (int i = 0; i < 6; ++i) {
    double p[3];
    m_points->GetPoint(8 + i, p);
    centres->SetPoint(i, p);
    const double n[3] = {sign * m_normals[i][0], sign * m_normals[i][1], sign * m_normals[i][2]};
    normals->SetTuple(i, n);
  }
  planes->SetPoints(centres);
  planes->SetNormals(normals);
  centres->Delete();
  normals->Delete();
}

// Takes the centres in the order -x, +x, -y, +y, -z, +z. The three pairs must share one middle,
// since the centre of the box comes from the first pair alone.
void CCropBox::SetFromFaceCenters(const double c[6][3]) {
  double centre[3];
  Midpoint(c[0], c[1], centre);
  double n[6][3];
  for (int i = 0; i < 3; ++i) {
    n[0][i] = c[0][i] - c[1][i];
    n[2][i] = c[2][i] - c[3][i];
    n[4][i] = c[4][i] - c[5][i];
  }
  const double lx = vtkMath::Normalize(n[0]);
  const double ly = vtkMath::Normalize(n[2]);
  const double lz = vtkMath::Normalize(n[4]);
  for (int k = 0; k < 6; k += 2)
    for (int i = 0; i < 3; ++i) n[k + 1][i] = -n[k][i];

  double corner[8][3];
  for (int i = 0; i < 3; ++i) {
    // Half of the three edge vectors leads from the centre to corner 0; the others follow along
    // the edges or by mirroring. For a box from (0,0,0) to (4,2,6) the centre is (2,1,3), corner 0
    // is (2-2, 1-1, 3-3), and corner 6 is its mirror image (4,2,6).
    corner[0][i] = centre[i] + 0.5 * (lx * n[0][i] + ly * n[2][i] + lz * n[4][i]);
    corner[4][i] = corner[0][i] + lz * n[5][i];
    corner[1][i] = corner[0][i] + lx * n[1][i];
    corner[5][i] = corner[1][i] + lz * n[5][i];
    corner[3][i] = corner[0][i] + ly * n[3][i];
    corner[7][i] = corner[3][i] + lz * n[5][i];
    corner[6][i] = 2.0 * centre[i] - corner[0][i];
    corner[2][i] = corner[6][i] + lz * n[4][i];
  }
  for (int k = 0; k < 8; ++k) m_points->SetPoint(k, corner[k]);
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 3; ++i) m_normals[k][i] = n[k][i];
  InitialLength = std::sqrt(vtkMath::Distance2BetweenPoints(corner[6], corner[0]));

  for (int i = 0; i < 3; ++i) LastPickPosition[i] = centre[i];
  ValidPick = 1;
  for (int k = 0; k < 6; ++k) {
    m_points->SetPoint(8 + k, c[k]);
    m_spheres[k]->SetCenter(c[k][0], c[k][1], c[k][2]);
  }
  m_points->SetPoint(14, centre);
  m_spheres[6]->SetCenter(centre);
  m_points->Modified();
  m_facePolyData->Modified();
  m_hexPolyData->Modified();
  GenerateOutline();
  SizeHandles();
}

// --- moves -------------------------------------------------------------------------------------

void CCropBox::Translate(const double from[3], const double to[3]) {
  const double v[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  for (int k = 0; k < 8; ++k) {
    double p[3];
    m_points->GetPoint(k, p);
    for (int i = 0; i < 3; ++i) p[i] += v[i];
    m_points->SetPoint(k, p);
  }
  PositionHandles();
}

// dir comes in as the start direction and leaves as the direction to move in. na is used if it is
// not zero, otherwise nb x nc; if the three are zero, dir stays as it was.
void CCropBox::GetDirection(const double na[3], const double nb[3], const double nc[3],
                            double dir[3]) {
  if (!IsZero(na)) {
    for (int i = 0; i < 3; ++i) dir[i] = na[i];
  } else if (!IsZero(nb) && !IsZero(nc)) {
    vtkMath::Cross(nb, nc, dir);
  } else if (!IsZero(nb)) {
    double t[3];
    // For a unit nb, (nb x dir) x nb is dir without its part along nb, so the result is at right
    // angles to nb. A start of (-1,0,0) with nb (0,0,-1) gives t = (0,1,0) and again (-1,0,0).
    vtkMath::Cross(nb, dir, t);
    vtkMath::Cross(t, nb, dir);
  } else if (!IsZero(nc)) {
    double t[3];
    vtkMath::Cross(nc, dir, t);
    vtkMath::Cross(t, nc, dir);
  }
}

void CCropBox::MoveFaceOf(int handle, const double from[3], const double to[3]) {
  const FaceMove& move = kFaceMoves[handle];
  // Rotate moves the corners without refreshing m_normals, so they are computed anew before use.
  ComputeNormals();
  double dir[3] = {move.start[0], move.start[1], move.start[2]};
  GetDirection(m_normals[move.normals[0]], m_normals[move.normals[1]],
               m_normals[move.normals[2]], dir);
  MoveFace(from, to, dir, move.axis, move.corners);
}

void CCropBox::MoveFace(const double from[3], const double to[3], const double direction[3],
                        int axis, const int corners[4]) {
  double dir[3] = {direction[0], direction[1], direction[2]};
  if (vtkMath::Normalize(dir) == 0.0) return;
  const double v[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  // Just the part of the drag along the face direction counts: a drag of (3,4,0) with dir (1,0,0)
  // gives t = 3. A positive t moves the face outwards.
  double t = vtkMath::Dot(dir, v);
  double low[3], high[3];
  m_points->GetPoint(8 + 2 * axis, low);
  m_points->GetPoint(9 + 2 * axis, high);
  const double extent = std::sqrt(vtkMath::Distance2BetweenPoints(low, high));
  // A limit of 10 and an extent of 8 cut t = 5 to 2. If the box already exceeds the limit, the
  // difference is negative and the face is drawn inwards.
  if (LimitExtents) t = std::min(t, MaximumExtents[axis] - extent);
  // The face stops a voxel before its opposite face, so that the box never flattens or turns
  // inside out (a box already thinner may only grow).
  const double thinnest = std::max({m_voxelSpacing[0], m_voxelSpacing[1], m_voxelSpacing[2]});
  // Extent 5 and a largest spacing of 1 allow t down to -4; extent 0.5 allows nothing below 0.
  // This comes after the upper limit, so the minimum thickness has the last word.
  t = std::max(t, -std::max(extent - thinnest, 0.0));
  if (t == 0.0) return;
  for (int k = 0; k < 4; ++k) {
    double p[3];
    m_points->GetPoint(corners[k], p);
    for (int i = 0; i < 3; ++i) p[i] += t * dir[i];
    m_points->SetPoint(corners[k], p);
  }
  PositionHandles();
}

void CCropBox::Scale(const double*, const double*, int, int y) {
  // The factor applies per mouse event, whatever the distance, and so it compounds: ten upward
  // events without a limit enlarge the box by 1.03^10, about 1.34.
  const double factor = y > Interactor->GetLastEventPosition()[1] ? 1.03 : 0.97;
  double centre[3];
  m_points->GetPoint(14, centre);
  for (int k = 0; k < 8; ++k) {
    double p[3];
    m_points->GetPoint(k, p);
    for (int i = 0; i < 3; ++i) {
      double offset = factor * (p[i] - centre[i]);
      if (LimitExtents) {
        const double half = 0.5 * MaximumExtents[i];
        // A limit of 10 gives half = 5, so an offset of 4.9 * 1.03 = 5.047 is cut to 5. The limit
        // must not be negative, because std::clamp needs its lower bound first.
        offset = std::clamp(offset, -half, half);
      }
      p[i] = centre[i] + offset;
    }
    m_points->SetPoint(k, p);
  }
  PositionHandles();
}

void CCropBox::Rotate(int x, int y, const double from[3], const double to[3],
                      const double viewPlaneNormal[3]) {
  const double v[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  double axis[3];
  vtkMath::Cross(v, viewPlaneNormal, axis);
  if (vtkMath::Normalize(axis) == 0.0) return;
  const int* last = Interactor->GetLastEventPosition();
  const int* size = CurrentRenderer->GetSize();
  const double diagonal2 = double(size[0]) * size[0] + double(size[1]) * size[1];
  if (diagonal2 <= 0.0) return;
  const double dx = x - last[0], dy = y - last[1];
  // A drag as long as the renderer's diagonal is one full turn: 100 pixels at 800 x 600, where the
  // diagonal is 1000, turn the box by 36 degrees.
  const double angle = 360.0 * std::sqrt((dx * dx + dy * dy) / diagonal2);
  double centre[3];
  m_points->GetPoint(14, centre);
  m_transform->Identity();
  // VTK applies the step added last to a point first: the centre goes to the origin, the rotation
  // happens there, and then the box is put back.
  m_transform->Translate(centre[0], centre[1], centre[2]);
  m_transform->RotateWXYZ(angle, axis);
  m_transform->Translate(-centre[0], -centre[1], -centre[2]);
  for (int k = 0; k < 8; ++k) {
    double p[3], q[3];
    m_points->GetPoint(k, p);
    m_transform->TransformPoint(p, q);
    m_points->SetPoint(k, q);
  }
  PositionHandles();
}

// --- highlighting ------------------------------------------------------------------------------

int CCropBox::HighlightHandle(vtkProp* prop) {
  m_hexActor->SetProperty(OutlineProperty);
  m_outlineActor->SetProperty(OutlineProperty);
  if (m_currentHandle) m_currentHandle->SetProperty(HandleProperty);
  m_currentHandle = vtkActor::SafeDownCast(prop);
  if (!m_currentHandle) return -1;
  m_currentHandle->SetProperty(SelectedHandleProperty);
  for (int i = 0; i < 6; ++i)
    if (m_currentHandle == m_handles[i]) return i;
  if (m_currentHandle == m_handles[6]) HighlightOutline(true);
  return -1;
}

// An index outside 0 to 5 hides the highlight but leaves m_currentHandle alone; HighlightHandle
// clears that.
void CCropBox::HighlightFace(int face) {
  if (face < 0 || face > 5) {
    m_faceActor->SetProperty(m_faceProperty);
    m_currentFace = -1;
    return;
  }
  vtkCellArray* cells = vtkCellArray::New();
  cells->InsertNextCell(4, kFaces[face]);
  m_facePolyData->SetPolys(cells);
  cells->Delete();
  m_facePolyData->Modified();
  m_faceActor->SetProperty(m_selectedFaceProperty);
  m_currentFace = face;
  // A handle that is already current is kept, so dragging it moves its face instead of turning the
  // box.
  if (!m_currentHandle) m_currentHandle = m_faceActor;
}

void CCropBox::HighlightOutline(bool highlight) {
  vtkProperty* property = highlight ? SelectedOutlineProperty : OutlineProperty;
  m_hexActor->SetProperty(property);
  m_outlineActor->SetProperty(property);
}

// --- the shared crop box -----------------------------------------------------------------------

void CCropBox::SetCropBoxData(CropBoxObs* owner, const std::shared_ptr<CropBoxData>& data) {
  // Leaving the old data first also covers a second call with the same data, which could otherwise
  // register the box twice.
  if (auto old = m_data.lock()) old->RemoveObserver(this);
  // The owner is a plain pointer that OnCropBoxChanged calls, so it must stay alive until the box
  // is gone or another owner or null is set.
  m_owner = owner;
  m_data = data;
  if (data) data->AddObserver(this);
}

// The box is not rebuilt here. UpdateFromCropData maps voxels with the new frame from its next
// call on, and MoveFace takes the largest spacing as the minimum thickness.
void CCropBox::SetVoxelFrame(const double origin[3], const double spacing[3]) {
  for (int i = 0; i < 3; ++i) {
    m_voxelOrigin[i] = origin[i];
    m_voxelSpacing[i] = spacing[i];
  }
}

bool CCropBox::UpdateFromCropData() {
  std::shared_ptr<CropBoxData> data = m_data.lock();
  if (!data) return false;
  // Must hold at least 18 values: x, y and z for the six faces in the order SetFromFaceCenters
  // expects. On one axis, origin -50, spacing 0.5 and voxel 120 give -50 + 60 = 10.
  const auto& voxels = data->GetFacePoints();
  double centres[6][3];
  for (int k = 0; k < 6; ++k)
    for (int i = 0; i < 3; ++i)
      centres[k][i] = m_voxelOrigin[i] + voxels[3 * k + i] * m_voxelSpacing[i];
  SetFromFaceCenters(centres);
  return true;
}

void CCropBox::OnCropBoxChanged() {
  // The box is updated before the owner is told, so the owner finds the new geometry. The owner is
  // told even if the data is gone.
  UpdateFromCropData();
  if (m_owner) m_owner->OnCropBoxChanged();
}

void CCropBox::AddCropObservers(vtkCommand* command) {
  if (!command) return;
  // Both ends of the range are included. The one command serves these events and the two below, so
  // it has to tell them apart by the event id.
  for (unsigned long event = kFirstCropEvent; event <= kLastCropEvent; ++event)
    AddObserver(event, command, 0.0f);
  AddObserver(vtkCommand::EndInteractionEvent, command, 0.0f);
  AddObserver(vtkCommand::InteractionEvent, command, 0.0f);
}
