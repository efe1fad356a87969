// One placed implant as a plain value: stored in the configuration ("/Implant") and as the XML
// element "Implant" with its "Dimensions" and its placement ("Position", ';'-joined numbers).
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <wx/colour.h>

#include <cstdint>
#include <vector>

namespace ZenaraDental {

// Diameters and height in millimetres.
struct ImplantDimensions {
  double diameter1 = 0.0;
  double diameter2 = 0.0;
  double height = 0.0;
  bool operator==(const ImplantDimensions& o) const {
    return diameter1 == o.diameter1 && diameter2 == o.diameter2 && height == o.height;
  }
  // Three lines "label : length" in the unit, each ended by a line feed.
  wxString ToDisplayText(int unit) const;
  // The stored text: "diameter1 : <mm>\ndiameter2 : <mm>\nheight : <mm>" in the C locale.
  wxString ToStoredText() const;
  // Finds each key followed (after spaces and colons) by a number; a key not found keeps 0.
  static ImplantDimensions FromText(const wxString& text);
};

class VoruzoParamImplant : public VoruzoParameter {
 public:
  VoruzoParamImplant();
  VoruzoParamImplant(const VoruzoParamImplant&) = default;
  VoruzoParamImplant& operator=(const VoruzoParamImplant&) = default;
  explicit VoruzoParamImplant(const VoruzoParameter& other);

  bool Load(const wxString& suffix) override;
  // Rewrites the whole group when any field differs from what is stored.
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

  bool operator==(const VoruzoParamImplant& o) const;
  bool operator!=(const VoruzoParamImplant& o) const { return !(*this == o); }

  // The ';'-joined placement text.
  wxString PositionText() const;
  void ParsePosition(const wxString& text);

  int32_t m_id = -1;
  wxColour m_colour{0, 0, 0, 255};
  bool m_visible = true;
  wxString m_label;
  ImplantDimensions m_dimensions;
  std::vector<double> m_position;
};

}  // namespace ZenaraDental
