/*
 * Builds the views of a layout from an XML description and keeps them in step with a volume and a
 * manager. CreateLayout reads the description into the creator's tree, has a view made for each
 * entry and then replays the saved context; Update later hands volume, steps and slabs to views
 * and manager. The tree and m_views point to the same pipelines, and the deletions go through
 * m_views, so whatever removes a view must clear it from both. Counts, steps and slab thicknesses
 * are kept per view kind, not per view. The manager may be null in most steps, and the layout then
 * drives its own views directly.
 */
#include "visu/pipelines/VisuLayout.h"

#include <algorithm>

#include "visu/core/VisuObserver.h"
#include "visu/objects/GraphicObject.h"
#include "visu/pipelines/ContextLayout.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/Pipeline2DOblique.h"
#include "visu/pipelines/Pipeline2DCurved.h"
#include "visu/pipelines/Pipeline2DOrtho.h"
#include "visu/pipelines/Pipeline3D.h"
#include "visu/pipelines/PrintController.h"
#include "visu/pipelines/ViewServices.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// Sets the map entry of every family it visits to one value.
class VisuGOFlagsMapInitializer : public ObjectType::CallbackHandler {
 public:
  VisuGOFlagsMapInitializer(std::map<int, bool>& map, bool value) : m_map(map), m_value(value) {}
  bool operator()(int& row) override {
    m_map[row] = m_value;
    return true;
  }

 private:
  std::map<int, bool>& m_map;
  bool m_value;
};

}  // namespace

// The creator and the context take a pointer to the layout, so they are added once it exists.
// CreateLayout refuses a layout without a creator, and other methods use m_context untested, which
// makes this the way to obtain a usable layout.
std::unique_ptr<CVisuLayout> CVisuLayout::New(IViewWindow* parentWindow) {
  std::unique_ptr<CVisuLayout> layout(new CVisuLayout(parentWindow));
  layout->m_creator = std::make_unique<CVisuLayoutCreator>(layout.get());
  layout->m_context = std::make_unique<CContextLayout>(layout.get());
  return layout;
}

CVisuLayout::CVisuLayout(IViewWindow* parentWindow) : m_parentWindow(parentWindow) {
  // Gives every family an entry, because SetGOFlag ignores a family that the map does not hold.
  VisuGOFlagsMapInitializer init(m_goFlags, false);
  ForEachGraphicObjectFamily(init);
}

CVisuLayout::~CVisuLayout() {
  // Goes first because it still needs the manager, the context and the creator. It returns at once
  // for a layout that was never built, which is why leaving the manager and clearing the tree are
  // done again below.
  DestroyLayout();
  if (m_manager) m_manager->RemoveLayout(this);
  m_manager = nullptr;
  m_sliceMaker.reset();
  if (m_creator) m_creator->Clear();
  m_creator.reset();
  m_context.reset();
}

