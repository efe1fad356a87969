#include "gui/shell/PatientDialog.h"

#include "appcore/messages/VoruzoMessageDispatcher.h"

#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/dir.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/artprov.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

#include "gui/shell/AppManager.h"
#include "gui/shell/ContextItem.h"
#include "gui/shell/CoreHooks.h"
#include "appcore/medical/context/ContextIO.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/ValueParams.h"
#include "appcore/medical/context/VoruzoContext.h"
#include "appcore/messages/MessageBoxHook.h"
#include "widgets/advanced/PanelList.h"
#include "gui/shell/Arts.h"
#include "gui/reformat/ReformatActivation.h"
#include "gui/reformat/ReformatPanel.h"
#include "gui/shell/StatusBar.h"
#include "gui/shell/VolumeFiles.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/medical/loading/VolumeFileSelection.h"
#include "appcore/medical/loading/VolumeLoadThread.h"
#include "appcore/medical/MedicalObject3DInfo.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "widgets/basics/Button2.h"
#include "gui/views/Canvas3D.h"
#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"

namespace Voruzo {

bool LoadProgressFilter::Accept(const wxString& text, double value, long long nowMs) {
  const bool gaugeOnly = m_any && value >= 0.0 && value < 1.0 && text == m_text;
  if (gaugeOnly && nowMs - m_shownAt < m_interval) return false;
  m_text = text;
  m_shownAt = nowMs;
  m_any = true;
  return true;
}

namespace {

enum ButtonId { kIdCreate = wxID_HIGHEST + 101, kIdEdit, kIdReset, kIdSkip };
// The least height of the warning's text.
const int kWarningHeight = 80;
// The width of a value of the volume's information, and the most it takes to read whole.
const int kValueWidth = 130;
const int kValueWidestWhole = 260;

std::string Narrow(const wxString& text) { return std::string(text.utf8_str()); }

void Style(wxWindow* w, bool bold = true) {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  if (bold) w->SetFont(arts->GetFont());
  w->SetForegroundColour(arts->GetTextColour());
}

wxWindow* Separator(wxWindow* parent) {
  auto* line = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 1), wxTAB_TRAVERSAL, "panel");
  line->SetBackgroundColour(wxColour(114, 114, 114));
  return line;
}

const char kConfigKey[] = "/Application/DirCtrlDefault";


}  // namespace

PatientDialog::PatientDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(433, 356),
               wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER, "PatientDialog") {
  SetBackgroundColour(VoruzoDesign::Arts::GetInstance()->GetPanelColour());
  BuildLayout();
  {
    wxString folder;
    if (ZenaraDental::VoruzoConfig::GetInstance()->ReadString(kConfigKey, &folder) &&
        wxDirExists(folder))
      m_tree->SetPath(folder);
  }
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Register(this, ZenaraDental::kMessageStatus);
  Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, &PatientDialog::OnTreeSelection, this);
  Bind(wxEVT_DIRCTRL_FILEACTIVATED, &PatientDialog::OnFileActivated, this);
  Bind(wxEVT_BUTTON, &PatientDialog::OnOK, this, wxID_OK);
  Bind(wxEVT_BUTTON, &PatientDialog::OnCancel, this, wxID_CANCEL);
  Bind(wxEVT_BUTTON, &PatientDialog::OnOpen, this, wxID_OPEN);
  Bind(wxEVT_CLOSE_WINDOW, &PatientDialog::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, &PatientDialog::OnCharHook, this);
  Bind(wxEVT_SIZE, &PatientDialog::OnSize, this);
  Bind(wxEVT_BUTTON, &PatientDialog::OnCreate, this, kIdCreate);
  Bind(wxEVT_BUTTON, &PatientDialog::OnEdit, this, kIdEdit);
  Bind(wxEVT_BUTTON, &PatientDialog::OnSkip, this, kIdSkip);
  Bind(wxEVT_BUTTON, &PatientDialog::OnResetReformat, this, kIdReset);
  Bind(wxEVT_LIST_ITEM_SELECTED, &PatientDialog::OnAnalysisSelected, this);
  Bind(wxEVT_LIST_ITEM_DESELECTED, &PatientDialog::OnAnalysisSelected, this);
  Bind(wxEVT_LIST_DELETE_ITEM, &PatientDialog::OnAnalysisSelected, this);
  SetState(FileChoice);
}

PatientDialog::~PatientDialog() {
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Unregister(this);
  // Stop a load still running before anything it reports to goes away.
  m_loadToken.reset();
  m_loadingThread.reset();
  wxString folder = m_tree->GetFilePath();
  folder = folder.empty() ? m_tree->GetPath() : wxFileName(folder).GetPath();
  if (!folder.empty()) ZenaraDental::VoruzoConfig::GetInstance()->WriteString(kConfigKey, folder);
}

