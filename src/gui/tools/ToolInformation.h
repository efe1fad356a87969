// The strip above the tools column that names the patient of the loaded volume, with a "+"
// button that opens the start dialog on the current volume and analysis. Without a volume it
// offers, in the name's place, a labelled button that opens the start dialog to choose one.
#pragma once

#include <wx/filename.h>

#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "widgets/basics/Panel.h"

class wxCommandEvent;
namespace ZediduGUIFramework {
namespace Basics {
class Button;
class Button2;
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
  // The "Open a volume..." button shown while no volume is loaded.
  ZediduGUIFramework::Basics::Button2* GetOpenButton() const { return m_open; }
  const wxFileName& GetVolumeFile() const { return m_volumeFile; }
  const wxFileName& GetContextFile() const { return m_contextFile; }

 private:
  // Shows the patient's name with a volume, the open button without one.
  void ShowVolumeState();

  ZediduGUIFramework::Basics::StaticText* m_name = nullptr;
  ZediduGUIFramework::Basics::Button* m_button = nullptr;
  ZediduGUIFramework::Basics::Button2* m_open = nullptr;
  wxFileName m_volumeFile;
  wxFileName m_contextFile;
};

}  // namespace Voruzo