bool CVisuLayout::CreateLayout(CVisuLayoutCallbackHandler* handler, const std::string& layoutXml,
                               const std::string& contextXml, bool sliceMakerMode) {
  if (!m_creator) return false;
  DestroyLayout();
  m_creator->Clear();
  m_layoutType = m_creator->ReadDescription(layoutXml);
  if (m_layoutType == 0) return false;
  // Each 2D kind of the description starts as one unsplit view with step 1, and a step already
  // stored is kept. These entries are also the list of kinds that the context is replayed for at
  // the end.
  for (CVisuViewGroup& group : m_creator->GetGroups())
    for (CVisuViewInfo& view : group)
      if (view.m_kind != PL_3D) {
        m_viewCount[view.m_kind] = 1;
        if (!m_step.count(view.m_kind)) m_step[view.m_kind] = 1;
      }
  // The caller's handler goes over the description before any view exists, so a refusal here
  // leaves no view to delete.
  if (handler && !m_creator->Enumerate(*handler, nullptr)) return false;
  m_sliceMakerMode = sliceMakerMode;
  CVisuLayoutEnumeratorBuildLayout build;
  if (m_creator->IsEmpty() || !m_creator->Enumerate(build, this)) {
    // The views made before the one that failed go with the rest of the layout.
    m_created = true;
    // Works only because m_created has just been raised: with the flag still false DestroyLayout
    // returns at once and the views already made would stay.
    DestroyLayout();
    return false;
  }
  m_created = true;
  if (sliceMakerMode) {
    // Bound after the build, when the views exist. From here on a false result leaves the layout
    // built; the next CreateLayout or the destructor takes it down.
    m_sliceMaker = CPrintController::New();
    if (!m_sliceMaker || !m_sliceMaker->Bind(this)) return false;
  }
  if (contextXml.empty()) {
    m_context->SetLayoutType(m_layoutType);
    return true;
  }
  if (!m_context->FromXml(contextXml)) return false;
  // A context saved from another family of layouts is refused before any of its settings reach a
  // view.
  if (!IsSameLayoutFamily(m_context->GetLayoutType(), m_layoutType)) return false;
  // Runs over a copy because SplitView writes to m_viewCount while the loop is under way.
  const std::map<int, int> counts = m_viewCount;
  for (const auto& [kind, count] : counts) {
    (void)count;
    CVisuViewInfo* view = m_creator->GetFirstViewOfKind(kind);
    if (!view) continue;
    const int format = m_context->GetFormat(kind);
    const int step = m_context->GetStep(kind);
    const int thickness = m_context->GetThickness(kind);
    // The split comes first, so that the step reaches its members too. The slab comes last, since
    // IntegrateView undoes a split. Each call looks the first view up again because a split
    // changes the tree.
    if (format != 0 && format != 1) SplitView(view, format, false);
    if (step > 1) SetSplitSpacing(m_creator->GetFirstViewOfKind(kind), step, false);
    if (thickness > 1) IntegrateView(m_creator->GetFirstViewOfKind(kind), thickness, false);
  }
  return true;
}

