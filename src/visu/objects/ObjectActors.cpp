#include "visu/objects/ObjectActors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include <vtkActor.h>
#include <vtkFollower.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkWeakPointer.h>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/objects/GenericObject3D.h"
#include "visu/objects/GraphicItem.h"
#include "visu/objects/GraphicObjectsLists.h"
#include "visu/objects/Implant.h"
#include "visu/objects/Measure2D.h"
#include "visu/objects/IntersectionDashboard.h"
#include "visu/objects/Resample.h"
#include "visu/objects/RootCanal.h"
#include "visu/interaction/Line.h"
#include "visu/interaction/Measure2DViews.h"
#include "visu/interaction/Measure3D.h"
#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/PipelineCurved.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

bool ViewHasItem(CGraphicObjectsLists* lists, CGraphicItem* item, CPipelineWnd* view) {
  PropMap* props = nullptr;
  PropViewMap* views = nullptr;
  lists->GetTypeMapsOfItem(item, props, views);
  if (!props) return false;
  std::set<vtkProp3D*> found;
  props->Find(item, found);
  for (vtkProp3D* p : found)
    if (views->count(p) && (*views)[p] == view) return true;
  return false;
}

// The mapper and surface property that draw an item in a 3D view; null for items without one.
vtkPolyDataMapper* MapperOf3D(CGraphicObject* object, CGraphicItem* item, vtkProperty** property) {
  *property = nullptr;
  if (auto* implant = dynamic_cast<CImplant*>(object)) {
    if (item == implant->GetBodyItem()) {
      *property = implant->GetBodyProperty();
      return implant->GetBodyMapper();
    }
    if (item == implant->GetAxisItem()) return implant->GetAxisMapper();
    return nullptr;
  }
  if (auto* generic = dynamic_cast<CGenericObject3D*>(object)) {
    if (item == generic->GetBodyItem()) {
      *property = generic->GetProperty();
      return generic->GetMapper();
    }
  }
  if (auto* canal = dynamic_cast<CRootCanal*>(object))
    if (item == canal->GetBodyItem()) return canal->GetTubeMapper();
  if (auto* measure = dynamic_cast<CMeasure3D*>(object)) {
    if (measure->GetLine() && item == measure->GetLine()->GetLineItem())
      return measure->GetTubeMapper();
    if (item->kind == kItemPoint) return measure->GetMarker3DMapper();
  }
  return nullptr;
}

// The mapper that draws a line or handle item over a 2D view (the panoramic curve's pieces and
// the control points of curves); null for items drawn otherwise. `marker` is set for items drawn
// as a marker at the item's position.
vtkPolyDataMapper* MapperOf2D(CGraphicObject* object, CGraphicItem* item, CPipelineWnd* view,
                              CVisuManager* manager, bool* marker) {
  *marker = false;
  if (auto* resample = dynamic_cast<CResample*>(object)) {
    if (view->GetPipelineType() != PL_Z) return nullptr;
    if (item->kind == kItemPoint) {
      *marker = true;
      return resample->GetMarkerMapper();
    }
    if (item == resample->GetOffsetCurveItem()) return resample->GetOffsetCurveMapper();
    if (item->kind == kItemLine) return resample->GetCurveMapper();
    if (item == resample->GetSegmentLineItem()) return resample->GetSegmentLineMapper();
    if (item == resample->GetSegmentArrowsItem()) return resample->GetSegmentGlyphMapper();
    for (int i = 0; i < 2; ++i)
      if (item == resample->GetLimitLineItem(i))
        return manager->GetSplitCount(PL_PATH) >= 2 ? resample->GetLimitLineMapper(i) : nullptr;
    return nullptr;
  }
  if (auto* canal = dynamic_cast<CRootCanal*>(object)) {
    if (item->kind != kItemPoint) return nullptr;
    *marker = true;
    return canal->GetMarkerMapper();
  }
  // A 3D measure's line over every 2D view, its points as markers.
  if (auto* measure = dynamic_cast<CMeasure3D*>(object)) {
    if (measure->GetLine() && item == measure->GetLine()->GetLineItem())
      return measure->GetLineMapper();
    if (item->kind != kItemPoint) return nullptr;
    *marker = true;
    return measure->GetMarkerMapper();
  }
  // The implant's centre (move) and axis ends (rotate) are markers; the axis is drawn flattened
  // onto the slice, or onto the arch's local frame in the panoramic view.
  if (auto* implant = dynamic_cast<CImplant*>(object)) {
    if (item == implant->GetAxisItem()) return implant->GetAxisMapper();
    if (item->kind != kItemPoint && item->kind != kItemHandle) return nullptr;
    *marker = true;
    return implant->GetMarkerMapper();
  }
  return nullptr;
}

