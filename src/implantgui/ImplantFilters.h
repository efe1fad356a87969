// The filter group of the implant list: a short view (favourites, all, or the last extended
// criteria) and an extended view (names, dimension ranges, favourite), each turning the user's
// criteria into catalogue query filters, and the panel that switches between them.
#pragma once

#include <wx/panel.h>

#include <memory>
#include <vector>

#include "implants/database/ImplantRecords.h"

// Only pointers to these classes are held here, so forward declarations are enough.
class wxBoxSizer;
class wxStaticText;
class wxTextCtrl;
namespace ZediduGUIFramework {
namespace Basics {
class Button2;
class ToggleButton;
}  // namespace Basics
namespace Managers {
class ToggleGroup;
}
}  // namespace ZediduGUIFramework

// Creates no filters for others despite its name: it is the abstract interface that both views
// share, so that the panel can ask either one the same way.
class wxPanelFilterFactory : public wxPanel {
 public:
  explicit wxPanelFilterFactory(wxWindow* parent);
  // Fills out and returns that same object, not a reference to the view's own state.
  virtual ZenaraDental::sImplantFilter& GetFilter(ZenaraDental::sImplantFilter& out) = 0;
  virtual void GetFilters(std::vector<ZenaraDental::sImplantFilter>& out) = 0;
  virtual void SetLastFilters(const std::vector<ZenaraDental::sImplantFilter>& filters) = 0;
  virtual void SetLastFilter(const ZenaraDental::sImplantFilter& filter) = 0;
  virtual bool IsApplied() { return m_applied; }
  virtual void SetApplied(bool applied) { m_applied = applied; }

 private:
  // Set by Apply in the extended view and by a click in the short one. It stays true until
  // SetApplied(false) is called.
  bool m_applied = false;
};

// The extended view's controls.
class wxFilterBase : public wxPanelFilterFactory {
 public:
  explicit wxFilterBase(wxWindow* parent);
  ~wxFilterBase() override;

  // Window ids of the controls. The handlers are bound to the control objects, not to these ids.
  enum { ID_CLEAR = 1001, ID_APPLY = 1002, ID_FAVORITE = 1003 };
  // The nine fields in the order manufacturer, brand, reference, length min and max, diameter
  // min and max, apical diameter min and max.
  wxTextCtrl* GetField(int index) const { return m_fields[index]; }
  ZediduGUIFramework::Basics::ToggleButton* GetFavoriteToggle() const { return m_favorite; }
  ZediduGUIFramework::Basics::Button2* GetClearButton() const { return m_clear; }
  ZediduGUIFramework::Basics::Button2* GetApplyButton() const { return m_apply; }

 protected:
  // The defaults skip the event so that it goes on to other handlers; an override that doesn't
  // call Skip ends it there.
  virtual void OnClear(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApply(wxCommandEvent& event) { event.Skip(); }
  // wxFilter leaves this as it is: a change of the favourite toggle counts only when Collect next
  // reads it.
  virtual void OnFavoriteToggled(wxCommandEvent& event) { event.Skip(); }

  // The controls are children of this window, which deletes them; these pointers own nothing.
  wxTextCtrl* m_fields[9] = {};
  ZediduGUIFramework::Basics::ToggleButton* m_favorite = nullptr;
  ZediduGUIFramework::Basics::Button2* m_clear = nullptr;
  ZediduGUIFramework::Basics::Button2* m_apply = nullptr;

 private:
  // Fixed targets for Bind and Unbind, which pass the event on to the virtual handlers.
  void Clear(wxCommandEvent& event) { OnClear(event); }
  void Apply(wxCommandEvent& event) { OnApply(event); }
  void Favorite(wxCommandEvent& event) { OnFavoriteToggled(event); }
};

// The extended view's logic on top of the controls. Each request for filters reads the form again,
// so the stored filters are only the result of the last reading.
class wxFilter : public wxFilterBase {
 public:
  explicit wxFilter(wxWindow* parent);