// Makes the pipeline for one entry of the tree, stores it in the entry and puts it in m_views.
// Until Create succeeds the pipeline is in neither, so each failure path deletes it here. An entry
// of zero width or height is refused.
bool CVisuLayout::CreatePipeline(CVisuViewInfo* view) {
  if (!m_parentWindow || view->m_sizeX == 0 || view->m_sizeY == 0) return false;
  IViewWindow* window = view->m_window ? view->m_window : m_parentWindow;
  bool placeInParent = window == m_parentWindow;
  if (view->m_kind == PL_3D) {
    auto* view3D = new CPipeline3D();
    const bool cut = IsSameLayoutFamily(m_layoutType, LYT_3DACS) || m_layoutType == LYT_3D_ORTHO ||
                     m_layoutType == LYT_3D_ORIENT || m_layoutType == LYT_3D_PANO ||
                     m_layoutType == LYT_PANORAMIC || m_layoutType == LYT_ORIENTED;
    if (!view3D->Create(PL_3D, window, placeInParent, view->m_posX, view->m_posY, view->m_sizeX,
                        view->m_sizeY, cut, m_sliceMakerMode)) {
      delete view3D;
      return false;
    }
    if (IsSameLayoutFamily(m_layoutType, LYT_3DACS) || m_layoutType == LYT_3D_ORTHO)
      view3D->SetCutPlaneKind(1);
    else if (IsSameLayoutFamily(m_layoutType, LYT_ORIENTED) || m_layoutType == LYT_3D_ORIENT)
      view3D->SetCutPlaneKind(4);
    else if (IsSameLayoutFamily(m_layoutType, LYT_PANORAMIC) || m_layoutType == LYT_3D_PANO)
      view3D->SetCutPlaneKind(2);
    view->m_pipeline = view3D;
    m_views.push_back(view3D);
    return true;
  }
  if (!Is2DPipelineType(view->m_kind)) return false;
  CPipeline2D* view2D = nullptr;
  // The range tests need PL_X to PL_Z, PL_A to PL_C and PL_O1 to PL_O3 to stay consecutive in the
  // enumeration.
  if (view->m_kind >= PL_X && view->m_kind <= PL_Z) view2D = new CPipeline2DOrtho();
  else if (view->m_kind >= PL_A && view->m_kind <= PL_C) view2D = new CPipeline2DOblic();
  else if (view->m_kind >= PL_O1 && view->m_kind <= PL_O3) view2D = new CPipeline2DOrient();
  else if (view->m_kind == PL_PANO) view2D = new CPipeline2DPano();
  else if (view->m_kind == PL_PATH) view2D = new CPipeline2DPath();
  if (!view2D) return false;
  // Cut planes go only to views at slice offset 0; a view shifted from the current slice gets
  // none, whatever the layout type.
  const bool cut = view->m_sliceOffset == 0 &&
                   (IsSameLayoutFamily(m_layoutType, LYT_3DACS) ||
                    (m_layoutType == LYT_PANORAMIC &&
                     (view->m_kind == PL_PANO || view->m_kind == PL_PATH)) ||
                    (m_layoutType == LYT_ORIENTED && view->m_kind >= PL_O1 && view->m_kind <= PL_O3));
  // A split member shares its window with other members, so it is placed by its rectangle even in
  // a window that is not the layout's own.
  if (view->m_parent) placeInParent = true;
  float x = view->m_posX, y = view->m_posY, w = view->m_sizeX, h = view->m_sizeY;
  if (view->m_parent) {
    // A split member lies inside its source's rectangle of the layout's window; a source that
    // draws in a window of its own fills it, and its members share that whole window.
    CVisuViewInfo* source = m_creator->GetViewOfPipeline(view->m_parent);
    // Member rectangles are fractions of the source's rectangle. With a source at x 0.5 and width
    // 0.5, a member at x 0.5 and width 0.5 lands at 0.5 + 0.5 * 0.5 = 0.75 with width 0.25.
    if (source && window == m_parentWindow) {
      x = source->m_posX + x * source->m_sizeX;
      y = source->m_posY + y * source->m_sizeY;
      w *= source->m_sizeX;
      h *= source->m_sizeY;
    }
  }
  if (!view2D->Create(view->m_kind, window, placeInParent, x, y, w, h, cut, m_sliceMakerMode)) {
    delete view2D;
    return false;
  }
  view->m_pipeline = view2D;
  view2D->SetImageIndex(view->m_sliceOffset);
  view2D->SetNeedsRender();
  if (view->m_parent) {
    // Frame state 1 marks the source of a split, 2 a member and 0 a view outside any split.
    // SyncZoomInGroup and the insertion below depend on these values.
    view->m_parent->SetFrameState(1);
    view2D->SetFrameState(2);
    // Members are kept right behind their source, in the order they are made: splitting A in [A,
    // B] gives [A, m1], then [A, m1, m2, B] once B has moved back. Without the source in the list
    // the member goes to the end.
    auto it = std::find(m_views.begin(), m_views.end(), view->m_parent);
    if (it != m_views.end()) {
      ++it;
      while (it != m_views.end() && (*it)->GetFrameState() == 2) ++it;
    }
    m_views.insert(it, view2D);
  } else {
    m_views.push_back(view2D);
  }
  return true;
}

// A first volume is only stored and waits for Update, while replacing one, even by null, updates
// the views at once. Setting the same volume again does nothing. Clearing m_updated makes the next
// Update report the view counts again.
bool CVisuLayout::SetInputData(IViewVolume* volume) {
  if (volume == m_volume) return true;
  m_updated = false;
  if (m_volume) {
    if (m_manager) m_manager->RemoveLayout(this);
    m_volume = volume;
    return Update();
  }
  m_volume = volume;
  return true;
}

void CVisuLayout::ReportViewCounts() {
  if (!m_manager) return;
  for (const auto& [kind, count] : m_viewCount) m_manager->SetViewCount(kind, count);
}

