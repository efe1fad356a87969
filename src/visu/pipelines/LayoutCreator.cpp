/*
 * Turns an XML layout description into groups of view descriptions, adds and removes the groups of
 * split 2D views, looks views up and runs visitors over them. ReadDescription has
 * ClassifyDescription accept the text before it fills m_groups; its views start without pipelines,
 * and CVisuLayoutEnumeratorBuildLayout hands them to the layout to be built. m_splitGroups points
 * into m_groups, so the two must change together. The scale visitor works on built views: its
 * first pass over a group collects a pixel density per class of view, and its second gives that
 * density back as a zoom.
 */
#include "visu/pipelines/LayoutCreator.h"

#include "common/XmlText.h"

#include <algorithm>
#include <set>

#include <tinyxml.h>
#include <wx/log.h>

#include "visu/pipelines/LayoutXmlReader.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

// Leaves m_window alone: the window comes only through SetWindow, before or after this call.
void CVisuViewInfo::init(int kind, float posX, float posY, float sizeX, float sizeY,
                         int sliceOffset, CPipelineWnd* pipeline, CPipelineWnd* parent) {
  m_kind = kind;
  m_posX = posX;
  m_posY = posY;
  m_sizeX = sizeX;
  m_sizeY = sizeY;
  m_sliceOffset = sliceOffset;
  m_pipeline = pipeline;
  m_parent = parent;
}

namespace {

// The single-view layout types, by kind, for the three accepted families.
int SingleViewType(int family, int kind) {
  struct Row {
    int kind, fromAcs, fromPanoramic, fromOriented;
  };
  // A 0 stands for a kind the family has no layout for; ClassifyDescription refuses those pairs
  // before it asks. In a panoramic description a lone PL_Y still gives LYT_PANORAMIC, while a lone
  // PL_Z gives LYT_2DZ.
  static const Row kRows[] = {
      {PL_3D, LYT_3D_ORTHO, LYT_PANORAMIC, LYT_3D_ORIENT},
      {PL_X, LYT_2DX, LYT_PANORAMIC, LYT_2DO1},
      {PL_Y, LYT_2DY, LYT_PANORAMIC, LYT_2DO2},
      {PL_Z, LYT_2DZ, LYT_2DZ, LYT_2DO3},
      {PL_PANO, 0, LYT_PANO, 0},
      {PL_PATH, 0, LYT_PANO_OBL, 0},
  };
  for (const Row& r : kRows)
    if (r.kind == kind)
      return family == LYT_3DACS ? r.fromAcs
                                 : family == LYT_PANORAMIC ? r.fromPanoramic : r.fromOriented;
  // A kind without a row keeps the type of its family, as a description with several views does.
  return family;
}

}  // namespace

// Judges a description without touching a tree. The text must name one of the three families and
// hold at least one known view; a single view narrows the result through SingleViewType, several
// keep the family's type.
int CVisuLayoutCreator::ClassifyDescription(const std::string& text) {
  if (text.empty()) return 0;
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, text);
  if (document.Error()) return 0;
  const TiXmlElement* root = document.FirstChildElement("LayoutDescription");
  if (!root) return 0;
  const TiXmlElement* typeElement = root->FirstChildElement("LayoutType");
  if (!typeElement) return 0;
  const char* typeText = typeElement->Attribute("type");
  const int type = LayoutTypeFromString(typeText ? typeText : "");
  if (type != LYT_3DACS && type != LYT_PANORAMIC && type != LYT_ORIENTED) return 0;
  // One set serves the whole description, so a kind repeated in another group is refused just like
  // one repeated within its group.
  std::set<int> kinds;
  for (const TiXmlElement* g = root->FirstChildElement("Group"); g;
       g = g->NextSiblingElement("Group")) {
    for (const TiXmlElement* v = g->FirstChildElement("View"); v;
         v = v->NextSiblingElement("View")) {
      const char* kindText = v->Attribute("type");
      const int kind = PipelineTypeFromString(kindText ? kindText : "");
      // An unknown or missing type drops only that view. ReadDescription skips the same views, so
      // the type returned here fits the tree built there.
      if (kind == 0) continue;
      if ((kind == PL_PANO || kind == PL_PATH) && type != LYT_PANORAMIC) return 0;
      if (!kinds.insert(kind).second) return 0;
    }
  }
  if (kinds.empty()) return 0;
  if (kinds.size() == 1) return SingleViewType(type, *kinds.begin());
  return type;
}