void PatientDialog::BuildLayout() {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  m_topSizer = new wxBoxSizer(wxVERTICAL);

  // The heading of the information steps is the patient's name: one too long for the box reads
  // from its start to an ellipsis (centred and clipped, a name showed a piece of its middle cut
  // at both ends).
  m_title = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END,
                             "StaticText");
  Style(m_title);
  m_title->SetFont(arts->GetFont().Scaled(1.6f));
  m_topSizer->Add(m_title, 0, wxEXPAND | wxALL, 5);

  m_infoSizer = BuildInformationPanel();
  m_topSizer->Add(m_infoSizer, 0, wxEXPAND | wxALL, 5);

  m_messageSizer = new wxBoxSizer(wxVERTICAL);
  m_message = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
  Style(m_message, false);
  m_messageSizer->Add(m_message, 0, wxEXPAND);
  m_topSizer->Add(m_messageSizer, 0, wxEXPAND | wxALL, 2);
  m_topSizer->Add(Separator(this), 0, wxEXPAND);

  m_analysesSizer = new wxBoxSizer(wxVERTICAL);
  m_analyses = new ZediduGUIFramework::Advanced::PanelList(this, wxID_ANY, wxVERTICAL, wxDefaultSize,
                                                         wxTAB_TRAVERSAL, "PanelList");
  m_analyses->SetBackgroundColour(*wxBLACK);
  m_analysesSizer->Add(m_analyses, 1, wxEXPAND);
  m_editorSizer = new wxBoxSizer(wxVERTICAL);
  m_titleEditor = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "TitleEditor");
  m_commentEditor = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   0, wxDefaultValidator, "CommentEditor");
  for (wxTextCtrl* editor : {m_titleEditor, m_commentEditor}) {
    editor->SetBackgroundColour(*wxBLACK);
    editor->SetForegroundColour(*wxWHITE);
  }
  // Each field under its caption: the two fields alone do not say which is which.
  const auto caption = [this](const wxString& text) {
    auto* label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    Style(label, false);
    return label;
  };
  m_editorSizer->Add(caption(_("Title")), 0, wxLEFT | wxRIGHT | wxBOTTOM, 2);
  m_editorSizer->Add(m_titleEditor, 0, wxEXPAND | wxBOTTOM, 6);
  m_editorSizer->Add(caption(_("Comment")), 0, wxLEFT | wxRIGHT | wxBOTTOM, 2);
  m_editorSizer->Add(m_commentEditor, 0, wxEXPAND);
  m_topSizer->Add(m_analysesSizer, 1, wxEXPAND | wxALL, 5);
  m_topSizer->Add(m_editorSizer, 1, wxEXPAND | wxALL, 5);

  m_treeSizer = new wxBoxSizer(wxVERTICAL);
  // DICOM files are recognised by their content too: the tree shows every file.
  m_tree = new wxGenericDirCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxDIRCTRL_3D_INTERNAL | wxSUNKEN_BORDER,
                                _("All files") + "|*|" + _("images files") + "|*.dcm;*.DCM;*.vol;*.VOL",
                                0, "treeCtrl");
  m_tree->ShowHidden(true);
  m_treeSizer->Add(m_tree, 1, wxEXPAND);
  // What the tree's selection is to the dialog: what it opens, and why a choice it refuses
  // cannot be opened (OK stays disabled for it).
  m_choiceHint = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  "ChoiceHint");
  m_treeSizer->Add(m_choiceHint, 0, wxEXPAND | wxTOP, 4);
  m_topSizer->Add(m_treeSizer, 1, wxEXPAND | wxALL, 5);

  m_loadingSizer = new wxBoxSizer(wxVERTICAL);
  m_loadingSizer->AddStretchSpacer(1);
  m_loadingLabel = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE, "staticText");
  Style(m_loadingLabel);
  m_loadingSizer->Add(m_loadingLabel, 0, wxEXPAND | wxALL, 5);
  m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 16), wxGA_HORIZONTAL,
                        wxDefaultValidator, "gauge");
  m_loadingSizer->Add(m_gauge, 0, wxEXPAND | wxALL | wxFIXED_MINSIZE, 5);
  m_loadingSizer->AddStretchSpacer(1);
  m_topSizer->Add(m_loadingSizer, 1, wxEXPAND | wxALL, 5);

  m_warningSizer = new wxBoxSizer(wxVERTICAL);
  m_warningSizer->AddStretchSpacer(1);
  // As high as its lines need (FitWarningText), scrolling past the room of the step.
  m_warningText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, kWarningHeight),
                                 wxBORDER_NONE | wxTE_CENTRE | wxTE_MULTILINE | wxTE_READONLY,
                                 wxDefaultValidator, "text");
  m_warningText->SetFont(arts->GetFont());
  m_warningText->SetForegroundColour(*wxRED);
  m_warningText->SetBackgroundColour(*wxBLACK);
  m_warningSizer->Add(m_warningText, 0, wxEXPAND | wxALL, 5);
  m_warningSizer->AddStretchSpacer(1);
  m_topSizer->Add(m_warningSizer, 1, wxEXPAND | wxALL, 5);

  m_reformatSizer = new wxBoxSizer(wxVERTICAL);
  m_reformat = new VoruzoCore::ReformatTool::ReformatPanel(this, wxID_ANY, wxDefaultPosition,
                                                          wxDefaultSize, wxTAB_TRAVERSAL,
                                                          "ReformatPanel");
  m_reformatSizer->Add(m_reformat, 1, wxEXPAND);
  m_topSizer->Add(m_reformatSizer, 1, wxEXPAND | wxALL, 5);

  m_topSizer->Add(Separator(this), 0, wxEXPAND);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->SetMinSize(-1, 50);
  auto add = [&](wxWindowID id, const wxString& label) {
    // An empty label with a standard id takes the toolkit's stock caption.
    auto* b = new ZediduGUIFramework::Basics::Button2(this, id, label, wxSize(-1, 32), "Button2");
    buttons->Add(b, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    return b;
  };
  m_create = add(kIdCreate, _("Create"));
  m_edit = add(kIdEdit, _("Edit"));
  m_reset = add(kIdReset, _("Reset"));
  m_cancel = add(wxID_CANCEL, wxEmptyString);
  m_ok = add(wxID_OK, wxEmptyString);
  m_skip = add(kIdSkip, _("Skip"));
  m_topSizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  SetSizer(m_topSizer);
}

