// The implant library's browsing page: the catalogue one page at a time in the implant list,
// the filter group, page buttons, favourites, removal and editing of the user's own implants,
// and the request to manage the installed libraries. The extended panel shows the selected
// implant in a 3D preview.
#pragma once

#include <wx/panel.h>

#include <cstdint>
#include <string>
#include <vector>

#include "implants/database/ImplantRecords.h"

class wxFilterPanel;
class wxImplantListEx;
class wxImplantRenderGDI3d;
class wxListEvent;
class wxStaticBoxSizer;
class wxStaticText;
namespace ZediduGUIFramework {
namespace Basics {
class Button2;
}
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class InterfaceManager;
}

// The controls; the six buttons call the handlers, which by default let the click go on.
class wxImplantListBase : public wxPanel {
 public:
  explicit wxImplantListBase(wxWindow* parent);
  ~wxImplantListBase() override;

  enum { ID_REMOVE = 1000, ID_EDIT = 1001, ID_LIST = 1002, ID_CREATE = 1003, ID_MANAGE = 1005 };

  wxImplantListEx* GetList() const { return m_list; }
  ZediduGUIFramework::Basics::Button2* GetRemoveButton() const { return m_remove; }
  ZediduGUIFramework::Basics::Button2* GetEditButton() const { return m_edit; }
  ZediduGUIFramework::Basics::Button2* GetCreateButton() const { return m_create; }
  ZediduGUIFramework::Basics::Button2* GetManageButton() const { return m_manage; }
  // The line under the list that says why the library did not open, or how a catalogue is
  // imported while the library holds no implant.
  wxStaticText* GetEmptyNote() const { return m_emptyNote; }
  ZediduGUIFramework::Basics::Button2* GetNextButton() const { return m_next; }
  ZediduGUIFramework::Basics::Button2* GetPreviousButton() const { return m_previous; }

 protected:
  virtual void OnRemoveImplant(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEditImplant(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCreateImplant(wxCommandEvent& event) { event.Skip(); }
  virtual void OnManageLibrary(wxCommandEvent& event) { event.Skip(); }
  virtual void OnNextPage(wxCommandEvent& event) { event.Skip(); }
  virtual void OnPreviousPage(wxCommandEvent& event) { event.Skip(); }
  // How far inside the list's frame its text starts: the note under it keeps that margin.
  int NoteMargin() const;

  wxStaticBoxSizer* m_filterGroup = nullptr;
  wxPanel* m_current = nullptr;
  wxImplantListEx* m_list = nullptr;
  ZediduGUIFramework::Basics::Button2* m_remove = nullptr;
  ZediduGUIFramework::Basics::Button2* m_edit = nullptr;
  ZediduGUIFramework::Basics::Button2* m_previous = nullptr;
  ZediduGUIFramework::Basics::Button2* m_next = nullptr;
  ZediduGUIFramework::Basics::Button2* m_create = nullptr;
  ZediduGUIFramework::Basics::Button2* m_manage = nullptr;
  wxStaticText* m_emptyNote = nullptr;

 private:
  void Dispatch(wxCommandEvent& event);
};

class wxImplantListPanel : public wxImplantListBase {
 public:
  explicit wxImplantListPanel(wxWindow* parent);
  ~wxImplantListPanel() override;

  virtual void SetManager(ZenaraDental::InterfaceManager* manager);
  virtual bool UpdateButtons();
  virtual void OnItemSelected(wxListEvent& event);
  virtual void OnFavoriteChanged(wxCommandEvent& event);
  virtual void OnFilterApplied(wxCommandEvent& event);
  virtual void OnSortRequested(wxCommandEvent& event);
  virtual void ApplySortToList();
  virtual void ResetState();

  // Loads the first page and asks for the room its columns need, within the screen.
  void InitialLoad();
  void LoadPage(bool forward);
  // Shows the note under the list: the library's problem while it did not open, else how a
  // catalogue is imported while it holds no implant at all.
  void UpdateEmptyNote();
  int64_t QueryPage();
  bool GetSelectedTemplate(std::string& out);

  bool IsManageRequested() const { return m_manageRequested; }
  wxFilterPanel* GetFilterPanel() const { return m_filterPanel; }
  int64_t GetOffset() const { return m_offset; }
  int64_t GetPageSize() const { return m_pageSize; }
  // Tests and the benchmark page by a size of their choice.
  void SetPageSize(int64_t size) { m_pageSize = size; }
  const std::vector<ZenaraDental::sImplantFilter>& GetFilters() const { return m_filters; }
  const ZenaraDental::sImplantFilter& GetSortFilter() const { return m_sortFilter; }

 protected:
  void OnRemoveImplant(wxCommandEvent& event) override;
  void OnEditImplant(wxCommandEvent& event) override;
  void OnCreateImplant(wxCommandEvent& event) override;
  void OnManageLibrary(wxCommandEvent& event) override;
  void OnNextPage(wxCommandEvent& event) override;
  void OnPreviousPage(wxCommandEvent& event) override;

  ZenaraDental::InterfaceManager* m_manager = nullptr;
  // A user-made row selected: its index, else -1.
  long SelectedUserRow() const;

 private:
  void AskRoomForColumns();
  void SelectionChanged(wxListEvent& event) { OnItemSelected(event); }
  void FavoriteChanged(wxCommandEvent& event) { OnFavoriteChanged(event); }
  void FilterApplied(wxCommandEvent& event) { OnFilterApplied(event); }
  void SortRequested(wxCommandEvent& event) { OnSortRequested(event); }

  wxFilterPanel* m_filterPanel = nullptr;
  std::vector<ZenaraDental::sImplantFilter> m_filters;
  ZenaraDental::sImplantFilter m_sortFilter{true};
  int64_t m_offset = 0;
  int64_t m_pageSize = 10;
  bool m_manageRequested = false;
};

class wxImplantListPanelEx : public wxImplantListPanel {
 public:
  explicit wxImplantListPanelEx(wxWindow* parent);

  void SetManager(ZenaraDental::InterfaceManager* manager) override;
  bool UpdateButtons() override;
  void OnItemSelected(wxListEvent& event) override;
  void ResetState() override;

  wxImplantRenderGDI3d* GetPreview() const { return m_preview; }

 private:
  wxImplantRenderGDI3d* m_preview = nullptr;
};
