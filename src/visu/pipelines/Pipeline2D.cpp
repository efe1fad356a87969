/*
 * Draws one 2D slice view: the resliced image goes through a colour map into an image actor, and
 * an overlay renderer carries the cut lines, slab marks, rulers, letters and texts. Create makes
 * the objects, Update fetches image and axes from the geometry, and Build wires everything up the
 * first time and only refreshes it afterwards; ReleaseInput undoes the build so that the next
 * Update starts it again. The cut lines are stored in viewport pixels, so a change of camera,
 * mirror or size calls for placing them again. The line directions carry the mirror signs of
 * m_flip, which the letters and the camera read too, so these must change together.
 */
#include "visu/pipelines/Pipeline2D.h"

#include <algorithm>
#include <cmath>

#include <vtkActor2D.h>
#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkCoordinate.h>
#include <vtkFloatArray.h>
#include <vtkGlyph2D.h>
#include <vtkGlyphSource2D.h>
#include <vtkHedgeHog.h>
#include <vtkImageActor.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImageMapper3D.h>
#include <vtkInteractorStyle.h>
#include <vtkLineSource.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>
#include <vtkProperty2D.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkScalarsToColors.h>
#include <vtkTransform.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CropBoxData.h"
#include "visu/interaction/CropCallback2D.h"
#include "visu/interaction/GeometryHelpers.h"
#include "visu/interaction/InteractorStyle2D.h"
#include "visu/interaction/PixelInfoCallback.h"
#include "visu/interaction/ScaleRuler.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Annotations.h"
#include "visu/pipelines/Pipeline.h"
#include "visu/pipelines/ThickSlab.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The disc that turns a cut line stands beside each of its ends, this far along x, this wide.
constexpr int kRotationHandleOffset = 18;
constexpr int kRotationHandleSize = 8;

// Returns a deep copy with a reference of its own, because the glyph source ends with this call:
// the caller must Delete it once the glyph filter holds it. The filters stamp the disc on both
// ends of a line with scaling off, so the scale is its width in pixels and centreX a fixed shift
// to the right of the end.
vtkPolyData* MakeDisc(double scale, double centreX = 0.0) {
  vtkNew<vtkGlyphSource2D> glyph;
  glyph->SetGlyphTypeToCircle();
  glyph->FilledOn();
  glyph->SetScale(scale);
  glyph->SetCenter(centreX, 0.0, 0.0);
  glyph->SetResolution(16);
  glyph->Update();
  vtkPolyData* out = vtkPolyData::New();
  out->DeepCopy(glyph->GetOutput());
  return out;
}

}  // namespace

// A translucent quad at one end of a cut line. The caller owns the result and frees it with
// delete; the destructor checks both members, so an object left half made can be deleted too.
CCellMaskOverlay2D* CCellMaskOverlay2D::New() {
  auto* band = new CCellMaskOverlay2D();
  band->m_actor = vtkActor2D::New();
  band->m_mapper = vtkPolyDataMapper2D::New();
  if (!band->m_actor || !band->m_mapper) {
    delete band;
    return nullptr;
  }
  band->m_actor->PickableOff();
  band->m_actor->GetProperty()->SetOpacity(0.2);
  // Drawn only once its view shows a slab thicker than one slice.
  band->m_actor->VisibilityOff();
  return band;
}

CCellMaskOverlay2D::~CCellMaskOverlay2D() {
  if (m_actor) m_actor->Delete();
  if (m_mapper) m_mapper->Delete();
}

void CCellMaskOverlay2D::Show() {
  m_actor->SetMapper(m_mapper);
  m_actor->VisibilityOn();
}

// The mapper is taken off as well, but it keeps its quad, so Show brings the band back where it
// was last placed.
void CCellMaskOverlay2D::Hide() {
  m_actor->SetMapper(nullptr);
  m_actor->VisibilityOff();
}

void CCellMaskOverlay2D::AddTo(vtkRenderer* renderer) {
  if (renderer) renderer->AddActor2D(m_actor);
}

void CCellMaskOverlay2D::RemoveFrom(vtkRenderer* renderer) {
  if (renderer) renderer->RemoveActor2D(m_actor);
}

void CCellMaskOverlay2D::SetColor(const double* rgb) {
  m_actor->GetProperty()->SetColor(rgb[0], rgb[1], rgb[2]);
}

// Builds the quad from a point on the line's end, a direction that must have unit length, and the
// pixels in one slice. With p = (100, 0), dir = (0, 1), half width 2 and scale 3, half is 6 and
// the quad spans x from 94 to 106, running upwards from p by m_length pixels. The points go round
// the outline, as a polygon cell needs.
void CCellMaskOverlay2D::Place(const double* p, const double* dir, double scale) {
  const double half = m_halfWidth * scale;
  const double nx = -dir[1] * half, ny = dir[0] * half;
  const double ax = dir[0] * m_length, ay = dir[1] * m_length;
  vtkNew<vtkPoints> points;
  points->InsertNextPoint(p[0] + nx, p[1] + ny, 0);
  points->InsertNextPoint(p[0] + nx + ax, p[1] + ny + ay, 0);
  points->InsertNextPoint(p[0] - nx + ax, p[1] - ny + ay, 0);
  points->InsertNextPoint(p[0] - nx, p[1] - ny, 0);
  vtkNew<vtkCellArray> polys;
  const vtkIdType ids[4] = {0, 1, 2, 3};
  polys->InsertNextCell(4, ids);
  vtkNew<vtkPolyData> quad;
  quad->SetPoints(points);
  quad->SetPolys(polys);
  m_mapper->SetInputData(quad);
}

CPipeline2D::CPipeline2D() = default;

// The crop box, slicing lines and split lines go first, while the renderers and the interactor
// they are attached to are still there. The members are checked for null because a Create that
// stopped halfway leaves some of them unset.
CPipeline2D::~CPipeline2D() {
  EnableCropBox(false);
  ReleaseSlicingLines();
  ReleaseSplitLines();
  if (m_scaleRuler) m_scaleRuler->Delete();
  if (m_pixelInfo) {
    m_pixelInfo->RemoveObservers(m_interactor);
    m_pixelInfo->Delete();
  }
  // The interactor holds its own reference to the style, so Delete alone would leave a style that
  // still points at this view receiving events.
  if (m_interactor) m_interactor->SetInteractorStyle(nullptr);
  if (m_style) m_style->Delete();
  if (m_colorMap) m_colorMap->Delete();
  if (m_imageActor) m_imageActor->Delete();
  if (m_viewTransform) m_viewTransform->Delete();
  if (m_letters) m_letters->Delete();
  // Deleting drops only this view's references; a renderer that still holds an actor keeps it
  // until it lets go itself.
  for (CutLine& l : m_lines) {
    for (vtkObject* o : std::initializer_list<vtkObject*>{
             l.source, l.hedgehog, l.vectors, l.lineMapper, l.handleMapper, l.lineActor,
             l.handleActor, l.glyph, l.borders[0], l.borders[1], l.borderSources[0],
             l.borderSources[1], l.borderMappers[0], l.borderMappers[1], l.rotationGlyph,
             l.rotationMapper, l.rotationActor})
      if (o) o->Delete();
    for (CCellMaskOverlay2D* b : l.bands) delete b;
  }
}

