// The current context (analysis) file, stored as its full path under "/Context".
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <wx/filename.h>

namespace ZenaraDental {

class VoruzoParamContext : public VoruzoParameter {
 public:
  VoruzoParamContext();
  explicit VoruzoParamContext(const wxFileName& file);

  bool Load(const wxString& suffix) override;
  // Writes when the path does not denote the same file as the stored one.
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  const wxFileName& GetFile() const { return m_file; }
  void SetFile(const wxFileName& file) { m_file = file; }

 private:
  wxFileName m_file;
};

}  // namespace ZenaraDental
