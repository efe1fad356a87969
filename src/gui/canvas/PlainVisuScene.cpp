/*
 * Shows one loaded volume in panels, each either a slice view along one of three axes or a ray
 * cast 3D view. The slice views share one image, one window and level, and one slice index per
 * axis, so a change made in one panel shows in the others it concerns. AttachView builds a panel's
 * renderer, camera and interactor style; the style turns mouse events into calls of the scene's
 * setters, which update the shared state and the labels. SetSlice redraws the views of its axis
 * itself, while SetWindowLevel leaves the redraw to its caller, usually through Render2D. The
 * panels are held as plain pointers, so each must be detached while it still exists.
 */
#include "gui/canvas/PlainVisuScene.h"

#include <vtkCamera.h>
#include <vtkColorTransferFunction.h>
#include <vtkCornerAnnotation.h>
#include <vtkFixedPointVolumeRayCastMapper.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageData.h>
#include <vtkImageProperty.h>
#include <vtkImageShrink3D.h>
#include <vtkImageSlice.h>
#include <vtkImageSliceMapper.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkObjectFactory.h>
#include <vtkPiecewiseFunction.h>
#include <vtkPointData.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkShortArray.h>
#include <vtkSmartPointer.h>
#include <vtkTextProperty.h>
#include <vtkVolume.h>
#include <vtkVolumeProperty.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/canvas/VtkGLPanel.h"
#include "gui/views/ViewKinds.h"

// What one panel shows. An axis of 0 to 2 marks a slice view, which has the mapper, slice and
// annotation; -1 marks a 3D view, which has only the volume, so those three pointers are null
// there.
struct PlainVisuScene::View {
  VtkGLPanel* panel = nullptr;
  int kind = 0;
  int axis = -1;
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkImageSliceMapper> sliceMapper;
  vtkSmartPointer<vtkImageSlice> slice;
  vtkSmartPointer<vtkCornerAnnotation> annotation;
  vtkSmartPointer<vtkVolume> volume;
  vtkSmartPointer<vtkInteractorObserver> style;
};

struct PlainVisuScene::Impl {
  vtkSmartPointer<vtkImageData> image;
  vtkSmartPointer<vtkImageProperty> property;
  // Zero-based slice index per axis, shared by all views of that axis and kept while none is
  // attached.
  int slice[3] = {0, 0, 0};
  std::vector<std::unique_ptr<View>> views;
  // The 3D rendering's input: the volume averaged down to at most 256 voxels along each axis,
  // made once when the first 3D view needs it.
  vtkSmartPointer<vtkImageData> image3D;
};

// 2D interaction of a slice view: wheel steps the slice, left drag changes the window (right
// and left: contrast; up and down: brightness), right drag zooms, middle drag pans.
class SceneSliceStyle : public vtkInteractorStyle {
 public:
  static SceneSliceStyle* New();
  vtkTypeMacro(SceneSliceStyle, vtkInteractorStyle);

  // Not owned. AttachView sets it before the style receives events, and the scene's destructor
  // takes the styles off their interactors, so that none calls a scene that is gone.
  PlainVisuScene* scene = nullptr;
  int axis = 2;

  void OnMouseWheelForward() override { Step(+1); }
  void OnMouseWheelBackward() override { Step(-1); }
  void OnLeftButtonDown() override { Start(kWindowLevel); }
  void OnLeftButtonUp() override { m_mode = kNone; }
  void OnRightButtonDown() override { Start(kZoom); }
  void OnRightButtonUp() override { m_mode = kNone; }
  void OnMiddleButtonDown() override { Start(kPan); }
  void OnMiddleButtonUp() override { m_mode = kNone; }
  void OnMouseMove() override;
  void OnChar() override {}  // no toolkit shortcuts (they quit, wireframe ...)