// Makes the parts that last as long as the view, without an image: mappers are joined to actors
// only in Build. On failure the parts made so far stay in the members for the destructor, and
// m_created stays false, as it turns true only at the very end.
bool CPipeline2D::Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX,
                         float posY, float sizeX, float sizeY, bool showCutPlanes,
                         bool sliceMakerMode) {
  if (!Is2DPipelineType(pipelineType)) return false;
  if (!CPipelineWnd::Create(pipelineType, parent, placeInParent, posX, posY, sizeX, sizeY,
                            showCutPlanes, sliceMakerMode))
    return false;
  m_created = false;
  const double* bg = ViewDisplaySettings::Get().background2D;
  m_renderer->SetBackground(bg[0], bg[1], bg[2]);
  if (m_imageActor || m_colorMap) return false;
  m_imageActor = vtkImageActor::New();
  m_imageActor->InterpolateOn();
  m_renderer->AddViewProp(m_imageActor);
  m_colorMap = vtkImageMapToColors::New();
  m_viewTransform = CTransform::CreateTransform(this);
  m_style = CVisuInteractorStyle2D::New();
  if (!m_style) return false;
  // The mouse modes the application chose for new views.
  m_style->WheelToSlice = GetGlobalWheel2DMode() != 0;
  m_style->LeftButtonToLut = GetGlobalLeftButtonToLut();
  m_style->SetPipeline(this);
  m_interactor->SetInteractorStyle(m_style);
  m_style->SetDefaultRenderer(m_renderer);
  m_style->SetCurrentRenderer(m_renderer);
  m_pixelInfo = PixelInfoCallback::New(this);
  if (!m_pixelInfo) return false;
  // The destructor removes these observers from the same interactor before it deletes the
  // callback.
  m_pixelInfo->AddObservers(m_interactor);
  if (m_showCutPlanes && !CreateCutLineObjects()) return false;
  m_annotations = CAnnotations::New();
  if (!m_annotations) return false;
  m_overlayRenderer->AddActor2D(m_annotations);
  // Rulers along the bottom and left edges, a tick every 5 mm at the current zoom.
  m_scaleRuler = CScaleRuler::New();
  if (!m_scaleRuler) return false;
  m_scaleRuler->SetFollowCamera(true);
  m_scaleRuler->SetShowBaseLine(true);
  const double* rulerColour = ViewDisplaySettings::Get().annotationTextColor;
  m_scaleRuler->GetProperty()->SetColor(rulerColour[0], rulerColour[1], rulerColour[2]);
  m_scaleRuler->SetMargin(2, 2);
  m_overlayRenderer->AddActor2D(m_scaleRuler);
  // The corner texts start beyond the rulers' ticks, with a small gap.
  m_annotations->SetEdgeInsets(m_scaleRuler->GetDepth(1) + 3, m_scaleRuler->GetDepth(0) + 3);
  m_annotations->VisibilityOn();
  m_created = true;
  return true;
}

// Reads the ruler depths and the rotation discs, so it has to run after the ruler and any
// CreateRotationHandle calls; a disc added later would not be counted in the insets.
bool CPipeline2D::CreateOrientationLetters() {
  m_letters = COrientationLetters2D::New();
  if (!m_letters) return false;
  m_overlayRenderer->AddActor2D(m_letters);
  // The letters stand clear of the rulers along the left and bottom edges and of the cut lines'
  // end marks along every edge (a line's tick at the right edge ran through its letter there),
  // the discs that turn the lines included, with a small gap.
  const bool discs = m_lines[0].rotationActor || m_lines[1].rotationActor;
  // With discs the marks reach 18 + 8 / 2 = 22 pixels in from the edge, so the letters stand at
  // least 25 pixels away from every edge. The deeper of ruler and mark counts only for the first
  // two insets, the edges that carry rulers.
  const int marks = !m_showCutPlanes ? 2
                    : discs          ? kRotationHandleOffset + kRotationHandleSize / 2
                                     : kCutLineTickLength;
  const int ruler[2] = {m_scaleRuler ? m_scaleRuler->GetDepth(1) : 2, m_scaleRuler ? m_scaleRuler->GetDepth(0) : 2};
  m_letters->SetEdgeInsets(std::max(ruler[0], marks) + 3, std::max(ruler[1], marks) + 3, marks + 3, marks + 3);
  m_letters->VisibilityOn();
  return true;
}

// Makes the objects for both lines but gives the line and handle actors no mapper: SetupCutLines
// does that once there is an image. Until then they are in the overlay renderer and draw nothing.
bool CPipeline2D::CreateCutLineObjects() {
  vtkPolyData* disc = MakeDisc(12);
  for (int i = 0; i < 2; ++i) {
    CutLine& l = m_lines[i];
    l.source = vtkLineSource::New();
    l.vectors = vtkFloatArray::New();
    l.vectors->SetNumberOfComponents(3);
    l.vectors->SetNumberOfTuples(2);
    l.hedgehog = vtkHedgeHog::New();
    l.hedgehog->SetScaleFactor(kCutLineTickLength);
    l.lineMapper = vtkPolyDataMapper2D::New();
    l.lineActor = vtkActor2D::New();
    l.lineActor->GetPositionCoordinate()->SetCoordinateSystemToViewport();
    l.lineActor->PickableOff();
    l.lineActor->GetProperty()->SetLineWidth(1.5);
    l.glyph = vtkGlyph2D::New();
    l.glyph->SetSourceData(disc);
    // Joined to the line source, so the discs follow both ends of the line whenever its points are
    // set, without being placed on their own.
    l.glyph->SetInputConnection(l.source->GetOutputPort());
    l.glyph->ScalingOff();
    l.handleMapper = vtkPolyDataMapper2D::New();
    l.handleActor = vtkActor2D::New();
    l.handleActor->GetPositionCoordinate()->SetCoordinateSystemToViewport();
    m_overlayRenderer->AddActor2D(l.lineActor);
    m_overlayRenderer->AddActor2D(l.handleActor);
    if (!m_sliceMakerMode) {
      for (int b = 0; b < 2; ++b) {
        // Dashes are geometry: the toolkit's line stipple draws solid lines.
        l.borderSources[b] = vtkLineSource::New();
        l.borderMappers[b] = vtkPolyDataMapper2D::New();
        l.borders[b] = vtkActor2D::New();
        l.borders[b]->SetMapper(l.borderMappers[b]);
        l.borders[b]->PickableOff();
        l.borders[b]->VisibilityOff();
        m_overlayRenderer->AddActor2D(l.borders[b]);
      }
    }
    // The bands are made here but enter the overlay renderer only when a slab of at least 2 slices
    // is shown; bandsShown remembers which state holds.
    for (int b = 0; b < 2; ++b) {
      l.bands[b] = CCellMaskOverlay2D::New();
      if (!l.bands[b]) {
        disc->Delete();
        return false;
      }
    }
  }
  // Both glyph filters hold the disc by now, so only the local reference is given up; the early
  // return above has to do the same.
  disc->Delete();
  return true;
}

