/*
 * Keeps the state bytes in a map keyed by raw object and view pointers, which it does not own;
 * pairs stay until one of the removal calls erases them, even when their state is 0.
 */
#include "visu/objects/IntersectionDashboard.h"

#include "visu/objects/GraphicObject.h"

unsigned char CIntersectionDashboard::GetState(CGraphicObject* object, CPipelineWnd* view) const {
  if (object == nullptr || view == nullptr) return 0;
  auto it = m_states.find({object, view});
  return it == m_states.end() ? 0 : it->second;
}

bool CIntersectionDashboard::SetState(CGraphicObject* object, CPipelineWnd* view,
                                      unsigned char state) {
  if (object == nullptr || view == nullptr) return false;
  m_states[{object, view}] = state;
  return true;
}

bool CIntersectionDashboard::RemoveObject(CGraphicObject* object) {
  if (object == nullptr) return false;
  for (auto it = m_states.begin(); it != m_states.end();)
    it = it->first.first == object ? m_states.erase(it) : std::next(it);
  return true;
}

bool CIntersectionDashboard::RemoveView(CPipelineWnd* view, int type) {
  if (view == nullptr) return false;
  for (auto it = m_states.begin(); it != m_states.end();) {
    // A type other than 0 reads the object behind the key, so RemoveObject has to be called before
    // an object is destroyed.
    const bool match = it->first.second == view && (type == 0 || it->first.first->GetType() == type);
    it = match ? m_states.erase(it) : std::next(it);
  }
  return true;
}
