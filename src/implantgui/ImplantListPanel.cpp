/*
 * Lets the user page through, filter, sort and edit the implant library. User actions end in
 * LoadPage, which has the manager query one page into its data set, refills the list from it and
 * sets the paging buttons. m_offset, m_filters and m_sortFilter are the state these steps share:
 * what to fetch, from where and in which order. The base class builds the controls and routes the
 * buttons, the middle one holds the behaviour, and the last adds a preview that follows the
 * selection. The manager has to be set before InitialLoad, which does nothing without it.
 */
#include "implantgui/ImplantListPanel.h"

#include <wx/display.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

#include "appcore/text/StringHelpers.h"
#include "implantgui/ImplantFilters.h"
#include "implantgui/ImplantGuiEvents.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantLibraryRules.h"
#include "implantgui/ImplantListCtrl.h"
#include "implantgui/ImplantRenderPanel.h"
#include "implants/ImplantDataSet.h"
#include "implants/manager/InterfaceManager.h"
#include "widgets/basics/Button2.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using ZediduGUIFramework::Basics::Button2;

namespace {

// The box supplies the frame and title; callers here create the contents as children of the panel,
// not of the box.
wxStaticBoxSizer* Group(wxWindow* parent, const wxString& title) {
  auto* box = new wxStaticBox(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, 0,
                              "groupBox");
  box->SetForegroundColour(*wxWHITE);
  return new wxStaticBoxSizer(box, wxVERTICAL);
}

Button2* MakeButton(wxWindow* parent, int id, const wxString& label) {
  auto* button = new Button2(parent, id, label, wxDefaultSize, "Button2");
  button->SetForegroundColour(*wxWHITE);
  return button;
}

}  // namespace

// --- the form ----------------------------------------------------------------------------------