// The mapper an item's actor draws with in one view. Every view draws in a GL context of its own,
// and a toolkit mapper keeps its buffers for one context only: drawn in a second context it
// releases them from the first one and leaves that one current, so the rest of the second view's
// render goes to the wrong context (the software renderer then crashes). Each view therefore
// gets a mapper of its own on the object's geometry, shared by the object's items of that view
// that draw the same geometry (a canal's point markers: one mapper a point made 1,000 mappers,
// each compiling its shaders at its first frame, in every view). The panoramic curve's mappers
// change their input after they are made and stay shared: they show in the axial views only.
vtkSmartPointer<vtkPolyDataMapper> ViewMapper(CGraphicObject* object, vtkPolyDataMapper* shared,
                                              CPipelineWnd* view) {
  vtkSmartPointer<vtkPolyDataMapper> mapper = shared;
  if (!shared || dynamic_cast<CResample*>(object)) return mapper;
  // A view's copy lives as long as an actor draws with it (an entry whose copy is gone is free)
  // and serves while the object's mapper is as it was copied.
  struct Copy {
    vtkWeakPointer<vtkPolyDataMapper> shared, copy;
    vtkMTimeType sharedTime = 0;
  };
  static std::map<std::pair<vtkPolyDataMapper*, CPipelineWnd*>, Copy> copies;
  static std::size_t added = 0;
  Copy& entry = copies[{shared, view}];
  if (entry.copy && entry.shared == shared && entry.sharedTime == shared->GetMTime())
    return vtkSmartPointer<vtkPolyDataMapper>(entry.copy);
  mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->ShallowCopy(shared);
  entry.shared = shared;
  entry.copy = mapper;
  entry.sharedTime = shared->GetMTime();
  if (++added % 1024 == 0)
    for (auto it = copies.begin(); it != copies.end();)
      it = it->second.copy ? std::next(it) : copies.erase(it);
  return mapper;
}

// Where the volume's first voxel sits in the world of the view's manager.
void SceneOrigin(CPipelineWnd* view, double origin[3]) {
  IViewManager* views = view ? view->GetVisuManager() : nullptr;
  double spacing[3];
  GetVolumeSceneFrame(views ? views->GetCoreManager() : nullptr, origin, spacing);
}

// Scene (voxel) units onto a 2D view's slice frame, flattened onto the slice so that an object
// drawn in the axial plane shows whatever slice the view is on; markers are placed at their
// item's position, `size` millimetres across and facing the viewer (a marker glyph lies in the
// axial plane: turned by the view's own turn, it is seen whole in every view, not edge-on as a
// dash). The view transform stays live.
vtkSmartPointer<vtkTransform> OverlayTransform(CPipelineWnd* view, const double spacing[3],
                                               const double* position, double size) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  vtkTransform* viewTransform = view2D ? view2D->GetViewTransform() : nullptr;
  if (viewTransform == nullptr) return nullptr;
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  if (position && view->GetPipelineType() == PL_PANO) {
    // The panoramic image is laid out along the curve: a marker goes to its position along
    // the curve and its height ((0, 0) when it has none).
    double at[3] = {0, 0, 0};
    PanoramicPosition(view, spacing, position, at);
    t->Scale(size, size, size);
    t->Translate(at[0], at[1], 0.0);
    return t;
  }
  double origin[3];
  SceneOrigin(view, origin);
  if (position) {
    double world[3];
    VoxelToScene(origin, spacing, position, world);
    t->Scale(size, size, size);
    vtkNew<vtkMatrix4x4> turn;
    vtkMatrix4x4* axes = viewTransform->GetMatrix();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) turn->SetElement(r, c, axes->GetElement(r, c));
    t->Concatenate(turn);
    t->Translate(world);
  } else {
    t->Scale(spacing[0], spacing[1], spacing[2]);
    t->Translate(origin[0], origin[1], origin[2]);
  }
  t->Concatenate(viewTransform->GetLinearInverse());
  t->Scale(1.0, 1.0, 1e-6);
  return t;
}

