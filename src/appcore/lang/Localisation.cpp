/*
 * Keeps one process-wide translation state: the catalogue names, the folders searched, the
 * languages on offer and the current wxLocale. InitTranslations stores names and folders first,
 * then builds the language list by probing for catalogue files, then selects a default from that
 * list, so each step needs the one before it. SelectLanguage can be called again at any later
 * time; it goes through CreateLocale, which replaces the locale with one that loads the same
 * catalogues.
 */
#include "appcore/lang/Localisation.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <map>
#include <memory>

namespace ZenaraDental {
namespace {

// codes and names run in parallel: names[i] is the display name of codes[i]. The locale stays null
// until the first CreateLocale.
struct State {
  std::unique_ptr<wxLocale> locale;
  std::vector<wxString> catalogues;
  wxString subFolder = wxS("languages");
  std::vector<wxString> folders;
  std::vector<wxString> codes;
  std::vector<wxString> names;
};

// A function-local static is built on first use, so the state is ready even for a call made during
// static initialisation.
State& S() {
  static State state;
  return state;
}

struct DisplayRow {
  const char* code;
  const char* english;
  const char* native;  // UTF-8
};

// Codes are matched exactly, case included. Some literals are split in two because a hex escape
// swallows every hex digit after it: a following "e" or "a" would become part of the escape.
const DisplayRow kDisplayNames[] = {
    {"en", "", "English"},
    {"zh_CN", "Simplified chinese", "\xe4\xb8\xad\xe6\x96\x87"},
    {"cs_CZ", "Czech", "\xc4\x8c" "e\xc5\xa1tina"},
    {"de_DE", "German", "Deutsch"},
    {"da_DK", "Danish", "Dansk"},
    {"es_ES", "Spanish", "Espa\xc3\xb1ol"},
    {"fi_FI", "Finnish", "Suomi"},
    {"fr_FR", "French", "Fran\xc3\xa7" "ais"},
    {"en_GB", "U.K", "English"},
    {"el_GR", "Greek", "\xce\xb5\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xae"},
    {"he_IL", "Hebrew", "\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa\xe2\x80\x8f"},
    {"hr_HR", "Croatian", "Hrvatski"},
    {"hu_HU", "Hungarian", "Magyar"},
    {"it_IT", "Italian", "Italiano"},
    {"ja_JP", "Japanese", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
    {"ko_KR", "Korean", "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4"},
    {"lt_LT", "Lithuanian", "Lietuvi\xc5\xb3"},
    {"nl_NL", "Dutch", "Nederlands"},
    {"nn_NO", "Norwegian", "Norsk"},
    {"pl_PL", "Polish", "Polski"},
    {"pt_PT", "Portuguese", "Portugu\xc3\xaas"},
    {"ru_RU", "Russian", "\xd1\x80\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9"},
    {"ar_SA", "Saudi Arabic",
     "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9\xe2\x80\x8f"},
    {"sv_SE", "Swedish", "Svenska"},
    {"sl_SI", "Slovenian", "Sloven\xc5\xa1\xc4\x8d" "ina"},
    {"tr_TR", "Turkish", "T\xc3\xbcrk\xc3\xa7" "e"},
    {"zh_TW", "Traditional chinese", "\xe5\x8f\xb0\xe8\xaa\x9e"},
    {"en_US", "U.S", "English"},
};

// The normalised form of a folder, for the same-folder test.
wxString Normalised(const wxString& path) {
  // DirName takes the whole path as a folder; otherwise the last component would be taken for a
  // file name and dropped by GetPath.
  wxFileName name = wxFileName::DirName(path);
  name.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE |
                 wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
  return name.GetPath();
}

// Keeps the path as given and compares only the normalised forms, so a program started from its
// own base folder gets one entry, not two.
void AddSearchFolder(std::vector<wxString>& list, const wxString& path) {
  const wxString normalised = Normalised(path);
  for (const wxString& entry : list)
    if (Normalised(entry) == normalised) return;
  list.push_back(path);
}

bool HasCataloguesExact(const wxString& code) {
  const State& s = S();
  // Without registered catalogue names no language qualifies; otherwise the loop below would run
  // zero times and accept every code.
  if (s.catalogues.empty() || code.empty()) return false;
  wxLogNull quiet;
  for (const wxString& name : s.catalogues) {
    // Each catalogue is looked for in all folders by itself, so two catalogues of one language may
    // lie in different search folders.
    bool found = false;
    for (const wxString& folder : s.folders) {
      const wxString base = folder + wxFILE_SEP_PATH + code + wxFILE_SEP_PATH;
      if (wxFileExists(base + name + wxS(".mo")) ||
          wxFileExists(base + wxS("LC_MESSAGES") + wxFILE_SEP_PATH + name + wxS(".mo"))) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

void BuildLanguageList() {
  State& s = S();
  s.codes.clear();
  s.names.clear();
  // Keyed by canonical name, which removes duplicates and leaves equal display names in code order
  // through the stable sort below.
  std::map<wxString, wxString> found;  // canonical name -> display name
  bool hasEnglish = false;
  for (int id = wxLANGUAGE_UNKNOWN + 1; id < wxLANGUAGE_USER_DEFINED; ++id) {
    const wxLanguageInfo* info = wxLocale::GetLanguageInfo(id);
    if (info == nullptr) continue;
    const wxString canonical = info->CanonicalName;
    // Several wx ids can share a canonical name; the first one that passed the checks stands.
    if (canonical.length() < 2 || found.count(canonical) != 0) continue;
    if (!HasCatalogues(canonical)) continue;
    // A language with catalogues is still left out when the operating system lacks its locale.
    if (!wxLocale::IsAvailable(id)) continue;
    wxString display = GetLanguageDisplayName(canonical);
    if (display.empty()) display = info->Description;
    if (display.empty()) continue;
    found[canonical] = display;
    if (canonical.StartsWith(wxS("en"))) hasEnglish = true;
  }
  // Added without a catalogue check, so the list is never empty.
  if (!hasEnglish) found[wxS("en")] = wxS("English");
  std::vector<std::pair<wxString, wxString>> byName;
  for (const auto& [code, name] : found) byName.emplace_back(name, code);
  // Plain character comparison, not a locale's collation: a name beginning with an accented
  // capital sorts after those beginning with Z.
  std::stable_sort(byName.begin(), byName.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
  for (const auto& [name, code] : byName) {
    s.names.push_back(name);
    s.codes.push_back(code);
  }
}

bool CreateLocale(int id) {
  State& s = S();
  // The old locale must go first. A wxLocale puts its predecessor back when destroyed, so
  // destroying it after the new one is set up would undo the new one.
  s.locale.reset();
  if (!wxLocale::IsAvailable(id)) id = wxLANGUAGE_DEFAULT;
  wxLogNull quiet;
  s.locale = std::make_unique<wxLocale>();
  const bool ok = s.locale->Init(id, wxLOCALE_LOAD_DEFAULT);
  // The prefixes have to be known before AddCatalog, which searches them. A catalogue that fails
  // to load does not change the result; only the locale's own state does.
  for (const wxString& folder : s.folders) wxLocale::AddCatalogLookupPathPrefix(folder);
  for (const wxString& name : s.catalogues) s.locale->AddCatalog(name);
  return ok && s.locale->IsOk();
}

}  // namespace

wxString GetLanguageDisplayName(const wxString& code, bool* known) {
  for (const DisplayRow& row : kDisplayNames) {
    if (code != wxString::FromAscii(row.code)) continue;
    if (known != nullptr) *known = true;
    const wxString native = wxString::FromUTF8(row.native);
    if (row.english[0] == '\0') return native;
    return native + wxS(" (") + wxString::FromAscii(row.english) + wxS(")");
  }
  if (known != nullptr) *known = false;
  return wxString();
}

// The two-letter fallback is tried for the whole set: "fr_CA" is served by "fr" only when that
// folder name has every catalogue.
bool HasCatalogues(const wxString& code) {
  if (HasCataloguesExact(code)) return true;
  return code.length() >= 2 && HasCataloguesExact(code.Left(2));
}

bool InitTranslations(const wxString& baseFolder, const std::vector<wxString>& catalogueNames,
                      const wxString& subFolder) {
  State& s = S();
  s.catalogues = catalogueNames;
  s.subFolder = subFolder;
  s.folders.clear();
  AddSearchFolder(s.folders, baseFolder + wxFILE_SEP_PATH + subFolder);
  AddSearchFolder(s.folders, wxGetCwd() + wxFILE_SEP_PATH + subFolder);
  // Must precede SelectLanguage, because GetDefaultLanguageCode picks from this list.
  BuildLanguageList();
  if (s.locale != nullptr) return false;
  return SelectLanguage(GetDefaultLanguageCode());
}

bool InitTranslations(const wxString& baseFolder, const wxString& catalogueName,
                      const wxString& subFolder) {
  return InitTranslations(baseFolder, std::vector<wxString>{catalogueName}, subFolder);
}

bool LoadTranslations(const wxString& basePath, const wxString& catalogue,
                      const wxString& folder) {
  return InitTranslations(basePath, catalogue, folder);
}

wxString GetDefaultLanguageCode() {
  const wxLanguageInfo* info = wxLocale::GetLanguageInfo(wxLocale::GetSystemLanguage());
  if (info == nullptr || info->CanonicalName.length() < 2) return wxS("en");
  const wxString canonical = info->CanonicalName;
  const wxString two = canonical.Left(2);
  // On a "fr_CA" system this gives "fr_CA" when listed, "fr" when only the short code is, and
  // otherwise "en".
  for (const wxString& code : S().codes) {
    if (code == canonical) return canonical;
    if (code == two) return two;
  }
  return wxS("en");
}

bool SelectLanguage(const wxString& code) {
  const wxLanguageInfo* info = wxLocale::FindLanguageInfo(code);
  int id = wxLocale::GetSystemLanguage();
  // The catalogue check uses wx's spelling of the code, not the caller's, which may be upper-cased
  // while folder names can be case-sensitive.
  if (info != nullptr && HasCatalogues(info->CanonicalName)) id = info->Language;
  return CreateLocale(id);
}

wxString GetCurrentLanguageCode() {
  const State& s = S();
  if (s.locale == nullptr) return GetDefaultLanguageCode();
  return s.locale->GetCanonicalName();
}

void DestroyLocale() { S().locale.reset(); }


}  // namespace ZenaraDental
