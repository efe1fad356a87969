// The slab thickness of one view ("/Integration": "Type" the view-kind keyword, "Thickness").
#pragma once

#include "appcore/params/VoruzoParameter.h"

namespace ZenaraDental {

class VoruzoParamViewIntegration : public VoruzoParameter {
 public:
  VoruzoParamViewIntegration();
  VoruzoParamViewIntegration(const int& viewKind, const int& thickness);
  VoruzoParamViewIntegration(const VoruzoParamViewIntegration&) = default;
  VoruzoParamViewIntegration& operator=(const VoruzoParamViewIntegration&) = default;
  // Copies when `other` is a view integration; the defaults (0, 1) otherwise.
  explicit VoruzoParamViewIntegration(const VoruzoParameter& other);

  // Does not restore the defaults first: a missing thickness reads as -1. True only when both
  // values are stored.
  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  int m_viewKind = 0;
  int m_thickness = 1;
};

}  // namespace ZenaraDental
