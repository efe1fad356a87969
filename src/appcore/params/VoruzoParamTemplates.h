// Which print template each view layout uses, which visualisation template file belongs to
// each layout kind, and the corner of the 3D view in the four-view print template
// ("/Templates": "Template4Views", "PrintTemplates", "VisuTemplates").
#pragma once

#include "appcore/params/VoruzoParameter.h"

#include <wx/filename.h>

#include <functional>
#include <map>

namespace ZenaraDental {

class VoruzoParamTemplates : public VoruzoParameter {
 public:
  VoruzoParamTemplates();

  // Defaults first; true when all three values were read.
  bool Load(const wxString& suffix) override;
  // Writes all three values when anything differs, then lets the layout manager re-associate
  // layouts and print templates (see SetTemplatesSavedHandler).
  bool Save(const wxString& suffix) override;
  wxString ToString() override;
  void SetDefaults() override;

  bool operator==(const VoruzoParamTemplates& o) const;
  bool operator!=(const VoruzoParamTemplates& o) const { return !(*this == o); }

  // Stored texts: "layout|template|..." and "layoutKeyword|path|...".
  wxString PrintTemplatesText() const;
  wxString VisuTemplatesText() const;
  // A template name without its ".xml" extension (only that extension is removed, so
  // "A4 - 1.5" keeps its dot).
  static wxString TemplateNameOf(const wxString& text);

  // Called after every successful save (the layout manager's re-initialisation); none by
  // default.
  static void SetTemplatesSavedHandler(std::function<void()> handler);

  int32_t m_template4Views = 0;
  std::map<wxString, wxString> m_printTemplates;
  std::map<int, wxFileName> m_visuTemplates;
};

}  // namespace ZenaraDental
