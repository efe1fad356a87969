/*
 * Runs the implant library dialog: one panel holds a list, an edit form and a status page, and
 * SetMode shows one of them at a time. SetManager has to come before Show, because showing the
 * panel loads the list through the manager or, while that is busy, turns to the status page. OK
 * and Cancel ask the panel first, which saves or leaves an open edit form instead of letting the
 * dialog end. The chosen implant is read from the list's selection with GetSelectedImplant.
 */
#include "implantgui/ImplantLibraryDialog.h"

#include <wx/display.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

#include "appcore/messages/MessageBoxHook.h"
#include "appcore/text/StringHelpers.h"
#include "implantgui/ImplantEditPanel.h"
#include "implantgui/ImplantLibraryStatut.h"
#include "implantgui/ImplantListCtrl.h"
#include "implantgui/ImplantListPanel.h"
#include "implants/ImplantDataSet.h"
#include "implants/manager/ImplantObservable.h"
#include "implants/manager/InterfaceManager.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/StaticText.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using ZediduGUIFramework::Basics::Button2;

// --- the form ----------------------------------------------------------------------------------

wxImplantLibraryDlgParametersBase::wxImplantLibraryDlgParametersBase(wxWindow* parent,
                                                                     wxWindowID id,
                                                                     const wxString& title,
                                                                     const wxPoint& pos,
                                                                     const wxSize& size, long style)
    : ModalDialog(parent, id, title, pos, size, style, "ModalDialog") {
  m_mainSizer = new wxBoxSizer(wxVERTICAL);
  auto* heading = new ZediduGUIFramework::Basics::StaticText(this, wxID_ANY, _("Implant Library"),
                                                              wxDefaultPosition, wxDefaultSize,
                                                              wxALIGN_CENTRE);
  heading->SetForegroundColour(*wxWHITE);
  m_mainSizer->Add(heading, 0, wxALL | wxEXPAND, 5);
  m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
  m_ok = new Button2(this, wxID_OK, wxString(), wxDefaultSize, "Button2");
  m_cancel = new Button2(this, wxID_CANCEL, wxString(), wxDefaultSize, "Button2");
  m_hide = new Button2(this, wxID_ANY, _("Hide"), wxDefaultSize, "Button2");
  // Starts hidden; SetMode shows it only for the status page.
  m_hide->Hide();
  for (Button2* button : {m_ok, m_cancel, m_hide}) m_buttonRow->Add(button, 0, wxALL | wxALIGN_CENTRE, 5);
  m_mainSizer->Add(m_buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 5);
  m_mainSizer->Add(15, 15);
  SetSizer(m_mainSizer);
  Layout();
  m_cancel->Bind(wxEVT_BUTTON, &wxImplantLibraryDlgParametersBase::Cancel, this);
  m_ok->Bind(wxEVT_BUTTON, &wxImplantLibraryDlgParametersBase::OK, this);
  m_hide->Bind(wxEVT_BUTTON, &wxImplantLibraryDlgParametersBase::HideClicked, this);
}

// The buttons are child windows deleted later by the base class, so they can still be unbound
// here.
wxImplantLibraryDlgParametersBase::~wxImplantLibraryDlgParametersBase() {
  m_cancel->Unbind(wxEVT_BUTTON, &wxImplantLibraryDlgParametersBase::Cancel, this);
  m_ok->Unbind(wxEVT_BUTTON, &wxImplantLibraryDlgParametersBase::OK, this);
  m_hide->Unbind(wxEVT_BUTTON, &wxImplantLibraryDlgParametersBase::HideClicked, this);
}

// --- the switching panel -------------------------------------------------------------------------

wxImplantPanel::wxImplantPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
  SetBackgroundColour(*wxBLACK);
  m_edit = new wxImplantEditPanelEx(this);
  m_list = new wxImplantListPanelEx(this);
  m_status = new wxImplantLibraryStatut(this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (wxWindow* page : std::initializer_list<wxWindow*>{m_status, m_list, m_edit})
    sizer->Add(page, 1, wxALL | wxEXPAND | wxFIXED_MINSIZE, 0);
  const wxSize a = m_list->GetBestSize(), b = m_edit->GetBestSize();
  // Takes the larger of list and edit form in each direction, so both fit whichever is shown.
  SetMinSize(wxSize(std::max(a.x, b.x), std::max(a.y, b.y)));
  // Only the list stays visible; the pages share one sizer and are swapped by showing and hiding.
  sizer->Show(m_status, false);
  sizer->Show(m_edit, false);
  SetSizer(sizer);
}