int CVisuLayoutCreator::ReadDescription(const std::string& text) {
  const int type = ClassifyDescription(text);
  if (type == 0) return 0;
  // The old tree goes only once the new text is accepted. The second parse can use its root
  // unchecked, because ClassifyDescription has already found it in the same text.
  Clear();
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, text);
  const TiXmlElement* root = document.FirstChildElement("LayoutDescription");
  const bool oriented = type == LYT_2DO1 || type == LYT_2DO2 || type == LYT_2DO3 ||
                        type == LYT_ORIENTED;
  for (const TiXmlElement* g = root->FirstChildElement("Group"); g;
       g = g->NextSiblingElement("Group")) {
    CVisuViewGroup group;
    for (const TiXmlElement* v = g->FirstChildElement("View"); v;
         v = v->NextSiblingElement("View")) {
      const char* kindText = v->Attribute("type");
      int kind = PipelineTypeFromString(kindText ? kindText : "");
      if (kind == 0) continue;
      // Oriented layouts are written with the orthogonal kinds and stored with the oriented ones:
      // PL_Y, one after PL_X, becomes PL_O1 + 1. This relies on both runs of constants being
      // consecutive and in the same order.
      if (oriented && kind >= PL_X && kind <= PL_Z) kind = PL_O1 + (kind - PL_X);
      // A field that is no finite number still reads as 0, as stored layouts expect, but says why.
      const auto field = [v](const char* name) {
        std::string why;
        const double value = ReadLayoutDouble(v->Attribute(name), name, &why);
        if (!why.empty()) wxLogMessage("Layout description: %s, read as 0", why);
        return static_cast<float>(value);
      };
      CVisuViewInfo view;
      const float posX = field("posX"), posY = field("posY");
      const float sizeX = field("sizeX"), sizeY = field("sizeY");
      view.init(kind, posX, posY, sizeX, sizeY, 0, nullptr, nullptr);
      group.push_back(view);
    }
    // A group whose views were all skipped is still stored, empty.
    m_groups.push_back(std::move(group));
  }
  m_layoutType = type;
  return type;
}

// Both containers are emptied together, since m_splitGroups holds the addresses of groups in
// m_groups. Pointers to views or groups obtained earlier are invalid afterwards.
void CVisuLayoutCreator::Clear() {
  m_groups.clear();
  m_splitGroups.clear();
  m_layoutType = 0;
}

// Appends a group of rows by columns members that show the source view's kind in its window. The
// source must already have its pipeline, which becomes the parent of the members; their own
// pipelines stay null until a visitor builds them.
bool CVisuLayoutCreator::AddSplitGroup(CVisuViewInfo* view, int format) {
  if (!view || !view->m_pipeline || !Is2DPipelineType(view->m_kind)) return false;
  int rows, columns;
  if (!GetLayoutFormatGrid(format, rows, columns)) return false;
  CVisuViewGroup group;
  const int n = rows * columns;
  float y = 0;
  int index = 0;
  for (int r = 0; r < rows; ++r) {
    float x = 0;
    for (int c = 0; c < columns; ++c) {
      CVisuViewInfo member;
      // Positions and sizes are fractions of the whole area, and the slice offsets run around the
      // middle: a 3 by 3 grid gives -4 to 4, a 2 by 2 grid -2 to 1.
      member.init(view->m_kind, x, y, 1.0f / columns, 1.0f / rows, -(n / 2) + index,
                  nullptr, view->m_pipeline);
      member.SetWindow(view->m_window);
      group.push_back(member);
      x += 1.0f / columns;
      ++index;
    }
    y += 1.0f / rows;
  }
  m_groups.push_back(std::move(group));
  // A view that is its own parent is the mark of a split source, which GetSplitSourceOfKind looks
  // for.
  view->m_parent = view->m_pipeline;
  // The address stays valid while other groups come and go, because a std::list does not move its
  // elements.
  m_splitGroups[view] = &m_groups.back();
  return true;
}

