// A keyword names one persisted or displayed value: the key under which it is stored in the
// configuration and in XML, and the label (a catalogue message id) shown to the user.
#pragma once

#include <wx/string.h>

namespace ZenaraDental {

class VoruzoKeyword {
 public:
  VoruzoKeyword(const wxString& key, const wxString& label);
  virtual ~VoruzoKeyword();

  // The stored text, compared exactly and case-sensitively by every parser.
  wxString GetKey() const { return m_key; }
  // The label translated by the current locale's catalogues; the label itself (with its "@")
  // when no locale exists or no catalogue holds it; empty for an empty label.
  wxString GetLabel() const;
  // The untranslated label (the message id).
  const wxString& GetLabelId() const { return m_label; }

 private:
  wxString m_key;
  wxString m_label;
};

}  // namespace ZenaraDental
