// The set of views of one canvas: built from the layout description and context, attached to
// the volume's manager, and carrying the canvas's requests (graphic-object families, split
// views, split spacing, thick slabs, size and drawing).
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "visu/pipelines/LayoutCreator.h"

class CContextLayout;
class CGraphicObject;
class CPipelineWnd;
class CPrintController;
class CVisuImageContainerList;
class IViewManager;
class IViewVolume;
class IViewWindow;

class CVisuLayout {
 public:
  // A layout drawing in `parentWindow` (the canvas); null when it cannot be made.
  static std::unique_ptr<CVisuLayout> New(IViewWindow* parentWindow);
  virtual ~CVisuLayout();

  // Reads the description (and context, when not empty), makes the views; the handler (may be
  // null) is walked first so the application can give each view its own window.
  bool CreateLayout(CVisuLayoutCallbackHandler* handler, const std::string& layoutXml,
                    const std::string& contextXml, bool sliceMakerMode);
  bool SetInputData(IViewVolume* volume);
  bool Update();
  void SetVisuManager(IViewManager* manager);
  IViewManager* GetVisuManager() const { return m_manager; }
  int DestroyLayout();

  void SetGOFlag(int row, bool flag);
  bool GetGOFlag(int row);
  // The flag of the object's kind; false for null.
  bool GetGOFlag(const CGraphicObject* object);
  void UpdateSize(bool render);
  void Draw();
  bool SplitView(CVisuViewInfo* view, int format, bool render);
  bool SetSplitSpacing(CVisuViewInfo* view, int step, bool render);
  bool IntegrateView(CVisuViewInfo* view, int thickness, bool render);
  bool GetContext(std::string& out) const;
  static bool CopyCommonContextInfo(const std::string& source, std::string& target);
  int GetThickness(int kind);
  // The slice maker's series of one 2D view, and the distance between its images; false
  // without a slice maker or for a view that is not 2D.
  bool CreateSlicedImages(CVisuViewInfo* view, CVisuImageContainerList& out);
  bool SetSlicedImagesSpacing(CVisuViewInfo* view, double spacing);

  // View factory: makes and creates the pipeline of one view.
  bool CreatePipeline(CVisuViewInfo* view);
  bool ComputeParallelScale(const int* size2, CPipelineWnd* pipeline, bool bySplitGroup);
  bool ComputeParallelScaleOfSplitGroup(CVisuViewInfo* view);
  void SyncZoomInGroup(CPipelineWnd* pipeline);
  void SyncPanInGroup(CPipelineWnd* pipeline, const double* offset3);
  // Takes a view out of the layout's list and tree and hands it to the caller, who deletes it
  // (after letting go of what it drew into the view); null when the layout does not hold it.
  std::unique_ptr<CPipelineWnd> RemoveView(CPipelineWnd* pipeline);

  int GetLayoutType() const { return m_layoutType; }
  IViewWindow* GetParentWindow() const { return m_parentWindow; }
  IViewVolume* GetVolume() const { return m_volume; }
  const std::list<CPipelineWnd*>& GetViews() const { return m_views; }
  CVisuLayoutCreator* GetCreator() const { return m_creator.get(); }
  CContextLayout* GetContextLayout() const { return m_context.get(); }
  CPrintController* GetSliceMaker() const { return m_sliceMaker.get(); }
  bool IsCreated() const { return m_created; }
  bool IsSliceMakerMode() const { return m_sliceMakerMode; }
  int GetViewCount(int kind) const;
  int GetStep(int kind) const;
  // Keeps the split spacing of a kind in the step map and the context (what the manager sets
  // for every layout that shows the kind).
  void StoreStep(int kind, int step);
  // The first view of a kind (the split source when split), for callers and tests.
  CVisuViewInfo* GetViewInfo(int kind);

 private:
  explicit CVisuLayout(IViewWindow* parentWindow);
  void ReportViewCounts();
  // The manager's other layouts undo their splits of each kind (0: every kind) split here;
  // true when one did.
  bool ResolveSplitConflicts(int kind);
  void TellThicknessToOthers(int kind, int thickness, bool render);
  bool UndoSplit(CVisuViewInfo* view);

  IViewWindow* m_parentWindow;
  int m_layoutType = 0;
  IViewVolume* m_volume = nullptr;
  IViewManager* m_manager = nullptr;
  std::unique_ptr<CVisuLayoutCreator> m_creator;
  bool m_created = false;
  bool m_updated = false;
  std::map<int, bool> m_goFlags;
  bool m_goFlagsChanged = false;
  std::list<CPipelineWnd*> m_views;  // owned
  std::map<int, int> m_viewCount;
  std::map<int, int> m_step;
  std::map<int, int> m_thickness;
  std::unique_ptr<CContextLayout> m_context;
  bool m_sliceMakerMode = false;
  std::unique_ptr<CPrintController> m_sliceMaker;
};
