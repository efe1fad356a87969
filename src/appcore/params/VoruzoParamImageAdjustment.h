// Brightness and contrast of the 2D grey-level window ("ImageAdjustement", spelled so, in the
// configuration and as XML attributes).
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamImageAdjustment : public VoruzoParameter {
 public:
  VoruzoParamImageAdjustment();
  VoruzoParamImageAdjustment(const double& brightness, const double& contrast);
  VoruzoParamImageAdjustment(const VoruzoParamImageAdjustment&) = default;
  VoruzoParamImageAdjustment& operator=(const VoruzoParamImageAdjustment&) = default;
  explicit VoruzoParamImageAdjustment(const VoruzoParameter& other);

  // Both values or the defaults (false).
  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

  bool operator!=(const VoruzoParamImageAdjustment& o) const {
    return m_brightness != o.m_brightness || m_contrast != o.m_contrast;
  }
  bool operator==(const VoruzoParamImageAdjustment& o) const { return !(*this != o); }

  double m_brightness = 0.5;
  double m_contrast = 0.5;
};

}  // namespace ZenaraDental
