// The 3D opacity window ("Opacity": lower and upper grey level and the maximum opacity) and the
// 3D colour window ("Levels": lower and upper grey level). Stored in the configuration and as
// XML attributes.
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParam3DOpacity : public VoruzoParameter {
 public:
  VoruzoParam3DOpacity();
  VoruzoParam3DOpacity(double levelMin, double levelMax, double opacityMax);
  VoruzoParam3DOpacity(const VoruzoParam3DOpacity& other) = default;
  VoruzoParam3DOpacity& operator=(const VoruzoParam3DOpacity& other) = default;
  // Copies the values when `other` is an opacity parameter; the defaults otherwise.
  explicit VoruzoParam3DOpacity(const VoruzoParameter& other);

  // All three values or none: a missing one restores every default and answers false.
  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

  bool operator==(const VoruzoParam3DOpacity& o) const {
    return m_levelMin == o.m_levelMin && m_levelMax == o.m_levelMax &&
           m_opacityMax == o.m_opacityMax;
  }
  bool operator!=(const VoruzoParam3DOpacity& o) const { return !(*this == o); }

  double m_levelMin = 1.0;
  double m_levelMax = 0.0;
  double m_opacityMax = 1.0;
};

class VoruzoParamLevels : public VoruzoParameter {
 public:
  VoruzoParamLevels();
  VoruzoParamLevels(double levelMin, double levelMax);
  VoruzoParamLevels(const VoruzoParamLevels& other) = default;
  VoruzoParamLevels& operator=(const VoruzoParamLevels& other) = default;
  explicit VoruzoParamLevels(const VoruzoParameter& other);

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

  bool operator==(const VoruzoParamLevels& o) const {
    return m_levelMin == o.m_levelMin && m_levelMax == o.m_levelMax;
  }
  bool operator!=(const VoruzoParamLevels& o) const { return !(*this == o); }

  double m_levelMin = 1.0;
  double m_levelMax = 0.0;
};

}  // namespace ZenaraDental
