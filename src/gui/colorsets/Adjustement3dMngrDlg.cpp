/*
 * Switches one modal dialog between a library page and an edition page and carries what they send
 * to the 3D views. Run builds the dialog on the stack, fills it through Init and blocks in
 * ShowModal until a command ends it. The pages call back through Execute and Preview, and both
 * ways lead to m_notifier, whose graphical object also feeds the edition page's live view. That
 * shared object sets the order of calls: it gets its parameters before a colour set is sent, and
 * the live view is released before it goes.
 */
#include "gui/colorsets/Adjustement3dMngrDlg.h"

#include <wx/log.h>
#include <wx/sizer.h>

#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParameters.h"
#include "gui/colorsets/Adjustement3dMngrEdition.h"
#include "gui/colorsets/Adjustement3dMngrSelection.h"
#include "gui/shell/Arts.h"
#include "appcore/bridge/ColorSetConversions.h"

namespace Voruzo {

Adjustement3dMngrDlg::Adjustement3dMngrDlg(wxWindow* parent) {
  // The base is default-constructed, so the window exists only from this call on; the pages below
  // need it as their parent.
  Create(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
         ZediduGUIFramework::Advanced::MODALDIALOG_NO_COVER, "3dAdjustementManagerDialog");
  SetBackgroundImage(VoruzoDesign::Arts::GetInstance()->GetBlackPanel());
  SetSizeHints(wxDefaultSize);

  m_main = new wxBoxSizer(wxVERTICAL);
  m_edition = new Adjustement3dMngrEdition(m_notifier.GetGraphicalObject(), this);
  m_selection = new Adjustement3dMngrSelection(this);
  for (wxWindow* page : {static_cast<wxWindow*>(m_selection), static_cast<wxWindow*>(m_edition)}) {
    // The cast goes sideways from the window to its other base; a page without that interface
    // would give null, which AddComponent ignores.
    AddComponent(dynamic_cast<Adjustement3d::IComponent*>(page));
    m_main->Add(page, 1, wxEXPAND | wxALL, 5);
  }
  SetSizer(m_main);
  Layout();
  Bind(wxEVT_BUTTON, &Adjustement3dMngrDlg::OnCancelButton, this, wxID_CANCEL);
  // The window manager's close is the Cancel of the library page.
  Bind(wxEVT_CLOSE_WINDOW, &Adjustement3dMngrDlg::OnClose, this);
}

Adjustement3dMngrDlg::~Adjustement3dMngrDlg() {
  Unbind(wxEVT_BUTTON, &Adjustement3dMngrDlg::OnCancelButton, this, wxID_CANCEL);
  Unbind(wxEVT_CLOSE_WINDOW, &Adjustement3dMngrDlg::OnClose, this);
  // The preview shows the notifier's context: it goes first.
  if (m_edition) m_edition->ReleasePreview();
  // Drops the pointers without deleting: the pages are child windows, destroyed by the window base
  // class after this body.
  m_components.clear();
}

void Adjustement3dMngrDlg::Init(const ZenaraDental::VoruzoParam3DAdjustment& adjustment,
                                const ZenaraDental::VoruzoParameters& parameters) {
  // The current page starts as kNoPage, so this first call is not taken for a repeat and hides the
  // edition page.
  ShowPage(kSelectionPage);
  ColorSetData colorSet;
  ConvertAdjustmentToColorSetData(adjustment, colorSet);
  // The preview's context first, so that it shows the volume the colour set is sent for.
  m_notifier.GetGraphicalObject()->SetParameters(parameters, false);
  if (m_selection) {
    m_selection->GetWorkingColorSet() = colorSet;
    m_selection->ReloadEntries();
    m_selection->RebuildList();
  }
  if (m_edition) {
    // This already reaches the views, as SetColorSet previews through the host.
    m_edition->SetColorSet(colorSet);
    m_edition->RefreshControls();
  }
  m_working = colorSet;
}

void Adjustement3dMngrDlg::AddComponent(Adjustement3d::IComponent* component) {
  if (!component) return;
  component->SetHost(this);
  m_components.push_back(component);
}

// EndModal is valid only inside a modal loop; shown otherwise, the dialog keeps the result as its
// return code and is hidden.
void Adjustement3dMngrDlg::End(int result) {
  if (IsModal()) {
    EndModal(result);
  } else {
    SetReturnCode(result);
    Hide();
  }
}

void Adjustement3dMngrDlg::Execute(int command) {
  switch (command) {
    case kOK:
      // OK and Cancel both send m_working, which Init alone sets, so it replaces in the views
      // whatever was previewed since.
      m_notifier.NotifyColorSet(m_working);
      End(wxID_OK);
      break;
    case kCancel:
      m_notifier.NotifyColorSet(m_working);
      End(wxID_CANCEL);
      break;
    case kShowSelection:
      ShowPage(kSelectionPage);
      break;
    case kSaveCurrent:
      if (m_edition) {
        // Mode and colour set come before ShowPage, whose RefreshControls reads both to fill the
        // fields.
        m_edition->SetMode(Adjustement3dMngrEdition::kNewMode);
        m_edition->SetColorSet(m_working);
      }
      ShowPage(kEditionPage);
      break;
    case kEditEntry:
      if (m_edition && m_selection) {
        m_edition->SetMode(Adjustement3dMngrEdition::kEditMode);
        m_edition->SetColorSet(ColorSetData(m_selection->GetWorkingColorSet()));
      }
      ShowPage(kEditionPage);
      break;
    default:
      break;
  }
}

void Adjustement3dMngrDlg::Preview(const ColorSetData& colorSet) { m_notifier.NotifyColorSet(colorSet); }

void Adjustement3dMngrDlg::ShowPage(int page) {
  // Asking for the page already shown does nothing, so its entries or fields are not refreshed
  // either.
  if (page == kNoPage || page == m_currentPage) return;
  m_currentPage = page;
  if (page == kSelectionPage) {
    if (m_edition) m_edition->Hide();
    if (m_selection) {
      // Read again on each switch to the page, so that a colour set just saved by the edition page
      // is listed.
      m_selection->ReloadEntries();
      m_selection->RebuildList();
      m_selection->Show();
    }
  } else if (page == kEditionPage) {
    if (m_selection) m_selection->Hide();
    if (m_edition) {
      m_edition->RefreshControls();
      m_edition->Show();
    }
  }
  // Hidden pages get no room in the sizer, so the layout is done once the new page is visible and
  // gives it the whole area.
  Layout();
}

void Adjustement3dMngrDlg::OnCancelButton(wxCommandEvent& event) { event.Skip(); }

// The event is not skipped, so the default close handling stays out; a close that comes after the
// dialog has ended and hidden does nothing.
void Adjustement3dMngrDlg::OnClose(wxCloseEvent&) {
  if (IsModal() || IsShown()) Execute(kCancel);
}

void Adjustement3dMngrDlg::PlaceOver(wxWindow* frame) {
  const wxSize client = frame->GetClientSize();
  // Fractions are cut off: a client area of 1281 x 801 gives 640 x 400.
  SetSize(static_cast<int>(client.x * 0.5f), static_cast<int>(client.y * 0.5f));
  Centre(wxBOTH);
}

int Adjustement3dMngrDlg::Run(wxWindow* frame, const ZenaraDental::VoruzoParameters& views,
                              const ZenaraDental::VoruzoParam3DAdjustment& adjustment) {
  // Without a frame the answer is a cancel, with nothing shown or logged.
  if (!frame) return wxID_CANCEL;
  Adjustement3dMngrDlg dialog(frame);
  dialog.Init(adjustment, views);
  dialog.PlaceOver(frame);
  const int result = dialog.ShowModal();
  wxLogMessage(result == wxID_OK ? "Color set manager return ok\n"
                                 : "Color set manager return cancel\n");
  // The live preview's GL resources go with the modal loop.
  if (dialog.GetEditionPage()) dialog.GetEditionPage()->ReleasePreview();
  return result;
}

}  // namespace Voruzo