wxSizer* PatientDialog::BuildInformationPanel() {
  auto* grid = new wxFlexGridSizer(4, 2, 8);
  // Each value behind its icon, the caption in the icon's tool tip: two columns of captions in
  // words do not leave the values room in the dialog's width.
  static const struct {
    const char* caption;
    const char* art;
  } kRows[6] = {{"Doctor", "wxART_FILE"},          {"Exposure", "wxART_EXPOSITION"},
                {"Patient UID", "wxART_IDENTIFIER"}, {"Dose", "wxART_DOSE"},
                {"Study Date Time", "wxART_DATETIME"}, {"Voxel Size", "wxART_VOXEL"}};
  for (int i = 0; i < 6; ++i) {
    const wxString caption = wxGetTranslation(kRows[i].caption);
    auto* icon = new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(kRows[i].art, "wxART_OTHER_C"),
                                    wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    icon->SetToolTip(caption);
    m_values[i] = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(kValueWidth, -1),
                                   wxST_ELLIPSIZE_END, "StaticText");
    m_values[i]->SetToolTip(caption);
    Style(m_values[i], false);
    grid->Add(icon, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_values[i], 1, wxALIGN_CENTER_VERTICAL | wxEXPAND);
  }
  grid->AddGrowableCol(1);
  grid->AddGrowableCol(3);
  auto* panel = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* open = new wxButton(this, wxID_OPEN, _("Open..."), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "Button");
  open->SetToolTip(_("Open Button"));
  row->Add(open, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);
  row->Add(grid, 1, wxEXPAND);
  panel->Add(row, 0, wxEXPAND);
  // What the volume's information warns of, behind the warning sign.
  auto* warning = new wxBoxSizer(wxHORIZONTAL);
  // (At the height of the rows above: the sign's own size would take the analyses list's room.)
  wxBitmap sign = wxArtProvider::GetBitmap("wxART_WARNING", "wxART_OTHER_C");
  if (sign.IsOk() && sign.GetHeight() > 24)
    sign = wxBitmap(sign.ConvertToImage().Scale(sign.GetWidth() * 24 / sign.GetHeight(), 24, wxIMAGE_QUALITY_HIGH));
  m_infoWarningIcon = new wxStaticBitmap(this, wxID_ANY, sign, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
  warning->Add(m_infoWarningIcon, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_infoWarning = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(260, -1), 0,
                                   "StaticText");
  m_infoWarning->SetForegroundColour(wxColour(255, 160, 0));
  warning->Add(m_infoWarning, 1, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  panel->Add(warning, 0, wxEXPAND);
  return panel;
}

void PatientDialog::SetTexts(const wxString& title, const wxString& message) {
  m_title->SetLabel(title);
  m_message->SetLabel(message);
  // The window manager's title bar and task list name the step too.
  SetTitle(title.empty() ? wxString(_("Patient")) : title);
}

void PatientDialog::SetState(int state) {
  if (state == m_state) return;
  const bool frozen = IsFrozen();
  if (!frozen) Freeze();
  m_state = state;
  const bool info = state == Analyses || state == EditAnalysis || state == NewAnalysis;
  m_topSizer->Show(m_infoSizer, info);
  m_topSizer->Show(m_messageSizer, state == FileChoice || state == Loading || state == Warning);
  m_topSizer->Show(m_analysesSizer, state == Analyses);
  m_topSizer->Show(m_editorSizer, state == EditAnalysis || state == NewAnalysis);
  m_topSizer->Show(m_treeSizer, state == FileChoice);
  m_topSizer->Show(m_loadingSizer, state == Loading);
  m_topSizer->Show(m_warningSizer, state == Warning);
  m_topSizer->Show(m_reformatSizer, state == Reformat);
  switch (state) {
    case FileChoice: SetTexts(_("Welcome"), _("Please open a new file to start")); break;
    case Loading: SetTexts(_("Loading"), _("Please wait...")); break;
    case Reformat: SetTexts(_("Reformat"), wxEmptyString); break;
    case Warning: SetTexts(_("Warning"), _("Unable to continue...")); break;
    default: SetTexts(wxString(m_patientInfo.texts[0]), wxEmptyString); break;
  }
  if (state == EditAnalysis || state == NewAnalysis) FillAnalysisEditor();
  if (state == Loading) {
    m_gauge->SetValue(0);
    m_loadingLabel->SetLabel(wxEmptyString);
  }
  const bool warned = info && !m_patientInfo.texts[MedicalObjectInfo::kWarnings].empty();
  m_infoWarning->Show(warned);
  m_infoWarningIcon->Show(warned);
  UpdateButtons();
  Layout();
  // Shown at another width than it was wrapped to (the dialog's first layout), wrapped again.
  if (warned && m_infoWarning->GetSize().x != m_infoWarningWidth) WrapInformationWarning();
  if (!frozen) Thaw();
  // The keyboard works in the step shown: the tree of the file choice takes the focus (the
  // reformat step's views that may have had it are gone).
  if (state == FileChoice && IsShown()) m_tree->SetFocus();
  // Another step whose keyboard was in a control now hidden (the tree of the file choice) gives
  // it to its buttons, so that Escape still reaches the dialog.
  wxWindow* focus = FindFocus();
  if (state != FileChoice && IsShown() && (!focus || wxGetTopLevelParent(focus) != this || !focus->IsShownOnScreen())) {
    if (m_ok->IsEnabled())
      m_ok->SetFocus();
    else
      m_cancel->SetFocus();
  }
  // A grown dialog's new part shows the dialog's colour until it is drawn at the new size, not
  // the desktop theme's light window colour (a blank white box while the step's views draw).
  SetWindowFillColour(this, GetBackgroundColour());
  if (state == Reformat) {
    // A 16:9 box of 90 % of the main window's width, kept on the screen that shows the main
    // window: a window wider than that screen would put the buttons out of reach.
    const int width = GetParent() ? GetParent()->GetSize().GetWidth() : 0;
    const wxSize wanted =
        width > 0 ? wxSize(int(width * 0.9), int(width * 0.9 * 0.5625)) : wxSize(850, 450);
    const wxDisplay display(static_cast<const wxWindow*>(GetParent() ? GetParent() : this));
    // Centred on the main window, as the dialog's other steps are.
    wxPoint at = GetPosition();
    if (GetParent()) {
      const wxRect parent = GetParent()->GetScreenRect();
      at = wxPoint(parent.x + (parent.width - wanted.x) / 2, parent.y + (parent.height - wanted.y) / 2);
    }
    SetSize(FitOnScreen(wxRect(at, wanted), display.GetClientArea()));
  } else {
    SetSize(wxSize(433, 356));
    // The file choice's hint is read whole at the dialog's width: the box grows to hold it.
    if (state == FileChoice) {
      m_choiceHintWidth = 0;
      WrapChoiceHint();
      const int needed = m_topSizer->CalcMin().GetHeight();
      if (needed > GetClientSize().GetHeight()) SetClientSize(GetClientSize().GetWidth(), needed);
    }
    if (state == Warning) FitWarningText();
    // The volume's information reads whole: values wider than their columns widen the box, kept
    // within the screen.
    if (info) {
      const wxDisplay display(static_cast<const wxWindow*>(GetParent() ? GetParent() : this));
      const int room = display.GetClientArea().GetWidth() - (GetSize().GetWidth() - GetClientSize().GetWidth());
      const int needed = std::min(m_infoSizer->CalcMin().GetWidth() + 2 * 5, room);  // its border
      if (needed > GetClientSize().GetWidth()) SetClientSize(needed, GetClientSize().GetHeight());
    }
  }
  Refresh();
  Update();
}

wxRect PatientDialog::FitOnScreen(const wxRect& wanted, const wxRect& screen) {
  if (screen.IsEmpty()) return wanted;
  wxRect fitted = wanted;
  // Shrunk as a whole, so that the box keeps its proportions.
  const double scale = std::min({1.0, double(screen.width) / std::max(1, wanted.width),
                                 double(screen.height) / std::max(1, wanted.height)});
  fitted.width = int(wanted.width * scale);
  fitted.height = int(wanted.height * scale);
  fitted.x = std::clamp(wanted.x, screen.x, screen.GetRight() + 1 - fitted.width);
  fitted.y = std::clamp(wanted.y, screen.y, screen.GetBottom() + 1 - fitted.height);
  return fitted;
}

wxString PatientDialog::ChoiceHint(const wxString& path, bool* refused) {
  const wxString accepted =
      _("Opens a DICOM CT series (one of its files, its folder or the DICOMDIR that lists it) or a "
        "volume file (.vol).");
  const RefusedPath why = WhyNotAVolume(Narrow(path));
  const wxString format = wxString::FromUTF8(why.imageFormat);
  wxString reason;
  switch (why.refusal) {
    case VolumeRefusal::Image:
      reason = wxString::Format(_("This is a %s image: one 2D picture, not a volume."), format);
      break;
    case VolumeRefusal::ImageFolder:
      reason = wxString::Format(_("This folder holds %s images, not a DICOM series."), format);
      break;
    case VolumeRefusal::NoDicomFolder: reason = _("This folder holds no DICOM file."); break;
    case VolumeRefusal::OtherFile: reason = _("This file is neither DICOM nor a volume file."); break;
    case VolumeRefusal::None: break;
  }
  if (refused) *refused = !reason.empty();
  return reason.empty() ? accepted : reason + " " + accepted;
}

void PatientDialog::UpdateChoiceHint() {
  if (m_state != FileChoice) return;
  bool refused = false;
  const wxString text = ChoiceHint(m_tree->GetPath(), &refused);
  m_choiceHint->SetForegroundColour(refused ? wxColour(255, 160, 0) : wxColour(150, 150, 150));
  if (m_choiceHintText != text) {
    m_choiceHintText = text;
    m_choiceHintWidth = 0;
    WrapChoiceHint();
  }
  m_choiceHint->Refresh();
}

void PatientDialog::WrapChoiceHint() {
  const int width = std::max(200, GetClientSize().GetWidth() - 20);
  if (width == m_choiceHintWidth) return;
  m_choiceHintWidth = width;
  m_choiceHint->SetLabel(m_choiceHintText);
  m_choiceHint->Wrap(width);
  Layout();
}

void PatientDialog::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (m_state == FileChoice && m_choiceHint) WrapChoiceHint();
}

