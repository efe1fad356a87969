// The tree of a layout's views: an ordered list of groups, each an ordered list of view
// descriptions, read from the layout description, with the groups a split of a 2D view adds;
// the visitors that walk it (building the views, giving a group one common zoom).
#pragma once

#include <list>
#include <map>
#include <string>

class CPipelineWnd;
class CVisuLayout;
class IViewWindow;

// The description of one view of a layout, handed to the application for its window.
class CVisuViewInfo {
 public:
  virtual ~CVisuViewInfo() = default;
  void init(int kind, float posX, float posY, float sizeX, float sizeY, int sliceOffset,
            CPipelineWnd* pipeline, CPipelineWnd* parent);
  // The window the view draws in (the application's child window of the view).
  void SetWindow(IViewWindow* window) { m_window = window; }

  int m_kind = 0;
  float m_posX = 0, m_posY = 0, m_sizeX = 0, m_sizeY = 0;
  int m_sliceOffset = 0;
  CPipelineWnd* m_pipeline = nullptr;
  CPipelineWnd* m_parent = nullptr;
  IViewWindow* m_window = nullptr;
};

using CVisuViewGroup = std::list<CVisuViewInfo>;
using CVisuViewGroups = std::list<CVisuViewGroup>;

class CVisuLayoutEnumerator {
 public:
  virtual ~CVisuLayoutEnumerator() = default;
  virtual bool BeginGroup(void* /*context*/) { return true; }
  virtual bool WantsSecondPass(int) { return false; }
  virtual bool VisitView(CVisuViewInfo* /*view*/, void* /*context*/) { return true; }
  virtual bool SecondPass(CVisuViewInfo* /*view*/, void* /*context*/) { return true; }
};

// The application's side of a new layout: it makes a window for each view (SetWindow).
class CVisuLayoutCallbackHandler : public CVisuLayoutEnumerator {};

class CVisuLayoutEnumeratorBuildLayout : public CVisuLayoutEnumerator {
 public:
  // Context: the CVisuLayout whose CreatePipeline makes each view.
  bool VisitView(CVisuViewInfo* view, void* context) override;
};

class CVisuLayoutEnumeratorComputeParallelScale : public CVisuLayoutEnumerator {
 public:
  // Context: null, or a pair of ints (the pixel size of every view).
  bool BeginGroup(void* context) override;
  bool WantsSecondPass(int) override { return true; }
  bool VisitView(CVisuViewInfo* view, void* context) override;
  bool SecondPass(CVisuViewInfo* view, void* context) override;

 private:
  bool m_frozen = false;
  bool m_visited = false;
  double m_maxWidth = 0, m_maxHeight = 0;
  // Screen pixels per world unit per kind of image in the group (the three orthogonal kinds
  // count as one, so do the oblique and the oriented ones): the largest at which every view's
  // image of that kind still fits its own viewport; and each view's viewport size.
  std::map<int, double> m_pixelsPerUnit;
  std::map<CVisuViewInfo*, std::pair<int, int>> m_sizes;
};

class CVisuLayoutCreator {
 public:
  explicit CVisuLayoutCreator(CVisuLayout* layout) : m_layout(layout) {}
  virtual ~CVisuLayoutCreator() = default;

  // The layout type a description gives (0 = refused); see ReadDescription.
  static int ClassifyDescription(const std::string& text);
  // Fills the tree from a description; the layout type, 0 when refused (tree left empty).
  int ReadDescription(const std::string& text);
  void Clear();
  bool IsEmpty() const { return m_groups.empty(); }
  int GetLayoutType() const { return m_layoutType; }
  bool AddSplitGroup(CVisuViewInfo* view, int format);
  bool RemoveSplitGroup(CVisuViewInfo* view);

  bool Enumerate(CVisuLayoutEnumerator& visitor, void* context);
  bool EnumerateGroup(CVisuLayoutEnumerator& visitor, CVisuViewGroup* group, void* context);

  CVisuViewGroup* GetGroupOfPipeline(const CPipelineWnd* pipeline);
  CVisuViewInfo* GetViewOfPipeline(const CPipelineWnd* pipeline);
  CVisuViewGroup* GetSplitGroupOfView(const CVisuViewInfo* view);
  // The split group of a split source's or a split member's pipeline; null for other views.
  CVisuViewGroup* GetSplitGroupOfPipeline(const CPipelineWnd* pipeline);
  CVisuViewInfo* GetSplitSourceOfKind(int kind);
  CVisuViewInfo* GetFirstViewOfKind(int kind);
  CVisuViewGroups& GetGroups() { return m_groups; }

 private:
  int m_layoutType = 0;
  CVisuLayout* m_layout;
  CVisuViewGroups m_groups;
  std::map<const CVisuViewInfo*, CVisuViewGroup*> m_splitGroups;
};
