// One colour set of the library list: favourite toggle, swatches, label, edit and delete; the
// row asks its master (the selection page) to act.
#pragma once

#include "gui/colorsets/Adjustement3dInterfaces.h"
#include "presets/VoruzoRenderingManager.h"
#include "widgets/advanced/PanelListItem.h"

class wxBoxSizer;
class wxStaticBitmap;
class wxStaticText;
namespace ZediduGUIFramework {
namespace Basics {
class Button;
class ToggleButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace Voruzo {

class ColorSetListItem : public ZediduGUIFramework::Advanced::PanelListItem, public ISlave {
 public:
  explicit ColorSetListItem(wxWindow* parent);
  ~ColorSetListItem() override;

  void SetMaster(IMaster* master) override { m_master = master; }
  virtual void SetColorSet(const ColorSetData& colorSet);
  virtual void OnDelete(wxCommandEvent& event);
  virtual void OnEdit(wxCommandEvent& event);
  virtual void OnFavorite(wxCommandEvent& event);

  const ColorSetData& GetColorSet() const { return m_colorSet; }
  ZediduGUIFramework::Basics::ToggleButton* GetFavouriteToggle() const { return m_favourite; }
  ZediduGUIFramework::Basics::Button* GetEditButton() const { return m_edit; }
  ZediduGUIFramework::Basics::Button* GetDeleteButton() const { return m_delete; }
  wxStaticText* GetLabelControl() const { return m_label; }

 private:
  // Skips the event (lets it go on) unless the master consumed it.
  void Ask(int command, wxCommandEvent& event);

  wxBoxSizer* m_sizer = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_favourite = nullptr;
  wxStaticBitmap* m_swatch = nullptr;
  wxStaticText* m_label = nullptr;
  ZediduGUIFramework::Basics::Button* m_delete = nullptr;
  ZediduGUIFramework::Basics::Button* m_edit = nullptr;
  ColorSetData m_colorSet;
  IMaster* m_master = nullptr;
};

}  // namespace Voruzo