void PatientDialog::UpdateButtons() {
  const bool treeFile = m_tree && !m_tree->GetPath().empty() &&
                        GetVolumeFileKind(Narrow(m_tree->GetPath())) != VolumeFileKind::None;
  UpdateChoiceHint();
  m_ok->Enable(m_state == EditAnalysis || m_state == NewAnalysis || m_state == Reformat ||
               m_state == Warning || (m_state == Analyses && (m_contextFile.IsOk() || m_analyses->GetItemCount() == 0)) ||
               (m_state == FileChoice && treeFile));
  m_reset->Enable(m_state == Reformat);
  m_skip->Enable(m_state == Reformat);
  // An analysis is edited in place: its folder must take the rewritten file.
  const ContextItem* selected = m_state == Analyses ? GetSelectedAnalysis() : nullptr;
  m_edit->Enable(selected && wxFileName::IsDirWritable(selected->GetFile().GetPath()));
  m_create->Enable(m_state == Analyses && m_analysesVolume.IsOk());
  m_cancel->Enable(m_state != Warning);
}

void PatientDialog::ShowWarning(const wxString& text, int returnState) {
  m_warningText->SetValue(text);
  m_warningReturnState = returnState;
  if (m_state == Warning) FitWarningText();
  // A script or a test that starts the program with nobody at the screen reads why there.
  SayOnStandardErrorWhenNonInteractive(text, _("Warning"));
}

void PatientDialog::FitWarningText() {
  // A refusal naming several series puts each on a line of its own: the box holds its lines
  // (those of each paragraph as wrapped at its width, with one to spare), up to the room of the
  // step, centred there; past that room it scrolls.
  const int width = m_warningText->GetClientSize().GetWidth() - 10;
  if (width <= 0) return;
  int lines = 1;
  for (const wxString& paragraph : wxSplit(m_warningText->GetValue(), '\n', '\0'))
    lines += 1 + m_warningText->GetTextExtent(paragraph).GetWidth() * 11 / 10 / width;
  const int rest = m_topSizer->CalcMin().GetHeight() - m_warningText->GetMinSize().GetHeight();
  const int room = std::max(kWarningHeight, GetClientSize().GetHeight() - rest);
  const int wanted = std::clamp(lines * m_warningText->GetCharHeight(), kWarningHeight, room);
  if (wanted == m_warningText->GetMinSize().GetHeight()) return;
  m_warningText->SetMinSize(wxSize(-1, wanted));
  Layout();
}

void PatientDialog::SelectPath(const wxString& path) {
  m_tree->SetPath(path);
  m_tree->SelectPath(path);
  UpdateButtons();
}

void PatientDialog::SelectVolumeInTree(const wxFileName& volume) {
  const wxString path = volume.GetFullName().empty() ? volume.GetPath() : volume.GetFullPath();
  if (!path.empty() && (wxDirExists(path) || wxFileExists(path))) SelectPath(path);
}

void PatientDialog::ShowPatientInformation() {
  static const int kSlots[6] = {2, 6, 1, 5, 3, 7};
  for (int i = 0; i < 6; ++i) {
    const wxString text(m_patientInfo.texts[kSlots[i]]);
    m_values[i]->SetLabel(text);
    // A value takes the width it reads whole in (a voxel size of three lengths in micrometres
    // was cut to "488µmx488µmx5…" at the value's 130 pixels), up to a bound past which a long
    // name or date still ends in "...": the steps that show the values widen the box to hold
    // them.
    const int whole = m_values[i]->GetTextExtent(text).GetWidth() + 2;
    m_values[i]->SetMinSize(wxSize(std::clamp(whole, kValueWidth, kValueWidestWhole), -1));
  }
  WrapInformationWarning();
}

