/*
 * Keeps the working specialty as an int in memory and as a keyword in the configuration,
 * converting through ParseSpecialtyKeyword on Load and GetSpecialtyKeyword on Save and in
 * ToString.
 */
#include "appcore/params/VoruzoParamWorkingMode.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

VoruzoParamWorkingMode::VoruzoParamWorkingMode() : VoruzoParameter(wxS("Speciality")) {}
VoruzoParamWorkingMode::VoruzoParamWorkingMode(const int& specialty)
    : VoruzoParameter(wxS("Speciality")), m_specialty(specialty) {}
VoruzoParamWorkingMode::VoruzoParamWorkingMode(const VoruzoParameter& other)
    : VoruzoParameter(wxS("Speciality")) {
  // For another parameter type the cast gives null and the specialty stays at its initial 0.
  if (const auto* o = dynamic_cast<const VoruzoParamWorkingMode*>(&other)) *this = *o;
}

void VoruzoParamWorkingMode::SetDefaults() { m_specialty = 0; }

bool VoruzoParamWorkingMode::Load(const wxString& suffix) {
  wxString text;
  if (OpenGroup(suffix) == nullptr || !ReadText(Keywords::WorkingMode::Specialty, &text)) {
    SetDefaults();
    return false;
  }
  m_specialty = ParseSpecialtyKeyword(text);
  return true;
}

bool VoruzoParamWorkingMode::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamWorkingMode stored;
  const bool present = stored.Load(suffix);
  // A missing entry loads as 0, so present is what lets a first save of 0 be written.
  if (present && stored.m_specialty == m_specialty) return false;
  OpenGroup(suffix);
  return WriteText(Keywords::WorkingMode::Specialty, GetSpecialtyKeyword(m_specialty));
}

wxString VoruzoParamWorkingMode::ToString() {
  // Shows the keyword's key where Line would show its label, and adds no line break.
  return Keywords::WorkingMode::Specialty.GetKey() + wxS(" : ") +
         GetSpecialtyKeyword(m_specialty);
}

}  // namespace ZenaraDental
