// The modal colour-set manager: the library page and the edition page of the 3D colour sets of
// the current device, one shown at a time; what the user previews or confirms reaches the 3D
// views of the volume.
#pragma once

#include <vector>

#include "appcore/messages/VoruzoMessage.h"
#include "gui/colorsets/Adjustement3dInterfaces.h"
#include "gui/colorsets/Adjustement3dNotifier.h"
#include "presets/VoruzoRenderingManager.h"
#include "widgets/advanced/ModalDialog.h"

class wxBoxSizer;
class wxCloseEvent;
namespace ZenaraDental {
class VoruzoParam3DAdjustment;
class VoruzoParameters;
}  // namespace ZenaraDental

namespace Voruzo {

class Adjustement3dMngrEdition;
class Adjustement3dMngrSelection;

class Adjustement3dMngrDlg : public ZediduGUIFramework::Advanced::ModalDialog,
                             public ZenaraDental::VoruzoMessageHandler,
                             public Adjustement3d::IHost {
 public:
  enum Page { kSelectionPage = 0, kEditionPage = 1, kNoPage = 2 };

  explicit Adjustement3dMngrDlg(wxWindow* parent);
  ~Adjustement3dMngrDlg() override;

  // The colour set in force (from the 3D view) and the 3D view's values for the preview.
  void Init(const ZenaraDental::VoruzoParam3DAdjustment& adjustment,
            const ZenaraDental::VoruzoParameters& parameters);

  void OnMessage(ZenaraDental::VoruzoMessage*) override {}
  void AddComponent(Adjustement3d::IComponent* component) override;
  void Execute(int command) override;
  void Preview(const ColorSetData& colorSet) override;
  void ShowPage(int page);

  // Opens the manager over the frame as the application manager does: centred, half the
  // frame's client size, modal; the result logged. Returns the dialog's result.
  static int Run(wxWindow* frame, const ZenaraDental::VoruzoParameters& views,
                 const ZenaraDental::VoruzoParam3DAdjustment& adjustment);

  // Half the frame's client size, then centred over the frame: centred at its final size.
  void PlaceOver(wxWindow* frame);

  int GetCurrentPage() const { return m_currentPage; }
  Adjustement3dMngrSelection* GetSelectionPage() const { return m_selection; }
  Adjustement3dMngrEdition* GetEditionPage() const { return m_edition; }
  const ColorSetData& GetWorkingColorSet() const { return m_working; }
  Adjustement3dNotifier& GetNotifier() { return m_notifier; }

 private:
  void End(int result);
  void OnCancelButton(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  wxBoxSizer* m_main = nullptr;
  int m_currentPage = kNoPage;
  Adjustement3dMngrSelection* m_selection = nullptr;
  Adjustement3dMngrEdition* m_edition = nullptr;
  ColorSetData m_working;
  std::vector<Adjustement3d::IComponent*> m_components;
  Adjustement3dNotifier m_notifier;
};

}  // namespace Voruzo
