// The visible gallery: a horizontal strip of thumbnail rows under a small tool panel ("Erase",
// "Overlays"). Rows are selected, erased after a confirmation, stepped through frame by frame
// with the wheel and dragged out as files; dropping files in can be switched on.
#pragma once

#include <wx/panel.h>

#include "gui/gallery/GalleryView.h"

class wxMouseEvent;

namespace ZediduGUIFramework {
namespace Basics {
class Button;
class ToggleButton;
}  // namespace Basics
namespace Advanced {
class PanelList;
}
}  // namespace ZediduGUIFramework

namespace Gallery {
namespace GUI {

class Controller;

class GalleryBase : public wxPanel, public IView {
 public:
  GalleryBase(wxWindow* parent, const wxSize& thumbnailSize, const wxString& name);
  ~GalleryBase() override;

  virtual void EnableDrop(bool enable) = 0;
  virtual void ShowEraseButton(bool show);
  // The id of the button pressed; replaceable so that tests answer without a modal box.
  virtual int ShowMessage(const wxString& message, const wxString& caption, long style);
  virtual bool DeleteAllItemsOfList() = 0;
  virtual bool IsItemSelected(int index) const = 0;
  virtual int GetSelectedCount() const = 0;

  bool DeleteAllItems() override { return DeleteAllItemsOfList(); }
  bool Clear() override;

  Controller* GetController() const { return m_controller; }

 protected:
  ZediduGUIFramework::Basics::Button* m_eraseButton = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_overlaysToggle = nullptr;
  Controller* m_controller = nullptr;
  bool m_eraseEnabled = true;
};

class ListPanelGallery : public GalleryBase {
 public:
  ListPanelGallery(wxWindow* parent, const wxSize& thumbnailSize, const wxString& name);
  ~ListPanelGallery() override;

  bool SetBackgroundColour(const wxColour& colour) override;
  void EnableDrop(bool enable) override;
  bool DeleteAllItemsOfList() override;
  bool IsItemSelected(int index) const override;
  int GetSelectedCount() const override;

  wxColour GetBackgroundColour() const override;
  int GetItemCount() const override;
  int AddItem(const std::shared_ptr<wxBitmap>& bitmap, const std::wstring& caption) override;
  bool RemoveItem(int index) override;
  bool UpdateItem(int index, const std::shared_ptr<wxBitmap>& bitmap,
                  const std::wstring& caption) override;
  void BeginUpdates() override;
  void EndUpdates() override;

  ZediduGUIFramework::Advanced::PanelList* GetList() const { return m_list; }
  ZediduGUIFramework::Basics::Button* GetEraseButton() const { return m_eraseButton; }
  ZediduGUIFramework::Basics::ToggleButton* GetOverlaysToggle() const { return m_overlaysToggle; }

  // The user's actions, reachable without a pointer.
  void Erase();
  void SetOverlaysShown(bool shown);
  bool StepFrame(int steps);

 private:
  void BuildToolPanel();
  void SendGalleryEvent(wxEventType type, int index);
  void OnErase(wxCommandEvent& event);
  void OnOverlaysToggle(wxCommandEvent& event);
  void OnWheel(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void DragSelection();

  ZediduGUIFramework::Advanced::PanelList* m_list = nullptr;
  int m_updating = 0;                    // depth of BeginUpdates
  wxWindow* m_addedWhileUpdating = nullptr;  // the last row added meanwhile
};

}  // namespace GUI
}  // namespace Gallery
