// One measurement of the views (a length, an angle, a canal or resampling trace) as a plain
// value: stored in the configuration ("/Measure") and as the XML element "Measure".
#pragma once

#include "appcore/params/MeasurePoint.h"
#include "appcore/params/VoruzoParameter.h"

#include <wx/colour.h>

#include <cstdint>
#include <vector>

namespace ZenaraDental {

class VoruzoParamMeasure : public VoruzoParameter {
 public:
  VoruzoParamMeasure();
  VoruzoParamMeasure(int type, int id, int ownerType, double value, const wxColour& colour,
                     bool visible, const wxString& label);
  VoruzoParamMeasure(const VoruzoParamMeasure&) = default;
  VoruzoParamMeasure& operator=(const VoruzoParamMeasure&) = default;
  explicit VoruzoParamMeasure(const VoruzoParameter& other);

  // True when every value but the (open-ended) point list was stored; the list ends at the
  // first missing "PointsN".
  bool Load(const wxString& suffix) override;
  // Rewrites the whole group (so no point of an earlier, longer list survives) when any field
  // differs from what is stored.
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;
  void ReadXml(const wxXmlNode* node) override;
  wxXmlNode* WriteXml() override;

  // Every field, the points and the owner view included.
  bool operator==(const VoruzoParamMeasure& o) const;
  bool operator!=(const VoruzoParamMeasure& o) const { return !(*this == o); }

  int32_t m_type = 1;
  int32_t m_id = -1;
  double m_value = 0.0;
  wxColour m_colour{0, 0, 0, 255};
  bool m_visible = true;
  wxString m_label;
  int32_t m_ownerType = 0;
  std::vector<MeasurePoint> m_points;
};

}  // namespace ZenaraDental
