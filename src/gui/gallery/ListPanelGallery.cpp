/*
 * Implements the gallery view as a horizontal list of thumbnail rows under a small tool panel with
 * erase and overlay buttons. User actions go to the controller, which changes its items and calls
 * back AddItem, UpdateItem or RemoveItem here; these change the rows and tell the owner by events.
 * Dropped files take the same path through the controller's queue. BeginUpdates and EndUpdates
 * bracket a run of changes so that the list is laid out and painted once. The controller must be
 * deleted before the rows.
 */
#include "gui/gallery/ListPanelGallery.h"

#include <wx/artprov.h>
#include <wx/dnd.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/tglbtn.h>

#include "appcore/messages/MessageBoxHook.h"
#include "appcore/text/StringHelpers.h"
#include "gui/gallery/GalleryController.h"
#include "gui/gallery/core/ThreadsManager.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/PanelListItem.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/Panel.h"
#include "widgets/basics/ToggleButton.h"
#include "widgets/managers/ArtProvider.h"

namespace Gallery {
namespace GUI {

wxDEFINE_EVENT(wxEVT_GALLERY_ITEM_ADDED, wxGalleryEvent);
wxDEFINE_EVENT(wxEVT_GALLERY_ITEM_REMOVED, wxGalleryEvent);
wxDEFINE_EVENT(wxEVT_GALLERY_ITEMS_CLEARED, wxGalleryEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxGalleryEvent, wxNotifyEvent);

// The comparison is case-sensitive, so "scan.dcm" gives 1 but "SCAN.DCM" gives 2.
int GetFileKind(const wxFileName& file) {
  const wxString ext = file.GetExt();
  if (ext == "dcm") return 1;
  if (ext == "jpg" || ext == "tif" || ext == "bmp" || ext == "png") return 0;
  return 2;
}

namespace {

// One row: a thumbnail bitmap whose clicks select the row.
class ListPanelGalleryItem : public ZediduGUIFramework::Advanced::PanelListItem {
 public:
  explicit ListPanelGalleryItem(wxWindow* parent)
      : PanelListItem(parent, wxDefaultSize, "ListItem") {
    m_normalColour = wxColour(38, 38, 38);
    m_bitmap = new wxStaticBitmap(this, wxID_ANY, wxNullBitmap, wxDefaultPosition, wxDefaultSize, 0,
                                  "staticBitmap");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_bitmap, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    AttachChild(m_bitmap);
    UpdateBackground();
  }
  // Each new bitmap also refits the row: SetSizeHints takes the sizer's new minimum, so a bitmap
  // of another size changes the row's own size.
  void SetBitmap(const wxBitmap& bitmap) {
    m_bitmap->SetBitmap(bitmap);
    GetSizer()->SetSizeHints(this);
    Layout();
  }

 private:
  wxStaticBitmap* m_bitmap;
};

// Takes files dropped on the strip. It borrows the controller and does not own it.
class DnDFile : public wxFileDropTarget {
 public:
  explicit DnDFile(Controller* controller) : m_controller(controller) {}
  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
    std::vector<std::string> names;
    std::vector<int> kinds;
    for (const wxString& f : files) {
      names.push_back(ZenaraDental::ToStdString(f));
      kinds.push_back(GetFileKind(wxFileName(f)));
    }
    if (m_controller) m_controller->AddFiles(names, kinds);
    // The threads are started after the files are queued, so that they find work waiting.
    Core::ThreadsManager::Instance().StartThreads();
    return true;
  }