// Brings manager and views up to date in a fixed order: manager first, then steps and slabs, then
// the volume into every view, and only then the scale, which is computed over the whole tree.
// Returns false for a layout not built, refused by the manager or without a scale; m_updated then
// stays as it was.
bool CVisuLayout::Update() {
  if (!m_created) return false;
  if (m_volume) {
    if (m_manager) {
      SetVisuManager(m_manager);
      if (!m_updated) ReportViewCounts();
    } else if (IViewManager* manager = m_volume->GetViewManager()) {
      // The volume's manager takes the layout in; a kind split here undoes its split in the
      // manager's other layouts.
      if (!manager->AddLayout(this)) return false;
      // AddLayout may already have set the manager on this layout, in which case attaching it
      // again is skipped.
      if (m_manager != manager) SetVisuManager(manager);
      const bool undone = ResolveSplitConflicts(0);
      // Undoing a split in another layout sets the manager's count for that kind to 1. If this
      // layout shows 4 views of the kind, the 4 has to be reported again.
      if (undone || !m_updated) ReportViewCounts();
    }
  }
  if (m_manager) {
    for (const auto& [kind, step] : m_step) m_manager->SetSliceStep(kind, step);
    // The slabs of this layout's views (those its context brought back among them, set before
    // any manager knew the layout) reach the manager, whichever way the layout came to it, and
    // from it the lines of the other views that show those slabs.
    for (const auto& [kind, thickness] : m_thickness) m_manager->SetSlabThickness(kind, thickness, this);
    m_manager->ApplyThicknessesToLayout(0, this, false);
  }
  for (CPipelineWnd* view : m_views) {
    view->SetInputVolume(m_volume);
    view->Update(false);
  }
  if (!ComputeParallelScale(nullptr, nullptr, false)) return false;
  for (CPipelineWnd* view : m_views) view->UpdateSize();
  // With the common zoom known, the 2D views fit their cameras and lines to it.
  for (CPipelineWnd* view : m_views)
    if (auto* v2 = dynamic_cast<CPipeline2D*>(view)) v2->SetZoom(v2->GetZoom());
  // Flags changed before the layout was up to date were only noted by SetGOFlag; their objects are
  // added here, once the views have a volume and a size.
  if (m_goFlagsChanged && m_manager) {
    m_manager->UpdateLayoutCallbacks(this, 0);
    m_manager->AddGraphicObjectsToLayout(this, 0);
    m_goFlagsChanged = false;
  }
  m_updated = true;
  return true;
}

// Moves the views and the layout to another manager, or to none. The old manager must not keep one
// of these views as its active one, so that is cleared while m_manager still points to it.
void CVisuLayout::SetVisuManager(IViewManager* manager) {
  for (CPipelineWnd* view : m_views) view->SetVisuManager(manager);
  if (m_manager && m_manager != manager) {
    CPipelineWnd* active = m_manager->GetActivePipelineWnd();
    if (std::find(m_views.begin(), m_views.end(), active) != m_views.end())
      m_manager->SetActivePipelineWnd(nullptr);
  }
  const bool attach = manager && manager != m_manager;
  // Set before AddLayout, so that a manager calling back with itself finds nothing left to attach
  // and the two do not call each other without end.
  m_manager = manager;
  if (attach) {
    manager->AddLayout(this);
    manager->AttachLayoutViews(this);
    if (!m_volume) m_volume = manager->GetViewVolume();
  } else if (!manager) {
    // Without a manager the volume goes too. As m_manager is already null, the update that follows
    // reaches only the views of this layout.
    SetInputData(nullptr);
  }
}

// Takes the layout back to its unbuilt state, ready for another CreateLayout; returns 0 when there
// was nothing to destroy. The manager and the volume stay set.
int CVisuLayout::DestroyLayout() {
  if (!m_created) return 0;
  for (auto& [kind, count] : m_viewCount) {
    count = 1;
    if (m_manager) m_manager->SetViewCount(kind, 1);
  }
  m_viewCount.clear();
  m_step.clear();
  // The graphic objects leave while the views still exist, and m_views is emptied before the later
  // manager calls, which therefore find no deleted view in it.
  if (m_manager) m_manager->RemoveGraphicObjectsFromLayout(this, 0);
  for (CPipelineWnd* view : m_views) delete view;
  m_views.clear();
  for (auto& [kind, thickness] : m_thickness)
    if (thickness > 1) {
      thickness = 1;
      if (m_manager) m_manager->SetSlabThickness(kind, 1, this);
    }
  m_thickness.clear();
  if (m_manager) m_manager->RefreshCutLines(0, true);
  // The flags go back to false but the entries stay, since SetGOFlag accepts only families found
  // in the map.
  for (auto& [row, flag] : m_goFlags) flag = false;
  m_context->Clear();
  m_creator->Clear();
  m_created = m_updated = false;
  m_layoutType = 0;
  return 1;
}