// The panoramic view's counterpart: the arch's local frame taken at the object's position maps
// the scene onto the panoramic image (along the arch, height, depth off the surface), flattened
// onto the image; a marker is drawn where its item's position falls in that frame. Null without
// the panoramic data.
vtkSmartPointer<vtkTransform> PanoramicOverlayTransform(CPipelineWnd* view, CGraphicObject* object,
                                                        const double spacing[3],
                                                        const double* position, double size) {
  auto* pano = dynamic_cast<CPipeline2DPano*>(view);
  CPipelinePano* data = pano ? pano->GetPano() : nullptr;
  if (!data || !object) return nullptr;
  double origin[3], centre[3], world[3];
  SceneOrigin(view, origin);
  object->GetPosition(centre);
  VoxelToScene(origin, spacing, centre, world);
  vtkNew<vtkTransform> frame;
  if (!data->ComputeLocalTransform(world, frame, nullptr)) return nullptr;
  auto t = vtkSmartPointer<vtkTransform>::New();
  t->PostMultiply();
  if (position) {
    double at[3], onImage[3];
    VoxelToScene(origin, spacing, position, at);
    frame->TransformPoint(at, onImage);
    t->Scale(size, size, size);
    t->Translate(onImage[0], onImage[1], 0.0);
    return t;
  }
  t->Scale(spacing[0], spacing[1], spacing[2]);
  t->Translate(origin[0], origin[1], origin[2]);
  t->Concatenate(frame->GetMatrix());
  t->Scale(1.0, 1.0, 1e-6);
  return t;
}

vtkSmartPointer<vtkTransform> ItemOverlayTransform(CPipelineWnd* view, CGraphicObject* object,
                                                   const double spacing[3],
                                                   const double* position, double size) {
  if (view->GetPipelineType() == PL_PANO && dynamic_cast<CImplant*>(object))
    return PanoramicOverlayTransform(view, object, spacing, position, size);
  return OverlayTransform(view, spacing, position, size);
}

// Size (millimetres across) of the markers of an object over a 2D view: twice the diagonal of
// the image the view shows times the object's share (an implant's handles 0.5 %, a canal's
// points 0.6 %, other points 1 %), so that a marker keeps its size against the image whatever
// the view cuts; the manager's default share of the volume without an image. A panoramic curve
// keeps the handle size it was made with.
double MarkerSizeFor(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view,
                     const double spacing[3]) {
  if (auto* resample = dynamic_cast<CResample*>(object))
    return resample->GetHandleSize() * spacing[0];
  double bounds[4];
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (view2D && view2D->GetImageDisplayBounds(bounds)) {
    const double diagonal = std::hypot(bounds[1] - bounds[0], bounds[3] - bounds[2]);
    const double share = dynamic_cast<CImplant*>(object)      ? 0.005
                         : dynamic_cast<CRootCanal*>(object) ? 0.006
                                                              : 0.01;
    if (diagonal > 0) return 2.0 * diagonal * share;
  }
  return manager->GetDefaultActorScale() * spacing[0];
}

// Layout type of the layout that holds the view; 0 when none does.
int LayoutTypeOf(CVisuManager* manager, CPipelineWnd* view) {
  for (CVisuLayout* layout : manager->GetLayouts()) {
    const auto& views = layout->GetViews();
    if (std::find(views.begin(), views.end(), view) != views.end()) return layout->GetLayoutType();
  }
  return 0;
}

// Whether a 2D view shows an implant's item other than its body: the centre over the path and
// over the axial views of the panoramic layouts, the axis ends over the path and the panoramic
// views, the axis over those and over every 2D view of the panoramic layouts.
bool ImplantItemInView(CVisuManager* manager, CGraphicItem* item, CPipelineWnd* view) {
  const int type = view->GetPipelineType();
  const bool panoramicLayout = IsSameLayoutFamily(LayoutTypeOf(manager, view), LYT_PANORAMIC);
  switch (item->kind) {
    case kItemPoint:
      return type == PL_PATH || (type == PL_Z && panoramicLayout);
    case kItemHandle:
      return type == PL_PATH || type == PL_PANO;
    case kItemAxis:
      return type == PL_PATH || type == PL_PANO || panoramicLayout;
    default:
      return false;
  }
}

