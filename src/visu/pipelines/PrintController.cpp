/*
 * Makes the images printed for one 2D view: a series of slices, then a picture of each other view
 * that can show where the series cuts it. Bind ties the controller to a layout and its 2D views;
 * settings are kept by view pointer. CreateSlicedImages takes the range from the slicer, has the
 * maker cut and equalise the slices and then appends the reference images. For these,
 * GetReferenceLines reduces a pairing of view kinds to a function from series position to a point
 * in the other view, and turns that into pixel measures. Without a layout there are no reference
 * images.
 */
#include "visu/pipelines/PrintController.h"

#include <cmath>
#include <functional>

#include <vtkImageData.h>
#include <vtkRenderWindowInteractor.h>

#include "processing/FilterProgress.h"
#include "visu/core/CVisuManager.h"
#include "visu/context/LayoutImages.h"
#include "visu/core/VisuObserver.h"
#include "visu/interaction/CutPlanesSlicer.h"
#include "visu/interaction/CutPlanesSlicerCallback2D.h"
#include "visu/interaction/SlicedImageSeries.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/objects/CutPlaneLines.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {
// Passes progress on to `target` as offset + factor x value.
class ScaledProgress : public FilterProgress {
 public:
  // Fits a subtask's 0..1 into part of the whole bar: with offset 0 and factor 0.92, half done is
  // reported as 0.46. The sender's cancel pointer goes straight to the target, so a request to
  // stop gets back to the sender.
  ScaledProgress(FilterProgress* target, double offset, double factor)
      : m_target(target), m_offset(offset), m_factor(factor) {}
  void Notify(double* fraction, bool* cancel) override {
    if (!fraction || !m_target) return;
    double value = m_offset + m_factor * *fraction;
    m_target->Notify(&value, cancel);
  }

 private:
  FilterProgress* m_target;
  double m_offset, m_factor;
};

void Report(FilterProgress* progress, double value) {
  bool cancel = false;
  if (progress) progress->Notify(&value, &cancel);
}
}  // namespace

std::unique_ptr<CPrintController> CPrintController::New() {
  std::unique_ptr<CPrintController> controller(new CPrintController());
  controller->m_callback = CCutPlanesSlicerCallback2D::CreateSlicerCallback(controller.get());
  controller->m_slicer = CCutPlanesSlicer::Create(controller.get());
  if (!controller->m_callback || !controller->m_slicer) return nullptr;
  controller->m_ownMaker = std::make_unique<CSlicedImageSeries>(controller.get());
  controller->m_maker = controller->m_ownMaker.get();
  return controller;
}

// Asks the layout for its views, so the bound layout must still exist here. The observers come off
// before the callback is released.
CPrintController::~CPrintController() {
  if (m_callback) {
    if (m_layout)
      for (CPipelineWnd* view : m_layout->GetViews())
        if (dynamic_cast<CPipeline2D*>(view)) m_callback->RemoveObservers(view->GetInteractor());
    m_callback->Delete();
  }
  m_slicer.reset();
}

// Only the views in the layout at this moment get observers and a link back; a view added later
// gets neither from this call.
bool CPrintController::Bind(CVisuLayout* layout) {
  if (!layout) return false;
  m_layout = layout;
  for (CPipelineWnd* view : layout->GetViews()) {
    auto* v2 = dynamic_cast<CPipeline2D*>(view);
    if (!v2) continue;
    if (m_callback) m_callback->AddObservers(v2->GetInteractor());
    v2->SetPrintController(this);
  }
  return true;
}

CVisuManager* CPrintController::GetVisuManager() const {
  IViewManager* views = m_layout ? m_layout->GetVisuManager() : nullptr;
  return views ? views->GetCoreManager() : nullptr;
}

bool CPrintController::SetSlicedImagesSpacing(CPipeline2D* view, double spacing) {
  if (!view || spacing < 0) return false;
  // Stored before the layout check, so a spacing given ahead of Bind is kept; 0 is valid and hides
  // the lines.
  m_settings[view].spacing = spacing;
  if (!m_layout) return true;
  for (CPipelineWnd* other : m_layout->GetViews()) {
    auto* v2 = dynamic_cast<CPipeline2D*>(other);
    if (!v2 || v2 == view) continue;
    const int line = GetLineOfPipelineType(v2->GetPipelineType(), view->GetPipelineType());
    if (line >= 0) v2->ShowSlicingLines(line, spacing > 0);
  }
  return true;
}

