/*
 * Answers which pages, panels and features the interface may offer, based on a fixed table of rows
 * for each mode and panel. SetMode copies the rows of the chosen mode into m_pages, once per
 * notebook page, and the queries only read that map. The mutex covers creating and deleting the
 * shared instance, not the map itself.
 */
#include "appcore/access/AccessController.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

namespace VoruzoCore {

namespace {

std::mutex g_mutex;
AccessController* g_instance = nullptr;

struct PanelRow {
  int mode;
  int panel;
  std::initializer_list<unsigned> ids;
};

// Every page holds the same panel lists; the ids in the order they are stored.
const PanelRow kPanels[] = {
    {kAccessEasy, kPanelAdjustment, {0, 3, 2, 5}},
    {kAccessEasy, kPanelFunction, {10, 11, 13, 14, 15, 19}},
    {kAccessEasy, kPanelExport, {6, 7, 8, 9, 23}},
    {kAccessAdvanced, kPanelAdjustment, {1, 2, 3, 4, 5}},
    {kAccessAdvanced, kPanelFunction, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    {kAccessAdvanced, kPanelExport, {6, 7, 8, 9, 22, 23}},
};

constexpr int kPages[] = {kPage4Views, kPageCurvedSlicing, kPageObliqueSlicing};

}  // namespace

AccessController* AccessController::GetInstance() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_instance) g_instance = new AccessController();
  return g_instance;
}

void AccessController::DeleteInstance() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Pointers handed out earlier end here; the next GetInstance makes an empty object that needs
  // SetMode again.
  delete g_instance;
  g_instance = nullptr;
}

bool AccessController::SetMode(int mode) {
  // Cleared before the check, so an unknown mode also drops the tables of an earlier valid one.
  m_pages.clear();
  if (mode != kAccessEasy && mode != kAccessAdvanced) return false;
  for (int page : kPages)
    for (const PanelRow& row : kPanels)
      if (row.mode == mode) m_pages[page][row.panel].assign(row.ids.begin(), row.ids.end());
  return true;
}

bool AccessController::HasPage(int page) const { return m_pages.count(page) != 0; }

bool AccessController::HasPanel(int page, int panel) const {
  auto it = m_pages.find(page);
  return it != m_pages.end() && it->second.count(panel) != 0;
}

bool AccessController::IsAllowed(int page, unsigned id) const {
  auto it = m_pages.find(page);
  if (it == m_pages.end()) return false;
  for (const auto& panel : it->second)
    if (std::find(panel.second.begin(), panel.second.end(), id) != panel.second.end())
      return true;
  return false;
}

bool AccessController::IsAnyMeasureAllowed(int page) const {
  // The single and multiple forms of measure, angle and polyline; the easy tables hold just 15 and
  // 19 of them.
  for (unsigned id : {15u, 16u, 19u, 20u, 17u, 18u})
    if (IsAllowed(page, id)) return true;
  return false;
}

bool AccessController::IsAnyArchAllowed(int page) const {
  return IsAllowed(page, kFeatureArch) || IsAllowed(page, kFeatureAutoArch);
}

}  // namespace VoruzoCore
