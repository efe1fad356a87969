/*
 * Loads and saves a window's position, size and maximised state as five numbers in one group per
 * frame. It builds its path with GroupOf rather than OpenGroup, and it writes without comparing
 * first. Once a configuration exists, Load replaces the members even when some entries are
 * missing, so the return value decides whether they are usable.
 */
#include "appcore/params/VoruzoParamWnd.h"

#include "appcore/config/VoruzoConfig.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZenaraDental {

namespace {
// A kept value as an int: one past the int range (a damaged settings file) is taken as the
// nearest int, one that is not a number as unset.
int KeptInt(double value) {
  // NaN is handled first because std::clamp would pass it through, and converting it to int is
  // undefined.
  if (std::isnan(value)) return -1;
  // A stored 3000000000 becomes 2147483647, and a fraction is dropped, so 10.7 gives 10.
  return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                     double(std::numeric_limits<int>::max())));
}
}  // namespace

VoruzoParamWnd::VoruzoParamWnd() : VoruzoParameter(wxS("Window")) {}
VoruzoParamWnd::VoruzoParamWnd(int x, int y, int width, int height, bool maximised)
    : VoruzoParameter(wxS("Window")),
      m_x(x), m_y(y), m_width(width), m_height(height), m_maximised(maximised) {}

void VoruzoParamWnd::SetDefaults() {
  m_x = m_y = m_width = m_height = -1;
  m_maximised = false;
}

wxString VoruzoParamWnd::GroupOf(const wxString& suffix) {
  return wxS("/Wnd Manager/") + suffix;
}

bool VoruzoParamWnd::Load(const wxString& suffix) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  if (config == nullptr) return false;
  config->SetPath(GroupOf(suffix));
  double values[5] = {-1, -1, -1, -1, -1};
  const wxString names[5] = {wxS("x"), wxS("y"), wxS("w"), wxS("h"), wxS("m")};
  bool all = true;
  // ReadDouble stands left of && so that a missing entry does not stop the later ones from being
  // read.
  for (int i = 0; i < 5; ++i) all = config->ReadDouble(names[i], &values[i]) && all;
  m_x = KeptInt(values[0]);
  m_y = KeptInt(values[1]);
  m_width = KeptInt(values[2]);
  m_height = KeptInt(values[3]);
  m_maximised = values[4] != 0.0;
  return all;
}

bool VoruzoParamWnd::Save(const wxString& suffix) {
  VoruzoConfig* config = VoruzoConfig::GetInstance();
  if (config == nullptr) return false;
  config->SetPath(GroupOf(suffix));
  bool ok = config->WriteDouble(wxS("x"), m_x);
  ok = config->WriteDouble(wxS("y"), m_y) && ok;
  ok = config->WriteDouble(wxS("w"), m_width) && ok;
  ok = config->WriteDouble(wxS("h"), m_height) && ok;
  ok = config->WriteDouble(wxS("m"), m_maximised ? 1.0 : 0.0) && ok;
  return ok;
}

wxString VoruzoParamWnd::ToString() {
  return wxString::Format(wxS("x : %d\ny : %d\nWidth : %d\nHeight : %d\nMaximised : %s\n"), m_x,
                          m_y, m_width, m_height, BoolText(m_maximised));
}

}  // namespace ZenaraDental
