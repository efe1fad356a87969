// The working specialty (0 General, 1 Implantology, 2 Endodontics), stored as its keyword under
// "/Speciality" as "Specialty" (the group and the value are spelled differently).
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamWorkingMode : public VoruzoParameter {
 public:
  VoruzoParamWorkingMode();
  explicit VoruzoParamWorkingMode(const int& specialty);
  VoruzoParamWorkingMode(const VoruzoParamWorkingMode& other) = default;
  VoruzoParamWorkingMode& operator=(const VoruzoParamWorkingMode& other) = default;
  explicit VoruzoParamWorkingMode(const VoruzoParameter& other);

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  int m_specialty = 0;
};

}  // namespace ZenaraDental