void PatientDialog::WrapInformationWarning() {
  // The toolkit's own wrapping of a long line kept the height of the unwrapped lines: the
  // loader's second sentence (the gantry tilt) was cut off below the first.
  m_infoWarningWidth = m_infoWarning->GetSize().x;
  m_infoWarning->SetLabel(wxString(m_patientInfo.texts[MedicalObjectInfo::kWarnings]));
  if (m_infoWarningWidth > 0) m_infoWarning->Wrap(m_infoWarningWidth);
  Layout();
}

bool PatientDialog::CheckVolumeFile(const wxFileName& file) {
  const wxString path = file.GetFullPath();
  if (!(file.DirExists() && file.GetFullName().empty()) && !wxDirExists(path) && !file.IsFileReadable()) {
    // A path that leads nowhere (mistyped, or gone since it was chosen) is not one that cannot be
    // read.
    if (!wxFileName::Exists(path))
      ShowWarning(wxString::Format(_("The file or folder %s does not exist."), path), FileChoice);
    else
      ShowWarning(wxString::Format(_("Error can't read file : ") + "%s.", path), FileChoice);
    return false;
  }
  std::string error;
  MedicalObjectInfo info;
  if (!Voruzo::CheckVolumeFile(Narrow(path), info, error, &m_listingNotes)) {
    wxString text = wxGetTranslation(wxString::FromUTF8(error));
    if (wxDirExists(path)) text += "\n" + path;
    ShowWarning(text, FileChoice);
    return false;
  }
  m_patientInfo = info;
  ShowPatientInformation();
  return true;
}

bool PatientDialog::OpenVolumeFile(const wxFileName& file) {
  if (!CheckVolumeFile(file)) {
    wxLogMessage("Error on loading file.");
    return false;
  }
  m_volumeFile = file;
  m_deviceModel = VoruzoCore::ReformatTool::ReadDeviceModel(Narrow(file.GetFullPath()));
  if (!LoadAnalyses(file)) {
    wxLogMessage("Error on loading context");
    return false;
  }
  // The default analysis opens unless another one is chosen.
  for (int i = 0; i < m_analyses->GetItemCount(); ++i)
    if (auto* row = dynamic_cast<ContextItem*>(m_analyses->GetItem(i)))
      if (row->IsDefault()) SelectAnalysisRow(row->GetFile());
  return true;
}

bool PatientDialog::LoadAnalyses(const wxFileName& volume) {
  m_analyses->DeleteAllItems();
  m_unreadableAnalyses.Clear();
  m_unreadableReasons.Clear();
  m_contextFile.Clear();
  m_analysesVolume = AnalysesVolumeOf(volume);
  // Created beside the volume when it has none yet.
  const wxFileName defaultContext = ContextIO::GetDefaultContext(m_analysesVolume);
  std::vector<wxFileName> files;
  ContextIO::ListContexts(files, m_analysesVolume, m_lastAnalysisIndex);
  // A volume on read-only media (a patient disc) keeps its analyses in the user's cache; when
  // even that cannot be written it has none and can get none: it still opens, with its default
  // view.
  if (files.empty() && !wxFileName::IsDirWritable(ContextFolder(m_analysesVolume))) {
    m_analyses->UpdateLayout();
    return true;
  }
  for (const wxFileName& file : files) {
    wxString why;
    if (!AddAnalysisRow(file, file.SameAs(defaultContext), &why)) {
      m_unreadableAnalyses.Add(file.GetFullPath());
      m_unreadableReasons.Add(why);
    }
  }
  m_analyses->UpdateLayout();
  if (files.empty()) {
    ShowWarning(_("Impossible to open an analysis : Can't create or load analysis."), FileChoice);
    return false;
  }
  return true;
}

bool PatientDialog::AddAnalysisRow(const wxFileName& file, bool isDefault, wxString* why) {
  wxString title, comment;
  wxDateTime date;
  if (!ContextIO::ReadContextInfo(file, title, comment, date, why)) return false;
  auto* row = new ContextItem(m_analyses->GetInnerPanel());
  row->SetFile(file);
  row->SetDefault(isDefault);
  row->SetTitle(title);
  row->SetComment(comment);
  row->SetDate(date);
  m_analyses->AddItem(row);
  return true;
}

bool PatientDialog::SelectAnalysisRow(const wxFileName& contextFile) {
  for (int i = 0; i < m_analyses->GetItemCount(); ++i) {
    auto* row = dynamic_cast<ContextItem*>(m_analyses->GetItem(i));
    if (!row) break;
    if (row->GetFile().SameAs(contextFile)) {
      m_analyses->SelectItem(i);
      m_contextFile = row->GetFile();
      UpdateButtons();
      return true;
    }
  }
  return false;
}

ContextItem* PatientDialog::GetSelectedAnalysis() const {
  if (!m_analyses) {
    wxLogMessage("Error on getting selected context.");
    return nullptr;
  }
  const int index = m_analyses->GetSelection();
  return index < 0 ? nullptr : dynamic_cast<ContextItem*>(m_analyses->GetItem(index));
}

void PatientDialog::OnAnalysisSelected(wxListEvent& event) {
  wxBusyCursor busy;
  const ContextItem* row = GetSelectedAnalysis();
  if (row)
    m_contextFile = row->GetFile();
  else
    m_contextFile.Clear();
  UpdateButtons();
  event.Skip();
}

void PatientDialog::FillAnalysisEditor() {
  if (m_state == NewAnalysis) {
    m_titleEditor->SetValue(_("Analysis"));
    m_commentEditor->SetValue(_("No Comment"));
    return;
  }
  if (m_state != EditAnalysis) return;
  if (!m_contextFile.IsOk()) {
    wxLogMessage("Error on opening context.");
    return;
  }
  VoruzoContext context;
  wxString title, comment;
  if (context.Load(m_contextFile, m_analysesVolume) && context.GetName(title) &&
      context.GetComment(comment)) {
    m_titleEditor->SetValue(title);
    m_commentEditor->SetValue(comment);
  } else {
    wxLogMessage("Error on parsing context.");
  }
}

bool PatientDialog::CreateAnalysis() {
  bool ok = false;
  wxString why;
  if (!m_titleEditor || !m_commentEditor) {
    wxLogMessage("Error invalid controls.");
  } else {
    wxFileName file;
    ++m_lastAnalysisIndex;
    if (ContextIO::CreateContext(file, m_analysesVolume, m_lastAnalysisIndex,
                                 m_titleEditor->GetValue(), m_commentEditor->GetValue(), &why)) {
      ok = AddAnalysisRow(file, false);
      m_analyses->UpdateLayout();
    } else {
      wxLogMessage("Error on creating context: %s", why);
    }
  }
  if (!ok)
    ShowWarning(_("Impossible to create an analysis : not enough space or write access denied.") +
                    (why.empty() ? wxString() : "\n" + why),
                Analyses);
  return ok;
}