// Refuses a line that has not been created and a second handle for the same line, which would lose
// the first one's objects. The actor stays without a mapper until SetupCutLines, and from then on
// shows, hides and takes the mouse together with the line's own handle.
bool CPipeline2D::CreateRotationHandle(int line) {
  if (line < 0 || line > 1 || !m_lines[line].source || m_lines[line].rotationActor) return false;
  CutLine& l = m_lines[line];
  vtkPolyData* disc = MakeDisc(kRotationHandleSize, kRotationHandleOffset);
  l.rotationGlyph = vtkGlyph2D::New();
  l.rotationGlyph->SetSourceData(disc);
  l.rotationGlyph->SetInputConnection(l.source->GetOutputPort());
  l.rotationGlyph->ScalingOff();
  disc->Delete();
  l.rotationMapper = vtkPolyDataMapper2D::New();
  l.rotationMapper->SetInputConnection(l.rotationGlyph->GetOutputPort());
  l.rotationActor = vtkActor2D::New();
  l.rotationActor->GetPositionCoordinate()->SetCoordinateSystemToViewport();
  l.rotationActor->GetProperty()->SetOpacity(0.5);
  m_overlayRenderer->AddActor2D(l.rotationActor);
  return true;
}

// White is the fallback when there is no manager. The slab borders take 70% of the line's colour,
// so a line of (1, 0.5, 0) gets borders of (0.7, 0.35, 0).
void CPipeline2D::SetLineColors() {
  double c[2][3] = {{1, 1, 1}, {1, 1, 1}};
  if (m_visuManager) m_visuManager->GetLineColors(this, c[0], c[1]);
  for (int i = 0; i < 2; ++i) {
    CutLine& l = m_lines[i];
    if (!l.lineActor) continue;
    l.lineActor->GetProperty()->SetColor(c[i]);
    l.handleActor->GetProperty()->SetColor(c[i]);
    if (l.rotationActor) l.rotationActor->GetProperty()->SetColor(c[i]);
    for (vtkActor2D* b : l.borders)
      if (b) b->GetProperty()->SetColor(0.7 * c[i][0], 0.7 * c[i][1], 0.7 * c[i][2]);
    for (CCellMaskOverlay2D* b : l.bands)
      if (b) b->SetColor(c[i]);
  }
  for (int j = 0; j < 4; ++j) {
    for (vtkActor2D* a : {m_slicing[j].lineActor, m_slicing[j].handleActor})
      if (a) a->GetProperty()->SetColor(c[j < 2 ? 0 : 1]);
  }
}

// Called from each full build, so it also gives back the mappers that ReleaseInput took away.
// Views without cut lines count as a success.
bool CPipeline2D::SetupCutLines() {
  if (!m_showCutPlanes || !m_lines[0].lineActor) return true;
  for (CutLine& l : m_lines) {
    l.lineMapper->SetInputConnection(l.full ? l.source->GetOutputPort()
                                            : l.hedgehog->GetOutputPort());
    l.lineActor->SetMapper(m_input ? l.lineMapper : nullptr);
    l.handleMapper->SetInputConnection(l.glyph->GetOutputPort());
    l.handleActor->SetMapper(m_input ? l.handleMapper : nullptr);
    l.lineActor->SetVisibility(m_cutLinesVisible);
    l.handleActor->SetVisibility(m_cutLinesVisible);
    l.handleActor->SetPickable(m_cutLinesVisible);
    if (l.rotationActor) {
      l.rotationActor->SetMapper(m_input ? l.rotationMapper : nullptr);
      l.rotationActor->SetVisibility(m_cutLinesVisible);
      l.rotationActor->SetPickable(m_cutLinesVisible);
    }
  }
  SetLineColors();
  // The slabs of the planes the lines show, as the manager holds them now.
  if (m_visuManager)
    for (int i = 0; i < 2; ++i)
      if (const int type = GetCutLineType(i)) m_lines[i].slabThickness = m_visuManager->GetSlabThickness(type);
  // The thicknesses must be read before this point: the borders' visibility and place, and the
  // bands, are all worked out from slabThickness.
  UpdateSlabBorderVisibility();
  PlaceSlabBorders();
  double colours[2][3] = {{1, 1, 1}, {1, 1, 1}};
  if (m_visuManager) m_visuManager->GetLineColors(this, colours[0], colours[1]);
  PlaceSlabBands(colours);
  return true;
}

// Shows or hides the lines with everything that hangs on them. Handles lose their pickability
// along with their visibility, so a hidden handle cannot be grabbed.
void CPipeline2D::SetPlanesVisibility(bool visible) {
  if (!m_showCutPlanes || !m_lines[0].lineActor) return;
  for (CutLine& l : m_lines) {
    l.lineActor->SetVisibility(visible);
    l.handleActor->SetVisibility(visible);
    l.handleActor->SetPickable(visible);
    if (l.rotationActor) {
      l.rotationActor->SetVisibility(visible);
      l.rotationActor->SetPickable(visible);
    }
  }
  // Set before the borders are updated, because UpdateSlabBorderVisibility reads it.
  m_cutLinesVisible = visible;
  UpdateSlabBorderVisibility();
  for (SplitLines& split : m_splitLines)
    if (split.actor) split.actor->SetVisibility(visible && split.count >= 2);
  m_needsRender = true;
}

// Switches the mapper between the whole line and the ticks at its ends. The choice is kept in the
// line because SetupCutLines and PlaceCutLinesThrough connect the mapper again and would otherwise
// fall back to the old form.
void CPipeline2D::SetFullCutLines(bool full) {
  if (!m_showCutPlanes || !m_lines[0].lineActor) return;
  for (CutLine& l : m_lines) {
    l.full = full;
    l.lineMapper->SetInputConnection(full ? l.source->GetOutputPort()
                                          : l.hedgehog->GetOutputPort());
  }
  m_needsRender = true;
}

void CPipeline2D::UpdateCutLineColors(bool render) {
  if (!m_showCutPlanes || !m_visuManager) return;
  SetLineColors();
  m_needsRender = true;
  if (render) Render(false);
}

int CPipeline2D::GetCutLineType(int line) const {
  static const int kLineTypes[PL_COUNT][2] = {
      {0, 0}, {0, 0}, {0, 0}, {PL_Y, PL_Z}, {PL_X, PL_Z}, {PL_X, PL_Y}, {0, 0}, {0, 0}, {0, 0},
      {PL_PATH, PL_Z}, {PL_PANO, PL_Z}, {PL_O2, PL_O3}, {PL_O1, PL_O3}, {PL_O1, PL_O2}};
  if (line < 0 || line > 1 || m_pipelineType <= 0 || m_pipelineType >= PL_COUNT) return 0;
  return kLineTypes[m_pipelineType][line];
}

double CPipeline2D::GetCutLineStep(int line) {
  const double s = m_input && (line == 0 || line == 1) ? m_input->GetSpacing()[line] : 1.0;
  return s != 0 ? std::fabs(s) : 1.0;
}

// The offset is in world units. A bad line leaves it unwritten, while a zero half width writes
// zeros and also returns false, which UpdateSlabBorderVisibility takes as nothing to show.
bool CPipeline2D::GetSlabBorderOffset(int line, double* offset) {
  if (line < 0 || line > 1) return false;
  // Half the slab the other view shows, not half the count it was asked for: an even count
  // shows the odd slab below it and 2 the thin slice, so borders at half the request would
  // stand a slice beyond the bands and the slab (or mark a slab where there is none).
  const double h = SlabHalfWidth(m_lines[line].slabThickness) * GetCutLineStep(line);
  // The line's direction turned by 90 degrees: for an upright line, d = (0, 1), and h = 2 the
  // offset is (-2, 0). The second border uses the negative of it.
  const double* d = m_directions[line];
  offset[0] = -h * d[1];
  offset[1] = h * d[0];
  return h != 0;
}