// A canal point shows over a 2D view only where it lies on the shown slice, inside the image.
bool CanalPointOnSlice(CPipelineWnd* view, const double spacing[3], CGraphicItem* item) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (view2D == nullptr) return false;
  double local[3];
  if (view->GetPipelineType() == PL_PANO) {
    if (!PanoramicPosition(view, spacing, item->position, local)) return false;
  } else {
    CTransform* transform = view2D->UpdateTransform();
    if (transform == nullptr) return false;
    double origin[3], world[3];
    SceneOrigin(view, origin);
    VoxelToScene(origin, spacing, item->position, world);
    transform->WorldToView(world, local);
  }
  double bounds[4];
  if (!view2D->GetImageDisplayBounds(bounds)) return false;
  return local[0] >= bounds[0] && local[0] <= bounds[1] && local[1] >= bounds[2] &&
         local[1] <= bounds[3] && local[2] > -1.0 && local[2] < 1.0;
}

// Visibility and pickability of a 2D item actor that depend on where the view cuts the object:
// an implant's parts show only where its body crosses the view, a canal point only on its slice.
void ApplyCrossing(CGraphicObjectsLists* lists, CGraphicObject* object, CGraphicItem* item,
                   CPipelineWnd* view, const double spacing[3], bool shown, vtkActor* actor) {
  if (dynamic_cast<CImplant*>(object)) {
    const bool crosses = lists->GetDashboard()->GetState(object, view) != 0;
    const bool visible = shown && item->shown && crosses;
    actor->SetVisibility(visible ? 1 : 0);
    actor->SetPickable(visible && item->kind != kItemAxis ? 1 : 0);
  } else if (dynamic_cast<CRootCanal*>(object) && item->kind == kItemPoint) {
    const bool visible = shown && item->shown && CanalPointOnSlice(view, spacing, item);
    actor->SetVisibility(visible ? 1 : 0);
    actor->SetPickable(visible ? 1 : 0);
  }
}

}  // namespace