// Turns a whole family on or off, whichever of its rows is given. An unknown family or an
// unchanged value is ignored. Before the first update the change is only recorded, and Update
// carries it out.
void CVisuLayout::SetGOFlag(int row, bool flag) {
  const int family = GetGraphicObjectFamily(row);
  auto it = m_goFlags.find(family);
  if (it == m_goFlags.end() || it->second == flag) return;
  if (m_manager && m_updated) {
    if (flag) {
      it->second = true;
      m_manager->AddGraphicObjectsToLayout(this, family);
    } else {
      // The flag is true during both manager calls: raised before objects are added, lowered after
      // they are removed. Code that asks GetGOFlag in between sees the family as shown.
      m_manager->RemoveGraphicObjectsFromLayout(this, family);
      it->second = false;
    }
    m_manager->UpdateLayoutCallbacks(this, family);
  } else {
    it->second = flag;
    m_goFlagsChanged = true;
  }
}

bool CVisuLayout::GetGOFlag(int row) {
  const int family = GetGraphicObjectFamily(row);
  auto it = m_goFlags.find(family);
  // Asking for an unknown family adds it as false, and from then on SetGOFlag accepts it.
  if (it == m_goFlags.end()) return m_goFlags[family] = false;
  return it->second;
}

bool CVisuLayout::GetGOFlag(const CGraphicObject* object) {
  return object && GetGOFlag(object->GetType());
}

void CVisuLayout::UpdateSize(bool render) {
  if (m_views.empty()) return;
  ComputeParallelScale(nullptr, nullptr, false);
  for (CPipelineWnd* view : m_views) {
    view->UpdateSize();
    if (render) view->Render(false);
  }
}

// Hands the view over to the caller, who then owns it. Null is returned for a null pointer or a
// view that is not in this layout.
std::unique_ptr<CPipelineWnd> CVisuLayout::RemoveView(CPipelineWnd* pipeline) {
  auto it = std::find(m_views.begin(), m_views.end(), pipeline);
  if (!pipeline || it == m_views.end()) return nullptr;
  m_views.erase(it);
  // The tree forgets it too, so that undoing a split or destroying the layout never deletes it
  // a second time.
  if (m_creator)
    for (CVisuViewGroup& group : m_creator->GetGroups())
      for (CVisuViewInfo& info : group) {
        if (info.m_pipeline == pipeline) info.m_pipeline = nullptr;
        if (info.m_parent == pipeline) info.m_parent = nullptr;
      }
  return std::unique_ptr<CPipelineWnd>(pipeline);
}

void CVisuLayout::Draw() {
  for (CPipelineWnd* view : m_views) view->Render(false);
}

// Deletes the members of a split and makes the source an ordinary view again. The source is not
// part of the group, so its pipeline survives.
bool CVisuLayout::UndoSplit(CVisuViewInfo* view) {
  CPipelineWnd* source = view->m_pipeline;
  CVisuViewGroup* group = m_creator->GetSplitGroupOfView(view);
  if (group) {
    // The members go: the objects leave their views, and only theirs (the other views of the
    // layout keep what they show).
    std::vector<CPipelineWnd*> members;
    for (CVisuViewInfo& member : *group)
      if (member.m_pipeline) members.push_back(member.m_pipeline);
    if (m_manager) m_manager->RemoveGraphicObjectsFromLayout(this, 0, &members);
    for (CVisuViewInfo& member : *group) {
      // Each member leaves m_views before it is deleted, so no later loop over the views meets it.
      auto it = std::find(m_views.begin(), m_views.end(), member.m_pipeline);
      if (it != m_views.end()) m_views.erase(it);
      delete member.m_pipeline;
      member.m_pipeline = nullptr;
    }
  }
  m_creator->RemoveSplitGroup(view);
  if (source) source->SetFrameState(0);
  m_viewCount[view->m_kind] = 1;
  // A missing entry reads as 0 and is raised to 1, the smallest valid step.
  if (m_step[view->m_kind] < 1) m_step[view->m_kind] = 1;
  if (m_manager) m_manager->SetViewCount(view->m_kind, 1);
  return true;
}