// Also keeps m_slabBordersShown, true when at least one line has visible borders, which lets
// PlaceCutLinesThrough skip building dashes that nobody would see. In slice maker mode no border
// objects exist.
void CPipeline2D::UpdateSlabBorderVisibility() {
  if (m_sliceMakerMode || !m_showCutPlanes || !m_lines[0].lineActor) return;
  m_slabBordersShown = false;
  for (int i = 0; i < 2; ++i) {
    double offset[2];
    const bool visible = m_cutLinesVisible && GetSlabBorderOffset(i, offset);
    for (vtkActor2D* b : m_lines[i].borders)
      if (b) b->SetVisibility(visible);
    m_slabBordersShown = m_slabBordersShown || visible;
  }
}

// Takes the lines' current end points, so it must run after they are set. The offset comes in
// world units and is turned into pixels here.
void CPipeline2D::PlaceSlabBorders() {
  if (m_sliceMakerMode || !m_showCutPlanes || !m_lines[0].lineActor) return;
  const double ppu = GetPixelsPerUnit();
  for (int i = 0; i < 2; ++i) {
    CutLine& l = m_lines[i];
    if (!l.borderMappers[0]) continue;
    double p1[3], p2[3];
    l.source->GetPoint1(p1);
    l.source->GetPoint2(p2);
    // Zeroed first because the call below may return without writing it.
    double offset[2] = {0, 0};
    GetSlabBorderOffset(i, offset);
    for (int b = 0; b < 2; ++b) {
      const double s = b == 0 ? ppu : -ppu;
      const double off[2] = {offset[0] * s, offset[1] * s};
      // Dashed border: 8-pixel dashes with 8-pixel gaps along the line.
      vtkNew<vtkPoints> points;
      vtkNew<vtkCellArray> lines;
      const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
      const double length = std::sqrt(dx * dx + dy * dy);
      for (double t = 0; length > 0 && t < length; t += 16) {
        const double t1 = std::min(length, t + 8);
        const vtkIdType a = points->InsertNextPoint(p1[0] + off[0] + dx * t / length,
                                                    p1[1] + off[1] + dy * t / length, 0);
        const vtkIdType c = points->InsertNextPoint(p1[0] + off[0] + dx * t1 / length,
                                                    p1[1] + off[1] + dy * t1 / length, 0);
        const vtkIdType ids[2] = {a, c};
        lines->InsertNextCell(2, ids);
      }
      vtkNew<vtkPolyData> dashes;
      dashes->SetPoints(points);
      dashes->SetLines(lines);
      l.borderMappers[b]->SetInputData(dashes);
    }
  }
}

// Takes a new slab thickness for the plane given by pipelineType. Only the lines of this view that
// show that plane change; if there is none, the view is left as it was and no render is asked for.
void CPipeline2D::ShowSlabBand(int pipelineType, int thickness) {
  if (!m_visuManager || !m_showCutPlanes || !m_lines[0].lineActor || pipelineType == 0) return;
  bool shown = false;
  for (int i = 0; i < 2; ++i) {
    if (GetCutLineType(i) != pipelineType) continue;
    shown = true;
    CutLine& l = m_lines[i];
    l.slabThickness = thickness;
    if (thickness < 2) {
      if (l.bandsShown)
        for (CCellMaskOverlay2D* b : l.bands) b->RemoveFrom(m_overlayRenderer);
      l.bandsShown = false;
    } else {
      for (CCellMaskOverlay2D* b : l.bands) {
        // Added only on the change from hidden to shown, so that a thickness going from 3 to 5
        // just widens the bands.
        if (!l.bandsShown) b->AddTo(m_overlayRenderer);
        b->Show();
        b->SetHalfWidth(SlabHalfWidth(thickness));
      }
      l.bandsShown = true;
    }
  }
  if (!shown) return;
  UpdateSlabBorderVisibility();
  // The quads are built only during line placement and only for lines with bandsShown, so new
  // bands have no current shape until this call.
  PlaceCutLines();
  m_needsRender = true;
}

// Brings both lines' bands in step with their slabThickness during a build. Unlike ShowSlabBand it
// does not place them; that is left to the next placement of the cut lines.
void CPipeline2D::PlaceSlabBands(const double colours[2][3]) {
  if (!m_showCutPlanes || !m_overlayRenderer) return;
  for (int i = 0; i < 2; ++i) {
    CutLine& l = m_lines[i];
    for (CCellMaskOverlay2D* b : l.bands) {
      if (!b) continue;
      b->Show();
      b->SetColor(colours[i]);
      b->SetHalfWidth(SlabHalfWidth(l.slabThickness));
      if (l.slabThickness >= 2 && !l.bandsShown) b->AddTo(m_overlayRenderer);
      if (l.slabThickness < 2 && l.bandsShown) b->RemoveFrom(m_overlayRenderer);
    }
    // Updated after the loop, since both bands of the line must be compared with the old state;
    // setting it inside would leave the second band out of the renderer.
    l.bandsShown = l.bands[0] && l.slabThickness >= 2;
  }
  m_needsRender = true;
}

// A passing switch: thickness, bandsShown and membership in the renderer stay as they are, so
// showing the bands again needs no new placement.
void CPipeline2D::ShowSlabBands(bool visible) {
  for (CutLine& l : m_lines)
    for (CCellMaskOverlay2D* b : l.bands)
      if (b && visible)
        b->Show();
      else if (b)
        b->Hide();
  m_needsRender = true;
}

// Returns false only without a volume. Missing letters, a missing transform or a volume without
// orientation count as success, with nothing changed.
bool CPipeline2D::UpdateOrientationLetters() {
  if (!m_volume) return false;
  double D[9];
  if (!m_letters || !m_viewTransform || !m_volume->GetOrientation(D)) return true;
  double V[9];
  OrientationVectorsOf(D, V);
  if (m_flip[0] == 1 && m_flip[1] == 1) {
    m_letters->UpdateFromAxes(V, m_viewTransform);
    return true;
  }
  // The mirrors are put into a copy so that the view's own transform stays as the geometry gave
  // it. Half a turn about y reverses the image's x axis, half a turn about x reverses its y axis;
  // the letters at opposite edges then change places.
  vtkNew<vtkTransform> t;
  t->SetMatrix(m_viewTransform->GetMatrix());
  if (m_flip[0] == -1) t->RotateY(180);
  if (m_flip[1] == -1) t->RotateX(180);
  m_letters->UpdateFromAxes(V, t);
  return true;
}

void CPipeline2D::ShowOrientationLetters(bool visible) {
  if (m_letters) m_letters->SetVisibility(visible);
  m_needsRender = true;
}

bool CPipeline2D::GetCutLineDirection(int line, bool scaled, double* out) const {
  if (line < 0 || line > 1) return false;
  out[0] = m_directions[line][0] * (scaled ? m_flip[0] : 1.0);
  out[1] = m_directions[line][1] * (scaled ? m_flip[1] : 1.0);
  return true;
}

bool CPipeline2D::GetCutLineEnds(int line, double* p1, double* p2) const {
  if (line < 0 || line > 1 || !m_lines[line].source) return false;
  m_lines[line].source->GetPoint1(p1);
  m_lines[line].source->GetPoint2(p2);
  return true;
}