wxImplantListBase::wxImplantListBase(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  SetBackgroundColour(*wxBLACK);
  auto* grid = new wxGridBagSizer(5, 5);
  grid->SetFlexibleDirection(wxBOTH);
  grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

  // Left empty here; the derived panel puts its filter controls into it.
  m_filterGroup = Group(this, "Filter");
  grid->Add(m_filterGroup, wxGBPosition(0, 0), wxGBSpan(1, 2), wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* catalogue = Group(this, "Catalog");
  m_list = new wxImplantListEx(this);
  m_list->SetMinSize(wxSize(630, 170));
  // Called here and not in the list's constructor, because it depends on the list's virtual
  // CreateItemData to get all eight columns.
  m_list->InsertColumns();
  catalogue->Add(m_list, 1, wxEXPAND, 0);
  // The note has to be created after the list: NoteMargin, used when it is added below, measures
  // against m_list.
  m_emptyNote = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText");
  m_emptyNote->SetForegroundColour(*wxWHITE);
  m_emptyNote->Hide();
  // Its lines start where the list's text does, clear of the group's frame.
  catalogue->Add(m_emptyNote, 0, wxEXPAND | wxTOP | wxLEFT | wxRIGHT, NoteMargin());
  auto* pages = new wxBoxSizer(wxHORIZONTAL);
  m_previous = MakeButton(this, wxID_ANY, "<");
  m_next = MakeButton(this, wxID_ANY, ">");
  pages->Add(m_previous, 0, wxRIGHT, 2);
  pages->Add(m_next, 0, wxLEFT, 2);
  catalogue->Add(pages, 0, wxALIGN_RIGHT, 0);
  auto* actions = new wxBoxSizer(wxHORIZONTAL);
  actions->SetMinSize(wxSize(-1, 30));
  actions->AddStretchSpacer();
  m_create = MakeButton(this, ID_CREATE, _("Create your own implant"));
  m_manage = MakeButton(this, ID_MANAGE, _("Manage Library"));
  actions->Add(m_create, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  actions->Add(m_manage, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  catalogue->Add(actions, 0, wxEXPAND, 0);
  grid->Add(catalogue, wxGBPosition(1, 0), wxGBSpan(1, 1), wxEXPAND | wxALL, 5);

  wxStaticBoxSizer* current = Group(this, "Current");
  // A bare holder for whatever shows the selected implant; the preview panel is put into it by the
  // most derived class.
  m_current = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  m_current->SetMinSize(wxSize(150, 150));
  m_current->SetBackgroundColour(*wxBLACK);
  current->Add(m_current, 1, wxEXPAND, 0);
  auto* rowButtons = new wxBoxSizer(wxHORIZONTAL);
  rowButtons->SetMinSize(wxSize(-1, 30));
  m_remove = MakeButton(this, ID_REMOVE, _("Remove"));
  m_edit = MakeButton(this, ID_EDIT, _("Edit"));
  rowButtons->Add(m_remove, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
  rowButtons->Add(m_edit, 0, wxALL | wxALIGN_CENTER_VERTICAL, 2);
  current->Add(rowButtons, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  grid->Add(current, wxGBPosition(1, 1), wxGBSpan(1, 1), wxEXPAND | wxALL, 5);

  grid->AddGrowableRow(0);
  grid->AddGrowableRow(1);
  grid->AddGrowableCol(0);
  grid->AddGrowableCol(1);
  SetSizer(grid);

  for (Button2* button : {m_remove, m_edit, m_create, m_manage, m_next, m_previous})
    button->Bind(wxEVT_BUTTON, &wxImplantListBase::Dispatch, this);
}

// The buttons are child windows and still exist here, since the base window destroys its children
// after this body has run.
wxImplantListBase::~wxImplantListBase() {
  for (Button2* button : {m_remove, m_edit, m_create, m_manage, m_next, m_previous})
    button->Unbind(wxEVT_BUTTON, &wxImplantListBase::Dispatch, this);
}

int wxImplantListBase::NoteMargin() const {
  // The list's headings (all an empty list shows) have their labels laid out by the generic
  // renderer, the native one drawing only the buttons behind them: their margin is its margin.
  return wxRendererNative::GetGeneric().GetHeaderButtonMargin(m_list);
}

// Buttons are told apart by object, not by id, because the two paging buttons are created with
// wxID_ANY. An event from anything else is passed on.
void wxImplantListBase::Dispatch(wxCommandEvent& event) {
  wxObject* source = event.GetEventObject();
  if (source == m_remove) OnRemoveImplant(event);
  else if (source == m_edit) OnEditImplant(event);
  else if (source == m_create) OnCreateImplant(event);
  else if (source == m_manage) OnManageLibrary(event);
  else if (source == m_next) OnNextPage(event);
  else if (source == m_previous) OnPreviousPage(event);
  else event.Skip();
}

// --- the behaviour -----------------------------------------------------------------------------

wxImplantListPanel::wxImplantListPanel(wxWindow* parent) : wxImplantListBase(parent) {
  // The base constructor has already built m_filterGroup and m_list, which the next lines use.
  m_filterPanel = new wxFilterPanel(this);
  m_filterGroup->Add(m_filterPanel, 1, wxEXPAND | wxFIXED_MINSIZE, 0);
  m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &wxImplantListPanel::SelectionChanged, this);
  // Bound on the panel, not on the sender: these are command events, which travel from a child
  // window up to its parents.
  Bind(wxEVT_IMPLANT_FAVORITE_CHANGED, &wxImplantListPanel::FavoriteChanged, this);
  Bind(wxEVT_IMPLANT_SORT_REQUESTED, &wxImplantListPanel::SortRequested, this);
  Bind(wxEVT_IMPLANT_FILTER_APPLIED, &wxImplantListPanel::FilterApplied, this);
  // Named with its class because a constructor does not reach an override in a further derived
  // class; that class calls its own version.
  wxImplantListPanel::ResetState();
  Layout();
}

wxImplantListPanel::~wxImplantListPanel() {
  m_list->Unbind(wxEVT_LIST_ITEM_SELECTED, &wxImplantListPanel::SelectionChanged, this);
}

void wxImplantListPanel::ResetState() {
  // "Manage Library" is left out on purpose of this list, so it stays usable before anything is
  // loaded.
  for (Button2* button : {m_create, m_edit, m_remove, m_next, m_previous}) button->Enable(false);
  if (m_list->GetItemCount() > 0) m_list->Select(0);
  m_offset = 0;
  m_sortFilter = sImplantFilter(true);
  m_sortFilter.orderByManufacturer = m_sortFilter.orderByBrand = m_sortFilter.orderByModel = true;
  m_sortFilter.descending = false;
  // QueryPage fetches nothing without a filter; this entry lets the first page load before the
  // user has applied one.
  m_filters.push_back(sImplantFilter(true));
}

void wxImplantListPanel::SetManager(InterfaceManager* manager) { m_manager = manager; }

void wxImplantListPanel::InitialLoad() {
  if (!m_manager || !m_list) return;
  // A page is as many rows as the list can show at its present size, so the list should have its
  // size by now. At least 1, because a page of 0 rows would never advance the offset.
  m_pageSize = std::max(1, m_list->GetCountPerPage());
  wxLogMessage("Number of element which can be displayed in list control: %lld\n",
               static_cast<long long>(m_pageSize));
  m_offset = 0;
  LoadPage(true);
  // Comes after LoadPage, which fits the columns to the first page's texts; before that the widths
  // would still be the initial ones.
  AskRoomForColumns();
  m_create->Enable(true);
  UpdateButtons();
  UpdateEmptyNote();
}

void wxImplantListPanel::AskRoomForColumns() {
  // The list asks for the width of the first page's columns (and of its scroll bar), so that
  // its window opens as wide as they read whole, but never for more than the screen leaves
  // beside the window's other controls: past that the list scrolls sideways, and nothing of the
  // window is pushed out of it or off the screen. Later pages keep the width and scroll.
  int columns = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list) + 4;
  for (int c = 0; c < m_list->GetColumnCount(); ++c) columns += m_list->GetColumnWidth(c);
  const wxSize least = m_list->GetMinSize();
  const wxWindow* top = wxGetTopLevelParent(this);
  // What the window needs besides the list: its best width less the list's minimum. With 860 and
  // 630 that is 230; on a screen 900 wide the list may then take 670, even if its columns ask for
  // 721.
  const int beside = top->GetBestSize().x - least.x;
  const int room = wxDisplay(top).GetClientArea().width - beside;
  const int width = std::min(columns, room);
  // The minimum is never lowered, neither for narrow columns nor on a small screen.
  if (width <= least.x) return;
  m_list->SetMinSize(wxSize(width, least.y));
  m_list->InvalidateBestSize();  // and its parents'
}

void wxImplantListPanel::UpdateEmptyNote() {
  // The list alone cannot say why it is empty. A library that did not open says why there as
  // long as it stays so (its box shows once, and a damaged data base the user chose not to have
  // rebuilt stays damaged); an empty library (a new one, or one rebuilt from a damaged file
  // without a starter catalogue) says where implants come from.
  wxString text;
  // The count uses a fresh filter instead of m_filters, so a user's filter that matches nothing
  // does not pass for an empty library. Without a manager the text stays empty and the note is
  // hidden.
  if (m_manager) {
    text = m_manager->GetLibraryProblem();
    if (!text.empty() && m_manager->IsDataBaseDamaged())
      text += "\n" + _("The rebuild is offered again each time the implant library opens.");
    else if (text.empty() && m_manager->CountImplants(sImplantFilter(true)) == 0)
      text = wxString::Format(
          _("The implant library holds no implant. A catalogue is imported with \"Manage "
            "Library\", then \"Import Personal Library\" and the folder that holds it; a "
            "catalogue file (.xml) put into %s is imported at the next start."),
          ToWxString(m_manager->GetLibraryPath()));
  }
  const bool shown = !text.empty();
  if (shown) {
    // Wrap puts line breaks into the label itself, so the full text is set first. The width is the
    // list's minimum less a margin on both sides: 630 with a margin of 6 leaves 618.
    m_emptyNote->SetLabel(text);
    m_emptyNote->Wrap(m_list->GetMinSize().x - 2 * NoteMargin());
  }
  // A new layout is needed just when the note appears or goes.
  if (m_emptyNote->IsShown() == shown) return;
  m_emptyNote->Show(shown);
  InvalidateBestSize();
  Layout();
}

// Fills the manager's data set with one page but returns the count over all pages: 45 matches with
// a page size of 20 give 45. One filter is a plain query, two are the ends of a range; with any
// other number nothing is fetched and the result is 0.
int64_t wxImplantListPanel::QueryPage() {
  if (!m_manager) return 0;
  const size_t n = m_filters.size();
  if (n != 1 && n != 2) return 0;
  // A copy, so that the sort options do not end up in the user's own filters.
  sImplantFilter query = m_filters[0];
  CopyFilterOptions(m_sortFilter, query);
  // The time orders of the extended list's columns go too: a list sorted by time is ordered by
  // the query, page after page, not only within the page shown.
  query.orderByInsertTime = m_sortFilter.orderByInsertTime;
  query.orderByUpdateTime = m_sortFilter.orderByUpdateTime;
  if (n == 1) {
    m_manager->SelectImplantsInto(query, m_offset, m_pageSize);
    return static_cast<int64_t>(m_manager->CountImplants(query));
  }
  m_manager->SelectImplantsInRange(query, m_filters[1], m_offset, m_pageSize);
  return static_cast<int64_t>(m_manager->CountImplantsInRange(query, m_filters[1]));
}

// Between calls m_offset points just past the page shown, so going forward needs no arithmetic.
// With 45 matches and pages of 20 it runs 0, 20, 40, 45. Going back from 45, where 5 rows are
// shown, the page before starts at 45 - 5 - 20 = 20.
void wxImplantListPanel::LoadPage(bool forward) {
  if (!m_manager) return;
  ImplantDataSet* data = m_manager->GetImplantDataSet();
  // Has to happen before QueryPage: ModelCount must still be that of the page on screen, and the
  // query replaces it.
  if (!forward && data)
    m_offset = ImplantLibraryRules::PreviousPageOffset(
        m_offset, static_cast<int64_t>(data->ModelCount()), m_pageSize);
  const int64_t total = QueryPage();
  data = m_manager->GetImplantDataSet();
  if (data) {
    // LoadDataSet appends, so the old page's rows have to go first.
    m_list->DeleteAllItemData();
    m_list->LoadDataSet(*data);
    ApplySortToList();
    m_list->WidenColumnsToFit();
    // Advances by the rows that arrived, not by the page size, so a short last page ends exactly
    // at the total.
    m_offset += static_cast<int64_t>(data->ModelCount());
  }
  const ImplantLibraryRules::PageButtons buttons =
      ImplantLibraryRules::PageButtonsFor(m_offset, total, m_pageSize);
  m_next->Enable(buttons.next);
  m_previous->Enable(buttons.previous);
}

// Orders the rows within the page by the column and direction the query was asked to use. A
// negative column falls back to the first and direction 0 to ascending.
void wxImplantListPanel::ApplySortToList() {
  int column = m_list->GetSortColumn();
  if (column < 0) column = 0;
  int direction = m_list->GetSortDirection();
  if (direction == 0) direction = 1;
  m_list->SortItems(column, direction);
  // Selecting a row sends wxEVT_LIST_ITEM_SELECTED, which the panel listens to, so the controls
  // that depend on the selection catch up with the new page.
  if (m_list->GetItemCount() > 0 && !m_list->IsSelected(0)) m_list->Select(0);
}

void wxImplantListPanel::OnSortRequested(wxCommandEvent&) {
  // The list recorded the column and direction before it posted the request; -1 means descending.
  m_sortFilter = ImplantLibraryRules::SortFilterForColumn(m_list->GetSortColumn(),
                                                          m_list->GetSortDirection() == -1);
  // A new order reshuffles the whole result, so the old position means nothing and paging starts
  // over.
  m_offset = 0;
  LoadPage(true);
  UpdateButtons();
}

void wxImplantListPanel::OnFilterApplied(wxCommandEvent&) {
  if (!m_manager || !m_filterPanel) return;
  // The old offset could lie past the end of a smaller result.
  m_offset = 0;
  m_filterPanel->GetFilters(m_filters);
  LoadPage(true);
  UpdateButtons();
}

void wxImplantListPanel::OnNextPage(wxCommandEvent&) {
  LoadPage(true);
  UpdateButtons();
}

void wxImplantListPanel::OnPreviousPage(wxCommandEvent&) {
  LoadPage(false);
  UpdateButtons();
}

// Lets the host's OK button follow whether there is a row to pick. The result is passed back so
// that the derived version can clear its preview without counting again.
bool wxImplantListPanel::UpdateButtons() {
  const bool hasRows = m_list && m_list->GetItemCount() > 0;
  if (auto* host = dynamic_cast<wxImplantPanel*>(GetParent())) host->EnableOkButton(hasRows);
  return hasRows;
}

// The selected row if its model may be changed, else -1: nothing selected, no model behind the
// row, or a model marked isSystem.
long wxImplantListPanel::SelectedUserRow() const {
  const long row = m_list->GetFirstSelected();
  if (row < 0) return -1;
  ImplantModelDataRow* model = m_list->GetModelRow(row);
  if (!model || model->isSystem.GetValue()) return -1;
  return row;
}

// Does not look at the event, which is what allows OnRemoveImplant to call it with an empty one.
void wxImplantListPanel::OnItemSelected(wxListEvent&) {
  const bool user = SelectedUserRow() >= 0;
  m_edit->Enable(user);
  m_remove->Enable(user);
}

void wxImplantListPanel::OnFavoriteChanged(wxCommandEvent& event) {
  if (!m_manager) return;
  const long row = event.GetInt();
  ImplantModelDataRow* model = m_list->GetModelRow(row);
  if (!model) return;
  // The list has already switched the star when this arrives, so the value passed is the new
  // state.
  m_manager->SetFavorite(model, m_list->IsFavoriteRow(row));
}

void wxImplantListPanel::OnRemoveImplant(wxCommandEvent&) {
  if (!m_manager) return;
  const long row = SelectedUserRow();
  if (row < 0) return;
  // The manager goes first, while the model row still exists; if it refuses, the list keeps the
  // row. DeleteRow then drops the row from the list and the model from the data set.
  if (m_manager->DeleteImplantRow(m_list->GetModelRow(row))) m_list->DeleteRow(row);
  UpdateButtons();
  UpdateEmptyNote();
  // Run by hand so that Edit and Remove are set again from whatever is selected after the
  // deletion.
  wxListEvent none;
  OnItemSelected(none);
}

void wxImplantListPanel::OnEditImplant(wxCommandEvent&) {
  // Checks the selection again, so a call without an editable row leaves the host's mode
  // unchanged.
  if (SelectedUserRow() < 0) return;
  if (auto* host = dynamic_cast<wxImplantPanel*>(GetParent())) host->SetMode(2);
}

void wxImplantListPanel::OnCreateImplant(wxCommandEvent&) {
  if (auto* host = dynamic_cast<wxImplantPanel*>(GetParent())) host->SetMode(3);
}

// Closes the dialog instead of opening the wizard. The return code is wxID_OK, as for an accepted
// choice, so m_manageRequested is what tells the two apart.
void wxImplantListPanel::OnManageLibrary(wxCommandEvent&) {
  if (m_manager) m_manager->StopThreads(false);
  m_manageRequested = true;
  wxWindow* host = GetParent();
  if (auto* dialog = host ? dynamic_cast<wxDialog*>(host->GetParent()) : nullptr) {
    // EndModal is valid only for a dialog shown modally; otherwise the return code is set and the
    // window hidden by hand.
    if (dialog->IsModal()) {
      dialog->EndModal(wxID_OK);
    } else {
      dialog->SetReturnCode(wxID_OK);
      dialog->Hide();
    }
  }
}

// On the early returns out keeps its old content; if the manager has no template it is overwritten
// with an empty string and the result is false.
bool wxImplantListPanel::GetSelectedTemplate(std::string& out) {
  if (!m_list || !m_manager) return false;
  const long row = m_list->GetFirstSelected();
  if (row < 0) return false;
  ImplantModelDataRow* model = m_list->GetModelRow(row);
  if (!model) return false;
  out = m_manager->GetTemplateFile(model->model.GetValue());
  return !out.empty();
}

// --- with the preview ----------------------------------------------------------------------------

wxImplantListPanelEx::wxImplantListPanelEx(wxWindow* parent) : wxImplantListPanel(parent) {
  // Must precede ResetState, which takes a non-null preview as a sign that it has already been
  // built.
  m_preview = nullptr;
  wxImplantListPanelEx::ResetState();
}

// Builds the preview once; later calls return at once. The base version is not called from here,
// as the base constructor has run it.
void wxImplantListPanelEx::ResetState() {
  if (m_preview) return;
  m_preview = new wxImplantRenderGDI3d(m_current, wxSize(150, 150), "panel");
  m_preview->SetColour(ImplantLibraryRules::kDefaultRed, ImplantLibraryRules::kDefaultGreen,
                       ImplantLibraryRules::kDefaultBlue);
  // The manager may not be set yet at construction; SetManager hands it on later.
  m_preview->SetManager(m_manager);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_preview, 1, wxEXPAND, 0);
  m_current->SetSizer(sizer);
  Layout();
}

void wxImplantListPanelEx::SetManager(InterfaceManager* manager) {
  wxImplantListPanel::SetManager(manager);
  if (m_preview) m_preview->SetManager(manager);
}

bool wxImplantListPanelEx::UpdateButtons() {
  const bool hasRows = wxImplantListPanel::UpdateButtons();
  // With no row left there is no selection to replace the picture, so the last implant would stay
  // visible.
  if (!hasRows && m_preview) m_preview->Clear();
  return hasRows;
}

void wxImplantListPanelEx::OnItemSelected(wxListEvent& event) {
  wxImplantListPanel::OnItemSelected(event);
  if (!m_list || !m_preview) return;
  const long row = m_list->GetFirstSelected();
  ImplantModelDataRow* model = row >= 0 ? m_list->GetModelRow(row) : nullptr;
  // Measures, colour and template are handed over together before UpdateModel, so the preview is
  // not updated from a mix of two implants. Without a model the preview keeps the values it had.
  if (model) {
    ImplantModelValues values;
    values.diameter = model->upperDiameter.GetValue();
    values.apicalDiameter = model->lowerDiameter.GetValue();
    values.length = model->length.GetValue();
    values.red = model->red.GetValue();
    values.green = model->green.GetValue();
    values.blue = model->blue.GetValue();
    m_preview->SetModel(values);
    m_preview->SetTemplate(ToWxString(model->model.GetValue()));
  }
  m_preview->UpdateModel();
  m_current->Refresh();
}