// The view must not be null. A view without a split group also gives true, with its parent
// cleared.
bool CVisuLayoutCreator::RemoveSplitGroup(CVisuViewInfo* view) {
  view->m_parent = nullptr;
  auto it = m_splitGroups.find(view);
  if (it == m_splitGroups.end()) return true;
  // The group is found by address, not by content. Erasing it destroys its members, so pointers to
  // them end here.
  for (auto g = m_groups.begin(); g != m_groups.end(); ++g)
    if (&*g == it->second) {
      m_groups.erase(g);
      break;
    }
  m_splitGroups.erase(it);
  return true;
}

// A group refused by BeginGroup is skipped, but a false from either pass ends the whole walk. Both
// passes over a group finish before the next group begins, which lets a visitor keep per-group
// state and reset it in BeginGroup.
bool CVisuLayoutCreator::Enumerate(CVisuLayoutEnumerator& visitor, void* context) {
  for (CVisuViewGroup& group : m_groups) {
    if (!visitor.BeginGroup(context)) continue;
    for (CVisuViewInfo& view : group)
      if (!visitor.VisitView(&view, context)) return false;
    if (visitor.WantsSecondPass(0))
      for (CVisuViewInfo& view : group)
        if (!visitor.SecondPass(&view, context)) return false;
  }
  return true;
}

// The same walk for one group. A refusal by BeginGroup counts as success here; a null group does
// not.
bool CVisuLayoutCreator::EnumerateGroup(CVisuLayoutEnumerator& visitor, CVisuViewGroup* group,
                                        void* context) {
  if (!group) return false;
  if (!visitor.BeginGroup(context)) return true;
  for (CVisuViewInfo& view : *group)
    if (!visitor.VisitView(&view, context)) return false;
  if (!visitor.WantsSecondPass(0)) return true;
  for (CVisuViewInfo& view : *group)
    if (!visitor.SecondPass(&view, context)) return false;
  return true;
}

CVisuViewGroup* CVisuLayoutCreator::GetGroupOfPipeline(const CPipelineWnd* pipeline) {
  for (CVisuViewGroup& group : m_groups)
    for (CVisuViewInfo& view : group)
      if (view.m_pipeline == pipeline) return &group;
  return nullptr;
}

CVisuViewInfo* CVisuLayoutCreator::GetViewOfPipeline(const CPipelineWnd* pipeline) {
  for (CVisuViewGroup& group : m_groups)
    for (CVisuViewInfo& view : group)
      if (view.m_pipeline == pipeline) return &view;
  return nullptr;
}

CVisuViewGroup* CVisuLayoutCreator::GetSplitGroupOfView(const CVisuViewInfo* view) {
  auto it = m_splitGroups.find(view);
  return it == m_splitGroups.end() ? nullptr : it->second;
}

CVisuViewGroup* CVisuLayoutCreator::GetSplitGroupOfPipeline(const CPipelineWnd* pipeline) {
  // Split members not built yet have a null pipeline, so a null argument would match one of them
  // by accident.
  if (!pipeline) return nullptr;
  for (auto& [view, group] : m_splitGroups) {
    if (view->m_pipeline == pipeline) return group;
    for (const CVisuViewInfo& member : *group)
      if (member.m_pipeline == pipeline) return group;
  }
  return nullptr;
}

CVisuViewInfo* CVisuLayoutCreator::GetSplitSourceOfKind(int kind) {
  for (CVisuViewGroup& group : m_groups)
    for (CVisuViewInfo& view : group)
      if (view.m_kind == kind && view.m_pipeline && view.m_pipeline == view.m_parent)
        return &view;
  return nullptr;
}

// Split groups are appended at the end, so a view from the description is found before the split
// members of its kind.
CVisuViewInfo* CVisuLayoutCreator::GetFirstViewOfKind(int kind) {
  for (CVisuViewGroup& group : m_groups)
    for (CVisuViewInfo& view : group)
      if (view.m_kind == kind) return &view;
  return nullptr;
}

