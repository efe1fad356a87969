// The export (screenshot) folder and whether to use it ("/Export").
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <wx/filename.h>

namespace ZenaraDental {

class VoruzoParamExport : public VoruzoParameter {
 public:
  VoruzoParamExport();

  bool Load(const wxString& suffix) override;
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  wxFileName m_directory;
  bool m_useDirectory = false;
};

}  // namespace ZenaraDental
