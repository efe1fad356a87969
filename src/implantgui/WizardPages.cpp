/*
 * Builds the pages of the implant library wizard and carries the user's choices between the
 * widgets and the shared LibraryWizardContext. RefreshOptions re-reads that context to decide
 * which options can be picked. The manufacturer pages turn its lists into rows in Fill and write
 * the ticked names back in CollectSelection, so Fill has to come first. The import and export
 * pages share PathPage, whose subclasses create the picker and hand it to Finish. ProgressPanel
 * queues copies of the manager's events to itself, and its handlers update the gauge or tell the
 * parent wizard that work started or finished.
 */
#include "implantgui/WizardPages.h"

#include <wx/filepicker.h>

#include <algorithm>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/program/ProgramEvents.h"
#include "appcore/text/StringHelpers.h"
#include "implantgui/ImplantLibraryWizard.h"
#include "implantgui/LibraryWizardContext.h"
#include "widgets/advanced/PanelList.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/basics/RadioButton.h"
#include "widgets/basics/StaticText.h"

using namespace ZenaraDental;
using ZediduGUIFramework::Advanced::PanelList;
using ZediduGUIFramework::Basics::CheckBox;
using ZediduGUIFramework::Basics::RadioButton;

namespace {

wxFont Tahoma(bool bold = false) {
  return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, false, "Tahoma");
}

// The parent window owns the label and deletes it with its other children, so callers keep the
// pointer only to change the text.
wxStaticText* PageText(wxWindow* parent, const wxString& text, const wxColour& colour,
                       bool bold = false) {
  auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                                 "staticText");
  label->SetFont(Tahoma(bold));
  label->SetForegroundColour(colour);
  label->SetBackgroundColour(*wxBLACK);
  return label;
}

}  // namespace

// --- options -----------------------------------------------------------------------------------

