// The persisted setting of the 3D rendering ("/3DScene"): scene active, shading on, quality
// 0 low / 1 medium / 2 high (3 for an unknown stored key). Loaded all or nothing.
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <cstdint>

namespace ZenaraDental {

class VoruzoParam3DScene : public VoruzoParameter {
 public:
  VoruzoParam3DScene();

  // True only when all three values were read; otherwise every field takes its default.
  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;
  bool Differs(const VoruzoParam3DScene& other) const;

  bool m_activate = true;
  bool m_shading = true;
  int32_t m_quality = 1;
};

}  // namespace ZenaraDental