// Reload may have registered m_status as an observer, and it is destroyed with this panel, so it
// is withdrawn first. The manager is used here, so it has to outlive the panel.
wxImplantPanel::~wxImplantPanel() {
  if (m_manager) {
    if (ImplantObservable* observable = m_manager->GetObservable())
      observable->RemoveObserver(m_status);
  }
}

// A null manager is ignored and the former one stays in use.
void wxImplantPanel::SetManager(InterfaceManager* manager) {
  if (!manager) return;
  m_manager = manager;
  m_edit->SetManager(manager);
  m_list->SetManager(manager);
  if (manager->IsBusy()) SetMode(kBusy);
}

// Loads before the panel becomes visible, so the list and its size are settled by then.
bool wxImplantPanel::Show(bool show) {
  if (show) Reload();
  return wxPanel::Show(show);
}

// Returns false only when the manager or a page is missing; a busy manager counts as success, with
// the status page shown. SetMode(kList) calls this and may thus find the mode changed to kBusy on
// return.
bool wxImplantPanel::Reload() {
  if (!m_manager || !m_list || !m_status) return false;
  if (m_manager->IsBusy()) {
    if (ImplantObservable* observable = m_manager->GetObservable())
      observable->AddObserver(m_status);
    SetMode(kBusy);
    return true;
  }
  m_list->SetManager(m_manager);
  m_list->InitialLoad();
  // Its first page may have made the list wider, to read its columns whole: the page, this
  // panel and the dialog hold it (their sizes were fixed when they were made), whether the
  // dialog opens or comes back to the list from the edit form or a rebuild.
  const wxSize list = m_list->GetBestSize(), mine = GetMinSize();
  if (list.x > mine.x || list.y > mine.y) {
    GetSizer()->GetItem(m_list)->SetMinSize(list);
    // Each direction only grows: a list of 900 by 400 in a panel of 800 by 500 gives 900 by 500.
    SetMinSize(wxSize(std::max(list.x, mine.x), std::max(list.y, mine.y)));
    InvalidateBestSize();
    if (auto* dialog = dynamic_cast<wxImplantLibraryDlgParameters*>(GetParent()))
      dialog->GrowToList();
  }
  // A library that could not be opened leaves the list empty: the user is told why, once the
  // dialog shows.
  const wxString problem = m_manager->GetLibraryProblem();
  // The flag keeps the message to one per panel, though Reload runs again at each return to the
  // list.
  if (!problem.empty() && !m_problemShown) {
    m_problemShown = true;
    // Only a damaged data base leads to the offer of a rebuild; other problems are just reported.
    // The text is captured by value because the calls run after this method has returned.
    if (m_manager->IsDataBaseDamaged())
      CallAfter([this, problem] { OfferRebuild(problem); });
    else
      CallAfter([problem] {
        ZenaraDental::ShowMessageBox(problem, _("Implant Library"),
                                     wxOK | wxICON_EXCLAMATION | wxCENTRE);
      });
  }
  return true;
}

// Runs deferred, so the damage is checked again before the user is asked.
void wxImplantPanel::OfferRebuild(const wxString& problem) {
  if (!m_manager || !m_manager->IsDataBaseDamaged()) return;
  const wxString question =
      problem + "\n\n" + _("Rebuild the implant data base?") + " " + m_manager->DescribeRebuild();
  if (ZenaraDental::ShowMessageBox(question, _("Implant Library"),
                                   wxYES_NO | wxICON_EXCLAMATION | wxCENTRE) != wxYES)
    return;
  bool rebuilt = false;
  {
    // The block ends the busy cursor before a message box can open.
    wxBusyCursor busy;
    rebuilt = m_manager->RebuildDataBase();
  }
  // On success the text comes from the observable and may be empty, in which case no box opens; on
  // failure it is the library's problem.
  const ImplantObservable* observable = m_manager->GetObservable();
  const wxString outcome = rebuilt ? (observable ? observable->GetStatusText() : wxString())
                                   : m_manager->GetLibraryProblem();
  // Shows and reloads the list before the outcome is reported. Coming from Reload, m_problemShown
  // is already set, so the same problem isn't announced a second time.
  SetMode(kList);
  if (!outcome.empty())
    ZenaraDental::ShowMessageBox(
        outcome, _("Implant Library"),
        wxOK | (rebuilt ? wxICON_INFORMATION : wxICON_EXCLAMATION) | wxCENTRE);
}