OptionsPanel::OptionsPanel(LibraryWizardContext& context, wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel"),
      m_context(context) {
  SetBackgroundColour(*wxBLACK);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  // The order is fixed by the indexes used elsewhere: entry i becomes m_radios[i] and m_texts[i],
  // and GetSelectedOption reports it as i + 1, so Remove is index 1 and option 2. Reordering the
  // table means changing RefreshOptions and SetServerMissing too.
  const struct {
    const char* title;
    const char* description;
  } kOptions[4] = {
      {"Add Implant Manufacturer", "Choose this option to add some manufacturers."},
      {"Remove Implant Manufacturer",
       "Choose this option to remove manufacturers from your local database."},
      {"Import Personal Library",
       "Choose this option to import a personal implant library from a file."},
      {"Export Personal Library",
       "Choose this option to export your(s) personal(s) implant(s) into a file."}};
  for (int i = 0; i < 4; ++i) {
    // Only the first button carries wxRB_GROUP, which opens a group that the next three join; with
    // the flag on each, the choices would not exclude one another.
    m_radios[i] = new RadioButton(this, wxID_ANY, wxGetTranslation(kOptions[i].title),
                                  wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
    m_radios[i]->SetForegroundColour(*wxWHITE);
    sizer->Add(m_radios[i], 0, wxALL, 5);
    m_texts[i] = new ZediduGUIFramework::Basics::StaticText(
        this, wxID_ANY, wxGetTranslation(kOptions[i].description));
    m_texts[i]->SetForegroundColour(wxColour(200, 200, 200));
    sizer->Add(m_texts[i], 0, wxLEFT | wxEXPAND, 24);
    sizer->AddSpacer(5);
  }
  // SetBusyText and SetServerMissing both write to this one line, so the later call replaces the
  // earlier text.
  m_busy = PageText(this, wxString(), *wxWHITE, true);
  sizer->Add(m_busy, 0, wxALL | wxEXPAND, 5);
  SetSizer(sizer);
}

void OptionsPanel::SetBusyText(const wxString& text) {
  m_busy->SetLabel(text);
  Layout();
}

// Add is enabled only when something can be added, and is then also selected; otherwise the
// selection falls back to Import, which is not disabled here. With two addable manufacturers and
// none installed, Add is selected and Remove is off.
void OptionsPanel::RefreshOptions() {
  // Has to come before the lists are read, or the options would show the previous state.
  m_context.Refresh();
  m_radios[0]->Enable(false);
  m_texts[0]->Enable(false);
  m_radios[2]->SetValue(true);
  const bool installed = !m_context.installedManufacturers.empty();
  m_radios[1]->Enable(installed);
  m_texts[1]->Enable(installed);
  if (!m_context.addableManufacturers.empty()) {
    m_radios[0]->Enable(true);
    m_texts[0]->Enable(true);
    m_radios[0]->SetValue(true);
  }
  // The null test comes first, so a context without a manager turns Export off.
  const bool personal = m_context.manager && m_context.manager->HasPersonalImplants();
  m_radios[3]->Enable(personal);
  m_texts[3]->Enable(personal);
  Refresh();
}

// Has to run after RefreshOptions, which would enable Add again if the context still held addable
// manufacturers.
void OptionsPanel::SetServerMissing(const wxString& reason) {
  m_radios[0]->Enable(false);
  m_texts[0]->Enable(false);
  m_radios[0]->SetToolTip(reason);
  m_texts[0]->SetToolTip(reason);
  m_busy->SetLabel(reason);
  // Wrap puts line breaks into the label to fit the client width less 20 pixels, but not under
  // 200: at 500 wide the limit is 480, and before the panel has a real size it is 200.
  m_busy->Wrap(std::max(200, GetClientSize().x - 20));
  Layout();
}


// Gives the 1-based number that GetOption also takes. The result 0 must not be passed on to
// GetOption, which subtracts 1 to get an index.
int OptionsPanel::GetSelectedOption() const {
  for (int i = 0; i < 4; ++i)
    if (m_radios[i]->GetValue()) return i + 1;
  return 0;
}

// --- manufacturer rows ---------------------------------------------------------------------------

ManufacturerPanel::ManufacturerPanel(wxWindow* parent, const wxSize& size)
    : PanelListItem(parent, size, "ListItem") {
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->AddSpacer(20);
  m_check = new CheckBox(this, wxID_ANY, "ManufacturerName", wxDefaultPosition, wxDefaultSize, 0,
                         wxDefaultValidator, "CheckBox");
  m_check->SetValue(true);
  m_check->SetForegroundColour(*wxWHITE);
  sizer->Add(m_check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The stretch takes up the spare width, which keeps the name at the left and the size at the
  // right.
  sizer->AddStretchSpacer();
  m_size = new wxStaticText(this, wxID_ANY, "Size", wxDefaultPosition, wxDefaultSize, 0, "staticText");
  m_size->SetFont(Tahoma());
  m_size->SetForegroundColour(*wxWHITE);
  sizer->Add(m_size, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  SetSizer(sizer);
  Fit();
  AttachChild(m_check);
  AttachChild(m_size);
  UpdateBackground();
}

// The label is also the row's identity: GetManufacturerName reads it back and the pages hand it to
// the context as the manufacturer's name, so nothing may be added to it for display.
void ManufacturerPanel::SetManufacturerName(const wxString& name) {
  m_check->SetLabel(name);
  Layout();
}

void ManufacturerPanel::SetSizeText(const wxString& text) { m_size->SetLabel(text); }
std::string ManufacturerPanel::GetManufacturerName() const { return ToStdString(m_check->GetLabel()); }

// --- the add and remove pages ------------------------------------------------------------------------

ManufacturerPage::ManufacturerPage(LibraryWizardContext& context, wxWindow* parent,
                                   const wxSize& size, const wxString& title, const wxString& note)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel"),
      m_context(context) {
  SetBackgroundColour(*wxBLACK);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(PageText(this, title, *wxWHITE), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  // A wrapped text as tall as its lines: the remove page's note is made for the manufacturers
  // listed and may take more lines than a fixed text field would show.
  m_note = PageText(this, wxString(), *wxWHITE);
  m_note->SetName("text");
  sizer->Add(m_note, 0, wxALL | wxEXPAND, 5);
  // SetNote writes to m_note at once, so the label has to exist by now.
  SetNote(note);
  m_selectAll = new CheckBox(this, wxID_ANY, _("Select All"), wxDefaultPosition, wxDefaultSize, 0,
                             wxDefaultValidator, "CheckBox");
  m_selectAll->SetValue(true);
  m_selectAll->SetForegroundColour(*wxWHITE);
  sizer->Add(m_selectAll, 0, wxALL, 5);
  m_list = new PanelList(this, wxID_ANY, wxVERTICAL, wxSize(100, 300), wxTAB_TRAVERSAL, "PanelList");
  sizer->Add(m_list, 1, wxALL | wxEXPAND, 5);
  SetSizer(sizer);
  m_selectAll->Bind(wxEVT_CHECKBOX, &ManufacturerPage::OnSelectAll, this);
}

void ManufacturerPage::SetNote(const wxString& note) {
  // The full text is set before each wrap, because Wrap leaves its line breaks in the label.
  m_note->SetLabel(note);
  // Filled before it shows, the page may not have the wizard's width yet: the wizard's counts.
  m_note->Wrap(std::max(200, GetParent()->GetClientSize().x - 30));
  Layout();
}

// Undoes the constructor's binding while the tick box still exists; the child windows are
// destroyed later, by the base class.
ManufacturerPage::~ManufacturerPage() {
  m_selectAll->Unbind(wxEVT_CHECKBOX, &ManufacturerPage::OnSelectAll, this);
}

void ManufacturerPage::OnSelectAll(wxCommandEvent& event) {
  SetAllChecked(m_selectAll->GetValue());
  event.Skip();
}

// Sets the rows and Select All together, so they agree after a Fill as well as after a click.
// Items that are not ManufacturerPanel rows are passed over.
void ManufacturerPage::SetAllChecked(bool checked) {
  for (int i = 0; i < m_list->GetItemCount(); ++i)
    if (auto* row = dynamic_cast<ManufacturerPanel*>(m_list->GetItem(i)))
      row->GetCheckBox()->SetValue(checked);
  m_selectAll->SetValue(checked);
}

// A new row is ticked by its own constructor, so each Fill calls SetAllChecked after its last
// AddRow to reach the state its page wants.
void ManufacturerPage::AddRow(const std::string& name, const wxString& size) {
  auto* row = new ManufacturerPanel(m_list->GetInnerPanel());
  row->SetManufacturerName(ToWxString(name));
  row->SetSizeText(size);
  m_list->AddItem(row);
}

AddManufacturerPanel::AddManufacturerPanel(LibraryWizardContext& context, wxWindow* parent,
                                           const wxSize& size)
    : ManufacturerPage(context, parent, size, _("Add Manufacturer"),
                       _("Update from the web will be done")) {}

// Emptying the list first lets Fill run again without doubling the rows. The second part of an
// offer is its size as text: "12" is shown as "12 MB", and an empty one leaves the column blank.
void AddManufacturerPanel::Fill() {
  m_list->DeleteAllItems();
  for (const auto& [name, offer] : m_context.addableManufacturers)
    AddRow(name, offer.second.empty() ? wxString() : ToWxString(offer.second) + " MB");
  SetAllChecked(true);
}

// Takes the offer for each ticked row from serverList by name and skips a name the list does not
// hold. updateList is keyed by name, so collecting twice overwrites the same entry rather than
// adding a second.
void AddManufacturerPanel::CollectSelection() {
  for (int i = 0; i < m_list->GetItemCount(); ++i) {
    auto* row = dynamic_cast<ManufacturerPanel*>(m_list->GetItem(i));
    if (!row || !row->GetCheckBox()->GetValue()) continue;
    const std::string name = row->GetManufacturerName();
    auto offered = m_context.serverList.find(name);
    if (offered != m_context.serverList.end()) m_context.updateList[name] = offered->second;
  }
}

RemoveManufacturerPanel::RemoveManufacturerPanel(LibraryWizardContext& context, wxWindow* parent,
                                                 const wxSize& size)
    : ManufacturerPage(context, parent, size, _("Remove Manufacturer"), wxString()) {}

void RemoveManufacturerPanel::Fill() {
  m_list->DeleteAllItems();
  for (const auto& entry : m_context.installedManufacturers) AddRow(entry.first, wxString());
  // Nothing starts ticked here, unlike on the add page, so a removal takes a deliberate choice.
  SetAllChecked(false);
  // The note says what a removal loses for the manufacturers listed, rather than calling every
  // one of them made by the user: most come from a catalogue (the update server's, or a file
  // such as the starter catalogue) and come back with it, while the implants the user made
  // under a manufacturer are gone for good once it is removed.
  wxString note;
  // More installed than own means that at least one came from a catalogue: with 5 installed and 2
  // own the sentence is shown, with 2 and 2 it is left out. This relies on the own manufacturers
  // being among the installed ones.
  if (m_context.installedManufacturers.size() > m_context.ownManufacturers.size())
    note = _("A manufacturer from a catalogue comes back when its catalogue is added again from "
             "the update server or imported again from its file.");
  if (!m_context.ownManufacturers.empty()) {
    wxString names;
    for (const std::string& name : m_context.ownManufacturers)
      names += (names.empty() ? "" : ", ") + ToWxString(name);
    if (!note.empty()) note += "\n";
    note += wxString::Format(_("Holding implants created by you: %s. If you delete one of these "
                               "manufacturers, you will not be able to get those implants back."),
                             names);
  }
  // Called even when the note is empty, so that the text of an earlier Fill does not stay.
  SetNote(note);
}

// Appends to removeList and keeps what is already there, so the list has to be empty beforehand if
// it is to match the ticks.
void RemoveManufacturerPanel::CollectSelection() {
  for (int i = 0; i < m_list->GetItemCount(); ++i) {
    auto* row = dynamic_cast<ManufacturerPanel*>(m_list->GetItem(i));
    if (row && row->GetCheckBox()->GetValue())
      m_context.removeList.push_back(row->GetManufacturerName());
  }
}

// --- import and export -----------------------------------------------------------------------------

PathPage::PathPage(wxWindow* parent, const wxSize& size, const wxString& title,
                   const wxString& label, const wxString& error)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel"),
      m_message(error) {
  SetBackgroundColour(*wxBLACK);
  // Kept as a member and not yet set on the page, because Finish still has the picker and the
  // error line to add.
  m_sizer = new wxBoxSizer(wxVERTICAL);
  m_title = PageText(this, title, *wxWHITE);
  m_sizer->Add(m_title, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
  m_label = PageText(this, label, *wxWHITE);
  m_sizer->Add(m_label, 0, wxALL, 20);
}

// Second half of the construction, called from the subclass constructor because the picker's type
// differs and it needs this page as its parent. Until it has run m_error is null, so SetPathValid
// must not be called earlier.
void PathPage::Finish(wxPickerBase* picker) {
  m_picker = picker;
  m_sizer->Add(picker, 0, wxALL | wxEXPAND, 5);
  m_error = PageText(this, wxString(), *wxRED);
  m_sizer->Add(m_error, 0, wxALL | wxEXPAND, 5);
  SetSizer(m_sizer);
}

// wxPickerBase has no path of its own, so the concrete type is found by cast. Without a picker
// both casts give null and the result is empty.
std::string PathPage::GetPath() const {
  if (auto* dir = dynamic_cast<wxDirPickerCtrl*>(m_picker)) return ToStdString(dir->GetPath());
  if (auto* file = dynamic_cast<wxFilePickerCtrl*>(m_picker)) return ToStdString(file->GetPath());
  return std::string();
}

// Only shows or clears the message; the caller judges the path.
void PathPage::SetPathValid(bool valid) {
  m_error->SetLabel(valid ? wxString() : m_message);
  Layout();
}


ImportPanel::ImportPanel(wxWindow* parent, const wxSize& size)
    : PathPage(parent, size, _("Import your personal Library"), _("Select a folder"),
               _("Directory doesn't exist. Please choose an existing one.")) {
  Finish(new wxDirPickerCtrl(this, wxID_ANY, wxString(), _("Select a folder"), wxDefaultPosition,
                             wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST,
                             wxDefaultValidator, "dirpicker"));
}

ExportPanel::ExportPanel(wxWindow* parent, const wxSize& size)
    : PathPage(parent, size, _("Export your personal Library"), _("Save your personal Library as"),
               _("Incorrect filename")) {
  Finish(new wxFilePickerCtrl(this, wxID_ANY, wxString(), _("Save as"), "*.zip",
                              wxDefaultPosition, wxDefaultSize, wxFLP_USE_TEXTCTRL | wxFLP_SAVE,
                              wxDefaultValidator, "filepicker"));
}

// --- progress --------------------------------------------------------------------------------------

ProgressPanel::ProgressPanel(wxWindow* parent, const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, "panel") {
  SetBackgroundColour(*wxBLACK);
  m_sizer = new wxBoxSizer(wxVERTICAL);
  m_inner = new wxBoxSizer(wxVERTICAL);
  m_inner->AddStretchSpacer();
  // With wxST_NO_AUTORESIZE the label does not resize itself to a new text, so OnProgress sets its
  // height by hand.
  m_status = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
  m_status->SetFont(Tahoma(true));
  m_status->SetForegroundColour(*wxWHITE);
  m_inner->Add(m_status, 0, wxALL | wxEXPAND, 5);
  // The range of 100 means that the number in a progress event is taken as a percentage.
  m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 16), wxGA_HORIZONTAL,
                        wxDefaultValidator, "gauge");
  m_gauge->SetBackgroundColour(*wxBLACK);
  m_inner->Add(m_gauge, 0, wxALL | wxEXPAND, 5);
  m_inner->AddStretchSpacer();
  m_sizer->Add(m_inner, 1, wxALL | wxEXPAND, 5);
  SetSizer(m_sizer);
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, &ProgressPanel::OnProgress, this);
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_STARTED, &ProgressPanel::OnStarted, this);
  Bind(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED, &ProgressPanel::OnFinished, this);
  Bind(ZenaraDental::zdEVT_IMPLANT_UPDATE_AVAILABLE, &ProgressPanel::OnUpdateAvailable, this);
}

ProgressPanel::~ProgressPanel() {
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_PROGRESS, &ProgressPanel::OnProgress, this);
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_STARTED, &ProgressPanel::OnStarted, this);
  Unbind(ZenaraDental::zdEVT_IMPLANT_WORK_FINISHED, &ProgressPanel::OnFinished, this);
  Unbind(ZenaraDental::zdEVT_IMPLANT_UPDATE_AVAILABLE, &ProgressPanel::OnUpdateAvailable, this);
}

