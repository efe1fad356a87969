/*
 * Keeps three rendering settings in the configuration, the two flags as the numbers 1 and 0 and
 * the quality as a keyword. Load takes all three or falls back to the defaults, and Save runs Load
 * on a temporary to learn whether a write is needed.
 */
#include "appcore/params/VoruzoParam3DScene.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

using namespace Keywords::Scene3D;

VoruzoParam3DScene::VoruzoParam3DScene() : VoruzoParameter(wxS("3DScene")) {}

void VoruzoParam3DScene::SetDefaults() {
  m_activate = true;
  m_shading = true;
  m_quality = 1;
}

bool VoruzoParam3DScene::Differs(const VoruzoParam3DScene& o) const {
  return m_quality != o.m_quality || m_shading != o.m_shading || m_activate != o.m_activate;
}

bool VoruzoParam3DScene::Load(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) {
    SetDefaults();
    return false;
  }
  double value = -1.0;
  bool ok = ReadNumber(Activate, &value);
  if (ok) m_activate = value != 0.0;
  // The same variable serves both flags, so each is assigned only while all reads so far have
  // succeeded. Any number other than 0 counts as true.
  ok = ReadNumber(Shading, &value) && ok;
  if (ok) m_shading = value != 0.0;
  wxString text;
  ok = ReadText(Quality, &text) && ok;
  if (ok) m_quality = ParseQualityKeyword(text);
  if (!ok) SetDefaults();
  return ok;
}

bool VoruzoParam3DScene::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParam3DScene stored;
  // The comparison counts only after a complete load, so a missing or partial group is written
  // even when this object holds the defaults.
  if (stored.Load(suffix) && !stored.Differs(*this)) return false;
  OpenGroup(suffix);
  bool ok = WriteNumber(Activate, m_activate ? 1.0 : 0.0);
  ok = WriteNumber(Shading, m_shading ? 1.0 : 0.0) && ok;
  ok = WriteText(Quality, GetQualityKeyword(m_quality)) && ok;
  return ok;
}

wxString VoruzoParam3DScene::ToString() {
  return Line(Activate, BoolText(m_activate)) + wxS("\n") + Line(Shading, BoolText(m_shading)) +
         wxS("\n") + Line(Quality, GetQualityKeyword(m_quality));
}

}  // namespace ZenaraDental