namespace {

void SceneSpacing(CVisuManager* manager, double spacing[3]) {
  spacing[0] = spacing[1] = spacing[2] = 1.0;
  CVisuVolume* volume = manager->GetVolume();
  if (volume && volume->IsSpacingSet())
    for (int i = 0; i < 3; ++i) spacing[i] = volume->GetSpacing()[i];
}

// A 3D measure's value in a 3D view: text facing the camera beside the measure's last point,
// 2 % of the volume's diagonal high.
bool IsMeasureLabel(CGraphicObject* object, CGraphicItem* item) {
  auto* measure = dynamic_cast<CMeasure3D*>(object);
  return measure && item == measure->GetLabelItem();
}

// The parts of a 3D measure drawn at one place in a 3D view: its value and its points (a ball of
// 2 % of the volume's diagonal across).
bool IsPlacedIn3D(CGraphicObject* object, CGraphicItem* item) {
  return dynamic_cast<CMeasure3D*>(object) &&
         (IsMeasureLabel(object, item) || item->kind == kItemPoint);
}

void PlaceAtItem3D(CVisuManager* manager, CPipelineWnd* view, CGraphicItem* item,
                   vtkActor* actor) {
  double origin[3], spacing[3], world[3];
  SceneOrigin(view, origin);
  SceneSpacing(manager, spacing);
  VoxelToScene(origin, spacing, item->position, world);
  actor->SetPosition(world);
  double diagonal = 0.0;
  if (CVisuVolume* volume = manager->GetVolume())
    for (int i = 0; i < 3; ++i) {
      const double extent = volume->GetDimensions()[i] * spacing[i];
      diagonal += extent * extent;
    }
  const double size = 2.0 * std::sqrt(diagonal) * 0.01;
  actor->SetScale(size, size, size);
}

// The 3D view's clipping range made to fit its scene, once actors joined it.
void ResetClippingOf(CPipelineWnd* view) {
  if (view && view->GetPipelineType() == PL_3D && view->GetRenderer())
    view->GetRenderer()->ResetCameraClippingRange();
}

// The actor of one item in one view (nothing when the view shows no such item). A 3D view's
// clipping range is left to the caller (ResetClippingOf).
void AddItemActor(CVisuManager* manager, CGraphicObjectsLists* lists, CGraphicObject* object,
                  CGraphicItem* item, CPipelineWnd* view, const double spacing[3], bool shown) {
  const int type = view->GetPipelineType();
  // A 3D measure is a straight or curved line through the volume: the panoramic image and the
  // path sections, which unroll the volume along the arch, do not show it.
  if ((type == PL_PANO || type == PL_PATH) && dynamic_cast<CMeasure3D*>(object)) return;
  const bool is3D = type == PL_3D;
  vtkSmartPointer<vtkActor> actor = vtkSmartPointer<vtkActor>::New();
  if (is3D && IsMeasureLabel(object, item)) {
    // Only the 3D views show a 3D measure's value as text in the scene.
    vtkSmartPointer<vtkFollower> label = vtkSmartPointer<vtkFollower>::New();
    label->SetMapper(static_cast<CMeasure3D*>(object)->GetLabelMapper());
    label->SetCamera(view->GetRenderer()->GetActiveCamera());
    label->GetProperty()->SetColor(item->color);
    label->GetProperty()->LightingOff();
    label->SetVisibility(shown && item->shown ? 1 : 0);
    label->PickableOff();
    PlaceAtItem3D(manager, view, item, label);
    view->GetRenderer()->AddActor(label);
    actor = label;
  } else if (is3D) {
    vtkProperty* property = nullptr;
    vtkSmartPointer<vtkPolyDataMapper> mapper = ViewMapper(object, MapperOf3D(object, item, &property), view);
    if (!mapper) return;
    actor->SetMapper(mapper);
    if (property) actor->SetProperty(property);
    // The points of a 3D measure are marked in the 3D views whether its handles show or not.
    const bool marker = IsPlacedIn3D(object, item);
    if (marker) {
      PlaceAtItem3D(manager, view, item, actor);
    } else {
      // Objects live in voxel units; the 3D scene is in millimetres.
      actor->SetScale(spacing[0], spacing[1], spacing[2]);
      double origin[3];
      SceneOrigin(view, origin);
      actor->SetPosition(origin);
    }
    actor->GetProperty()->SetColor(item->color);
    const bool handle = item->kind != kItemBody;
    actor->SetVisibility(shown && (marker || item->shown) ? 1 : 0);
    actor->SetPickable(handle || !shown ? 0 : 1);
    // The clipping range is made to fit once all of a call's actors are in (ResetClippingOf):
    // it walks the bounds of every prop of the scene, once an actor it cost the square of the
    // objects (1,000 implants read from an analysis took 28 s).
    view->GetRenderer()->AddActor(actor);
  } else if (item->kind != kItemBody) {
    bool marker = false;
    vtkSmartPointer<vtkPolyDataMapper> mapper =
        ViewMapper(object, MapperOf2D(object, item, view, manager, &marker), view);
    auto* resample = dynamic_cast<CResample*>(object);
    if (!mapper && !resample) return;
    if (resample && (view->GetPipelineType() != PL_Z || view->GetSliceOffset() != 0)) return;
    if (dynamic_cast<CImplant*>(object) && !ImplantItemInView(manager, item, view)) return;
    const double size = marker ? MarkerSizeFor(manager, object, view, spacing) : 1.0;
    auto transform = ItemOverlayTransform(view, object, spacing,
                                          marker ? item->position : nullptr, size);
    if (!transform) return;
    // An item without a mapper today (a limit line of a single path image) still gets its
    // actor, so that it can be given one later.
    if (mapper) actor->SetMapper(mapper);
    actor->SetUserTransform(transform);
    actor->GetProperty()->SetColor(item->color);
    actor->GetProperty()->SetLineWidth(item->kind == kItemLine ? 2.0 : 1.5);
    actor->GetProperty()->LightingOff();
    // A panoramic curve shows with its object whatever the family's flag says.
    const bool visible = resample ? object->IsVisible() && item->shown : shown && item->shown;
    actor->SetVisibility(visible ? 1 : 0);
    actor->SetPickable((resample ? visible : shown) ? 1 : 0);
    ApplyCrossing(lists, object, item, view, spacing, shown, actor);
    vtkRenderer* overlay = view->GetOverlayRenderer() ? view->GetOverlayRenderer()
                                                      : view->GetRenderer();
    overlay->AddActor(actor);
  } else {
    // The section of the surface by the view's slice, drawn over the image.
    vtkSmartPointer<vtkPolyDataMapper> mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    const bool cuts = object->IntersectWithView(view, nullptr, mapper);
    lists->GetDashboard()->SetState(object, view, cuts ? 1 : 0);
    actor->SetMapper(mapper);
    actor->GetProperty()->SetColor(item->color);
    actor->GetProperty()->SetLineWidth(2.0);
    actor->GetProperty()->LightingOff();
    actor->SetVisibility(shown ? 1 : 0);
    actor->SetPickable(shown ? 1 : 0);
    vtkRenderer* overlay = view->GetOverlayRenderer() ? view->GetOverlayRenderer()
                                                      : view->GetRenderer();
    overlay->AddActor(actor);
  }
  lists->RegisterProp(item, actor, view);
  view->SetNeedsRender();
}

// The object's actors in the view, its 3D clipping range left to the caller.
void AddObjectActorsToViewUnclipped(CVisuManager* manager, CGraphicObject* object,
                                    CPipelineWnd* view) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists || !object || !view || !view->GetRenderer()) return;
  if (dynamic_cast<CMeasure2D*>(object)) {
    // 2D measures make their own actors, in the views of the type they were drawn in.
    ShowMeasure2DInView(manager, object, view);
    return;
  }
  double spacing[3];
  SceneSpacing(manager, spacing);
  const int family = GetGraphicObjectFamily(object->GetType());
  const bool shown = object->IsVisible() && lists->GetFamilyFlag(family);
  auto items = object->GetItems();
  if (!items) return;
  for (int i = 0; items[i]; ++i) {
    CGraphicItem* item = items[i];
    if (ViewHasItem(lists, item, view)) continue;
    AddItemActor(manager, lists, object, item, view, spacing, shown);
  }
}

