// Single visibility flags stored under "visibility" and written as the XML attribute
// "visibility" ("1" or "0"): whether the 3D tools are shown ("VoruzoParam3DTools") and whether
// the crop tool is shown ("VoruzoParamShowCropTool").
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

// Shared behaviour of the two flags; the name is the group and the XML element.
class VoruzoParamVisibleFlag : public VoruzoParameter {
 public:
  // Single-value order: false (and the default, shown) when nothing is stored; a stored "0"
  // hides, any other text shows.
  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override { m_visible = true; }
  // Only the exact number 1 shows; an element without the attribute hides.
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

  bool operator==(const VoruzoParamVisibleFlag& o) const { return m_visible == o.m_visible; }

  bool m_visible = true;

 protected:
  VoruzoParamVisibleFlag(const wxString& name, bool visible)
      : VoruzoParameter(name), m_visible(visible) {}
  VoruzoParamVisibleFlag(const VoruzoParamVisibleFlag&) = default;
  VoruzoParamVisibleFlag& operator=(const VoruzoParamVisibleFlag&) = default;
};

class VoruzoParam3DTools : public VoruzoParamVisibleFlag {
 public:
  VoruzoParam3DTools() : VoruzoParamVisibleFlag(wxS("VoruzoParam3DTools"), true) {}
  explicit VoruzoParam3DTools(bool visible)
      : VoruzoParamVisibleFlag(wxS("VoruzoParam3DTools"), visible) {}
  VoruzoParam3DTools(const VoruzoParam3DTools&) = default;
  VoruzoParam3DTools& operator=(const VoruzoParam3DTools&) = default;
  explicit VoruzoParam3DTools(const VoruzoParameter& other);
};

class VoruzoParamShowCropTool : public VoruzoParamVisibleFlag {
 public:
  VoruzoParamShowCropTool() : VoruzoParamVisibleFlag(wxS("VoruzoParamShowCropTool"), true) {}
  explicit VoruzoParamShowCropTool(bool visible)
      : VoruzoParamVisibleFlag(wxS("VoruzoParamShowCropTool"), visible) {}
  VoruzoParamShowCropTool(const VoruzoParamShowCropTool&) = default;
  VoruzoParamShowCropTool& operator=(const VoruzoParamShowCropTool&) = default;
  explicit VoruzoParamShowCropTool(const VoruzoParameter& other);
};

}  // namespace ZenaraDental
