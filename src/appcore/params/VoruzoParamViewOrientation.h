// The orientation conventions of the views ("/ViewOrientation": front to back, head to feet),
// whose defaults the installer's machine-wide settings may change.
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamViewOrientation : public VoruzoParameter {
 public:
  VoruzoParamViewOrientation();

  // Applies "HeadToFeet" only when "FrontToBack" is stored too; true only when both are.
  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  bool IsFrontToBack() const { return m_frontToBack; }
  bool IsHeadToFeet() const { return m_headToFeet; }
  void SetFrontToBack(bool value) { m_frontToBack = value; }
  void SetHeadToFeet(bool value) { m_headToFeet = value; }

 private:
  bool m_frontToBack = true;
  bool m_headToFeet = false;
};

}  // namespace ZenaraDental
