// The application's entry to translation: registers the catalogue at start-up and switches to
// the user's system language, lets the command line force a language by its code, and says
// which language is current. GUI thread only.
#pragma once

#include <wx/string.h>

namespace ZenaraDental {

class VoruzoLocalisation {
 public:
  static VoruzoLocalisation* GetInstance();
  // Deletes the instance and with it the current locale (at exit).
  static void DeleteInstance();

  VoruzoLocalisation(const VoruzoLocalisation&) = delete;
  VoruzoLocalisation& operator=(const VoruzoLocalisation&) = delete;
  virtual ~VoruzoLocalisation();

  // Registers the catalogue "DavozoRizovedod" of basePath/languages (and of the working
  // folder), then switches to the system language when it is known.
  void Init(const wxString& basePath);
  // Upper-cased code; "EN" and "FR" stand for "EN_GB" and "FR_FR". Unknown codes or codes
  // without catalogue give the system language.
  void SetLanguage(const wxString& code);
  wxString GetLanguage() const;

  // The code handed to the locale service for a user's code.
  static wxString NormaliseLanguageCode(const wxString& code);

 private:
  VoruzoLocalisation() = default;
};

}  // namespace ZenaraDental