void ShowAnalysisNotSaved(const wxString& why) {
  ZenaraDental::ShowMessageBox(_("The analysis cannot be saved.") +
                                   (why.empty() ? wxString() : "\n" + why),
                               _("Warning"), wxOK | wxICON_WARNING);
}

void ShowAnalysisSavedBeside(const wxFileName& original, const wxFileName& beside) {
  wxString before, after, comment;
  wxDateTime when;
  ContextIO::ReadContextInfo(original, before, comment, when);
  ContextIO::ReadContextInfo(beside, after, comment, when);
  ZenaraDental::ShowMessageBox(
      wxString::Format(_("The analysis \"%s\" was changed on another workstation or in another "
                         "window of the program since it was opened here. Both are kept: the "
                         "changes made here are saved as the new analysis \"%s\"."),
                       before, after),
      _("Warning"), wxOK | wxICON_WARNING);
}

bool PatientDialog::SaveAnalysis() {
  if (!m_titleEditor || !m_commentEditor) {
    wxLogMessage("Error invalid controls.");
    return false;
  }
  ContextItem* row = GetSelectedAnalysis();
  if (!row) {
    wxLogMessage("Error on getting selected context.");
    return false;
  }
  const wxString title = m_titleEditor->GetValue(), comment = m_commentEditor->GetValue();
  wxString why;
  if (!ContextIO::UpdateContext(row->GetFile(), title, comment, m_analysesVolume, &why)) {
    // The editor keeps what was typed, and the file what it held.
    ShowAnalysisNotSaved(why);
    return false;
  }
  row->SetTitle(title);
  row->SetComment(comment);
  row->Layout();
  return true;
}

void PatientDialog::OnCreate(wxCommandEvent&) {
  wxBusyCursor busy;
  if (m_state == Analyses) SetState(NewAnalysis);
}

void PatientDialog::OnEdit(wxCommandEvent&) {
  wxBusyCursor busy;
  if (m_state == Analyses && GetSelectedAnalysis()) SetState(EditAnalysis);
}

bool PatientDialog::CheckSelectedFile() {
  if (!m_tree) {
    wxLogMessage("Error invalid controls.");
    return false;
  }
  const wxString path = m_tree->GetPath();
  return OpenVolumeFile(wxDirExists(path) ? wxFileName::DirName(path) : wxFileName(path));
}

void PatientDialog::Initialize(const wxFileName& volume, const wxFileName& context) {
  if (!volume.IsOk()) {
    SetState(FileChoice);
  } else if (!OpenVolumeFile(volume)) {
    // Back from the warning, the tree shows where the user pointed, not the file system's root.
    const wxString given = volume.GetFullPath();
    if (wxDirExists(given) || wxFileExists(given))
      SelectPath(given);
    else if (wxDirExists(volume.GetPath()))
      SelectPath(volume.GetPath());
    SetState(Warning);
  } else if (context.IsOk() && context.IsFileReadable()) {
    // Without a row of that file nothing is selected and OK waits for the user's choice.
    m_analyses->DeselectAll();
    m_contextFile.Clear();
    SelectAnalysisRow(context);
    SetState(Analyses);
  } else {
    m_offerReformat = true;
    // The analyses that cannot be read are named first; OK goes on to the loading.
    SetState(WarnOfUnreadableAnalyses(Loading) ? Warning : Loading);
  }
}

bool PatientDialog::WarnOfUnreadableAnalyses(int next) {
  if (m_unreadableAnalyses.empty()) return false;
  // Each file with the reason it was refused, when there is one.
  wxArrayString lines;
  for (size_t i = 0; i < m_unreadableAnalyses.size(); ++i)
    lines.Add(i < m_unreadableReasons.size() && !m_unreadableReasons[i].empty()
                  ? m_unreadableAnalyses[i] + ": " + m_unreadableReasons[i]
                  : m_unreadableAnalyses[i]);
  ShowWarning(_("These analysis files cannot be read; they are left as they are:") + "\n" +
                  wxJoin(lines, '\n', '\0') + "\n" +
                  _("OK opens the volume without them."),
              next);
  return true;
}

int PatientDialog::ShowModal() {
  if (m_state == Loading) StartLoading();
  return wxDialog::ShowModal();
}

void PatientDialog::EndWith(int code) {
  m_result = code;
  if (IsModal()) EndModal(code);
  else {
    SetReturnCode(code);
    Hide();
  }
}

void PatientDialog::StartLoading() {
  // One load at a time: a second would load into the object the first one fills.
  if (m_loadingThread) {
    wxLogMessage("Error on creating thread.");
    return;
  }
  // The patient shown so far is closed first, on this thread: the views leave its volume before
  // the load releases it.
  AppManager::Get()->SetObjectName(std::string());
  AppManager::Get()->ResetViewer();
  // Rebuilding the main window's pages must not bury the dialog; one not shown yet is mapped by
  // its modal loop, over its main window (raising it here would map it before it is modal).
  if (IsShown()) Raise();
  const std::string path = Narrow(m_volumeFile.GetFullPath());
  const std::vector<std::string> files = GetVolumeFileKind(path) == VolumeFileKind::RawVolume
                                             ? std::vector<std::string>{path}
                                             : ListVolumeSeriesFiles(path);
  m_loadProgress.Reset();
  m_loadNotes.clear();
  StatusBar::SetNote(wxEmptyString);  // the note of the volume just released
  wxLogMessage("->LoadingThread(%s,%s)", m_volumeFile.GetFullPath(), m_contextFile.GetFullPath());
  m_loadingThread.reset(new VolumeLoadThread(WxGuiThreadPoster()));
  // Messages of a load that was cancelled, or of a dialog that is gone, are dropped.
  auto token = std::make_shared<int>(0);
  m_loadToken = token;
  std::weak_ptr<int> alive = token;
  const bool started = m_loadingThread->Start(
      files,
      [this, alive](const std::string& text, double value) {
        if (!alive.expired()) OnLoadProgress(wxGetTranslation(wxString::FromUTF8(text)), value);
      },
      [this, alive](const VolumeLoadResult& result) {
        if (!alive.expired()) OnLoadingDone(result);
      },
      SeriesChoiceOf(path));
  if (started) return;
  m_loadToken.reset();
  m_loadingThread.reset();
  wxLogMessage("Error on creating thread.");
  ShowWarning(_("Invalid DICOM file : Can't load the volume."), FileChoice);
  SetState(Warning);
}