// Replaces any present split by the given format. Formats 0 and 1 both mean a single view: 1 also
// updates the context and notifies the observer when it undoes a split, while 0 just ends at the
// test below. On an unsplit view both return true with no effect.
bool CVisuLayout::SplitView(CVisuViewInfo* view, int format, bool render) {
  if (!m_creator || !m_created || !view || !Is2DPipelineType(view->m_kind)) return false;
  if (view->m_parent) {
    UndoSplit(view);
    if (format == 1) {
      m_context->SetFormat(view->m_kind, 1);
      if (m_manager) m_manager->RefreshCutLines(view->m_kind, false);
      if (render && view->m_pipeline) view->m_pipeline->Render(true);
      CVisuObserver::GetInstance()->NotifySplitView(view->m_pipeline, 1);
      return true;
    }
  }
  if (format == 0 || format == 1) return true;
  auto* source = dynamic_cast<CPipeline2D*>(view->m_pipeline);
  if (!source) return false;
  // A kind shows either a split or a slab, so the source's slab is dropped before members are
  // made. IntegrateView does the reverse.
  if (source->GetThickness() > 1) IntegrateView(view, 1, false);
  if (!m_creator->AddSplitGroup(view, format)) return false;
  CVisuViewGroup* group = m_creator->GetSplitGroupOfView(view);
  CVisuLayoutEnumeratorBuildLayout build;
  if (!group || !m_creator->EnumerateGroup(build, group, this)) return false;
  int rows = 1, columns = 1;
  GetLayoutFormatGrid(format, rows, columns);
  // The count is the number of grid cells: 2 rows and 3 columns give 6.
  m_viewCount[view->m_kind] = rows * columns;
  if (m_step[view->m_kind] < 1) m_step[view->m_kind] = 1;
  if (m_manager) m_manager->SetViewCount(view->m_kind, rows * columns);
  bool ok = true;
  for (CVisuViewInfo& member : *group) {
    auto* m2 = dynamic_cast<CPipeline2D*>(member.m_pipeline);
    if (!m2) continue;
    // A member that refuses the spacing does not stop the work: the split is completed, but the
    // result is false and the observer is not told.
    if (!m2->SetSpacing(source->GetSpacing(), false)) ok = false;
    m2->SetVisuManager(m_manager);
    m2->SetShowCutPlanesCopy(source->GetShowCutPlanes());
    m2->SetInputVolume(m_volume);
    m2->Update(false);
  }
  // Only the new group is measured, found through its first member, and this comes before the
  // members are sized and set to zoom 1.
  ComputeParallelScale(nullptr, group->front().m_pipeline, true);
  for (CVisuViewInfo& member : *group)
    if (member.m_pipeline) {
      member.m_pipeline->UpdateSize();
      if (auto* m2 = dynamic_cast<CPipeline2D*>(member.m_pipeline)) m2->SetZoom(1.0);
      if (render) member.m_pipeline->Render(true);
    }
  ResolveSplitConflicts(view->m_kind);
  // The new views listen to the manager's callbacks like the others.
  if (m_manager) m_manager->AttachLayoutViews(this);
  if (m_manager) m_manager->RefreshCutLines(view->m_kind, false);
  m_context->SetFormat(view->m_kind, format);
  if (ok) CVisuObserver::GetInstance()->NotifySplitView(view->m_pipeline, format);
  return ok;
}

// Undoes the splits of a kind, or of every kind for 0, in the manager's other layouts if this
// layout has that kind split. Returns true when at least one was undone.
bool CVisuLayout::ResolveSplitConflicts(int kind) {
  if (!m_manager) return false;
  // A kind shows split in one layout of the manager at a time: the shared slices of its views
  // are those of this layout's split.
  bool undone = false;
  const std::map<int, int> counts = m_viewCount;
  for (const auto& [k, count] : counts) {
    if ((kind != 0 && k != kind) || count <= 1 || m_manager->GetViewCount(k) <= 1) continue;
    for (CVisuLayout* other : m_manager->GetLayouts()) {
      if (other == this || !other->m_creator) continue;
      // Repeats because a layout may hold several split sources of one kind, and stops at the
      // first refusal, which would otherwise loop for ever. Format 1 leaves SplitView before it
      // resolves conflicts itself, so the layouts do not undo each other in turn.
      while (CVisuViewInfo* source = other->m_creator->GetSplitSourceOfKind(k)) {
        if (!other->SplitView(source, 1, true)) break;
        undone = true;
      }
    }
  }
  return undone;
}

