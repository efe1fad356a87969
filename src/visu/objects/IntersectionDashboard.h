// Which graphic object cuts which 2D view: one state byte per (object, view) pair.
#pragma once

#include <map>
#include <utility>

class CGraphicObject;
class CPipelineWnd;

class CIntersectionDashboard {
 public:
  virtual ~CIntersectionDashboard() = default;
  // 0 when either is null or the pair is unknown.
  unsigned char GetState(CGraphicObject* object, CPipelineWnd* view) const;
  bool SetState(CGraphicObject* object, CPipelineWnd* view, unsigned char state);
  bool RemoveObject(CGraphicObject* object);
  // Every pair of the view (type 0), or only those whose object's type row is `type`.
  bool RemoveView(CPipelineWnd* view, int type);
  bool ForgetView(CPipelineWnd* view, int type) { return RemoveView(view, type); }

 private:
  std::map<std::pair<CGraphicObject*, CPipelineWnd*>, unsigned char> m_states;
};
