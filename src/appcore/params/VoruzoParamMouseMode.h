// The actions of the left button, the right button and the wheel in the views ("/MouseMode":
// "LEFT", "RIGHT", "WHEEL" as mouse-action keywords).
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamMouseMode : public VoruzoParameter {
 public:
  VoruzoParamMouseMode() : VoruzoParameter(wxS("MouseMode")) {}
  VoruzoParamMouseMode(int left, int right, int wheel)
      : VoruzoParameter(wxS("MouseMode")), m_left(left), m_right(right), m_wheel(wheel) {}

  // A missing button reads as 4097 (no action); true only when all three are stored.
  bool Load(const wxString& suffix) override;
  // Save through the base writes nothing; SaveButtons does the saving.
  virtual bool SaveButtons(const wxString& suffix);
  void SetDefaults() override;

  bool operator!=(const VoruzoParamMouseMode& o) const {
    return m_left != o.m_left || m_right != o.m_right || m_wheel != o.m_wheel;
  }

  int m_left = 1;
  int m_right = 4096;
  int m_wheel = 16;
};

}  // namespace ZenaraDental
