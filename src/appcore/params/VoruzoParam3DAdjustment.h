// The user's adjustment of the 3D colour set (its name and id, tissue classes, opacity,
// gradient and light values) and the tissue classes alone. Volatile: no storage, no XML.
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <wx/colour.h>

#include <vector>

namespace ZenaraDental {

// One tissue class of a colour set; negative numbers mean "not set".
struct TissueClassEntry {
  wxString name;
  wxColour colour;
  double opacity = -1.0;  // fraction (the colour set keeps percent)
  double minimum = -1.0;
  double maximum = -1.0;
  // Names, colours (channels and validity) equal and numbers within DBL_EPSILON.
  bool operator==(const TissueClassEntry& other) const;
  bool operator!=(const TissueClassEntry& other) const { return !(*this == other); }
};

class VoruzoParam3DAdjustment : public VoruzoParameter {
 public:
  VoruzoParam3DAdjustment();
  VoruzoParam3DAdjustment(const VoruzoParam3DAdjustment&) = default;
  VoruzoParam3DAdjustment& operator=(const VoruzoParam3DAdjustment&) = default;
  explicit VoruzoParam3DAdjustment(const VoruzoParameter& other);

  void SetDefaults() override;
  // Names and classes equal, opacity and gradient within DBL_EPSILON, lights exactly equal; a
  // NaN is never equal.
  bool IsEqual(const VoruzoParam3DAdjustment& other) const;
  bool operator==(const VoruzoParam3DAdjustment& other) const { return IsEqual(other); }
  bool operator!=(const VoruzoParam3DAdjustment& other) const { return !(*this == other); }

  wxString m_colorSetName;
  wxString m_colorSetId;
  std::vector<TissueClassEntry> m_classes;
  double m_opacity = 1.0;
  double m_gradient = 0.0;
  double m_ambient = -1.0;
  double m_diffuse = -1.0;
  double m_specular = -1.0;
  double m_superSpecular = -1.0;
};

class VoruzoParam3DClasses : public VoruzoParameter {
 public:
  VoruzoParam3DClasses() : VoruzoParameter(wxS("VoruzoParam3DClasses")) {}
  VoruzoParam3DClasses(const VoruzoParam3DClasses&) = default;
  VoruzoParam3DClasses& operator=(const VoruzoParam3DClasses&) = default;
  explicit VoruzoParam3DClasses(const VoruzoParameter& other);
  void SetDefaults() override { m_classes.clear(); }

  std::vector<TissueClassEntry> m_classes;
};

}  // namespace ZenaraDental