// Touches no widget. wxQueueEvent may be called from outside the GUI thread and takes ownership of
// the clone; the handlers run later from the event loop, so the caller's event need not outlive
// this call.
void ProgressPanel::OnImplantEvent(wxCommandEvent& event) { wxQueueEvent(this, event.Clone()); }


void ProgressPanel::OnProgress(wxCommandEvent& event) {
  m_status->SetLabel(event.GetString());
  // A long status (an import naming what it left out) takes as many lines as it needs.
  m_status->Wrap(std::max(100, GetClientSize().x - 30));
  // The cached best size belongs to the previous text and has to be dropped before the height is
  // read. The width of -1 sets no minimum and leaves it to the sizer: three lines of 13 pixels
  // give a minimum height of 39.
  m_status->InvalidateBestSize();
  m_status->SetMinSize(wxSize(-1, m_status->GetBestSize().y));
  Layout();
  // Paints the new status at once instead of waiting for the next paint event.
  Update();
  // The gauge is left to the event loop, which runs this handler and draws right after it: the
  // toolkit lays the bar's new fill out only on its way to drawing, so a paint forced here drew
  // the old fill and left nothing to draw again (the bar stayed at a tenth under "Deletion of
  // libraries completed").
  m_gauge->SetValue(event.GetInt());
  m_gauge->Refresh();
}

// The wizard is looked for as the direct parent, so this page has to be created as its child;
// under another parent the event is ignored.
void ProgressPanel::OnStarted(wxCommandEvent&) {
  if (auto* wizard = dynamic_cast<wxImplantLibraryWizardDialog*>(GetParent())) wizard->OnWorkStarted();
}

// The event's contents are not read: any finish event marks the work as finished.
void ProgressPanel::OnFinished(wxCommandEvent&) {
  if (auto* wizard = dynamic_cast<wxImplantLibraryWizardDialog*>(GetParent()))
    wizard->SetWorkFinished(true);
}

void ProgressPanel::OnUpdateAvailable(wxCommandEvent&) {}
