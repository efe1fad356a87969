// The "Planes :" section of the display panel: how the cut planes show in the 3D views (plain,
// edges only, with the MPR images on them) or the crop box in their place; one toggle at a time
// is pressed. It sends on behalf of the display panel's handler, which feeds back the views'
// answers.
#pragma once

#include <wx/panel.h>

#include <memory>

namespace ZediduGUIFramework {
namespace Basics {
class Button;
class ToggleButton;
}  // namespace Basics
namespace Managers {
class ToggleGroup;
}
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class VoruzoNotificationHandler;
}

namespace Voruzo {

class ToolAdjustmentPlanes : public wxPanel {
 public:
  ToolAdjustmentPlanes(wxWindow* parent, ZenaraDental::VoruzoNotificationHandler* sender);
  ~ToolAdjustmentPlanes() override;

  // The plain, wire and MPR toggles show the stored mode while the planes are shown in 3D.
  void RefreshPlaneToggles();
  // The crop box exists only in the layouts with a 3D view of their own.
  void SetLayoutIndex(int layoutIndex);
  static bool LayoutHasCropBox(int layoutIndex);

  void OnPlaneToggle(wxCommandEvent& event);
  void OnPlanesReset(wxCommandEvent& event);

  ZediduGUIFramework::Basics::ToggleButton* m_plain = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_wire = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_mpr = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_crop = nullptr;
  ZediduGUIFramework::Basics::Button* m_reset = nullptr;
  int m_layoutIndex = 22;
  int m_cutPlaneMode = 3;
  bool m_planes3DShown = false;

 private:
  std::unique_ptr<ZediduGUIFramework::Managers::ToggleGroup> m_group;
  ZenaraDental::VoruzoNotificationHandler* m_sender;
};

}  // namespace Voruzo
