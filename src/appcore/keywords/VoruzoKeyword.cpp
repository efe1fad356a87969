/*
 * Pairs a key with its label and translates the label at each request, so constants built before
 * any locale exists still follow the language.
 */
#include "appcore/keywords/VoruzoKeyword.h"

#include <wx/intl.h>

namespace ZenaraDental {

VoruzoKeyword::VoruzoKeyword(const wxString& key, const wxString& label)
    : m_key(key), m_label(label) {}

VoruzoKeyword::~VoruzoKeyword() = default;

wxString VoruzoKeyword::GetLabel() const {
  if (m_label.empty()) return m_label;
  wxLocale* locale = wxGetLocale();
  // Without a locale the raw label is returned, any leading "@" included.
  if (locale == nullptr) return m_label;
  const wxString translated = locale->GetString(m_label);
  return translated.empty() ? m_label : translated;
}

}  // namespace ZenaraDental