 private:
  // One drag at a time: pressing a second button replaces the running mode, and releasing either
  // button ends it.
  enum Mode { kNone, kWindowLevel, kZoom, kPan };
  void Start(Mode mode) {
    m_mode = mode;
    int* p = GetInteractor()->GetEventPosition();
    m_start[0] = p[0];
    m_start[1] = p[1];
    // The window drag is computed from these starting values at every move, so returning the
    // pointer to where it was pressed restores the window exactly. Zoom and pan work from the
    // previous event's position instead.
    scene->GetWindowLevel(m_startWindow, m_startLevel);
  }
  // SetSlice clamps the index, so a wheel step past either end stays on the last slice there. It
  // does not call Notify, which is why that is done here.
  void Step(int delta) {
    scene->SetSlice(axis, scene->GetSlice(axis) + delta);
    scene->Notify();
  }
  Mode m_mode = kNone;
  int m_start[2] = {0, 0};
  double m_startWindow = 1.0, m_startLevel = 0.0;
};
vtkStandardNewMacro(SceneSliceStyle);

void SceneSliceStyle::OnMouseMove() {
  vtkRenderWindowInteractor* in = GetInteractor();
  if (!in || m_mode == kNone) return;
  const int* p = in->GetEventPosition();
  const int* last = in->GetLastEventPosition();
  const int* size = in->GetRenderWindow()->GetSize();
  // Zoom and pan need the renderer under the pointer; without one they do nothing, while the
  // window drag goes on.
  FindPokedRenderer(p[0], p[1]);
  vtkRenderer* renderer = GetCurrentRenderer();
  if (m_mode == kWindowLevel) {
    // Dragging across a quarter of the window changes the value by one whole starting width: from
    // a width of 2000, a quarter to the right gives dx = 1 and a width of 4000. The same distance
    // to the left gives 0, which is raised to 1. The max calls keep a window of zero size from
    // dividing by zero.
    const double dx = 4.0 * (p[0] - m_start[0]) / std::max(1, size[0]);
    const double dy = 4.0 * (p[1] - m_start[1]) / std::max(1, size[1]);
    const double scale = std::max(1.0, std::fabs(m_startWindow));
    const double window = std::max(1.0, m_startWindow + dx * scale);
    // Dragging up brightens: the level goes down.
    const double level = m_startLevel - dy * scale;
    scene->SetWindowLevel(window, level);
    scene->Render2D();
    scene->Notify();
  } else if (renderer && m_mode == kZoom) {
    // Each pixel upwards magnifies by one percent: 10 pixels give a factor of about 1.105, and a
    // parallel scale of 100 falls to about 90.5. The scale is half the visible height, so a
    // smaller one shows the image larger. Only this view is redrawn, as the zoom belongs to its
    // own camera.
    const double factor = std::pow(1.01, p[1] - last[1]);
    renderer->GetActiveCamera()->SetParallelScale(renderer->GetActiveCamera()->GetParallelScale() / factor);
    in->GetRenderWindow()->Render();
  } else if (renderer && m_mode == kPan) {
    vtkCamera* camera = renderer->GetActiveCamera();
    double focal[4], point[4], moved[4];
    camera->GetFocalPoint(focal);
    // The focal point's display depth is needed to turn the two pointer positions into world
    // points on the same plane.
    ComputeWorldToDisplay(focal[0], focal[1], focal[2], point);
    ComputeDisplayToWorld(p[0], p[1], point[2], moved);
    double before[4];
    ComputeDisplayToWorld(last[0], last[1], point[2], before);
    // Previous minus current: the camera goes against the pointer, so the image follows it.
    double delta[3] = {before[0] - moved[0], before[1] - moved[1], before[2] - moved[2]};
    double position[3];
    camera->GetPosition(position);
    // Focal point and position move by the same amount, which keeps the viewing direction; moving
    // one alone would tilt the slice.
    camera->SetFocalPoint(focal[0] + delta[0], focal[1] + delta[1], focal[2] + delta[2]);
    camera->SetPosition(position[0] + delta[0], position[1] + delta[1], position[2] + delta[2]);
    in->GetRenderWindow()->Render();
  }
}

