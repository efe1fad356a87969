// The translation set-up: finds the folders holding gettext catalogues, works out which
// languages have every catalogue the application needs, chooses the default language and
// creates and replaces the one current locale of the process (which translates every keyword
// label). GUI thread only.
#pragma once

#include <wx/string.h>

#include <vector>

namespace ZenaraDental {

// Stores the catalogue names and the sub-folder, searches baseFolder/subFolder and
// <working folder>/subFolder, lists the languages and, when no locale exists yet, selects the
// default language (its result); false when a locale already exists.
bool InitTranslations(const wxString& baseFolder, const std::vector<wxString>& catalogueNames,
                      const wxString& subFolder);
bool InitTranslations(const wxString& baseFolder, const wxString& catalogueName,
                      const wxString& subFolder);

// Makes the language of the code current when its catalogues exist, else the system language.
// True when the new locale is usable.
bool SelectLanguage(const wxString& code);
// Canonical name of the current locale's language ("fr_FR"), or the default code without one.
wxString GetCurrentLanguageCode();
// The system language when it (or its two letters) is listed, else "en".
wxString GetDefaultLanguageCode();
void DestroyLocale();
// Every catalogue exists as <folder>/<code>/<name>.mo or <folder>/<code>/LC_MESSAGES/<name>.mo
// in a search folder, for the code or its first two letters.
bool HasCatalogues(const wxString& code);
// Native name, " (", English name, ")" for the 28 known codes ("English" alone for "en");
// empty, with `known` false, for any other code.
wxString GetLanguageDisplayName(const wxString& code, bool* known = nullptr);

// The same operations under the names the rest of the application uses.
bool LoadTranslations(const wxString& basePath, const wxString& catalogue,
                      const wxString& folder);
inline bool SetLocaleLanguage(const wxString& code) { return SelectLanguage(code); }
inline wxString GetLocaleLanguage() { return GetCurrentLanguageCode(); }
inline void DeleteLocale() { DestroyLocale(); }

}  // namespace ZenaraDental