// A line of -1 means both lines.
void CPipeline2D::SetCutLineHighlight(int line, bool on) {
  for (int i = 0; i < 2; ++i) {
    if ((line != -1 && line != i) || !m_lines[i].lineActor) continue;
    m_lines[i].highlighted = on;
    m_lines[i].lineActor->GetProperty()->SetLineWidth(on ? 3.0 : 1.5);
  }
  m_needsRender = true;
}

void CPipeline2D::SetCutLinesAngle(double angle, bool notify) {
  m_directions[0][0] = -std::sin(angle) * m_flip[0];
  m_directions[0][1] = std::cos(angle) * m_flip[1];
  m_directions[1][0] = std::cos(angle) * m_flip[1];
  m_directions[1][1] = std::sin(angle) * m_flip[0];
  if (!notify) return;
  PlaceCutLines();
  if (m_sliceMakerMode) PlaceSlicingLines(angle);
}

// Turns the lines by a relative angle. One mirror reverses the sense of rotation on screen and two
// cancel out, hence the product of the signs.
void CPipeline2D::RotateCutLines(double angle, bool notify) {
  angle *= m_flip[0] * m_flip[1];
  const double x = m_directions[0][0], y = m_directions[0][1];
  m_directions[0][0] = x * std::cos(angle) - y * std::sin(angle);
  m_directions[0][1] = x * std::sin(angle) + y * std::cos(angle);
  m_directions[1][0] = m_directions[0][1];
  m_directions[1][1] = -m_directions[0][0];
  if (!notify) return;
  PlaceCutLines();
  // The slicing ranges turn with the lines about their crossing.
  if (m_sliceMakerMode) PlaceSlicingLines(angle);
}

void CPipeline2D::PlaceCutLines() {
  double c[3];
  if (GetCutLinesCenter(c)) PlaceCutLinesAt(c);
}

void CPipeline2D::PlaceCutLinesAt(const double* c) { PlaceCutLinesThrough(c, c); }

// The one place where the cut lines get their end points; the other placement calls end here. Each
// line runs through its own world point along its stored direction and is cut at the viewport's
// edges. Borders, slicing lines and split lines follow afterwards because they build on the new
// ends or on the same view.
void CPipeline2D::PlaceCutLinesThrough(const double* point0, const double* point1) {
  if (!m_showCutPlanes || !m_lines[0].source || !m_renderWindow) return;
  const int* size = m_renderer->GetSize();
  const double w = size[0], h = size[1];
  const double* centres[2] = {point0, point1};
  for (int i = 0; i < 2; ++i) {
    CutLine& l = m_lines[i];
    double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
    // A viewport of less than 2 pixels leaves both ends at (0, 0), which the code for the dashes
    // has to cope with.
    if (w >= 2 && h >= 2) {
      double c[3];
      WorldToDisplay(centres[i], c);
      VisuGeometry::ClipLineToRectangle(w - 0.5, h - 0.5, c, m_directions[i], p1, p2);
    }
    l.source->SetPoint1(p1);
    l.source->SetPoint2(p2);
    l.source->Update();
    const double* d = m_directions[i];
    // Point 1 gets minus the direction, point 2 the direction: 18-pixel ticks from each end
    // towards the centre.
    l.vectors->SetTuple3(0, -d[0], -d[1], 0);
    l.vectors->SetTuple3(1, d[0], d[1], 0);
    // The vectors go onto a copy, since the line source makes its output anew when it runs and
    // would drop them. The copy is not joined to the source, so the hedgehog needs a new one for
    // each placement, taken after the Update above.
    vtkNew<vtkPolyData> ends;
    ends->DeepCopy(l.source->GetOutput());
    ends->GetPointData()->SetVectors(l.vectors);
    l.hedgehog->SetInputData(ends);
    l.hedgehog->SetVectorModeToUseVector();
    l.lineMapper->SetInputConnection(l.full ? l.source->GetOutputPort()
                                            : l.hedgehog->GetOutputPort());
    // Slab bands at both ends, as wide as the slab of the plane the line shows.
    if (l.bandsShown) {
      // In pixels of one slice of the plane the line shows.
      const double scale = GetPixelsPerUnit() * GetCutLineStep(i);
      double dir[2] = {d[0], d[1]};
      if (m_pipelineType == PL_PANO && i == 0) {
        dir[0] = 0;
        dir[1] = 1;
      }
      // The band at point 2 runs along the direction and the one at point 1 against it, so both
      // reach from the edge into the picture.
      const double back[2] = {-dir[0], -dir[1]};
      l.bands[0]->Place(p2, dir, scale);
      l.bands[1]->Place(p1, back, scale);
    }
  }
  if (m_slabBordersShown) PlaceSlabBorders();
  ReclipSlicingLines();
  PlaceSplitLines();
  m_needsRender = true;
}

// Moves the drawn lines to a pixel of the image. i and j are references and come back clamped to
// the extent, so the caller sees the pixel really used. With origin 10 and spacing 0.5, i = 20
// lies at 10 + 20 * 0.5 = 20.
bool CPipeline2D::MoveCutLinesCenter(int& i, int& j, bool render) {
  if (!m_input || !m_showCutPlanes) return false;
  int e[6];
  m_input->GetExtent(e);
  i = std::clamp(i, e[0], e[1]);
  j = std::clamp(j, e[2], e[3]);
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  const double c[3] = {origin[0] + i * spacing[0], origin[1] + j * spacing[1], 0};
  PlaceCutLinesAt(c);
  if (render) Render(false);
  return true;
}

// For an axis other than 0 and 1, or when no crossing is known, the value comes back unchanged.
double CPipeline2D::AddCenterCoordinate(int axis, double value) {
  double c[3];
  if ((axis == 0 || axis == 1) && GetCutLinesCenter(c)) return value + c[axis];
  return value;
}

void CPipeline2D::WorldToDisplay(const double* p, double* out) {
  vtkNew<vtkCoordinate> coordinate;
  coordinate->SetCoordinateSystemToWorld();
  coordinate->SetValue(p[0], p[1], p[2]);
  const double* d = coordinate->GetComputedDoubleDisplayValue(m_renderer);
  out[0] = d[0];
  out[1] = d[1];
  out[2] = 0;
}

// Uses depth 0, the near clipping plane: in this parallel view x and y give the place on the
// image, while z does not lie in the image plane. The result is homogeneous, so it is divided by w
// unless that is 0.
void CPipeline2D::DisplayToWorld(const double* display, double* out) {
  m_renderer->SetDisplayPoint(display[0], display[1], 0);
  m_renderer->DisplayToWorld();
  const double* w = m_renderer->GetWorldPoint();
  for (int i = 0; i < 3; ++i) out[i] = w[3] != 0 ? w[i] / w[3] : w[i];
}

// Loads the axes of this view's image into the view transform. Null means that the transform, the
// geometry or the axes are missing; the transform then keeps its former matrix.
CTransform* CPipeline2D::UpdateTransform() {
  if (!m_viewTransform || !m_pipelineData) return nullptr;
  vtkMatrix4x4* axes = m_pipelineData->GetResliceAxes(m_imageIndex);
  if (!axes) return nullptr;
  m_viewTransform->SetAxes(axes);
  return m_viewTransform;
}

bool CPipeline2D::GetImageCentre(double* point) const {
  if (!m_input) return false;
  double b[6];
  m_input->GetBounds(b);
  point[0] = (b[0] + b[1]) / 2;
  point[1] = (b[2] + b[3]) / 2;
  point[2] = 0;
  return true;
}

