// The modal "Preferences" dialog: the settings pages in a fixed order, a copy of every page's
// setting taken when it opens, OK and Apply storing and broadcasting every page's setting, and
// Cancel (also closing the window) restoring and broadcasting the copies.
#pragma once

#include <vector>

#include "widgets/advanced/SettingsDialog.h"

struct GuiTestAccess;
class VoruzoSettingsPage;
class wxCloseEvent;
namespace ZenaraDental {
class VoruzoGraphicalObject;
}

namespace Voruzo {

class SettingsDialog : public ZediduGUIFramework::Advanced::SettingsDialog {
 public:
  // The position of the units page, whose unit is handed to every page when it is selected.
  static constexpr int kUnitsPosition = 3;

  SettingsDialog(wxWindow* parent, const wxString& title, const wxString& name);
  ~SettingsDialog() override;

  // Each page sends its requests for the last graphical object of the list.
  void ConnectPages(const std::vector<ZenaraDental::VoruzoGraphicalObject*>& objects);

  int GetPageCountMade() const { return static_cast<int>(m_pages.size()); }
  // The page at a position, null outside.
  VoruzoSettingsPage* GetSettingsPage(int position) const;

  // The three buttons' protocols (the buttons then close the dialog or keep it open).
  void OnOK() override;
  void OnApply() override;
  void OnCancel() override;

 protected:
  void OnPageChanged(const int& currentPage, const int& clickedPage) override;

 private:
  // The window tests select a page as its button does.
  friend struct ::GuiTestAccess;
  void CreatePages();
  void ApplyPages(bool removeMementos);
  void OnClose(wxCloseEvent& event);

  std::vector<VoruzoSettingsPage*> m_pages;  // in position order; owned by the window tree
  bool m_finished = false;  // OK or Cancel has run: the mementos are gone
};

}  // namespace Voruzo
