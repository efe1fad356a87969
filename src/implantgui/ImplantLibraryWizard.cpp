/*
 * Leads the user from a choice of task through one input page to the progress page, where the
 * implant manager does the work. The pages for options, adding and removing share one context,
 * which holds the manager, the server's offer and the choices made. SetImplantManager must come
 * before the wizard is shown: it fills the pages and asks the update server on a thread, whose
 * answer returns through CallAfter to ServerAnswered. OnNext then gathers the choices of the
 * current page, and HandOver passes them to the manager in one call.
 */
#include "implantgui/ImplantLibraryWizard.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "appcore/text/StringHelpers.h"
#include "implantgui/LibraryWizardContext.h"
#include "implantgui/WizardPages.h"
#include "implants/manager/ImplantObservable.h"
#include "implants/manager/InterfaceManager.h"
#include "widgets/basics/Button2.h"
#include "widgets/basics/RadioButton.h"

using namespace ZenaraDental;

wxImplantLibraryWizardDialog::wxImplantLibraryWizardDialog(wxWindow* parent, wxWindowID id,
                                                           const wxString& title,
                                                           const wxPoint& pos, const wxSize& size,
                                                           const wxString& name)
    : WizardDialog(parent, id, title, pos, size, 0, name),
      m_context(new LibraryWizardContext()) {
  const wxSize start(1000, 1000);
  m_options = new OptionsPanel(*m_context, this, start);
  m_add = new AddManufacturerPanel(*m_context, this, start);
  m_remove = new RemoveManufacturerPanel(*m_context, this, start);
  m_import = new ImportPanel(this, start);
  m_export = new ExportPanel(this, start);
  m_progress = new ProgressPanel(this, start);
  // The creation size is only where the pages start: they take the wizard's size.
  for (wxWindow* page : std::initializer_list<wxWindow*>{m_options, m_add, m_remove, m_import,
                                                        m_export, m_progress})
    page->SetMinSize(wxDefaultSize);
  m_optionsIndex = AddPage(m_options);
  m_addIndex = AddPage(m_add);
  m_removeIndex = AddPage(m_remove);
  m_importIndex = AddPage(m_import);
  m_exportIndex = AddPage(m_export);
  m_progressIndex = AddPage(m_progress);
  // Cancel stops the manager's threads, so it stays off until work runs.
  GetCancelButton()->Enable(false);
  GetOkButton()->Enable(true);
  Fit();
  SetSize(wxSize(std::max(GetSize().x, 560), std::max(GetSize().y, 480)));
}

wxImplantLibraryWizardDialog::~wxImplantLibraryWizardDialog() {
  // The server query posts back to this window: it is given up and ends first.
  m_cancelQuery = true;
  if (m_serverQuery.joinable()) m_serverQuery.join();
  if (m_askingServer)
    m_options->Unbind(wxEVT_RADIOBUTTON, &wxImplantLibraryWizardDialog::OnOptionChosen, this);
  if (m_manager && m_registered) {
    // The manager outlives this window, so the progress page must leave its observer list before
    // the page is destroyed.
    if (ImplantObservable* observable = m_manager->GetObservable())
      observable->RemoveObserver(m_progress);
  }
  m_context.reset();
}

// Call it once per wizard: with a server configured, a second call would assign over a thread that
// is still joinable, which ends the program.
void wxImplantLibraryWizardDialog::SetImplantManager(InterfaceManager* manager) {
  if (!manager) return;
  m_manager = manager;
  m_context->manager = manager;
  // A Cancel of an earlier window left the stop flag raised: it would end this wizard's query
  // and its tasks at once.
  manager->ClearStopRequest();
  // The update server can take seconds to answer: ask it off the GUI thread.
  m_context->serverListPending = false;
  m_askingServer = true;
  m_options->RefreshOptions();
  m_add->Fill();
  m_remove->Fill();
  if (ImplantObservable* observable = manager->GetObservable()) {
    observable->AddObserver(m_progress);
    m_registered = true;
  }
  if (!manager->HasUpdateServer()) {
    // Adding manufacturers needs the server: the option stays off and says where it is set.
    m_askingServer = false;
    m_context->SetServerList(LibraryWizardContext::Offer());
    m_options->RefreshOptions();
    m_options->SetServerMissing(wxString::Format(
        _("No update server is configured, so no manufacturer can be added. It is set as "
          "\"server\" in %s."),
        wxString::FromUTF8(manager->GetLibraryPath() + "/.config")));
    return;
  }
  m_options->SetBusyText(_("Looking for available updates..."));
  GetNextButton()->Enable(false);
  m_options->Bind(wxEVT_RADIOBUTTON, &wxImplantLibraryWizardDialog::OnOptionChosen, this);
  // The thread fills only its own offer. The context and the pages are changed in the CallAfter
  // part, on the GUI thread, and the shared pointer keeps the offer alive until that has run.
  m_serverQuery = std::thread([this, manager] {
    auto offer = std::make_shared<LibraryWizardContext::Offer>();
    // Nothing the query throws leaves the thread: the wizard then goes on without an offer.
    try {
      // The destructor raises m_cancelQuery to make this call give up early; its join lasts until
      // the call returns.
      manager->GetAvailableUpdates(*offer, m_cancelQuery);
    } catch (...) {
      offer->clear();
    }
    CallAfter([this, offer] {
      m_context->SetServerList(*offer);
      ServerAnswered();
    });
  });
}

