/*
 * Resolves two view direction flags in layers: built-in values, then machine settings, then the
 * user's configuration. Load begins with SetDefaults, so a partly stored group falls back on the
 * machine's choice. Save loads the stored state into a second object and writes both flags only on
 * a difference.
 */
#include "appcore/params/VoruzoParamViewOrientation.h"

#include "appcore/config/MachineSettings.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

VoruzoParamViewOrientation::VoruzoParamViewOrientation()
    : VoruzoParameter(wxS("ViewOrientation")) {
  SetDefaults();
}

void VoruzoParamViewOrientation::SetDefaults() {
  m_frontToBack = true;
  m_headToFeet = false;
  const wxString group = wxS("Morvantis/ViewOrientation");
  wxString text;
  if (ReadMachineSetting(group, Keywords::ViewOrientation::FrontToBack.GetKey(), &text))
    m_frontToBack = text != wxS("0");
  if (ReadMachineSetting(group, Keywords::ViewOrientation::HeadToFeet.GetKey(), &text))
    m_headToFeet = text != wxS("0");
}

bool VoruzoParamViewOrientation::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  bool front = m_frontToBack;
  bool head = m_headToFeet;
  const bool hasFront = ReadFlag(Keywords::ViewOrientation::FrontToBack, &front);
  const bool hasHead = ReadFlag(Keywords::ViewOrientation::HeadToFeet, &head);
  if (hasFront) m_frontToBack = front;
  // With only "HeadToFeet" stored, the value read is dropped and the one from SetDefaults stays.
  if (hasFront && hasHead) m_headToFeet = head;
  return hasFront && hasHead;
}

bool VoruzoParamViewOrientation::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamViewOrientation stored;
  stored.Load(suffix);
  // With nothing stored, the second object holds the defaults, so saving values equal to them
  // returns false and writes nothing.
  if (stored.m_frontToBack == m_frontToBack && stored.m_headToFeet == m_headToFeet) return false;
  OpenGroup(suffix);
  const bool a = WriteFlag(Keywords::ViewOrientation::FrontToBack, m_frontToBack);
  const bool b = WriteFlag(Keywords::ViewOrientation::HeadToFeet, m_headToFeet);
  return a && b;
}

wxString VoruzoParamViewOrientation::ToString() {
  return Line(Keywords::ViewOrientation::FrontToBack, BoolText(m_frontToBack)) + wxS("\n") +
         Line(Keywords::ViewOrientation::HeadToFeet, BoolText(m_headToFeet)) + wxS("\n");
}

}  // namespace ZenaraDental