  ZenaraDental::sImplantFilter& GetFilter(ZenaraDental::sImplantFilter& out) override;
  void GetFilters(std::vector<ZenaraDental::sImplantFilter>& out) override;
  // The fields themselves hold this view's criteria, so filters handed in from outside are
  // ignored.
  void SetLastFilters(const std::vector<ZenaraDental::sImplantFilter>&) override {}
  void SetLastFilter(const ZenaraDental::sImplantFilter&) override {}

 protected:
  void OnClear(wxCommandEvent& event) override;
  void OnApply(wxCommandEvent& event) override;

 private:
  bool Collect();

  // Minimum and maximum of one search; names and favourite are the same in both after a successful
  // Collect.
  ZenaraDental::sImplantFilter m_lower{true};
  ZenaraDental::sImplantFilter m_upper{false};
  // In the order of m_fields. The validators keep pointers into this array, so it has to stay a
  // member and not become a local or a resizable container.
  wxString m_texts[9];
  bool m_favoriteValue = false;
};

// The short view: exactly the toggles and the remembered pair of filters, with no text to parse.
class wxShortFilter : public wxPanelFilterFactory {
 public:
  explicit wxShortFilter(wxWindow* parent);
  // Has to be defined where ToggleGroup is a complete type, because destroying m_group deletes
  // one.
  ~wxShortFilter() override;

  ZenaraDental::sImplantFilter& GetFilter(ZenaraDental::sImplantFilter& out) override;
  void GetFilters(std::vector<ZenaraDental::sImplantFilter>& out) override;
  void SetLastFilters(const std::vector<ZenaraDental::sImplantFilter>& filters) override;
  void SetLastFilter(const ZenaraDental::sImplantFilter& filter) override;

  // "Favorite", "All" and "Last filter".
  ZediduGUIFramework::Basics::ToggleButton* GetToggle(int index) const { return m_toggles[index]; }

 protected:
  virtual void OnToggleClicked(wxCommandEvent& event);

 private:
  void ReadToggles();
  void RefreshToggles();
  void SelectLast();

  // The first filter of the last GetFilters call, or the one last handed in.
  ZenaraDental::sImplantFilter m_current{true};
  ZenaraDental::sImplantFilter m_last{true};
  ZenaraDental::sImplantFilter m_lastUpper{true};
  // Copies of the toggles' states: ReadToggles fills them from the controls, RefreshToggles writes
  // them back.
  bool m_favoriteSelected = false;
  bool m_lastSelected = false;
  bool m_allSelected = true;
  ZediduGUIFramework::Basics::ToggleButton* m_toggles[3] = {};
  wxStaticText* m_lastLabel = nullptr;
  std::unique_ptr<ZediduGUIFramework::Managers::ToggleGroup> m_group;
};

class wxFilterPanel : public wxPanel {
 public:
  explicit wxFilterPanel(wxWindow* parent);
  ~wxFilterPanel() override;

  virtual void GetFilters(std::vector<ZenaraDental::sImplantFilter>& out);
  virtual void GetFilter(ZenaraDental::sImplantFilter& out);
  virtual void Reserved() {}
  virtual void OnSwitchView(wxCommandEvent& event);
  virtual void PostFilterApplied(wxCommandEvent& event);
  void ShowMode();

  int GetMode() const { return m_mode; }
  wxShortFilter* GetShortView() const { return m_short; }
  wxFilter* GetExtendedView() const { return m_extended; }
  ZediduGUIFramework::Basics::Button2* GetSwitchButton() const { return m_switch; }

 private:
  wxShortFilter* m_short = nullptr;
  wxFilter* m_extended = nullptr;
  wxBoxSizer* m_sizer = nullptr;
  ZediduGUIFramework::Basics::Button2* m_switch = nullptr;
  // -1 shows the extended view; any other value, 0 in practice, shows the short one.
  int m_mode = 0;
};