bool CPrintController::SetSlabSpacing(CPipeline2D* view, double value) {
  if (!view || value < 0) return false;
  m_settings[view].slabSpacing = value;
  return true;
}

void CPrintController::RefreshOtherViews(CPipeline2D* view) {
  if (!m_layout) return;
  for (CPipelineWnd* other : m_layout->GetViews()) {
    auto* v2 = dynamic_cast<CPipeline2D*>(other);
    if (!v2 || v2 == view) continue;
    v2->PlaceSlicingLines(0);
    v2->Render(true);
  }
}

void CPrintController::NotifySlicerChanged(int /*line*/, CPipeline2D* view) {
  RefreshOtherViews(view);
}

bool CPrintController::CreateSlicedImages(CPipeline2D* view, CVisuImageContainerList& out,
                                          FilterProgress* progress) {
  if (!view || !m_maker || !m_slicer) return false;
  VisuFilterProgress applicationProgress(12);
  FilterProgress* sink = progress ? progress : &applicationProgress;
  Report(sink, 0.0);
  ScaledProgress slicing(sink, 0.0, 0.92);
  CVisuPositions positions[2];
  const int type = view->GetPipelineType();
  // The two curved kinds give whole-number positions, the others points in space; only the
  // matching fields are filled, and GetReferenceLines reads them by the same split.
  const bool ok =
      (type == PL_PANO || type == PL_PATH)
          ? m_slicer->GetRangeInt(view, &positions[0].position, &positions[1].position)
          : m_slicer->GetRange(view, positions[0].point, positions[1].point);
  if (!ok) return false;
  const Settings s = GetSettings(view);
  // The list may already hold earlier images, so the new slices are counted by difference: 3
  // before and 10 after means 7.
  const size_t before = out.size();
  if (!m_maker->MakeSlicedImages(view, positions, s.spacing, s.slabSpacing, out, &slicing))
    return false;
  // Done before the reference images join the list, so they are not part of what is equalised.
  m_maker->EqualiseSliceImages(out);
  Report(sink, 0.98);
  const bool referenced =
      AddReferenceImages(view, positions, static_cast<int>(out.size() - before), out);
  Report(sink, 1.0);
  return referenced;
}

bool CPrintController::AddReferenceImages(CPipeline2D* view, const CVisuPositions positions[2],
                                          int count, CVisuImageContainerList& out) {
  if (!m_layout) return true;
  bool ok = true;
  for (CPipelineWnd* window : m_layout->GetViews()) {
    auto* other = dynamic_cast<CPipeline2D*>(window);
    // A split container shows no picture of its own.
    if (!other || other == view || other->GetPipelineType() == PL_3D ||
        other->GetFrameState() == 1)
      continue;
    CVisuImageLines lines;
    const Reference kind = GetReferenceLines(view, other, positions, count, lines);
    if (kind == Reference::None) continue;
    std::vector<CVisuImageLines> drawn;
    // A plain reference leaves the list empty, so the picture carries no lines.
    if (kind == Reference::Lines) drawn.push_back(lines);
    CVisuImageContainer record;
    if (GetViewImage(other, true, drawn, record))
      out.push_back(record);
    else
      ok = false;
  }
  return ok;
}

