/*
 * Loads and saves the three mouse actions as keywords. SaveButtons reads the stored set into a
 * second object and writes all three when one differs.
 */
#include "appcore/params/VoruzoParamMouseMode.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

void VoruzoParamMouseMode::SetDefaults() {
  m_left = 1;
  m_right = 4096;
  m_wheel = 16;
}

bool VoruzoParamMouseMode::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  const VoruzoKeyword* keys[3] = {&Keywords::MouseMode::Left, &Keywords::MouseMode::Right,
                                  &Keywords::MouseMode::Wheel};
  // Keys and fields are matched by index, so both arrays must keep the same order.
  int* fields[3] = {&m_left, &m_right, &m_wheel};
  bool all = true;
  for (int i = 0; i < 3; ++i) {
    // A fresh text for each button keeps a missing one from taking its neighbour's action. The
    // parsed result replaces the default in either case, so defaults survive only when the group
    // cannot be opened.
    wxString text;
    all = ReadText(*keys[i], &text) && all;
    *fields[i] = ParseMouseActionKeyword(text);
  }
  return all;
}

bool VoruzoParamMouseMode::SaveButtons(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamMouseMode stored;
  stored.Load(suffix);
  if (!(stored != *this)) return false;
  OpenGroup(suffix);
  bool ok = WriteText(Keywords::MouseMode::Left, GetMouseActionKeyword(m_left));
  ok = WriteText(Keywords::MouseMode::Right, GetMouseActionKeyword(m_right)) && ok;
  ok = WriteText(Keywords::MouseMode::Wheel, GetMouseActionKeyword(m_wheel)) && ok;
  return ok;
}

}  // namespace ZenaraDental