// The panoramic curve's handler picks only the props it was given: new ones join its lists
// and the props that left with a redrawn item leave them.
void RefreshPickListsFor(CVisuManager* manager, CGraphicObject* object) {
  if (dynamic_cast<CResample*>(object)) manager->RefreshResampleOverlay(e_Resample);
}

}  // namespace

bool PanoramicPosition(CPipelineWnd* view, const double spacing[3], const double* position,
                       double out[3]) {
  auto* pano = dynamic_cast<CPipeline2DPano*>(view);
  if (pano == nullptr || position == nullptr) return false;
  double origin[3], world[3];
  SceneOrigin(view, origin);
  for (int i = 0; i < 3; ++i) world[i] = origin[i] + position[i] * spacing[i];
  return pano->WorldToPanoramic(world, world, out);
}

bool CanalPointShownIn(CVisuManager* manager, CPipelineWnd* view, CGraphicItem* item) {
  if (!manager || !view || !item) return false;
  if (view->GetPipelineType() == PL_3D) return true;
  double spacing[3];
  SceneSpacing(manager, spacing);
  if (auto* view2D = dynamic_cast<CPipeline2D*>(view)) view2D->UpdateTransform();
  return CanalPointOnSlice(view, spacing, item);
}

void AddObjectActorsToView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view) {
  AddObjectActorsToViewUnclipped(manager, object, view);
  ResetClippingOf(view);
}

void UpdateObjectActorsInView(CVisuManager* manager, CGraphicObject* object, CPipelineWnd* view) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists || !object || !view) return;
  view->SetNeedsRender();
  // The 3D props draw the object's own geometry and follow it by themselves, but for the value
  // and the points of a 3D measure, which are placed at their items.
  if (view->GetPipelineType() == PL_3D) {
    if (!dynamic_cast<CMeasure3D*>(object)) return;
    auto items = object->GetItems();
    for (int i = 0; items && items[i]; ++i) {
      CGraphicItem* item = items[i];
      PropMap* props = nullptr;
      PropViewMap* views = nullptr;
      if (!IsPlacedIn3D(object, item) || !lists->GetTypeMapsOfItem(item, props, views) ||
          !props)
        continue;
      std::set<vtkProp3D*> found;
      props->Find(item, found);
      for (vtkProp3D* prop : found) {
        auto where = views->find(prop);
        auto* actor = vtkActor::SafeDownCast(prop);
        if (where != views->end() && where->second == view && actor)
          PlaceAtItem3D(manager, view, item, actor);
      }
    }
    return;
  }
  double spacing[3];
  SceneSpacing(manager, spacing);
  const int family = GetGraphicObjectFamily(object->GetType());
  const bool shown = object->IsVisible() && lists->GetFamilyFlag(family);
  if (auto* view2D = dynamic_cast<CPipeline2D*>(view)) view2D->UpdateTransform();
  auto items = object->GetItems();
  if (!items) return;
  for (int i = 0; items[i]; ++i) {
    CGraphicItem* item = items[i];
    PropMap* props = nullptr;
    PropViewMap* views = nullptr;
    if (!lists->GetTypeMapsOfItem(item, props, views) || !props) continue;
    std::set<vtkProp3D*> found;
    props->Find(item, found);
    for (vtkProp3D* prop : found) {
      auto where = views->find(prop);
      auto* actor = vtkActor::SafeDownCast(prop);
      if (where == views->end() || where->second != view || !actor) continue;
      if (item->kind == kItemBody) {
        // While an implant turns in the panoramic view its section there is left as it was; it
        // is cut again when the turn ends.
        auto* implant = dynamic_cast<CImplant*>(object);
        if (implant && !implant->IsPanoSectionLive() && view->GetPipelineType() == PL_PANO)
          continue;
        vtkSmartPointer<vtkPolyDataMapper> mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        const bool cuts = object->IntersectWithView(view, nullptr, mapper);
        lists->GetDashboard()->SetState(object, view, cuts ? 1 : 0);
        actor->SetMapper(mapper);
        actor->SetVisibility(shown ? 1 : 0);
        continue;
      }
      bool marker = false;
      if (!MapperOf2D(object, item, view, manager, &marker)) continue;
      const double size = marker ? MarkerSizeFor(manager, object, view, spacing) : 1.0;
      auto placed = ItemOverlayTransform(view, object, spacing,
                                         marker ? item->position : nullptr, size);
      if (placed) actor->SetUserTransform(placed);
      ApplyCrossing(lists, object, item, view, spacing, shown, actor);
    }
  }
}

