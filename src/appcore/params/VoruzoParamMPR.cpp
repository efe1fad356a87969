/*
 * Keeps the spacing and the per-context activation map in step with their stored texts. Load puts
 * the defaults in place first and lays the stored values over them. Save loads a second object
 * from the same group and writes both values only when the two differ.
 */
#include "appcore/params/VoruzoParamMPR.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"
#include "appcore/text/StringHelpers.h"

#include <wx/tokenzr.h>

#include <cmath>

namespace ZenaraDental {

VoruzoParamMPR::VoruzoParamMPR() : VoruzoParameter(wxS("MPR")) { SetDefaults(); }

void VoruzoParamMPR::SetDefaults() {
  m_spacing = 1000;
  m_activation.clear();
  m_activation[1] = false;
  m_activation[3] = false;
  m_activation[2] = true;
  m_activation[4] = true;
  m_activation[0] = false;
}

bool VoruzoParamMPR::IsActiveFor(int deviceContext) const {
  const auto found = m_activation.find(deviceContext == 0 ? 4 : deviceContext);
  return found != m_activation.end() && found->second;
}

wxString VoruzoParamMPR::ActivationText() const {
  wxString text;
  // The map iterates by ascending context number, so equal maps give the same text.
  for (const auto& [context, active] : m_activation)
    text += DeviceContextToKey(context) + wxS("|") + BoolText(active) + wxS("|");
  return text;
}

bool VoruzoParamMPR::Load(const wxString& suffix) {
  SetDefaults();
  if (OpenGroup(suffix) == nullptr) return false;
  wxString text;
  const bool hasSpacing = ReadText(Keywords::MPR::Spacing, &text);
  if (hasSpacing) {
    // The bound keeps the cast to int defined. The fraction is cut off, so 1250.7 gives 1250,
    // while infinity, NaN or 3e9 give 0.
    double value = 0.0;
    StringToDouble(text, &value);
    m_spacing = std::isfinite(value) && std::fabs(value) < 2e9 ? static_cast<int>(value) : 0;
  }
  text.clear();
  const bool hasList = ReadText(Keywords::MPR::Activation, &text);
  if (hasList) {
    // Empty pieces between separators count; a trailing separator ends the list.
    wxArrayString pieces = wxSplit(text, '|', '\0');
    if (!pieces.empty() && pieces.Last().empty()) pieces.RemoveAt(pieces.size() - 1);
    // A context that is not listed keeps its default, as the map is not cleared first. "A|true|B|"
    // leaves the pieces A, true and B: A becomes active, and B, having no flag, inactive.
    for (size_t i = 0; i < pieces.size(); i += 2) {
      const int context = DeviceContextFromKey(pieces[i]);
      const bool active = i + 1 < pieces.size() && pieces[i + 1] == wxS("true");
      m_activation[context] = active;
    }
  }
  return hasSpacing && hasList;
}

bool VoruzoParamMPR::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamMPR stored;
  stored.Load(suffix);
  // A value missing from the store counts as its default here, so unsaved defaults are not
  // written.
  if (stored == *this) return false;
  OpenGroup(suffix);
  const bool a = WriteText(Keywords::MPR::Spacing, FormatInteger(m_spacing));
  const bool b = WriteText(Keywords::MPR::Activation, ActivationText());
  return a && b;
}

wxString VoruzoParamMPR::ToString() {
  return Line(Keywords::MPR::Spacing, FormatInteger(m_spacing));
}

}  // namespace ZenaraDental