// Chooses `at`, the unit and the line length for the pairing, samples `at` at 0 and 1, and
// converts the start, step and length into pixels. None means the view gets no picture, Plain a
// picture without lines.
CPrintController::Reference CPrintController::GetReferenceLines(
    CPipeline2D* sliced, CPipeline2D* other, const CVisuPositions positions[2], int count,
    CVisuImageLines& lines) const {
  lines = CVisuImageLines();
  if (!sliced || !other || !positions) return Reference::None;
  vtkImageData* image = other->GetInput();
  if (!image || image->GetNumberOfPoints() == 0) return Reference::None;
  const int s = sliced->GetPipelineType(), o = other->GetPipelineType();
  const bool curvedSeries = s == PL_PANO || s == PL_PATH;
  if (curvedSeries && o == PL_Z) return Reference::Plain;
  const int line = GetLineOfPipelineType(o, s);
  if (line < 0) return Reference::None;

  double origin[3], spacing[3];
  int e[6];
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  image->GetExtent(e);
  if (spacing[0] == 0 || spacing[1] == 0) return Reference::None;
  // The other view's image in its own world: centre and size.
  const double centre[2] = {origin[0] + 0.5 * (e[0] + e[1]) * spacing[0],
                            origin[1] + 0.5 * (e[2] + e[3]) * spacing[1]};
  // Size counts whole pixels, while the centre is midway between the outer pixel centres: extent
  // 0..99 with spacing 0.5 from origin 0 gives 50 and 24.75.
  const double size[2] = {(e[1] - e[0] + 1) * spacing[0], (e[3] - e[2] + 1) * spacing[1]};
  IViewVolume* volume = other->GetInputVolume();
  vtkImageData* voxels = volume ? volume->GetImage2D() : nullptr;

  // `at(k)`: where the slice k units of the series' own scale past the first one crosses the
  // other view (its world); `unit`: millimetres per unit; `extent`: the lines' length (world).
  std::function<bool(double, double*)> at;
  double unit = 1.0, extent = 0;
  bool centred = false;
  double lineMiddle[2] = {0, 0};
  if (o == PL_PANO && s == PL_PATH) {
    auto* pano = dynamic_cast<CPipeline2DPano*>(other);
    auto* path = dynamic_cast<CPipelinePath*>(sliced->GetPipelineData());
    double foot[3];
    if (!pano || !pano->GetCurvedCentre(foot)) return Reference::None;
    unit = path ? path->GetPointSpacing() : 1.0;
    const int first = positions[0].position;
    // k counts from the first end towards the last, whichever way the indices run: from 40 to 10,
    // k = 1 is index 39.
    const int sign = positions[1].position >= first ? 1 : -1;
    at = [pano, first, sign, foot](double k, double* out) {
      out[0] = pano->PathIndexToViewX(first + sign * static_cast<int>(std::lround(k)));
      out[1] = foot[1];
      return true;
    };
    // The section's height.
    vtkImageData* section = sliced->GetInput();
    if (!section) return Reference::None;
    extent = section->GetDimensions()[1] * section->GetSpacing()[1];
  } else if ((o == PL_PANO || o == PL_PATH) && s == PL_Z) {
    // Heights: the panoramic image's rows are the volume's z, the path view's through the
    // section's tilt.
    auto* path = dynamic_cast<CPipeline2DPath*>(other);
    const double z0 = positions[0].point[2];
    const double sign = positions[1].point[2] >= z0 ? 1.0 : -1.0;
    const double oz = voxels ? voxels->GetOrigin()[2] : 0.0;
    // Divides a height into a slice level below, so it must not be 0: z = 20 with oz = -10 and dz
    // = 2 is level 15.
    const double dz = voxels && voxels->GetSpacing()[2] != 0 ? voxels->GetSpacing()[2] : 1.0;
    const double x = centre[0];
    at = [path, z0, sign, oz, dz, x](double k, double* out) {
      const double z = z0 + sign * k;
      out[0] = x;
      out[1] = path ? path->LevelToViewY((z - oz) / dz) : z;
      return true;
    };
    extent = size[0];
  } else if (o == PL_PATH && s == PL_PANO) {
    auto* path = dynamic_cast<CPipeline2DPath*>(other);
    auto* pano = dynamic_cast<CPipelinePano*>(sliced->GetPipelineData());
    if (!path) return Reference::None;
    unit = pano ? pano->OffsetUnit() : 1.0;
    const int first = positions[0].position;
    const double sign = positions[1].position >= first ? 1.0 : -1.0;
    const double y = centre[1];
    at = [path, first, sign, y](double k, double* out) {
      out[0] = path->LateralToViewX(first + sign * k);
      out[1] = y;
      return true;
    };
    extent = size[1];
  } else if (o == PL_PANO || o == PL_PATH || curvedSeries) {
    // Catches the pairings with a curved kind left over from the branches above. It must stay
    // ahead of the planar branch, which reads points that a curved series does not fill.
    return Reference::None;
  } else {
    // Planar views: the series' planes, along the sliced view's normal from the first point
    // towards the last, carried into the other view.
    CTransform* transform = other->GetViewTransform();
    if (!transform) return Reference::None;
    double n[3];
    sliced->GetViewNormal(n);
    const double* p0 = positions[0].point;
    const double* p1 = positions[1].point;
    // The range may run against the normal: from z = 10 to z = -20 with normal (0, 0, 1) the
    // product is -30, and the flip makes k grow towards the last slice.
    if ((p1[0] - p0[0]) * n[0] + (p1[1] - p0[1]) * n[1] + (p1[2] - p0[2]) * n[2] < 0)
      for (double& c : n) c = -c;
    // p0 points into the caller's positions while n is copied, so `at` must not be kept after this
    // call.
    at = [transform, p0, n](double k, double* out) {
      const double w[3] = {p0[0] + k * n[0], p0[1] + k * n[1], p0[2] + k * n[2]};
      double v[3];
      transform->WorldToView(w, v);
      out[0] = v[0];
      out[1] = v[1];
      return true;
    };
    // Across the sliced view: its height when the other view crosses it as line 0.
    vtkImageData* slice = sliced->GetInput();
    CTransform* slicedTransform = sliced->GetViewTransform();
    if (!slice || !slicedTransform) return Reference::None;
    const int axis = GetLineOfPipelineType(s, o) == 0 ? 1 : 0;
    extent = slice->GetDimensions()[axis] * slice->GetSpacing()[axis];
    // The lines are centred where the middle of the sliced view's image crosses the other view.
    double bounds[6], middle[3], world[3];
    slice->GetBounds(bounds);
    middle[0] = (bounds[0] + bounds[1]) / 2;
    middle[1] = (bounds[2] + bounds[3]) / 2;
    middle[2] = 0;
    if (!slicedTransform->ViewToWorld(middle, world)) return Reference::None;
    transform->WorldToView(world, middle);
    centred = true;
    lineMiddle[0] = middle[0];
    lineMiddle[1] = middle[1];
  }

  double a[2], b[2];
  if (!at(0, a) || !at(1, b)) return Reference::None;
  // The lines run along the other view's cut line of the sliced kind.
  double d[2] = {0, 1};
  other->GetCutLineDirection(line, true, d);
  const double worldLength = std::hypot(d[0], d[1]);
  if (centred && worldLength > 0) {
    // Projects the offset on the line and slides both points alike, so the step between slices is
    // unchanged. With a = (10, 0), middle (30, 50) and d = (0, 2) the shift is 100 / 4 = 25 and a
    // becomes (10, 50).
    const double shift =
        ((lineMiddle[0] - a[0]) * d[0] + (lineMiddle[1] - a[1]) * d[1]) / (worldLength * worldLength);
    for (int i = 0; i < 2; ++i) {
      a[i] += shift * d[i];
      b[i] += shift * d[i];
    }
  }
  // Into pixels of the other view's image.
  auto toPixel = [&](const double* w, double* px) {
    // Pixels count from the image's first one, not from index 0: world 15 with origin 0, spacing
    // 0.5 and an extent starting at 10 is index 30, pixel 20.
    px[0] = (w[0] - origin[0]) / spacing[0] - e[0];
    px[1] = (w[1] - origin[1]) / spacing[1] - e[2];
  };
  toPixel(a, lines.start);
  // Direction: the first step of the series in pixels, made unit; its length gives the pixel
  // distance of one series unit, so of the asked spacing.
  const double step[2] = {(b[0] - a[0]) / spacing[0], (b[1] - a[1]) / spacing[1]};
  const double stepLength = std::hypot(step[0], step[1]);
  if (stepLength > 0) {
    lines.direction[0] = step[0] / stepLength;
    lines.direction[1] = step[1] / stepLength;
  }
  // The spacing is in millimetres, a step in series units: 3 mm at 1.5 mm per unit and 2 pixels
  // per unit gives 4 pixels.
  lines.distance = unit > 0 ? GetSettings(sliced).spacing / unit * stepLength : 0.0;
  const double along[2] = {d[0] / spacing[0], d[1] / spacing[1]};
  const double alongLength = std::hypot(along[0], along[1]);
  if (alongLength > 0) {
    lines.lineDirection[0] = along[0] / alongLength;
    lines.lineDirection[1] = along[1] / alongLength;
    // Converts world length to pixels in the line's own direction, which matters when the two
    // spacings differ: 100 units along y at spacing 0.5 give 200.
    lines.extent = worldLength > 0 ? extent * alongLength / worldLength : 0.0;
  }
  lines.count = count;
  GetPipelineTypeColor(s, lines.colour);
  return Reference::Lines;
}

CPrintController::Settings CPrintController::GetSettings(CPipeline2D* view) const {
  // A view never configured gets the default settings, and no entry is made for it.
  auto it = m_settings.find(view);
  return it == m_settings.end() ? Settings{} : it->second;
}