bool CVisuLayout::SetSplitSpacing(CVisuViewInfo* view, int step, bool render) {
  if (!m_creator || !view || step <= 0 || !Is2DPipelineType(view->m_kind)) return false;
  if (GetStep(view->m_kind) == step) return true;
  // Stored before the manager is told, so a call coming back with the same step ends at the test
  // above.
  StoreStep(view->m_kind, step);
  const bool handled = m_manager && m_manager->SetSliceStep(view->m_kind, step);
  if (handled && render) m_manager->UpdateViewsOfType(view->m_kind);
  // When the manager did not take the step, the layout sets it on its own views of the kind and
  // notifies the observer itself.
  if (!handled) {
    for (CPipelineWnd* v : m_views)
      if (v->GetPipelineType() == view->m_kind)
        if (auto* v2 = dynamic_cast<CPipeline2D*>(v)) {
          if (!v2->SetSpacing(step, true)) return false;
          if (render) v2->Render(true);
        }
    CVisuObserver::GetInstance()->NotifyPipelineViewStep(view->m_kind, step);
  }
  if (m_manager) m_manager->RefreshCutLines(view->m_kind, render);
  return true;
}

// Views of the other kinds show the slab as a band across their image. Views of the kind itself
// and 3D views are passed over.
void CVisuLayout::TellThicknessToOthers(int kind, int thickness, bool render) {
  for (CPipelineWnd* v : m_views) {
    auto* v2 = dynamic_cast<CPipeline2D*>(v);
    if (!v2 || v2->GetPipelineType() == kind) continue;
    v2->ShowSlabBand(kind, thickness);
    if (render) v2->Render(false);
  }
}

// Shows a slab of several slices in one view, or a single slice again for a thickness of 1 or
// less. A split of the view is undone first. An unchanged thickness only redraws.
bool CVisuLayout::IntegrateView(CVisuViewInfo* view, int thickness, bool render) {
  if (!view || !Is2DPipelineType(view->m_kind)) return false;
  if (view->m_parent && !SplitView(view, 1, false)) return false;
  auto* pipeline = dynamic_cast<CPipeline2D*>(view->m_pipeline);
  if (!pipeline) return false;
  if (pipeline->GetThickness() == thickness || (thickness <= 1 && pipeline->GetThickness() <= 1)) {
    if (render) pipeline->Render(true);
    return true;
  }
  if (thickness <= 1) {
    pipeline->SetThickness(1, false);
    m_thickness.erase(view->m_kind);
    if (m_manager) m_manager->SetSlabThickness(view->m_kind, 1, this);
    TellThicknessToOthers(view->m_kind, 1, render);
    // Values such as 0 or -3 become 1, so that the context, the slice maker and the observer
    // receive a valid thickness.
    thickness = 1;
  } else {
    pipeline->SetThickness(thickness, false);
    m_thickness[view->m_kind] = thickness;
    // Only one view of a kind carries the slab in a layout; the others go back to single slices.
    for (CPipelineWnd* v : m_views)
      if (v != pipeline && v->GetPipelineType() == view->m_kind)
        if (auto* v2 = dynamic_cast<CPipeline2D*>(v)) v2->SetThickness(1, false);
    TellThicknessToOthers(view->m_kind, thickness, render);
    if (m_manager) m_manager->SetSlabThickness(view->m_kind, thickness, this);
  }
  m_context->SetThickness(view->m_kind, thickness);
  // Slabs are spaced by their own depth and so follow each other without overlap: a slice spacing
  // of 0.5 and a thickness of 4 give 2.0.
  if (m_sliceMaker) m_sliceMaker->SetSlabSpacing(pipeline, pipeline->GetSliceSpacing() * thickness);
  if (render) pipeline->Render(true);
  CVisuObserver::GetInstance()->NotifyThickness(pipeline, thickness);
  return true;
}

bool CVisuLayout::GetContext(std::string& out) const {
  if (!m_context) return false;
  return m_context->ToXml(out);
}

bool CVisuLayout::CopyCommonContextInfo(const std::string& source, std::string& target) {
  return CContextLayout::CopyCommonContextInfo(source, target);
}

// A kind without a slab reads as 0, and asking leaves a 0 entry in the map. Slabs are stored as
// values above 1, so test for that rather than for presence.
int CVisuLayout::GetThickness(int kind) { return m_thickness[kind]; }