namespace {

// Camera direction and view-up per slicing axis: axial from the feet with the anterior side up,
// coronal from the front, sagittal from the patient's left, the patient's right on screen left.
void ViewDirection(int axis, double* direction, double* up) {
  // Indexed by slicing axis. The screen's right is direction cross up: for axis 0, (-1,0,0) x
  // (0,0,1) = (0,1,0), so +y runs to the right, where kEdgeLetters puts P. A change to either
  // table has to be matched in those letters.
  static const double kDirections[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static const double kUps[3][3] = {{0, 0, 1}, {0, 0, 1}, {0, -1, 0}};
  for (int i = 0; i < 3; ++i) {
    direction[i] = kDirections[axis][i];
    up[i] = kUps[axis][i];
  }
}

// Orientation letters on the four edges (left, right, bottom, top).
const char* const kEdgeLetters[3][4] = {{"A", "P", "I", "S"}, {"R", "L", "I", "S"}, {"R", "L", "P", "A"}};

}  // namespace

PlainVisuScene::PlainVisuScene(std::shared_ptr<const LoadedVolume> volume)
    : m_volume(std::move(volume)), m_impl(new Impl) {
  const LoadedVolume& v = *m_volume;
  m_impl->image = vtkSmartPointer<vtkImageData>::New();
  m_impl->image->SetDimensions(v.dimensions);
  m_impl->image->SetSpacing(v.spacing);
  m_impl->image->SetOrigin(v.origin);
  vtkNew<vtkShortArray> scalars;
  // The voxels stay owned by the loaded volume, which the scene keeps alive.
  scalars->SetArray(const_cast<int16_t*>(v.voxels.data()), v.VoxelCount(), 1);
  scalars->SetName("voxels");
  m_impl->image->GetPointData()->SetScalars(scalars);

  m_impl->property = vtkSmartPointer<vtkImageProperty>::New();
  m_impl->property->SetInterpolationTypeToLinear();
  // A volume without a positive window width gets 2000 around 400. SetBrightnessContrast uses the
  // same fallbacks, so that 50 / 50 gives back this opening window; the two places must agree.
  double width = v.windowWidth > 0 ? v.windowWidth : 2000.0;
  m_impl->property->SetColorWindow(width);
  m_impl->property->SetColorLevel(v.windowWidth > 0 ? v.windowCentre : 400.0);
  // Opens at the middle: 512 slices give index 256.
  for (int axis = 0; axis < 3; ++axis) m_impl->slice[axis] = v.dimensions[axis] / 2;
}

PlainVisuScene::~PlainVisuScene() { DetachAll(); }

bool PlainVisuScene::CanShow(int viewKind) {
  return SliceAxisOf(viewKind) >= 0 || ViewKindInMask(viewKind, ViewKinds3D);
}

int PlainVisuScene::SliceAxisOf(int viewKind) {
  switch (viewKind) {
    case kViewKindSagittal: case kViewKindOrient1: case kViewKindCrop1: return 0;
    case kViewKindCoronal: case kViewKindOrient2: case kViewKindCrop2: return 1;
    case kViewKindAxial: case kViewKindOrient3: case kViewKindCrop3: return 2;
    default: return -1;
  }
}

// Returns false and changes nothing when the panel is null or the kind cannot be shown. Otherwise
// any view the panel already has is removed first, so a panel carries at most one.
bool PlainVisuScene::AttachView(VtkGLPanel* panel, int viewKind) {
  if (!panel || viewKind == 0 || !CanShow(viewKind)) return false;
  DetachView(panel);
  auto view = std::make_unique<View>();
  view->panel = panel;
  view->kind = viewKind;
  view->axis = SliceAxisOf(viewKind);
  view->renderer = vtkSmartPointer<vtkRenderer>::New();
  view->renderer->SetBackground(0, 0, 0);
  vtkCamera* camera = view->renderer->GetActiveCamera();
  const LoadedVolume& v = *m_volume;
  double bounds[6];
  m_impl->image->GetBounds(bounds);
  const double centre[3] = {(bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2,
                            (bounds[4] + bounds[5]) / 2};
  if (view->axis >= 0) {
    view->sliceMapper = vtkSmartPointer<vtkImageSliceMapper>::New();
    view->sliceMapper->SetInputData(m_impl->image);
    view->sliceMapper->SetOrientation(view->axis);
    view->sliceMapper->SetSliceNumber(m_impl->slice[view->axis]);
    view->sliceMapper->BorderOn();
    view->slice = vtkSmartPointer<vtkImageSlice>::New();
    view->slice->SetMapper(view->sliceMapper);
    // The shared property is what makes one window change reach every slice view.
    view->slice->SetProperty(m_impl->property);
    view->renderer->AddViewProp(view->slice);
    double direction[3], up[3];
    ViewDirection(view->axis, direction, up);
    camera->ParallelProjectionOn();
    camera->SetFocalPoint(centre);
    // In a parallel projection the distance does not change the image's size; it only has to leave
    // room for the slices. With the clipping range of 1 to 2000 set below, a slice may lie up to
    // 999 units in front of the volume's centre or 1000 behind it.
    const double distance = 1000.0;
    camera->SetPosition(centre[0] - direction[0] * distance, centre[1] - direction[1] * distance,
                        centre[2] - direction[2] * distance);
    camera->SetViewUp(up);
    // Fit the slice: half its extent along the screen's vertical or, scaled by the window's
    // aspect at render time, its horizontal extent.
    const int h = view->axis == 2 ? 1 : 2, w = view->axis == 0 ? 1 : 0;
    // Vertical and horizontal image axes are z and y for sagittal, z and x for coronal, y and x
    // for axial.
    const double extentV = v.dimensions[h] * v.spacing[h], extentH = v.dimensions[w] * v.spacing[w];
    const int* size = panel->GetRenderWindow()->GetSize();
    const double aspect = size[1] > 0 ? static_cast<double>(size[0]) / size[1] : 1.0;
    // The larger need wins. A slice of 256 by 256 units in a 400 by 800 window has aspect 0.5, so
    // its width asks for 256 / 0.5 = 512 units of height and the scale is 256: 512 units are
    // visible vertically and just 256 across. The floor of 1e-3 covers a window of zero width.
    camera->SetParallelScale(0.5 * std::max(extentV, extentH / std::max(aspect, 1e-3)));
    camera->SetClippingRange(1.0, 2.0 * distance);

    view->annotation = vtkSmartPointer<vtkCornerAnnotation>::New();
    view->annotation->SetMaximumFontSize(14);
    view->annotation->GetTextProperty()->SetColor(0.9, 0.9, 0.9);
    // Same order as the columns of kEdgeLetters.
    const int edges[4] = {vtkCornerAnnotation::LeftEdge, vtkCornerAnnotation::RightEdge,
                          vtkCornerAnnotation::LowerEdge, vtkCornerAnnotation::UpperEdge};
    for (int edge = 0; edge < 4; ++edge)
      view->annotation->SetText(edges[edge], kEdgeLetters[view->axis][edge]);
    view->renderer->AddViewProp(view->annotation);

    vtkNew<SceneSliceStyle> style;
    style->scene = this;
    style->axis = view->axis;
    view->style = style;
  } else {
    if (!m_impl->image3D) {
      const int largest = std::max(v.dimensions[0], std::max(v.dimensions[1], v.dimensions[2]));
      // Rounded up so that the longest axis ends at 256 or fewer: 512 gives 2, and 513 gives 3,
      // hence 171 voxels. The one factor applies to all three axes, so a short axis is thinned as
      // well. Factor 1 uses the full image without a copy.
      const int factor = std::max(1, (largest + 255) / 256);
      if (factor == 1) {
        m_impl->image3D = m_impl->image;
      } else {
        vtkNew<vtkImageShrink3D> shrink;
        shrink->SetInputData(m_impl->image);
        shrink->SetShrinkFactors(factor, factor, factor);
        shrink->AveragingOn();
        shrink->Update();
        m_impl->image3D = shrink->GetOutput();
      }
    }
    vtkNew<vtkFixedPointVolumeRayCastMapper> mapper;
    mapper->SetInputData(m_impl->image3D);
    // Lets the mapper sample more coarsely to keep to the time allotted for a frame.
    mapper->SetAutoAdjustSampleDistances(1);
    vtkNew<vtkColorTransferFunction> colours;
    colours->AddRGBPoint(-1000, 0.0, 0.0, 0.0);
    colours->AddRGBPoint(150, 0.55, 0.25, 0.15);
    colours->AddRGBPoint(400, 0.88, 0.78, 0.62);
    colours->AddRGBPoint(1500, 1.0, 1.0, 0.95);
    vtkNew<vtkPiecewiseFunction> opacity;
    // Values up to 180 are fully transparent, so the darker colours below that do not show. From
    // there opacity rises linearly: 340, halfway to 500, gets 0.175. These curves are fixed and do
    // not follow the slice views' window.
    opacity->AddPoint(-1000, 0.0);
    opacity->AddPoint(180, 0.0);
    opacity->AddPoint(500, 0.35);
    opacity->AddPoint(1500, 0.85);
    vtkNew<vtkVolumeProperty> property;
    property->SetColor(colours);
    property->SetScalarOpacity(opacity);
    property->SetInterpolationTypeToLinear();
    property->ShadeOn();
    property->SetAmbient(0.3);
    property->SetDiffuse(0.7);
    property->SetSpecular(0.2);
    view->volume = vtkSmartPointer<vtkVolume>::New();
    view->volume->SetMapper(mapper);
    view->volume->SetProperty(property);
    view->renderer->AddVolume(view->volume);
    view->renderer->SetBackground(0.1, 0.1, 0.16);
    // Face view from the front, the head up.
    camera->SetFocalPoint(centre);
    camera->SetPosition(centre[0], centre[1] - 1000.0, centre[2]);
    camera->SetViewUp(0, 0, 1);
    // Keeps the direction set above but moves the camera to the distance that fits the volume, so
    // the 1000 only says which side to look from.
    view->renderer->ResetCamera();
    camera->Azimuth(-30.0);
    camera->Elevation(10.0);
    // The two turns change the depths the volume spans, so the clipping planes are computed again.
    view->renderer->ResetCameraClippingRange();
    vtkNew<vtkInteractorStyleTrackballCamera> style;
    view->style = style;
  }
  panel->GetRenderWindow()->AddRenderer(view->renderer);
  panel->GetInteractor()->SetInteractorStyle(view->style);
  m_impl->views.push_back(std::move(view));
  const int axis = m_impl->views.back()->axis;
  // The view must be in the list by now, since SetSlice finds its views there; this call writes
  // the new view's slice and window labels.
  if (axis >= 0) SetSlice(axis, m_impl->slice[axis]);
  panel->Render();
  return true;
}

// Does nothing for a panel without a view. The panel's window and interactor are used here, and
// neither is redrawn.
void PlainVisuScene::DetachView(VtkGLPanel* panel) {
  auto& views = m_impl->views;
  for (auto it = views.begin(); it != views.end();) {
    if ((*it)->panel == panel) {
      panel->GetRenderWindow()->RemoveRenderer((*it)->renderer);
      panel->GetInteractor()->SetInteractorStyle(nullptr);
      it = views.erase(it);
    } else {
      ++it;
    }
  }
}

// Ends because each call erases at least the front view. The panel pointer is passed by value, so
// it outlasts the erased entry.
void PlainVisuScene::DetachAll() {
  while (!m_impl->views.empty()) DetachView(m_impl->views.front()->panel);
}

int PlainVisuScene::GetSliceCount(int axis) const {
  return (axis >= 0 && axis < 3) ? m_volume->dimensions[axis] : 0;
}

int PlainVisuScene::GetSlice(int axis) const {
  return (axis >= 0 && axis < 3) ? m_impl->slice[axis] : 0;
}

void PlainVisuScene::SetSlice(int axis, int index) {
  if (axis < 0 || axis > 2) return;
  // With 300 slices, 305 becomes 299 and -1 becomes 0. With none, the inner min gives -1 and the
  // outer max still gives 0.
  index = std::max(0, std::min(index, GetSliceCount(axis) - 1));
  m_impl->slice[axis] = index;
  double width = 0, level = 0;
  GetWindowLevel(width, level);
  for (const auto& view : m_impl->views) {
    if (view->axis != axis) continue;
    view->sliceMapper->SetSliceNumber(index);
    char text[128];
    // The label counts from 1: index 149 of 300 reads "Slice 150 / 300".
    std::snprintf(text, sizeof text, "%s\nSlice %d / %d", GetViewKindKeyword(view->kind).c_str(),
                  index + 1, GetSliceCount(axis));
    view->annotation->SetText(vtkCornerAnnotation::UpperLeft, text);
    std::snprintf(text, sizeof text, "W %.0f  L %.0f", width, level);
    view->annotation->SetText(vtkCornerAnnotation::LowerLeft, text);
    view->panel->Render();
  }
}

// Widths below 1 are raised to 1, in the property and the label alike. Nothing is drawn here, so a
// caller can change the window and then redraw once.
void PlainVisuScene::SetWindowLevel(double width, double centre) {
  m_impl->property->SetColorWindow(std::max(1.0, width));
  m_impl->property->SetColorLevel(centre);
  char text[64];
  std::snprintf(text, sizeof text, "W %.0f  L %.0f", std::max(1.0, width), centre);
  for (const auto& view : m_impl->views)
    if (view->annotation) view->annotation->SetText(vtkCornerAnnotation::LowerLeft, text);
}

void PlainVisuScene::GetWindowLevel(double& width, double& centre) const {
  width = m_impl->property->GetColorWindow();
  centre = m_impl->property->GetColorLevel();
}

void PlainVisuScene::SetBrightnessContrast(double brightness, double contrast) {
  // 50 / 50 is the volume's own window; brightness moves the level over the window's width,
  // contrast narrows (above 50) or widens it.
  const LoadedVolume& v = *m_volume;
  const double baseWidth = v.windowWidth > 0 ? v.windowWidth : 2000.0;
  const double baseLevel = v.windowWidth > 0 ? v.windowCentre : 400.0;
  // Exponential, so equal steps of contrast scale the width by equal ratios: from 2000, a contrast
  // of 100 gives 500 and 0 gives 8000.
  const double width = baseWidth * std::pow(4.0, (50.0 - contrast) / 50.0);
  // Half the brightness range shifts the level by one base width: from level 400 and width 2000, a
  // brightness of 75 gives -600. Both values start from the volume's own window, so an earlier
  // mouse drag is replaced, not added to.
  const double level = baseLevel - (brightness - 50.0) / 50.0 * baseWidth;
  SetWindowLevel(width, level);
  Render2D();
}

// Leaves out the 3D views: they do not depend on the window, and casting their rays again would
// only cost time.
void PlainVisuScene::Render2D() {
  for (const auto& view : m_impl->views)
    if (view->axis >= 0) view->panel->Render();
}

void PlainVisuScene::RenderAll() {
  for (const auto& view : m_impl->views) view->panel->Render();
}