// Without a layout, or when the pipeline cannot be made, the false stops the walk at this view.
bool CVisuLayoutEnumeratorBuildLayout::VisitView(CVisuViewInfo* view, void* context) {
  auto* layout = static_cast<CVisuLayout*>(context);
  return layout && layout->CreatePipeline(view);
}

namespace {
// The kinds whose views of one group share a pixel density.
int DensityClass(int kind) {
  if (kind >= PL_X && kind <= PL_Z) return PL_X;
  if (kind >= PL_A && kind <= PL_C) return PL_A;
  if (kind >= PL_O1 && kind <= PL_O3) return PL_O1;
  return kind;
}
}  // namespace

bool CVisuLayoutEnumeratorComputeParallelScale::BeginGroup(void*) {
  m_maxWidth = m_maxHeight = 0;
  m_frozen = m_visited = false;
  m_pixelsPerUnit.clear();
  m_sizes.clear();
  return true;
}

// First pass: works out how densely this view alone could show its image and keeps the lowest
// density of its class. 3D views take no part; a view without a pipeline or a viewport ends the
// walk before the group gets a scale.
bool CVisuLayoutEnumeratorComputeParallelScale::VisitView(CVisuViewInfo* view, void* context) {
  if (view->m_kind == PL_3D) return true;
  CPipelineWnd* pipeline = view->m_pipeline;
  if (!pipeline) return false;
  int w, h;
  if (context) {
    const int* size = static_cast<const int*>(context);
    w = size[0];
    h = size[1];
  } else {
    int x, y;
    if (!pipeline->GetViewportRect(x, y, w, h)) return false;
  }
  // The members of a split group share the first member's extent.
  double W = m_maxWidth, H = m_maxHeight;
  if (!m_frozen) {
    pipeline->GetImageExtentSize(W, H);
    m_maxWidth = std::max(m_maxWidth, W);
    m_maxHeight = std::max(m_maxHeight, H);
    // A non-zero offset marks a split member. Once it has given a usable extent, later views of
    // the group take that extent instead of asking their own pipeline.
    if (view->m_sliceOffset != 0 && m_maxWidth != 0 && m_maxHeight != 0) m_frozen = true;
  }
  // Each view's image fits its own viewport at the density its kind shares: views of different
  // sizes are not all drawn at the smallest one's size in their lower-left corner, and a wide
  // panoramic image is not shrunk to the scale of a narrow path section beside it.
  const double scale = ComputeFitParallelScale(W, H, w, h, true);
  if (scale > 0 && h > 0) {
    // The parallel scale is half the visible height in world units, so a viewport 400 pixels high
    // at scale 50 has 400 / 100 = 4 pixels per unit.
    const double density = h / (2 * scale);
    double& shared = m_pixelsPerUnit[DensityClass(view->m_kind)];
    // A new map entry starts at 0, which therefore means not set yet.
    if (shared == 0 || density < shared) shared = density;
  }
  m_sizes[view] = {w, h};
  m_visited = true;
  return true;
}

// Second pass: turns the shared density back into a scale for each viewport height. With a shared
// density of 3, a view 300 pixels high gets 50 and one 600 high gets 100, so both show a world
// unit at the same size.
bool CVisuLayoutEnumeratorComputeParallelScale::SecondPass(CVisuViewInfo* view, void*) {
  if (view->m_kind == PL_3D || !view->m_pipeline) return true;
  if (!m_visited) return true;
  auto it = m_sizes.find(view);
  if (it == m_sizes.end()) return true;
  const int w = it->second.first, h = it->second.second;
  // Without an image the scale stays 0, as a single view's fit gives.
  auto density = m_pixelsPerUnit.find(DensityClass(view->m_kind));
  const double scale = density != m_pixelsPerUnit.end() && density->second > 0
                           ? h / (2 * density->second)
                           : 0.0;
  view->m_pipeline->SetCommonSize(w, h);
  view->m_pipeline->SetFitScale(scale);
  return true;
}