 private:
  Controller* m_controller;
};

}  // namespace

// The controller receives a view whose derived part does not exist yet. That works because its
// constructor only stores the pointer; rows can be added once the derived constructor has built
// the list.
GalleryBase::GalleryBase(wxWindow* parent, const wxSize& thumbnailSize, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name) {
  m_controller = new Controller(this);
  m_controller->m_thumbnailWidth = thumbnailSize.GetWidth();
  m_controller->m_thumbnailHeight = thumbnailSize.GetHeight();
}

// A derived class may delete the controller earlier, but must then set the pointer to null, which
// makes this delete do nothing.
GalleryBase::~GalleryBase() { delete m_controller; }

void GalleryBase::ShowEraseButton(bool show) {
  if (show == m_eraseEnabled) return;
  // The flag is kept apart from the button because Erase tests it too: hiding the button also
  // turns off erasing from code.
  m_eraseEnabled = show;
  if (m_eraseButton) m_eraseButton->Show(show);
  Layout();
}

// The hook answers with button flags such as wxYES, while callers compare with ids such as
// wxID_YES. Any other answer, wxOK included, becomes wxID_OK.
int GalleryBase::ShowMessage(const wxString& message, const wxString& caption, long style) {
  // Through the program's one message-box hook, so that a test answers without a modal box.
  switch (ZenaraDental::ShowMessageBox(message, caption, style)) {
    case wxYES: return wxID_YES;
    case wxNO: return wxID_NO;
    case wxCANCEL: return wxID_CANCEL;
    default: return wxID_OK;
  }
}

// The owner hears of the clear (index -1, no file) before the rows go: erasing every row deletes
// every file the rows show.
bool GalleryBase::Clear() {
  if (wxEvtHandler* handler = GetEventHandler()) {
    wxGalleryEvent event(wxEVT_GALLERY_ITEMS_CLEARED, GetId());
    event.SetEventObject(this);
    event.SetIndex(-1);
    handler->ProcessEvent(event);
  }
  return DeleteAllItems();
}

ListPanelGallery::ListPanelGallery(wxWindow* parent, const wxSize& thumbnailSize,
                                   const wxString& name)
    : GalleryBase(parent, thumbnailSize, name) {
  // Pushed before BuildToolPanel, which asks the art provider for its icons. wxArtProvider takes
  // ownership of the object.
  wxArtProvider::Push(new ZediduGUIFramework::Managers::ArtProvider);
  m_list = new ZediduGUIFramework::Advanced::PanelList(this, wxID_ANY, wxHORIZONTAL, wxDefaultSize,
                                                       wxTAB_TRAVERSAL, "PanelList");
  m_list->SetMultipleSelection(true);
  // Names wxPanel's version explicitly, since this class's own GetBackgroundColour returns the
  // list's colour, not the panel's.
  m_list->SetBackgroundColour(wxPanel::GetBackgroundColour());
  BuildToolPanel();
  m_list->Bind(wxEVT_MOUSEWHEEL, &ListPanelGallery::OnWheel, this);
  m_list->Bind(wxEVT_MOTION, &ListPanelGallery::OnMotion, this);
}

ListPanelGallery::~ListPanelGallery() {
  // The controller goes first: its threads are stopped before the rows they report on.
  delete m_controller;
  // Cleared because the base destructor deletes the same pointer again.
  m_controller = nullptr;
  if (m_list) {
    m_list->Unbind(wxEVT_MOUSEWHEEL, &ListPanelGallery::OnWheel, this);
    m_list->Unbind(wxEVT_MOTION, &ListPanelGallery::OnMotion, this);
  }
}

void ListPanelGallery::BuildToolPanel() {
  using namespace ZediduGUIFramework::Basics;
  auto* tools = new Panel(this, wxTAB_TRAVERSAL, "Panel");
  tools->SetTileBitmap(wxArtProvider::GetBitmap("wxART_STATUSBAR", "wxART_OTHER_C"));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddStretchSpacer(1);
  m_eraseButton = new Button(tools, wxID_ANY, "Erase", wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "Button");
  m_eraseButton->SetToolTip(_("Erase selection"));
  m_eraseButton->m_bitmapNormal = wxArtProvider::GetBitmap("wxART_REMOVEN", "wxART_OTHER_C");
  m_eraseButton->m_bitmapHover = m_eraseButton->m_bitmapNormal;
  m_eraseButton->m_bitmapDisabled = m_eraseButton->m_bitmapNormal;
  m_eraseButton->UpdateBitmaps();
  m_eraseButton->Bind(wxEVT_BUTTON, &ListPanelGallery::OnErase, this);
  row->Add(m_eraseButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  m_overlaysToggle = new ToggleButton(tools, wxID_ANY, "Overlays", wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "check");
  m_overlaysToggle->SetToolTip(_("Show/Hide overlays"));
  // Plain icons: the skin's button backgrounds would make the strip too tall for its row of
  // thumbnails.
  const wxBitmap hidden = wxArtProvider::GetBitmap("wxART_VISIBILITYHIDE", "wxART_OTHER_C");
  m_overlaysToggle->m_bitmapNormal = hidden;
  m_overlaysToggle->m_bitmapHover = hidden;
  m_overlaysToggle->m_bitmapDisabled = hidden;
  m_overlaysToggle->m_bitmapSelected =
      wxArtProvider::GetBitmap("wxART_VISIBILITYSHOW", "wxART_OTHER_C");
  m_overlaysToggle->UpdateBitmaps();
  // Starts pressed to match the controller, whose m_showOverlays is true at first.
  m_overlaysToggle->SetValue(true);
  m_overlaysToggle->Bind(wxEVT_TOGGLEBUTTON, &ListPanelGallery::OnOverlaysToggle, this);
  row->Add(m_overlaysToggle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  tools->SetSizer(row);

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(tools, 0, wxEXPAND | wxALL, 0);
  sizer->Add(m_list, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);
  // Applies the current flag to the new button, as ShowEraseButton can only reach a button that
  // exists.
  m_eraseButton->Show(m_eraseEnabled);
}

// Both calls are made before the results are combined, so the list is coloured even when the panel
// reports no change. Thumbnails already composed keep the old background until they are redrawn.
bool ListPanelGallery::SetBackgroundColour(const wxColour& colour) {
  const bool panel = wxPanel::SetBackgroundColour(colour);
  const bool list = m_list && m_list->SetBackgroundColour(colour);
  return panel && list;
}

void ListPanelGallery::EnableDrop(bool enable) {
  if (!m_list) return;
  // The window owns its drop target and deletes the previous one when another, or null, is set.
  m_list->SetDropTarget(enable ? new DnDFile(m_controller) : nullptr);
}

bool ListPanelGallery::DeleteAllItemsOfList() {
  if (!m_list) return false;
  // Forgotten before the rows are deleted, or EndUpdates would later use a pointer to a destroyed
  // row.
  m_addedWhileUpdating = nullptr;
  m_list->DeleteAllItems();
  return true;
}

bool ListPanelGallery::IsItemSelected(int index) const {
  const auto* row = m_list ? m_list->GetItem(index) : nullptr;
  return row && row->IsSelected();
}

int ListPanelGallery::GetSelectedCount() const { return m_list ? m_list->GetSelectedCount() : 0; }

// This colour is also what the controller paints behind each thumbnail.
wxColour ListPanelGallery::GetBackgroundColour() const {
  return m_list ? m_list->wxPanel::GetBackgroundColour() : *wxRED;
}

int ListPanelGallery::GetItemCount() const { return m_list ? m_list->GetItemCount() : 0; }

// Appends the row, so its index is the new count minus one, matching the controller, which appends
// its item too. The caption is not shown by this view. Returns -1 without a list.
int ListPanelGallery::AddItem(const std::shared_ptr<wxBitmap>& bitmap, const std::wstring&) {
  if (!m_list) return -1;
  auto* row = new ListPanelGalleryItem(m_list);
  if (bitmap && bitmap->IsOk()) row->SetBitmap(*bitmap);
  if (m_updating > 0) {
    // Laid out once when the run of updates ends.
    m_list->AddItem(row, false);
    // Only the last row added in a run is remembered, and EndUpdates scrolls to that one.
    m_addedWhileUpdating = row;
  } else {
    m_list->AddItem(row);
    m_list->EnsureVisible(row);
  }
  const int index = m_list->GetItemCount() - 1;
  SendGalleryEvent(wxEVT_GALLERY_ITEM_ADDED, index);
  return index;
}

bool ListPanelGallery::RemoveItem(int index) {
  if (!m_list) return false;
  auto* row = m_list->GetItem(index);
  if (!row) return false;
  // Sent while row and controller item both still exist, so that the event can carry the file
  // name. The handler has finished before the row is deleted.
  SendGalleryEvent(wxEVT_GALLERY_ITEM_REMOVED, index);
  if (row == m_addedWhileUpdating) m_addedWhileUpdating = nullptr;
  m_list->DeleteItem(row);
  return true;
}

bool ListPanelGallery::UpdateItem(int index, const std::shared_ptr<wxBitmap>& bitmap,
                                  const std::wstring&) {
  if (!m_list) return false;
  auto* row = dynamic_cast<ListPanelGalleryItem*>(m_list->GetItem(index));
  // A null or invalid bitmap leaves the picture as it is, which keeps the placeholder during
  // progress notices that have no frame yet.
  if (row && bitmap && bitmap->IsOk()) {
    row->SetBitmap(*bitmap);
    row->Refresh();
  }
  return true;
}

// Calls may nest: only the first freezes the list, and only the EndUpdates that brings the counter
// back to 0 thaws it.
void ListPanelGallery::BeginUpdates() {
  if (m_updating++ == 0 && m_list) m_list->Freeze();
}

void ListPanelGallery::EndUpdates() {
  // After two begins, the first end lowers the counter to 1 and returns; the second reaches 0 and
  // goes on. An end without a begin is ignored.
  if (m_updating <= 0 || --m_updating > 0 || !m_list) return;
  if (auto* row = dynamic_cast<ListPanelGalleryItem*>(m_addedWhileUpdating)) {
    // Scrolling needs the new positions, so the layout comes first, and both happen before the
    // thaw to avoid painting in between.
    m_list->UpdateLayout();
    m_list->EnsureVisible(row);
  }
  m_addedWhileUpdating = nullptr;
  m_list->Thaw();
}

// The event is handled synchronously, so the owner has acted before this returns. Index -1 means
// no single row, and the file then stays empty.
void ListPanelGallery::SendGalleryEvent(wxEventType type, int index) {
  if (!GetEventHandler()) return;
  wxGalleryEvent event(type, GetId());
  event.SetEventObject(this);
  event.SetIndex(index);
  if (index != -1 && m_controller)
    event.SetFile(wxFileName(ZenaraDental::ToWxString(m_controller->GetFileName(index))));
  GetEventHandler()->ProcessEvent(event);
}

void ListPanelGallery::Erase() {
  if (!m_eraseEnabled || !m_controller) return;
  const int selected = GetSelectedCount();
  const int count = GetItemCount();
  if (selected <= 0) {
    ShowMessage("Nothing to delete.", "Deleting files", wxOK | wxICON_EXCLAMATION);
    return;
  }
  if (ShowMessage("Are you Sure?", "Deleting files", wxYES_NO | wxICON_EXCLAMATION) != wxID_YES)
    return;
  // Erasing every row takes the one-step path: the owner gets a single clear event and not one
  // removal event per row.
  if (selected == count) {
    m_controller->RemoveAll();
    return;
  }
  // Runs from the end because each removal shifts the rows behind it. With rows 1 and 3 selected,
  // 3 goes first and row 1 keeps its index.
  for (int i = count - 1; i >= 0; --i)
    if (IsItemSelected(i)) m_controller->RemoveItem(i);
}

void ListPanelGallery::OnErase(wxCommandEvent&) { Erase(); }

void ListPanelGallery::SetOverlaysShown(bool shown) {
  // The button is set even when the state is unchanged, so a call from code keeps it in step with
  // the controller.
  if (m_overlaysToggle) m_overlaysToggle->SetValue(shown);
  if (!m_controller || shown == m_controller->m_showOverlays) return;
  m_controller->m_showOverlays = shown;
  m_controller->RefreshAll();
}

void ListPanelGallery::OnOverlaysToggle(wxCommandEvent& event) {
  SetOverlaysShown(event.GetInt() != 0);
}

// Returns false when nothing was stepped: no selection, a single-frame image, or a step beyond the
// first or last frame.
bool ListPanelGallery::StepFrame(int steps) {
  if (!m_list || !m_controller) return false;
  const int index = m_list->GetSelection();
  return index >= 0 && m_controller->ChangeFrame(steps, index);
}

void ListPanelGallery::OnWheel(wxMouseEvent& event) {
  const int delta = event.GetWheelDelta();
  // Whole notches only: a rotation of -240 with delta 120 gives -2 steps, and 60 gives 0. A delta
  // of 0 must not be divided by.
  const int steps = delta != 0 ? event.GetWheelRotation() / delta : 0;
  // A wheel turn that changed no frame is passed on, so other handlers can still use it.
  if (!StepFrame(steps)) event.Skip();
}

// The event is skipped in every case, so normal mouse handling continues after a drag as well.
void ListPanelGallery::OnMotion(wxMouseEvent& event) {
  if (event.LeftIsDown() && event.Dragging() && GetSelectedCount() > 0) DragSelection();
  event.Skip();
}

void ListPanelGallery::DragSelection() {
  if (GetSelectedCount() <= 0 || !m_controller) return;
  wxFileDataObject data;
  for (int i = 0; i < GetItemCount(); ++i)
    if (IsItemSelected(i)) {
      const std::string file = m_controller->GetFileName(i);
      if (!file.empty()) data.AddFile(ZenaraDental::ToWxString(file));
    }
  if (data.GetFilenames().empty()) ZenaraDental::ShowMessageBox("Nofile", "Message", wxOK | wxCENTRE);
  wxDropSource source(data, this);
  // Blocks until the drop ends. Only copying is offered, so the drop target is not given a move of
  // the original files.
  source.DoDragDrop(wxDrag_CopyOnly);
}

}  // namespace GUI
}  // namespace Gallery