// SetMode calls this when the form is first needed, and m_editPrepared spares repeating it at
// later openings.
bool wxImplantPanel::PrepareEditForm() {
  if (!m_manager || !m_edit) return false;
  m_edit->SetManager(m_manager);
  m_edit->SetLibraryFolder(ToWxString(m_manager->GetLibraryPath()));
  m_edit->FillTemplateLists();
  m_editPrepared = true;
  return true;
}

// Does nothing under another kind of parent. The dialog is laid out again because a hidden button
// takes no room in the row.
void wxImplantPanel::ShowHideButton(bool show) {
  if (auto* dialog = dynamic_cast<wxImplantLibraryDlgParameters*>(GetParent())) {
    dialog->GetHideButton()->Show(show);
    dialog->Layout();
  }
}

void wxImplantPanel::EnableOkButton(bool enable) {
  if (auto* dialog = dynamic_cast<wxImplantLibraryDlgParameters*>(GetParent()))
    dialog->GetOkButton()->Enable(enable);
}

// Switches the visible page and adjusts the dialog's buttons to it. m_mode is set only once a
// switch goes through, so a break before that leaves it as it was; the final Layout runs in either
// case.
void wxImplantPanel::SetMode(const int& mode) {
  wxSizer* sizer = GetSizer();
  if (!sizer || !m_list || !m_edit || !m_manager) return;
  switch (mode) {
    case kList:
      // The reload comes first because it decides whether there is a list to show at all.
      if (!Reload()) break;
      // Reload may have found the manager busy and shown the status page.
      if (m_mode == kBusy && m_manager->IsBusy()) break;
      ShowHideButton(false);
      sizer->Show(m_edit, false);
      sizer->Show(m_status, false);
      sizer->Show(m_list, true);
      // Drops what the form held, so that the next use doesn't start from it.
      m_edit->ClearForm();
      m_list->SetManager(m_manager);
      m_list->UpdateButtons();
      m_mode = kList;
      break;
    case kEditSelected: {
      if (!m_editPrepared) PrepareEditForm();
      m_edit->SetEditMode(true);
      // Without a selection this is negative, and the form is not filled from a row.
      const long row = m_list->GetList()->GetFirstSelected();
      if (ImplantModelDataRow* model = row >= 0 ? m_list->GetList()->GetModelRow(row) : nullptr)
        m_edit->FillFromRow(model);
      // Pushes the form's values to its controls, so it has to follow FillFromRow.
      m_edit->TransferDataToWindow();
      sizer->Show(m_list, false);
      sizer->Show(m_status, false);
      sizer->Show(m_edit, true);
      EnableOkButton(true);
      ShowHideButton(false);
      m_mode = kEditSelected;
      break;
    }
    // OK starts disabled here, unlike when an existing implant is edited.
    case kCreate:
      if (!m_editPrepared) PrepareEditForm();
      m_edit->SetEditMode(false);
      sizer->Show(m_status, false);
      sizer->Show(m_list, false);
      EnableOkButton(false);
      ShowHideButton(false);
      sizer->Show(m_edit, true);
      m_mode = kCreate;
      break;
    case kBusy:
      // The Hide button lets the user close the dialog while the work goes on; OnHide, unlike
      // OnCancel, doesn't stop the manager's threads.
      ShowHideButton(true);
      EnableOkButton(false);
      sizer->Show(m_edit, false);
      sizer->Show(m_list, false);
      sizer->Show(m_status, true);
      m_mode = kBusy;
      break;
    default:
      break;
  }
  Layout();
}

// Tells whether Cancel may end the dialog. With the edit form open it goes back to the list
// instead and returns false, so a second Cancel is needed to close.
bool wxImplantPanel::CanCancel() {
  if (!m_list || !m_edit || m_list->IsShown()) return true;
  if (m_edit->IsShown()) {
    m_edit->BackToList();
    return false;
  }
  return true;
}

// The counterpart for OK: with the edit form open it saves and returns false, so the dialog stays
// open whatever Save does.
bool wxImplantPanel::CanClose() {
  if (!m_list || !m_edit || m_list->IsShown()) return true;
  if (m_edit->IsShown()) {
    m_edit->Save();
    return false;
  }
  return true;
}

// --- the dialog --------------------------------------------------------------------------------

wxImplantLibraryDlgParameters::wxImplantLibraryDlgParameters(wxWindow* parent, wxWindowID id,
                                                             const wxString& title,
                                                             const wxPoint& pos, const wxSize& size,
                                                             long style)
    : wxImplantLibraryDlgParametersBase(parent, id, title, pos, size, style) {
  m_panel = new wxImplantPanel(this);
  // Index 1 puts the panel between the heading and the button row built by the base class;
  // proportion 1 gives it the spare height.
  m_mainSizer->Insert(1, m_panel, 1, wxALL | wxEXPAND, 5);
  Fit();
  SetMinSize(GetSize());
}

