// The saved geometry of a floating window, kept in "/Wnd Manager/<frame name>" as "x", "y",
// "w", "h" and "m" (maximised).
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamWnd : public VoruzoParameter {
 public:
  VoruzoParamWnd();
  VoruzoParamWnd(int x, int y, int width, int height, bool maximised);

  // The suffix is the frame's name. True only when all five values were stored; callers use
  // the geometry only then. A missing "m" reads as maximised.
  bool Load(const wxString& suffix) override;
  // Always writes all five values.
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  // "/Wnd Manager/" + suffix.
  static wxString GroupOf(const wxString& suffix);

  int m_x = -1;
  int m_y = -1;
  int m_width = -1;
  int m_height = -1;
  bool m_maximised = false;
};

}  // namespace ZenaraDental
