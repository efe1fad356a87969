// The reformatting tool's settings ("/MPR"): the spacing in thousandths of a millimetre and,
// for each acquisition-device context, whether the tool is offered.
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <map>

namespace ZenaraDental {

class VoruzoParamMPR : public VoruzoParameter {
 public:
  VoruzoParamMPR();

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  bool operator==(const VoruzoParamMPR& o) const {
    return m_spacing == o.m_spacing && m_activation == o.m_activation;
  }
  // Whether the tool is active for a device context; 0 (undefined) is looked up as 4
  // ("Others"), a context missing from the map is inactive.
  bool IsActiveFor(int deviceContext) const;
  // The activation list as stored: "key|true|key|false|...|".
  wxString ActivationText() const;

  int m_spacing = 1000;
  std::map<int, bool> m_activation;
};

}  // namespace ZenaraDental