// The normal is the third column of the view matrix, brought to length 1. Without a transform it
// is (0, 0, 1).
void CPipeline2D::GetViewNormal(double* n) {
  n[0] = n[1] = 0;
  n[2] = 1;
  if (!m_viewTransform) return;
  vtkMatrix4x4* m = m_viewTransform->GetMatrix();
  double length = 0;
  for (int i = 0; i < 3; ++i) {
    n[i] = m->GetElement(i, 2);
    length += n[i] * n[i];
  }
  length = std::sqrt(length);
  if (length > 0)
    for (int i = 0; i < 3; ++i) n[i] /= length;
}

// Only notes the new value: Update picks the slab's image from 2 slices on and the plain slice
// below that.
void CPipeline2D::SetThickness(int thickness, bool render) {
  if (thickness == m_thickness) return;
  m_thickness = thickness;
  m_needsUpdate = true;
  if (render) Render(false);
}

// Counts along the view axis of the volume's own image, not of the resliced one; 0 without a
// volume or image.
int CPipeline2D::GetSliceCount() {
  if (!m_volume || !m_volume->GetImage2D()) return 0;
  int dims[3];
  m_volume->GetImage2D()->GetDimensions(dims);
  return dims[std::clamp(m_viewAxis, 0, 2)];
}

// Fetches the current slice or slab and brings the view in line with it. The input has to be set
// before Build, which looks at the change flags that SetInputData raised. Without geometry the
// input is cleared and false returned, with the drawing left alone.
bool CPipeline2D::Update(bool markModified) {
  if (!m_built) RestoreSlice();
  if (!m_pipelineData) {
    SetInputData(nullptr);
    return false;
  }
  vtkImageData* image = m_thickness >= 2 ? m_pipelineData->GetThickSlabOutput(m_thickness)
                                         : m_pipelineData->GetOutput(m_imageIndex);
  SetInputData(image);
  // Whether the slice moved: the graphic objects the view cuts are then cut again.
  CTransform* transform = UpdateTransform();
  const bool moved = transform && transform->TakeMatrixChanged();
  // A turned plane (the oriented planes turn about each other) turns the view's letters.
  if (moved) UpdateOrientationLetters();
  m_needsUpdate = false;
  m_needsRender = true;
  if (markModified) m_modifiedFlag = true;
  // Read before Build, which sets it: a first build adds the graphic objects itself, so only a
  // view that was already built needs them cut again after a move.
  const bool wasBuilt = m_built;
  const bool built = Build();
  if (moved && wasBuilt && m_visuManager) m_visuManager->AddGraphicObjectsToWindow(this, 0, false);
  return built;
}

// The first call with an image makes all connections, later ones go to RefreshImage. Without an
// image it returns false and m_built stays false, so the next Update tries again.
bool CPipeline2D::Build() {
  if (!m_volume) return false;
  if (m_built) {
    RefreshImage();
    // The slice's label follows every move of the slice, also those that keep the input (a
    // cross-section moved along the curve shows in the same image).
    if (m_inputChanged || GetSliceIndex() != m_annotatedSlice) {
      UpdateAnnotationTexts();
      m_annotatedSlice = GetSliceIndex();
      m_inputChanged = false;
    }
    return true;
  }
  if (!m_input) return false;
  m_colorMap->SetInputData(m_input);
  m_colorMap->SetOutputFormatToRGB();
  if (m_visuManager) m_colorMap->SetLookupTable(m_visuManager->GetLut2D());
  m_colorMap->Update();
  // The colour map's output is shown, not the input, so a change of window or colours needs only
  // another lookup table.
  m_imageActor->GetMapper()->SetInputConnection(m_colorMap->GetOutputPort());
  m_imageActor->SetDisplayExtent(m_input->GetExtent());
  if (m_showCutPlanes) {
    // The cut lines show as the volume's context has them (a case may have hidden them).
    CVisuManager* core = m_visuManager ? m_visuManager->GetCoreManager() : nullptr;
    if (CContextVolume* context = core ? core->GetContext() : nullptr)
      m_cutLinesVisible = context->planes2DVisible;
    SetupCutLines();
    // SetupCutLines has already applied the flag to lines and handles; this call also hides the
    // split lines.
    if (!m_cutLinesVisible) SetPlanesVisibility(false);
    UpdateCurveOverlay();
  }
  if (m_sliceMakerMode && CreateSlicingLines())
    for (SlicingLine& s : m_slicing) {
      s.lineActor->SetMapper(m_input ? s.lineMapper : nullptr);
      s.handleActor->SetMapper(m_input ? s.handleMapper : nullptr);
    }
  FitCamera();
  UpdateAnnotationTexts();
  m_annotatedSlice = GetSliceIndex();
  ResetPlanes();
  if (m_visuManager) m_visuManager->AddGraphicObjectsToWindow(this, 0, false);
  // Everything has just been set from the current input, so the flags are cleared; an extent flag
  // left standing would make the next refresh move the camera again.
  m_modifiedFlag = false;
  m_inputModified = false;
  ClearExtentChanged();
  m_inputChanged = false;
  m_built = true;
  return true;
}

// Does the costly work only when the input or its x or y extent changed, or when the view was
// marked. Otherwise it just swaps the lookup table if the manager now has another one.
void CPipeline2D::RefreshImage() {
  const bool changed = m_modifiedFlag || m_inputModified || IsExtentChanged(0) || IsExtentChanged(1);
  if (!changed) {
    if (m_visuManager && m_colorMap->GetLookupTable() != m_visuManager->GetLut2D())
      m_colorMap->SetLookupTable(m_visuManager->GetLut2D());
    return;
  }
  if (m_input) {
    m_colorMap->SetInputData(m_input);
    if (m_visuManager) m_colorMap->SetLookupTable(m_visuManager->GetLut2D());
    m_colorMap->Update();
    m_imageActor->GetMapper()->SetInputConnection(m_colorMap->GetOutputPort());
    m_imageActor->SetDisplayExtent(m_input->GetExtent());
  } else {
    m_imageActor->GetMapper()->SetInputConnection(nullptr);
    m_imageActor->SetDisplayExtent(0, 0, 0, 0, 0, 0);
  }
  // A new extent centres the camera again, but only along the axis that changed. If only the y
  // extent grows, the user's panning in x is kept and y goes to the new centre. The scale is set
  // from the stored fit and zoom, since ResetCamera replaces it.
  if (IsExtentChanged(0) || IsExtentChanged(1)) {
    vtkCamera* camera = m_renderer->GetActiveCamera();
    double position[3], focal[3];
    camera->GetPosition(position);
    camera->GetFocalPoint(focal);
    // Copied by value, because the camera's getter returns its own storage.
    const double up[3] = {camera->GetViewUp()[0], camera->GetViewUp()[1], camera->GetViewUp()[2]};
    m_renderer->ResetCamera();
    camera->SetViewUp(up);
    camera->SetParallelScale(m_fitScale * m_zoom);
    double np[3], nf[3];
    camera->GetPosition(np);
    camera->GetFocalPoint(nf);
    if (!IsExtentChanged(0)) {
      np[0] = position[0];
      nf[0] = focal[0];
    }
    if (!IsExtentChanged(1)) {
      np[1] = position[1];
      nf[1] = focal[1];
    }
    camera->SetPosition(np);
    camera->SetFocalPoint(nf);
    m_renderer->ResetCameraClippingRange();
    SyncOverlayCamera();
    ClearExtentChanged();
  }
  // After the camera work, since the lines' pixel positions depend on the camera.
  if (m_showCutPlanes) PlaceCutLines();
  if (m_visuManager) m_visuManager->AddGraphicObjectsToWindow(this, 0, false);
  m_modifiedFlag = false;
  m_inputModified = false;
}

