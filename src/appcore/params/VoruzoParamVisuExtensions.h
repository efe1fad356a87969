// The switches and sample-distance factor of the rendering extensions ("/VisuExtensions"),
// applied to the visualisation core whenever they are loaded. Constructing the parameter or
// restoring its defaults also resets the core's settings.
#pragma once

#include "appcore/params/VisuExtensionsSettings.h"
#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

// Replaces every "," by "." and parses the number; `fallback` when it does not parse.
double ParseNumberWithComma(const wxString& text, double fallback);

class VoruzoParamVisuExtensions : public VoruzoParameter {
 public:
  VoruzoParamVisuExtensions();

  // Resets, reads what is stored over the defaults, then applies; true with a configuration.
  bool Load(const wxString& suffix) override;
  // Writes all eight values when any differs from what is stored; does not apply.
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;
  // Pushes the values (with the draft mode of the "Advance" settings) into the core.
  void Apply();

  bool operator==(const VoruzoParamVisuExtensions& o) const;
  bool operator!=(const VoruzoParamVisuExtensions& o) const { return !(*this == o); }

  VisuExtensionsSettings m_values;
};

}  // namespace ZenaraDental
