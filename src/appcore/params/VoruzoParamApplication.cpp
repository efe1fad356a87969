/*
 * Loads and saves one flag whose default comes from a machine-wide setting when there is one. Load
 * applies that default first and lets the value in the configuration override it.
 */
#include "appcore/params/VoruzoParamApplication.h"

#include "appcore/config/MachineSettings.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

VoruzoParamApplication::VoruzoParamApplication() : VoruzoParameter(wxS("Application")) {
  SetDefaults();
}

void VoruzoParamApplication::SetDefaults() {
  m_easyMode = true;
  wxString text;
  // Only the exact text "0" turns the mode off; any other text that is read turns it on.
  if (ReadMachineSetting(wxS("Morvantis/Application"), Keywords::Application::EasyMode.GetKey(),
                         &text))
    m_easyMode = text != wxS("0");
}

bool VoruzoParamApplication::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  bool value = m_easyMode;
  if (ReadFlag(Keywords::Application::EasyMode, &value)) m_easyMode = value;
  return true;
}

bool VoruzoParamApplication::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamApplication stored;
  stored.Load(suffix);
  // With no stored flag the comparison is against the machine-wide default, so a value equal to it
  // is not written.
  if (stored.m_easyMode == m_easyMode) return false;
  OpenGroup(suffix);
  return WriteFlag(Keywords::Application::EasyMode, m_easyMode);
}

wxString VoruzoParamApplication::ToString() {
  return Line(Keywords::Application::EasyMode, BoolText(m_easyMode)) + wxS("\n");
}

}  // namespace ZenaraDental