void CPipeline2D::FitCamera() {
  vtkCamera* a = m_renderer->GetActiveCamera();
  a->ParallelProjectionOn();
  m_overlayRenderer->GetActiveCamera()->ParallelProjectionOn();
  m_renderer->ResetCamera();
  // A fit scale of 0 means that the view has not been fitted yet. Once set it is kept, as is the
  // zoom, so a view built again after ReleaseInput returns at the same magnification.
  if (m_fitScale == 0) FitToView();
  if (m_fitScale != 0) a->SetParallelScale(m_fitScale * m_zoom);
  m_flip[0] = m_flip[1] = 1.0;
  UpdateFlip();
  m_renderer->ResetCameraClippingRange();
  SyncOverlayCamera();
}

// Applies the mirror signs to directions and camera. A direction is reversed only where its sign
// differs from the stored one, so calling this twice with the same signs does not turn the lines
// back. If GetFlip gives no signs, nothing changes.
void CPipeline2D::UpdateFlip() {
  double signs[2];
  if (!GetFlip(signs)) return;
  if (signs[0] != m_flip[0]) {
    m_flip[0] = signs[0];
    m_directions[0][0] = -m_directions[0][0];
    m_directions[1][0] = -m_directions[1][0];
  }
  if (signs[1] != m_flip[1]) {
    m_flip[1] = signs[1];
    m_directions[0][1] = -m_directions[0][1];
    m_directions[1][1] = -m_directions[1][1];
  }
  // The image lies in the plane z = 0 of the view: a horizontal mirror looks at it from behind,
  // a vertical one turns the view-up over; both together are a half turn seen from the front.
  vtkCamera* camera = m_renderer->GetActiveCamera();
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  double distance = std::fabs(position[2] - focal[2]);
  // Camera and focal point may share the same z, for instance after looking along another axis;
  // the full distance then keeps the camera off the image plane.
  if (distance == 0) distance = camera->GetDistance();
  position[0] = focal[0];
  position[1] = focal[1];
  // With signs (-1, 1) the camera goes behind the image with y still up, so x is reversed. With
  // (1, -1) it is behind with y down, so only y is reversed. With (-1, -1) it stays in front,
  // upside down.
  position[2] = focal[2] + m_flip[0] * m_flip[1] * distance;
  camera->SetPosition(position);
  camera->SetViewUp(0, m_flip[1], 0);
  m_renderer->ResetCameraClippingRange();
  SyncOverlayCamera();
}

// M holds the image's axes as columns, stored row by row, so M[0], M[3], M[6] is the image's x
// axis and M[2], M[5], M[8] its normal. With both settings true the identity gives (1, 1). The
// diagonal (-1, 1, -1) gives -1 for x, which turns the normal's z from -1 to 1, so y stays 1.
void CPipeline2D::MirrorSignsOfFrame(const double* M, double* signs) {
  const ViewDisplaySettings& s = ViewDisplaySettings::Get();
  signs[0] = signs[1] = 1.0;
  // Each axis of the image counts as the patient axis it lies nearest to (its largest
  // component), not only when it is that axis exactly: the volume keeps the frame of its slices,
  // and a frame turned by any amount (a gantry tilt, a head rolled on the table) would keep its
  // stored row order, an axial then seen mirrored, its face at the bottom.
  const auto nearest = [M](int column) {
    return VisuGeometry::GetDominantAxis(M[column], M[3 + column], M[6 + column]);
  };
  // A mirror when the image's x runs against the horizontal convention (with the default one,
  // when it runs to the patient's right), which also turns the normal over (a half turn about
  // the image's y) for the test below: the other horizontal convention alone shows the picture
  // half turned, as the preferences page's preview shows it. An image whose x runs front to back
  // (a sagittal) shows the face on the left whatever way the rows were stored.
  const int across = nearest(0);
  const bool mirrored = across == 0 ? (M[0] > 0) != s.displayHorizontal : across == 1 && M[3] < 0;
  double normalZ = M[8];
  if (mirrored) {
    signs[0] = -1;
    normalZ = -normalZ;
  }
  if (nearest(2) == 2) {
    if ((normalZ > 0) != s.displayVertical) signs[1] = -1;
  } else if (nearest(1) == 2 && M[7] < 0) {
    signs[1] = -1;
  }
}

// The signs must come first: the letters read m_flip, and the lines need the new directions and
// the new camera.
void CPipeline2D::UpdateDisplayOrientation(bool render) {
  UpdateFlip();
  UpdateOrientationLetters();
  PlaceCutLines();
  m_needsRender = true;
  if (render) Render(false);
}

// Takes the image and the lines' mappers off the actors but keeps the objects. With m_built false
// the next Update runs a full Build, which connects them again.
void CPipeline2D::ReleaseInput() {
  m_built = false;
  m_needsUpdate = true;
  if (m_imageActor) {
    m_imageActor->GetMapper()->SetInputConnection(nullptr);
    m_imageActor->SetDisplayExtent(-1, -1, -1, -1, -1, -1);
  }
  for (CutLine& l : m_lines) {
    if (l.lineActor) l.lineActor->SetMapper(nullptr);
    if (l.handleActor) l.handleActor->SetMapper(nullptr);
    if (l.rotationActor) l.rotationActor->SetMapper(nullptr);
    for (vtkActor2D* b : l.borders)
      if (b) b->VisibilityOff();
    for (CCellMaskOverlay2D* b : l.bands)
      if (b) b->Hide();
  }
  // The slicing lines lose their drawing with the image; the next build gives it back.
  for (SlicingLine& s : m_slicing) {
    if (s.lineActor) s.lineActor->SetMapper(nullptr);
    if (s.handleActor) s.handleActor->SetMapper(nullptr);
  }
}

// The line ends lie on the viewport's edges in pixels, so a new size makes them wrong until they
// are placed again.
bool CPipeline2D::UpdateSize() {
  if (!CPipelineWnd::UpdateSize()) return false;
  if (m_showCutPlanes) PlaceCutLines();
  return true;
}

void CPipeline2D::UpdateTextSize(bool render) {
  if (m_annotations) m_annotations->UpdateTextSize();
  if (m_letters) m_letters->UpdateTextSize();
  m_needsRender = true;
  if (render) Render(false);
}

void CPipeline2D::UpdateBackgroundColor(bool render) {
  const double* bg = ViewDisplaySettings::Get().background2D;
  if (m_renderer) m_renderer->SetBackground(bg[0], bg[1], bg[2]);
  m_needsRender = true;
  if (render) Render(false);
}

bool CPipeline2D::UpdateAnnotations() {
  if (!m_annotations) return false;
  m_annotations->Modified();
  m_needsRender = true;
  return true;
}

void CPipeline2D::UpdateSliceText(bool render) {
  if (!m_volume || !m_annotations) return;
  m_annotations->SetSliceSpacing(m_volume->IsSpacingSet() ? GetSliceSpacing() : -1.0);
  // The texts are written again in the current unit, which may have changed with the spacing
  // staying as it was.
  m_annotations->Modified();
  m_needsRender = true;
  if (render) Render(false);
}

