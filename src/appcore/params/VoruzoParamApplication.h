// The easy-mode flag ("/Application", "Easy Mode"), whose default the installer's machine-wide
// settings may change.
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamApplication : public VoruzoParameter {
 public:
  VoruzoParamApplication();

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  // Easy mode on, unless the installer's "Morvantis/Application" group says otherwise.
  void SetDefaults() override;

  bool IsEasyMode() const { return m_easyMode; }
  void SetEasyMode(bool easy) { m_easyMode = easy; }

 private:
  bool m_easyMode = true;
};

}  // namespace ZenaraDental