void PatientDialog::CancelLoading() {
  if (!m_loadingThread) return;
  Disable();
  m_loadToken.reset();
  m_loadingThread->Cancel();
  m_loadingThread->Join();
  m_loadingThread.reset();
  Enable();
}

void PatientDialog::OnLoadingDone(const VolumeLoadResult& result) {
  wxLogMessage("<-VolumeLoadThread %d", result.outcome);
  m_loadToken.reset();
  if (m_loadingThread) {
    m_loadingThread->Join();
    m_loadingThread.reset();
  }
  const wxFileName opened = m_volumeFile;
  if (result.outcome == 1) {
    // What the load changed (what measures depend on), then what the listing left out (a
    // DICOMDIR's records), as the patient page says them.
    m_loadNotes = result.notes;
    if (!m_loadNotes.empty() && !m_listingNotes.empty() && m_loadNotes.back() != '\n') m_loadNotes += "\n";
    m_loadNotes += m_listingNotes;
    if (!m_loadNotes.empty()) wxLogMessage("%s", ShowMarkedLengths(m_loadNotes));
    PrepareViewer(true, result.name);
  } else {
    PrepareViewer(false, std::string());
  }
  if (result.outcome < 0) {
    // A refusal of the choice (a folder of several volumes) calls no file invalid.
    using ZenaraDental::DataModule::DataAdapterModule::IsChoiceRefusal;
    wxString text = IsChoiceRefusal(result.message) ? _("Can't load the volume.")
                                                    : _("Invalid DICOM file : Can't load the volume.");
    if (!result.message.empty()) text += "\n" + wxGetTranslation(wxString::FromUTF8(result.message));
    ShowWarning(text, FileChoice);
    SetState(Warning);
    // Back at the file choice, the tree stands on what was opened.
    SelectVolumeInTree(opened);
  }
}

namespace {
// What the views left out of the analysis just read, as past what the volume can show.
std::vector<std::string> AnalysisNotes() {
  VoruzoCanvas3D* canvas = VoruzoCanvas3D::PeekSharedCanvas();
  CVisuVolume* volume = canvas ? canvas->GetVolume() : nullptr;
  CVisuManager* manager = volume ? volume->GetManager() : nullptr;
  CContextVolume* context = manager ? manager->GetContext() : nullptr;
  return context ? context->GetNotes() : std::vector<std::string>();
}
}  // namespace

void PatientDialog::PrepareViewer(bool ok, const std::string& name, bool forced) {
  PostProgress(_("Preparing viewer"), 0.25);
  m_objectName = name;
  AppManager::Get()->SetObjectName(name);
  // Every context (each page of the main window among them) takes the new medical object.
  const ZenaraDental::VoruzoParamMedicalObject object(m_volumeFile, name);
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(&m_handler, ZenaraDental::kNotifyMedicalObject,
                                                           &object);
  AppManager::Get()->OnMedicalObject();
  PostProgress(_("Preparing viewer"), 0.3);
  // A volume whose voxel size is not known (its pixels shown 1 mm wide) is not resliced: the
  // new series would carry that made-up size as its own.
  const auto* volume = dynamic_cast<const VoruzoMedicalObject3DInfo*>(FindMedicalObject(name));
  const bool sizeKnown = volume != nullptr && volume->IsVoxelSizeValid();
  if (ok && !forced && m_offerReformat && IsReformatActivated() && sizeKnown) {
    const bool bound = m_reformat &&
                       m_reformat->Init(ZenaraDental::VoruzoParamMedicalObject(m_volumeFile, name));
    if (bound) {
      SetState(Reformat);
      PostProgress(wxEmptyString, -1.0);
      return;
    }
    ok = false;
  }
  if (ok) {
    // The chosen analysis becomes the volume's default and the pages read their parts of it.
    if (m_contextFile.IsOk() && !m_analysesVolume.GetFullPath().empty())
      ContextIO::setDefaultContext(m_analysesVolume, m_contextFile);
    PostProgress(_("Preparing viewer"), 0.5);
    AppManager::Get()->LoadContext(m_contextFile);
    PostProgress(_("Preparing viewer"), 0.75);
    AppManager::Get()->ActivateCurrentView();
    // What the load changed stays in the status bar, where the user sees it before measuring,
    // with what the views left out of the analysis; its lengths in the user's unit.
    wxString notes = ShowMarkedLengths(m_loadNotes), leftOut;
    for (const std::string& note : AnalysisNotes()) {
      wxLogMessage("%s", wxString::FromUTF8(note));
      notes += (notes.empty() ? "" : " ") + wxString::FromUTF8(note);
      leftOut += "\n" + wxString::FromUTF8(note);
    }
    notes.Trim();
    notes.Replace("\n", " ");
    StatusBar::Tell(notes);
    EndWith(wxID_OK);
    // The views' first frames write over the status bar at once: what was left out of the
    // analysis is said where it stays until the user has read it.
    if (!leftOut.empty())
      ZenaraDental::ShowMessageBox(_("The analysis holds values the views cannot show; they were left out.") + leftOut,
                                   _("Warning"), wxOK | wxICON_WARNING);
    return;
  }
  AppManager::Get()->ResetViewer();
  // The rebuilt pages must not bury the dialog, which goes on (as when the load starts).
  if (IsShown()) Raise();
  m_volumeFile.Clear();
  m_contextFile.Clear();
  StatusBar::Tell(wxEmptyString);
}

// Through the dispatcher: the status bar and this dialog (while it loads) both show it.
void PatientDialog::PostProgress(const wxString& text, double value) {
  ZenaraDental::VoruzoMessage message(ZenaraDental::kMessageStatus, text, value);
  ZenaraDental::VoruzoMessageDispatcher::GetInstance()->Dispatch(message);
}

void PatientDialog::OnMessage(ZenaraDental::VoruzoMessage* message) {
  if (message) ShowProgress(message->GetText(), message->GetValue());
}

void PatientDialog::OnLoadProgress(const wxString& text, double value) {
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  if (m_loadProgress.Accept(text, value, now)) PostProgress(text, value);
}

