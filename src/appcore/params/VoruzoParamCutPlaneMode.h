// How cut planes are drawn in the 3D view (0 plain, 1 wire, 2 3D reformatted, 3 undefined),
// stored as its keyword under "/CutPlaneMode" and as the XML child element "Type".
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamCutPlaneMode : public VoruzoParameter {
 public:
  VoruzoParamCutPlaneMode() : VoruzoParameter(wxS("CutPlaneMode")) {}
  explicit VoruzoParamCutPlaneMode(int mode) : VoruzoParameter(wxS("CutPlaneMode")), m_mode(mode) {}
  VoruzoParamCutPlaneMode(const VoruzoParamCutPlaneMode&) = default;
  VoruzoParamCutPlaneMode& operator=(const VoruzoParamCutPlaneMode&) = default;
  explicit VoruzoParamCutPlaneMode(const VoruzoParameter& other);

  bool Load(const wxString& suffix) override;
  // Save through the base writes nothing; SaveMode does the saving.
  virtual bool SaveMode(const wxString& suffix);
  wxString ToString() override;
  void SetDefaults() override { m_mode = 3; }
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

  int m_mode = 3;
};

}  // namespace ZenaraDental