void wxImplantLibraryWizardDialog::OnOptionChosen(wxCommandEvent& event) {
  if (m_askingServer) m_choseWhileAsking = true;
  // Skip lets the radio button's other handlers see the event too.
  event.Skip();
}

void wxImplantLibraryWizardDialog::ServerAnswered() {
  // An option the user chose while the server was asked stays chosen while it can be.
  const int chosen = m_choseWhileAsking ? m_options->GetSelectedOption() : 0;
  m_askingServer = false;
  m_options->Unbind(wxEVT_RADIOBUTTON, &wxImplantLibraryWizardDialog::OnOptionChosen, this);
  m_options->SetBusyText(wxString());
  m_options->RefreshOptions();
  if (chosen != 0 && m_options->GetOption(chosen)->IsEnabled())
    m_options->GetOption(chosen)->SetValue(true);
  m_add->Fill();
  m_remove->Fill();
  if (GetCurrentPage() == static_cast<unsigned>(m_optionsIndex)) GetNextButton()->Enable(true);
}

void wxImplantLibraryWizardDialog::ShowPage(int index) {
  SetPage(static_cast<unsigned>(index));
  // On the input pages the way on is Next, so OK is turned off; it comes back with OnPrevious or
  // SetWorkRunning.
  if (index != m_optionsIndex && index != m_progressIndex) GetOkButton()->Enable(false);
}

// Returns false on every path, because the next page depends on the option chosen and is set here.
bool wxImplantLibraryWizardDialog::OnNext() {
  const unsigned page = GetCurrentPage();
  if (page == static_cast<unsigned>(m_optionsIndex)) {
    // Until the server has answered, the offer behind the add page is not known.
    if (m_askingServer) return false;
    switch (m_options->GetSelectedOption()) {
      case 1:
        m_add->Fill();
        ShowPage(m_addIndex);
        break;
      case 2:
        m_remove->Fill();
        ShowPage(m_removeIndex);
        break;
      case 3:
        m_import->SetPathValid(true);
        ShowPage(m_importIndex);
        break;
      case 4:
        m_export->SetPathValid(true);
        ShowPage(m_exportIndex);
        break;
      default:
        break;
    }
    return false;
  }
  if (page == static_cast<unsigned>(m_addIndex)) {
    // HandOver passes every kind of choice at once, so each page starts from cleared ones.
    // Otherwise an import folder refused earlier would go along with a later request to add
    // manufacturers.
    m_context->ClearChoices();
    m_add->CollectSelection();
    HandOver();
  } else if (page == static_cast<unsigned>(m_removeIndex)) {
    m_context->ClearChoices();
    m_remove->CollectSelection();
    HandOver();
  } else if (page == static_cast<unsigned>(m_importIndex)) {
    m_context->ClearChoices();
    m_context->importFolder = m_import->GetPath();
    // The folder is tested as the program's own conversion names it, whatever the locale.
    if (!wxFileName::DirExists(ToWxString(m_context->importFolder))) {
      m_import->SetPathValid(false);
      return false;
    }
    m_import->SetPathValid(true);
    HandOver();
  } else if (page == static_cast<unsigned>(m_exportIndex)) {
    m_context->ClearChoices();
    m_context->exportFile = m_export->GetPath();
    // Only an empty path is refused here; the export file need not exist yet.
    if (m_context->exportFile.empty()) {
      m_export->SetPathValid(false);
      return false;
    }
    m_export->SetPathValid(true);
    HandOver();
  }
  return false;
}

void wxImplantLibraryWizardDialog::HandOver() {
  if (m_manager)
    m_manager->StartUpdater(m_installSource, m_context->installList, m_context->updateList,
                            m_context->removeList, m_context->importFolder, m_context->exportFile);
  SetPage(static_cast<unsigned>(m_progressIndex));
  SetWorkRunning();
}

// Goes straight back to the options from any page and undoes the "Hide" label that SetWorkRunning
// put on the OK button.
bool wxImplantLibraryWizardDialog::OnPrevious() {
  m_options->RefreshOptions();
  SetPage(static_cast<unsigned>(m_optionsIndex));
  GetOkButton()->SetLabel(_("OK"));
  GetOkButton()->Enable(true);
  if (m_askingServer) GetNextButton()->Enable(false);
  return false;
}

void wxImplantLibraryWizardDialog::OnCancel() {
  // Only the manager is told to stop; the buttons change when SetWorkFinished is called.
  if (m_manager) m_manager->StopThreads(true);
}

void wxImplantLibraryWizardDialog::SetWorkRunning() {
  GetPreviousButton()->Enable(false);
  GetNextButton()->Enable(false);
  GetCancelButton()->Enable(true);
  // The window may be left while the work goes on: the destructor detaches the progress page but
  // does not stop the manager.
  GetOkButton()->SetLabel(_("Hide"));
  GetOkButton()->Enable(true);
  Layout();
}

void wxImplantLibraryWizardDialog::OnWorkStarted() {
  GetPreviousButton()->Enable(false);
  GetCancelButton()->Enable(true);
}

// With false, the buttons stay as for running work: Previous off, Cancel on and the OK button's
// label untouched.
void wxImplantLibraryWizardDialog::SetWorkFinished(bool finished) {
  if (finished) {
    GetOkButton()->SetLabel(_("OK"));
    GetOkButton()->Enable(true);
  }
  GetPreviousButton()->Enable(finished);
  GetCancelButton()->Enable(!finished);
  Layout();
}
