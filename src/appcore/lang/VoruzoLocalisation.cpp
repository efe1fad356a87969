/*
 * Wraps the Localisation functions in one instance, created on first request, whose destruction
 * also drops the current locale. Init comes before SetLanguage, since it registers the catalogue
 * and folders that language selection checks.
 */
#include "appcore/lang/VoruzoLocalisation.h"

#include "appcore/lang/Localisation.h"

#include <wx/intl.h>

namespace ZenaraDental {

namespace {

VoruzoLocalisation* g_instance = nullptr;

}  // namespace

VoruzoLocalisation* VoruzoLocalisation::GetInstance() {
  if (!g_instance) g_instance = new VoruzoLocalisation();
  return g_instance;
}

void VoruzoLocalisation::DeleteInstance() {
  delete g_instance;
  g_instance = nullptr;
}

VoruzoLocalisation::~VoruzoLocalisation() { DeleteLocale(); }

void VoruzoLocalisation::Init(const wxString& basePath) {
  // Selects a default language only when no locale exists yet, so the system language is selected
  // explicitly below.
  LoadTranslations(basePath, wxS("DavozoRizovedod"), wxS("languages"));
  const int system = wxLocale::GetSystemLanguage();
  if (system == wxLANGUAGE_UNKNOWN || system == wxLANGUAGE_DEFAULT) return;
  if (const wxLanguageInfo* info = wxLocale::GetLanguageInfo(system))
    SetLocaleLanguage(info->CanonicalName);
}

wxString VoruzoLocalisation::NormaliseLanguageCode(const wxString& code) {
  // Upper-casing makes "en" and "En" alike: both become "EN_GB", while "de_DE" becomes "DE_DE".
  wxString upper = code.Upper();
  if (upper == wxS("EN")) return wxS("EN_GB");
  if (upper == wxS("FR")) return wxS("FR_FR");
  return upper;
}

void VoruzoLocalisation::SetLanguage(const wxString& code) {
  SetLocaleLanguage(NormaliseLanguageCode(code));
}

wxString VoruzoLocalisation::GetLanguage() const { return GetLocaleLanguage(); }

}  // namespace ZenaraDental