void AddItemActors(CVisuManager* manager, CGraphicItem* item) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  CGraphicObject* object = item ? item->owner : nullptr;
  if (!lists || !object) return;
  double spacing[3];
  SceneSpacing(manager, spacing);
  const int family = GetGraphicObjectFamily(object->GetType());
  const bool shown = object->IsVisible() && lists->GetFamilyFlag(family);
  for (CVisuLayout* layout : manager->GetLayouts()) {
    if (!layout->GetGOFlag(family)) continue;
    for (CPipelineWnd* view : layout->GetViews())
      if (view && view->GetRenderer() && !ViewHasItem(lists, item, view)) {
        AddItemActor(manager, lists, object, item, view, spacing, shown);
        ResetClippingOf(view);
      }
  }
  RefreshPickListsFor(manager, object);
}

void RemoveItemActors(CVisuManager* manager, CGraphicItem* item, std::vector<CPipelineWnd*>& views) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists || !item) return;
  PropMap* props = nullptr;
  PropViewMap* propViews = nullptr;
  if (!lists->GetTypeMapsOfItem(item, props, propViews) || !props) return;
  std::set<vtkProp3D*> found;
  props->Find(item, found);
  for (vtkProp3D* prop : found) {
    auto it = propViews->find(prop);
    CPipelineWnd* view = it == propViews->end() ? nullptr : it->second;
    if (view) {
      vtkRenderer* renderer = view->GetPipelineType() == PL_3D ? view->GetRenderer()
                                                               : view->GetOverlayRenderer();
      if (!renderer) renderer = view->GetRenderer();
      if (renderer) renderer->RemoveViewProp(prop);
      view->SetNeedsRender();
      views.push_back(view);
    }
    if (it != propViews->end()) propViews->erase(it);
  }
  props->EraseKey(item);
}

void UpdateItemActors(CVisuManager* manager, CGraphicItem* item, bool render) {
  std::vector<CPipelineWnd*> views;
  RemoveItemActors(manager, item, views);
  AddItemActors(manager, item);
  if (render)
    for (CPipelineWnd* view : manager->GetAllViews())
      if (view->NeedsRender()) view->Render(false);
}

void UpdateObjectActors(CVisuManager* manager, CGraphicObject* object, bool render) {
  if (!manager || !object) return;
  auto items = object->GetItems();
  if (!items) return;
  std::vector<CPipelineWnd*> views;
  for (int i = 0; items[i]; ++i) RemoveItemActors(manager, items[i], views);
  AddObjectActors(manager, object);
  if (render)
    for (CPipelineWnd* view : manager->GetAllViews())
      if (view->NeedsRender()) view->Render(false);
}

void RenderFamilyViews(CVisuManager* manager, int family) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists) return;
  for (CPipelineWnd* view : manager->GetAllViews())
    if (lists->IsFamilyInView(view, GetGraphicObjectFamily(family))) view->Render(false);
}

bool PlaceOverlayActor(CVisuManager* manager, CPipelineWnd* view, vtkProp3D* actor) {
  if (!manager || !view || !actor) return false;
  double spacing[3];
  SceneSpacing(manager, spacing);
  auto transform = OverlayTransform(view, spacing, nullptr, 1.0);
  if (!transform) return false;
  actor->SetUserTransform(transform);
  return true;
}