void wxImplantLibraryDlgParameters::SetManager(InterfaceManager* manager) {
  if (m_panel) m_panel->SetManager(manager);
  m_manager = manager;
}

bool wxImplantLibraryDlgParameters::Show(bool show) {
  // Showing the panel loads the first page, and the dialog grows to what its list asks for.
  if (m_panel) m_panel->Show(show);
  return wxImplantLibraryDlgParametersBase::Show(show);
}

// Never shrinks the dialog, except to fit the display. A dialog of 800 by 600 whose best size is
// 1000 by 500 becomes 1000 by 600 if the display has the room.
void wxImplantLibraryDlgParameters::GrowToList() {
  const wxSize best = GetBestSize(), now = GetSize();
  if (best.x <= now.x && best.y <= now.y) return;
  const wxRect screen = wxDisplay(static_cast<const wxWindow*>(this)).GetClientArea();
  const wxSize size(std::min(std::max(best.x, now.x), screen.width),
                    std::min(std::max(best.y, now.y), screen.height));
  // Moves the dialog only as far as needed to keep it on the display. On one 1920 wide starting at
  // 0, a dialog 1000 wide at x 1200 goes to 1919 + 1 - 1000 = 920. The size was capped first, so
  // the lower limit of each clamp can't exceed the upper.
  const wxPoint at(std::clamp(GetPosition().x, screen.x, screen.GetRight() + 1 - size.x),
                   std::clamp(GetPosition().y, screen.y, screen.GetBottom() + 1 - size.y));
  // The former minimum may be larger than the capped size, so it is lifted before resizing and
  // replaced after.
  SetMinSize(wxDefaultSize);
  SetSize(wxRect(at, size));
  SetMinSize(size);
}

// Returns false without touching out when there is no list, selection or row. Diameters are halved
// to radii, so 4.0 becomes 2.0, and colour parts are scaled from 0 to 255 down to 0 to 1.
bool wxImplantLibraryDlgParameters::GetSelectedImplant(SelectedImplant& out) {
  if (!m_panel || !m_panel->GetListPanel() || !m_panel->GetListPanel()->GetList()) return false;
  wxImplantListPanelEx* listPanel = m_panel->GetListPanel();
  wxImplantListEx* list = listPanel->GetList();
  const long row = list->GetFirstSelected();
  if (row < 0) return false;
  ImplantModelDataRow* model = list->GetModelRow(row);
  if (!model) return false;
  out.length = model->length.GetValue();
  out.apicalRadius = model->lowerDiameter.GetValue() * 0.5;
  out.bodyRadius = model->upperDiameter.GetValue() * 0.5;
  out.red = model->red.GetValue() / 255.0;
  out.green = model->green.GetValue() / 255.0;
  out.blue = model->blue.GetValue() / 255.0;
  // Cleared first so that a name from an earlier call can't remain; the result of the template
  // lookup doesn't affect the return value.
  out.templateName.clear();
  listPanel->GetSelectedTemplate(out.templateName);
  return true;
}

bool wxImplantLibraryDlgParameters::IsManageLibraryRequested() const {
  return m_panel && m_panel->GetListPanel() && m_panel->GetListPanel()->IsManageRequested();
}

namespace {
// Ends the dialog without the toolkit's own OK handling, which would run every validator of the
// dialog, those of the hidden edit form too.
void EndWith(wxDialog* dialog, int code) {
  // EndModal is valid only for a modal dialog. Otherwise the code is stored and the window hidden,
  // not destroyed.
  if (dialog->IsModal()) {
    dialog->EndModal(code);
  } else {
    dialog->SetReturnCode(code);
    dialog->Hide();
  }
}
}  // namespace

// The threads are stopped even when Cancel then only leads from the edit form back to the list.
void wxImplantLibraryDlgParameters::OnCancel(wxCommandEvent&) {
  if (m_manager) m_manager->StopThreads(true);
  if (!m_panel || m_panel->CanCancel()) EndWith(this, wxID_CANCEL);
}

void wxImplantLibraryDlgParameters::OnOK(wxCommandEvent&) {
  if (!m_panel || m_panel->CanClose()) EndWith(this, wxID_OK);
}

// CanCancel is called for its effect, taking an open edit form back to the list; its answer is
// ignored and the dialog closes in any case.
void wxImplantLibraryDlgParameters::OnHide(wxCommandEvent& event) {
  if (m_panel) m_panel->CanCancel();
  EndWith(this, wxID_CANCEL);
  event.Skip();
}