int CVisuLayout::GetViewCount(int kind) const {
  auto it = m_viewCount.find(kind);
  return it == m_viewCount.end() ? 0 : it->second;
}

// Records the step in the layout and its context without touching any view; steps of 0 or less are
// ignored.
void CVisuLayout::StoreStep(int kind, int step) {
  if (step <= 0) return;
  m_step[kind] = step;
  m_context->SetStep(kind, step);
}

int CVisuLayout::GetStep(int kind) const {
  auto it = m_step.find(kind);
  return it == m_step.end() ? 1 : it->second;
}

CVisuViewInfo* CVisuLayout::GetViewInfo(int kind) {
  return m_creator ? m_creator->GetFirstViewOfKind(kind) : nullptr;
}

// Computes the scale over the group of the given view, or over the whole tree when there is no
// view or no group is found for it. The optional size travels as the enumerator's untyped context,
// hence the cast.
bool CVisuLayout::ComputeParallelScale(const int* size2, CPipelineWnd* pipeline,
                                       bool bySplitGroup) {
  if (!m_creator || m_creator->IsEmpty()) return false;
  CVisuLayoutEnumeratorComputeParallelScale zoom;
  void* context = const_cast<int*>(size2);
  if (pipeline) {
    CVisuViewGroup* group = bySplitGroup ? m_creator->GetSplitGroupOfPipeline(pipeline)
                                         : m_creator->GetGroupOfPipeline(pipeline);
    if (group) return m_creator->EnumerateGroup(zoom, group, context);
  }
  return m_creator->Enumerate(zoom, context);
}

bool CVisuLayout::ComputeParallelScaleOfSplitGroup(CVisuViewInfo* view) {
  CVisuViewGroup* group = m_creator->GetSplitGroupOfView(view);
  CVisuLayoutEnumeratorComputeParallelScale zoom;
  if (group) return m_creator->EnumerateGroup(zoom, group, nullptr);
  return m_creator->Enumerate(zoom, nullptr);
}

void CVisuLayout::SyncZoomInGroup(CPipelineWnd* pipeline) {
  if (!pipeline) return;
  CVisuViewGroup* group = nullptr;
  // A split member is looked for in the groups directly, other views through the creator. The view
  // that was zoomed is skipped below, as it already has the new zoom.
  if (pipeline->GetFrameState() == 2) {
    for (CVisuViewGroup& g : m_creator->GetGroups())
      for (CVisuViewInfo& v : g)
        if (v.m_pipeline == pipeline) group = &g;
  } else {
    group = m_creator->GetGroupOfPipeline(pipeline);
  }
  if (!group) return;
  for (CVisuViewInfo& v : *group)
    if (v.m_pipeline && v.m_pipeline != pipeline) {
      v.m_pipeline->SetZoom(pipeline->GetZoom());
      v.m_pipeline->Render(false);
    }
}

// Moves the other views of the group by the same offset and redraws them; the view that was panned
// is left to its caller.
void CVisuLayout::SyncPanInGroup(CPipelineWnd* pipeline, const double* offset3) {
  if (!pipeline) return;
  CVisuViewGroup* group = m_creator->GetGroupOfPipeline(pipeline);
  if (!group) return;
  for (CVisuViewInfo& v : *group)
    if (v.m_pipeline && v.m_pipeline != pipeline) {
      v.m_pipeline->Pan(offset3, true);
      v.m_pipeline->Render(false);
    }
}

// Works only for a layout created in slice maker mode and for a 2D view; otherwise the result is
// false, as in SetSlicedImagesSpacing.
bool CVisuLayout::CreateSlicedImages(CVisuViewInfo* view, CVisuImageContainerList& out) {
  auto* pipeline = view ? dynamic_cast<CPipeline2D*>(view->m_pipeline) : nullptr;
  return m_sliceMaker && pipeline && m_sliceMaker->CreateSlicedImages(pipeline, out);
}

bool CVisuLayout::SetSlicedImagesSpacing(CVisuViewInfo* view, double spacing) {
  auto* pipeline = view ? dynamic_cast<CPipeline2D*>(view->m_pipeline) : nullptr;
  return m_sliceMaker && pipeline && m_sliceMaker->SetSlicedImagesSpacing(pipeline, spacing);
}
