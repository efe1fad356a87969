/*
 * Remembers one file path in the configuration. Load turns the stored text into a file name, and
 * Save compares files rather than texts before it writes.
 */
#include "appcore/params/VoruzoParamContext.h"

#include "appcore/config/VoruzoConfig.h"
#include "appcore/keywords/Keywords.h"

namespace ZenaraDental {

VoruzoParamContext::VoruzoParamContext() : VoruzoParameter(wxS("Context")) {}
VoruzoParamContext::VoruzoParamContext(const wxFileName& file)
    : VoruzoParameter(wxS("Context")), m_file(file) {}

void VoruzoParamContext::SetDefaults() { m_file.Clear(); }

bool VoruzoParamContext::Load(const wxString& suffix) {
  // If the group cannot be opened the current file stays; if only the text is missing, it is
  // cleared.
  if (OpenGroup(suffix) == nullptr) return false;
  wxString text;
  if (!ReadText(Keywords::Context::Context, &text)) {
    SetDefaults();
    return false;
  }
  m_file = wxFileName(text);
  return true;
}

bool VoruzoParamContext::Save(const wxString& suffix) {
  if (OpenGroup(suffix) == nullptr) return false;
  VoruzoParamContext stored;
  const bool present = stored.Load(suffix);
  // Two empty names count as unchanged only when a text was stored, so an empty path is still
  // written the first time. SameAs is reached only with two valid names.
  const bool bothEmpty = !m_file.IsOk() && !stored.m_file.IsOk();
  if (present && (bothEmpty || (m_file.IsOk() && stored.m_file.IsOk() &&
                                m_file.SameAs(stored.m_file))))
    return false;
  OpenGroup(suffix);
  return WriteText(Keywords::Context::Context, m_file.GetFullPath());
}

wxString VoruzoParamContext::ToString() {
  return Line(Keywords::Context::Context, m_file.GetFullPath());
}

}  // namespace ZenaraDental