void PatientDialog::ShowProgress(const wxString& text, double value) {
  if (m_state != Loading) return;
  const bool show = value >= 0.0 && value < 1.0;
  if (m_gauge->IsShown() != show) {
    m_gauge->Show(show);
    m_loadingSizer->Layout();
  }
  if (show) m_gauge->SetValue(static_cast<int>(value * 100.0));
  if (m_loadingLabel->GetLabel() != text) m_loadingLabel->SetLabel(text);
  Update();
}

void PatientDialog::OnTreeSelection(wxCommandEvent& event) {
  UpdateButtons();
  event.Skip();
}

void PatientDialog::OnOpen(wxCommandEvent&) {
  // Another volume is chosen from where the current one lies (a fresh profile's tree stands at
  // the root otherwise).
  SelectVolumeInTree(m_volumeFile);
  SetState(FileChoice);
}

void PatientDialog::OnFileActivated(wxCommandEvent& event) {
  // A double click on a file of the tree is OK, as a user expects of a file chooser.
  if (m_state == FileChoice && m_ok->IsEnabled()) {
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(m_ok);
    OnOK(ok);
    return;
  }
  event.Skip();
}

void PatientDialog::OnOK(wxCommandEvent& event) {
  wxBusyCursor busy;
  switch (m_state) {
    case FileChoice:
      if (!CheckSelectedFile()) {
        SetState(Warning);
      } else if (IsReformatActivated()) {
        // The volume opens all the same, with its other analyses or none.
        m_offerReformat = true;
        if (WarnOfUnreadableAnalyses(Loading)) {
          SetState(Warning);
        } else {
          SetState(Loading);
          StartLoading();
        }
      } else if (WarnOfUnreadableAnalyses(Analyses)) {
        SetState(Warning);
      } else {
        SetState(Analyses);
      }
      break;
    case Reformat:
      ApplyReformatAndContinue();
      break;
    case Analyses:
      m_offerReformat = false;  // an analysis was chosen
      SetState(Loading);
      StartLoading();
      break;
    case Warning:
      SetState(m_warningReturnState);
      if (m_state == Loading) StartLoading();
      break;
    case EditAnalysis:
      if (SaveAnalysis()) SetState(Analyses);
      break;
    case NewAnalysis: {
      // A name or comment the file cannot keep is said at once: the editor keeps the text.
      const wxString refusal =
          ContextIO::AnalysisTextsRefusal(m_titleEditor->GetValue(), m_commentEditor->GetValue());
      if (!refusal.empty()) {
        ZenaraDental::ShowMessageBox(_("The analysis cannot be created.") + "\n" + refusal,
                                     _("Warning"), wxOK | wxICON_WARNING);
        break;
      }
      SetState(CreateAnalysis() ? Analyses : Warning);
      break;
    }
    default:
      event.Skip();
      break;
  }
}

void PatientDialog::OnCancel(wxCommandEvent& event) {
  wxBusyCursor busy;
  switch (m_state) {
    case FileChoice:
      if (m_volumeFile.IsOk()) SetState(Analyses);
      else EndWith(wxID_CANCEL);
      break;
    case Loading:
      CancelLoading();
      // What a cancelled load reports: nothing to show, no volume chosen, and the progress it
      // had shown (the gauge, the wait cursor) gone.
      PrepareViewer(false, std::string());
      SetState(FileChoice);
      break;
    case EditAnalysis:
    case NewAnalysis:
      SetState(Analyses);
      break;
    case Warning:
      break;
    case Reformat: {
      // Back at the file choice, the tree shows the volume that was just opened, not where it
      // stood before (the root when the volume came from the command line).
      const wxFileName volume = m_volumeFile;
      PrepareViewer(false, std::string(), true);
      SelectVolumeInTree(volume);
      SetState(FileChoice);
      break;
    }
    default:
      EndWith(wxID_CANCEL);
      break;
  }
}

void PatientDialog::OnCharHook(wxKeyEvent& event) {
  // Escape is the Cancel button of the step shown (the skinned buttons are not the toolkit's,
  // which would take it on their own).
  if (event.GetKeyCode() == WXK_ESCAPE && m_cancel->IsEnabled()) {
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(m_cancel);
    OnCancel(cancel);
    return;
  }
  event.Skip();
}

// Closing the window is Cancel as far as what was loaded goes: a load is stopped, and a volume
// loaded for the reformat step (announced to every page) is let go, before the dialog ends.
void PatientDialog::OnClose(wxCloseEvent&) {
  if (m_state == Loading) {
    CancelLoading();
    PrepareViewer(false, std::string());
  } else if (m_state == Reformat) {
    PrepareViewer(false, std::string(), true);
  }
  EndWith(wxID_CANCEL);
}

bool PatientDialog::IsReformatActivated() const {
  return VoruzoCore::ReformatTool::IsReformatActivatedForModel(m_deviceModel);
}

void PatientDialog::ApplyReformatAndContinue() {
  if (!m_reformat || !m_reformat->Validate()) return;
  SetState(Loading);
  std::string name;
  if (!RunReformat(name)) {
    SetState(Reformat);
    return;
  }
  m_reformat->RecreateView();
  // The new series opens with its own default analysis (made beside it, in the folder that was
  // empty): the source's would lay the source's planes and measures over it, and be written back
  // with the new series' state.
  m_analysesVolume = AnalysesVolumeOf(m_volumeFile);
  m_contextFile.Clear();
  const wxFileName analysis = ContextIO::GetDefaultContext(m_analysesVolume);
  if (analysis.FileExists()) m_contextFile = analysis;
  PrepareViewer(true, name, true);
}

bool PatientDialog::RunReformat(std::string& name) {
  wxBusyCursor busy;
  if (m_reformat->Apply(name)) {
    m_volumeFile = m_reformat->GetOutputFile();
    return true;
  }
  // The loaded volume stays the one shown: Skip opens it with its own file.
  return false;
}

void PatientDialog::OnSkip(wxCommandEvent& event) {
  if (m_state == Reformat) {
    SetState(Loading);
    PrepareViewer(true, m_objectName, true);
  }
  event.Skip();
}

void PatientDialog::OnResetReformat(wxCommandEvent& event) {
  if (m_state == Reformat && m_reformat) m_reformat->Reset();
  event.Skip();
}

}  // namespace Voruzo
