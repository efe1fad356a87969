// The strip above the tools column that names the patient of the loaded volume, with a "+"
// button that opens the start dialog on the current volume and analysis.
#pragma once

#include <wx/filename.h>

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "widgets/basics/Panel.h"

class wxCommandEvent;
namespace ZediduGUIFramework {
namespace Basics {
class Button;
class StaticText;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace Voruzo {

class ToolInformation : public ZediduGUIFramework::Basics::Panel,
                        public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  explicit ToolInformation(wxWindow* parent);
  ~ToolInformation() override;

  void OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* object, bool own) override;
  void OnContext(const ZenaraDental::VoruzoParamContext* context, bool own) override;
  void OnInformation(wxCommandEvent& event);

  ZediduGUIFramework::Basics::StaticText* GetNameText() const { return m_name; }
  ZediduGUIFramework::Basics::Button* GetInformationButton() const { return m_button; }
  const wxFileName& GetVolumeFile() const { return m_volumeFile; }
  const wxFileName& GetContextFile() const { return m_contextFile; }

 private:
  ZediduGUIFramework::Basics::StaticText* m_name = nullptr;
  ZediduGUIFramework::Basics::Button* m_button = nullptr;
  wxFileName m_volumeFile;
  wxFileName m_contextFile;
};

}  // namespace Voruzo
