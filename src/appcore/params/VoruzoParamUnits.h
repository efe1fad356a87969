// The user's length unit (0 millimetre, 1 mil, 2 inch, 3 an unknown stored key), stored as its
// short key under "/Units".
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamUnits : public VoruzoParameter {
 public:
  VoruzoParamUnits();

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  int GetUnit() const { return m_unit; }
  void SetUnit(int unit) { m_unit = unit; }
  bool operator!=(const VoruzoParamUnits& other) const { return m_unit != other.m_unit; }
  bool operator==(const VoruzoParamUnits& other) const { return m_unit == other.m_unit; }

 private:
  int m_unit = 0;
};

}  // namespace ZenaraDental