void RefreshPanoramicSections(CVisuManager* manager) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists) return;
  // The families drawn in the 2D views as their sections.
  for (int family : {e_Implant, e_RootCanal, e_Segmentation}) {
    GraphicObjectList objects;
    lists->GetItems(family, objects);
    if (objects.empty()) continue;
    for (CVisuLayout* layout : manager->GetLayouts()) {
      if (!layout->GetGOFlag(family)) continue;
      for (CPipelineWnd* view : layout->GetViews())
        if (view->GetPipelineType() == PL_PANO)
          for (CGraphicObject* object : objects) UpdateObjectActorsInView(manager, object, view);
    }
  }
  for (CVisuLayout* layout : manager->GetLayouts())
    for (CPipelineWnd* view : layout->GetViews())
      if (view->GetPipelineType() == PL_PANO && view->NeedsRender()) view->Render(false);
}

void AddObjectActors(CVisuManager* manager, CGraphicObject* object) {
  if (!manager || !object || !object->IsActive()) return;
  for (CVisuLayout* layout : manager->GetLayouts())
    if (layout->GetGOFlag(object))
      for (CPipelineWnd* view : layout->GetViews()) AddObjectActorsToView(manager, object, view);
  RefreshPickListsFor(manager, object);
}

void AddGraphicObjectsToLayout(CVisuManager* manager, CVisuLayout* layout, int family,
                               bool render) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists || !layout) return;
  for (int f : kGraphicObjectFamilies) {
    if (family != 0 && GetGraphicObjectFamily(family) != f) continue;
    if (!layout->GetGOFlag(f)) continue;
    // Only the active objects show: a panoramic curve replaced by a newer one stays in the
    // lists (and in the analysis) but is no longer drawn.
    GraphicObjectList objects;
    lists->GetActiveObjects(f, objects);
    for (CGraphicObject* o : objects)
      for (CPipelineWnd* view : layout->GetViews())
        AddObjectActorsToViewUnclipped(manager, o, view);
    if (f == e_Resample) {
      // The offsets a split panoramic view shows are marked beside the panoramic plane's cut
      // lines. Without a curve the path view has no image: the lines it is given lie folded
      // onto its unplaced cut line and draw nothing until a curve places them, as when the
      // layout's views are attached.
      manager->ApplySplitLines(PL_PANO, layout, false);
      manager->RefreshResampleOverlay(e_Resample);
    }
  }
  for (CPipelineWnd* view : layout->GetViews()) ResetClippingOf(view);
  if (render)
    for (CPipelineWnd* view : layout->GetViews())
      if (view->NeedsRender()) view->Render(false);
}

void RemoveGraphicObjectsFromLayout(CVisuManager* manager, CVisuLayout* layout, int family,
                                    bool render, const std::vector<CPipelineWnd*>* only) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists || !layout) return;
  const std::vector<CPipelineWnd*> all(layout->GetViews().begin(), layout->GetViews().end());
  ViewList views;
  for (CPipelineWnd* view : only ? *only : all)
    for (int f : kGraphicObjectFamilies)
      if (family == 0 || GetGraphicObjectFamily(family) == f)
        lists->RemoveFamilyFromView(view, f, views);
  if (!render) return;
  std::sort(views.begin(), views.end());
  views.erase(std::unique(views.begin(), views.end()), views.end());
  for (CPipelineWnd* view : views) view->Render(false);
}

bool DeleteGraphicObjects(CVisuManager* manager, int row, bool render) {
  CGraphicObjectsLists* lists = manager ? manager->GetGraphicObjectsLists() : nullptr;
  if (!lists) return false;
  // A callback drawing or dragging one of them lets go first.
  for (int family : kGraphicObjectFamilies) {
    if (row != 0 && GetGraphicObjectFamily(row) != family) continue;
    GraphicObjectList objects;
    if (lists->GetItems(family, objects))
      for (CGraphicObject* object : objects) manager->ReleaseFromCallbacks(object);
  }
  ViewList views;
  if (row == 0)
    lists->DeleteAll(views);
  else
    lists->DeleteFamily(row, views);
  // The curve handler's pickers let go of the deleted curves' actors.
  manager->ClearResampleOverlay(row);
  if (CContextVolume* context = manager->GetContext()) context->ForgetUnresolved(row);
  if (render) {
    std::sort(views.begin(), views.end());
    views.erase(std::unique(views.begin(), views.end()), views.end());
    for (CPipelineWnd* view : views) view->Render(false);
  }
  return true;
}
