/*
 * Loads and saves the length unit as a key text, writing it only when it is missing or different.
 */
#include "appcore/params/VoruzoParamUnits.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

VoruzoParamUnits::VoruzoParamUnits() : VoruzoParameter(wxS("Units")) {}

void VoruzoParamUnits::SetDefaults() { m_unit = 0; }

bool VoruzoParamUnits::Load(const wxString& suffix) {
  // If the group cannot be opened the current unit stays; if only the value is missing, it goes
  // back to 0.
  if (OpenGroup(suffix) == nullptr) return false;
  wxString text;
  if (!ReadText(Keywords::Units::LengthUnit, &text)) {
    SetDefaults();
    return false;
  }
  m_unit = UnitFromKey(text);
  return true;
}

bool VoruzoParamUnits::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamUnits stored;
  const bool present = stored.Load(suffix);
  // A missing value loads as unit 0, so without the presence test a chosen unit 0 would look
  // already stored and not be written.
  if (present && stored == *this) return false;
  OpenGroup(suffix);
  return WriteText(Keywords::Units::LengthUnit, UnitToKey(m_unit));
}

wxString VoruzoParamUnits::ToString() {
  return Line(Keywords::Units::LengthUnit, UnitToKey(m_unit));
}

}  // namespace ZenaraDental