// Moves the camera after a zoom by factor f. The parallel scale is fit times zoom, so a zoom of 1
// or more shows the image fitted or smaller and it is simply centred. When magnified, zooming out
// heads for the image's centre and zooming in for the lines' crossing; without a crossing the
// camera stays.
void CPipeline2D::ReCentre(double f) {
  if (!m_input) return;
  vtkCamera* camera = m_renderer->GetActiveCamera();
  double focal[3], position[3], target[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  double bounds[6];
  m_input->GetBounds(bounds);
  const double centre[3] = {(bounds[0] + bounds[1]) / 2, (bounds[2] + bounds[3]) / 2, 0};
  if (m_zoom >= 1.0) {
    focal[0] = position[0] = centre[0];
    focal[1] = position[1] = centre[1];
  } else {
    if (f >= 1.0) {
      target[0] = centre[0];
      target[1] = centre[1];
    } else if (!(m_showCutPlanesCopy && GetCutLinesCenter(target))) {
      target[0] = focal[0];
      target[1] = focal[1];
    }
    // For f = 0.8 the camera goes 0.2 of the way: a crossing 10 units off is then 8 units off, and
    // as the scale shrank to 0.8 as well, it stays at the same place on screen.
    const double k = std::fabs(1.0 - f);
    for (int i = 0; i < 2; ++i) {
      const double move = k * (target[i] - focal[i]);
      focal[i] += move;
      position[i] += move;
    }
  }
  camera->SetFocalPoint(focal);
  camera->SetPosition(position);
  SyncOverlayCamera();
}

bool CPipeline2D::Zoom(double factor) {
  if (!m_input) return false;
  // The base class is called directly because this class's own SetZoom would also recentre, moving
  // the camera twice.
  if (!CPipelineWnd::SetZoom(factor * m_zoom)) return false;
  ReCentre(factor);
  if (m_showCutPlanes) PlaceCutLines();
  return true;
}

bool CPipeline2D::SetZoom(double zoom) {
  if (!m_input) return false;
  const double old = m_zoom;
  if (!CPipelineWnd::SetZoom(zoom)) return false;
  if (m_renderer->GetActiveCamera()->GetParallelProjection())
    ReCentre(old != 0 ? zoom / old : zoom);
  if (m_showCutPlanes) PlaceCutLines();
  return true;
}

// Shifts the camera, so the picture moves the opposite way on screen. Position and focal point get
// the same offset, which keeps the viewing direction and the mirror.
void CPipeline2D::Pan(const double* offset, bool throughTransform) {
  if (!m_renderer || !m_overlayRenderer) return;
  double d[3] = {offset[0], offset[1], offset[2]};
  if (throughTransform && m_viewTransform) {
    vtkNew<vtkMatrix4x4> inverse;
    vtkMatrix4x4::Invert(m_viewTransform->GetMatrix(), inverse);
    // The last component 0 makes this a direction: only the rotation and scaling of the inverse
    // act on the offset, not its translation. The part across the slice is dropped below, as the
    // view can move only within its plane.
    const double in[4] = {offset[0], offset[1], offset[2], 0};
    double out[4];
    inverse->MultiplyPoint(in, out);
    d[0] = out[0];
    d[1] = out[1];
    d[2] = 0;
  }
  vtkCamera* camera = m_renderer->GetActiveCamera();
  double focal[3], position[3];
  camera->GetFocalPoint(focal);
  camera->GetPosition(position);
  for (int i = 0; i < 3; ++i) {
    focal[i] += d[i];
    position[i] += d[i];
  }
  camera->SetFocalPoint(focal);
  camera->SetPosition(position);
  SyncOverlayCamera();
  if (m_interactor && m_interactor->GetLightFollowCamera()) {
    m_renderer->UpdateLightsGeometryToFollowCamera();
    m_overlayRenderer->UpdateLightsGeometryToFollowCamera();
  }
  if (m_showCutPlanes) PlaceCutLines();
  m_needsRender = true;
}

// Calling it again with the same value does nothing and returns true. Switching on works only for
// the types from PL_O1 to PL_O3 and needs the manager's crop data; on failure no callback is left
// behind.
bool CPipeline2D::EnableCropBox(bool enable) {
  if (!enable) {
    if (!m_cropCallback) return true;
    m_cropCallback->Detach();
    m_cropCallback->Delete();
    m_cropCallback = nullptr;
    m_needsRender = true;
    return true;
  }
  if (m_cropCallback) return true;
  if (m_pipelineType < PL_O1 || m_pipelineType > PL_O3) return false;
  IViewManager* views = GetVisuManager();
  CVisuManager* manager = views ? views->GetCoreManager() : nullptr;
  std::shared_ptr<CropBoxData> data = manager ? manager->GetCropBoxData().lock() : nullptr;
  if (!data) return false;
  CropCallback2D* callback = CropCallback2D::New();
  // Only the first image of a split view takes the mouse.
  if (!callback->Attach(this, data, m_imageIndex == 0)) {
    callback->Delete();
    return false;
  }
  callback->SetEndInteractionEvent(manager->GetEventMonitor());
  m_cropCallback = callback;
  m_needsRender = true;
  return true;
}

// Gives the volume point under a pixel and the directions of the image's x and y. With identity
// axes, origin 0 and spacing 0.5, the pixel (4, 2) gives the point (2, 1, 0).
bool CPipeline2D::GetViewAxes(const int* index, double* point, double* axes) {
  if (!m_volume || !m_pipelineData || !m_input) return false;
  vtkMatrix4x4* M = m_pipelineData->GetResliceAxes(m_imageIndex);
  if (!M) return false;
  double origin[3], spacing[3];
  m_input->GetOrigin(origin);
  m_input->GetSpacing(spacing);
  const double in[4] = {origin[0] + index[0] * spacing[0], origin[1] + index[1] * spacing[1], 0, 1};
  double out[4];
  M->MultiplyPoint(in, out);
  double D[9];
  m_volume->GetOrientation(D);
  for (int k = 0; k < 3; ++k) point[k] = out[k];
  // Takes the first two columns of the reslice axes through the volume's orientation: axes[0] to
  // axes[2] hold the image's x direction, axes[3] to axes[5] its y direction.
  for (int r = 0; r < 3; ++r) {
    axes[r] = axes[3 + r] = 0;
    for (int c = 0; c < 3; ++c) {
      axes[r] += D[3 * r + c] * M->GetElement(c, 0);
      axes[3 + r] += D[3 * r + c] * M->GetElement(c, 1);
    }
  }
  return true;
}

// Before the first build the value is only stored. Afterwards the current slice is set again, so
// that the new spacing takes effect from where the view stands.
bool CPipeline2D::SetSpacing(int spacing, bool update) {
  if (spacing < 1) return false;
  if (spacing == m_spacing) return true;
  m_spacing = spacing;
  if (m_built) SetCurrentSlice(GetCurrentSlice(), update);
  return true;
}

// The four values are x minimum, x maximum, y minimum and y maximum. A minimum above its maximum
// marks an empty image, in which case bounds is left unwritten.
bool CPipeline2D::GetImageDisplayBounds(double bounds[4]) const {
  if (m_imageActor == nullptr) return false;
  double b[6];
  m_imageActor->GetDisplayBounds(b);
  if (b[0] > b[1] || b[2] > b[3]) return false;
  for (int i = 0; i < 4; ++i) bounds[i] = b[i];
  return true;
}
