#include "gui/shell/MainFrame.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "gui/shell/AppManager.h"
#include "gui/shell/AUITabArt.h"
#include "gui/shell/Arts.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "gui/shell/StatusBar.h"
#include "appcore/access/AccessController.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamContext.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/medical/MedicalObject.h"
#include "appcore/medical/MedicalObjectInfo.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "visu/core/CVisuVolume.h"

namespace Voruzo {

namespace {

enum { kIdOpen = wxID_HIGHEST + 201, kIdBrightness, kIdContrast, kIdResetAdjustment };

// The notebook's pages: caption, the name of the page's context (its key in analysis files), the
// layout it opens with, and the object kinds it shows.
struct PageRow {
  const char* caption;
  const char* contextName;
  int layoutKind;
  std::vector<int> visibleKinds;
};
const PageRow kPages[] = {
    {"4 Views", "4 Views", kLayout4Views,
     {ZenaraDental::kObjectKindMeasure2D, ZenaraDental::kObjectKindImplant,
      ZenaraDental::kObjectKindRootCanal, ZenaraDental::kObjectKindSegmentation}},
    {"Curved Slicing", "Oblique Slicing", kLayoutPanoramic3D,
     {ZenaraDental::kObjectKindMeasure2D, ZenaraDental::kObjectKindImplant,
      ZenaraDental::kObjectKindRootCanal, ZenaraDental::kObjectKindSegmentation,
      ZenaraDental::kObjectKindResample}},
    {"Oblique Slicing", "Implants", kLayoutOrient,
     {ZenaraDental::kObjectKindMeasure2D, ZenaraDental::kObjectKindImplant,
      ZenaraDental::kObjectKindRootCanal, ZenaraDental::kObjectKindSegmentation}},
};

// The context of a page with its opening values: the 3D view's angles, the layout and the
// object kinds shown. Setting them is announced to the context's handlers (none yet).
std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> CreatePageGraphicalObject(const PageRow& page) {
  using ZenaraDental::VoruzoParameters;
  auto object = std::make_unique<ZenaraDental::VoruzoGraphicalObject>();
  object->m_layoutName = page.contextName;
  VoruzoParameters parameters;
  parameters.Set(VoruzoParameters::Angles3D, ZenaraDental::VoruzoParam3DAngles(-40.0, 60.0, 290.0), true);
  parameters.Set(VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(page.layoutKind), true);
  std::map<int, bool> flags;
  for (int kind : page.visibleKinds) flags[kind] = true;
  parameters.Set(VoruzoParameters::Visibility, ZenaraDental::VoruzoParamVisibility(flags), true);
  object->SetParameters(parameters, false);
  return object;
}

const int kMinWidth = 900, kMinHeight = 700;

wxStaticText* Label(wxWindow* parent, const wxString& text, bool bold) {
  auto* label = new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
  label->SetForegroundColour(bold ? *wxWHITE : wxColour(200, 200, 200));
  if (bold) label->SetFont(VoruzoDesign::Arts::GetInstance()->GetFont());
  return label;
}

}  // namespace

MainFrame::MainFrame(const wxString& title, const wxPoint& position, const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL, "frame") {
  SetMinSize(wxSize(kMinWidth, kMinHeight));
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  m_splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                    wxSP_3DSASH | wxSP_3DBORDER | wxSP_LIVE_UPDATE, "splitter");
  m_splitter->SetMinimumPaneSize(195);
  m_viewsPanel = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  m_viewsPanel->SetBackgroundColour(arts->GetPanelColour());
  m_toolsPanel = new wxPanel(m_splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  m_toolsPanel->SetBackgroundColour(arts->GetPanelColour());

  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_notebook = new wxAuiNotebook(m_viewsPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_FIXED_WIDTH | wxNO_BORDER);
  m_notebook->SetBackgroundColour(arts->GetBackground3D());
  m_notebook->SetArtProvider(new VoruzoDesign::AUITabArt(GetLayoutDirection()));
  sizer->Add(m_notebook, 1, wxEXPAND | wxALL, 0);
  m_viewsPanel->SetSizer(sizer);
  m_splitter->SplitVertically(m_toolsPanel, m_viewsPanel, 195);

  CreateToolColumn();
  CreatePages();

  SetStatusBar(new StatusBar(this));
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
}

MainFrame::~MainFrame() {
  if (m_notebook) m_notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
  // The views hold their contexts by plain pointer: they go first.
  DeletePages();
  if (AppManager::Get()->GetMainFrame() == this) AppManager::Get()->SetMainFrame(nullptr);
}

void MainFrame::CreateToolColumn() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(Label(m_toolsPanel, _("Patient"), true), 0, wxALL, 5);
  m_information = Label(m_toolsPanel, _("No volume"), false);
  m_informationText = m_information->GetLabel();
  m_toolsPanel->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    if (m_information && event.GetSize().x != m_informationWidth) {
      m_informationWidth = event.GetSize().x;
      WrapPatientInformation();
    }
  });
  sizer->Add(m_information, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  auto* open = new wxButton(m_toolsPanel, kIdOpen, _("Open..."), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "Button");
  sizer->Add(open, 0, wxEXPAND | wxALL, 5);

  sizer->Add(Label(m_toolsPanel, _("Adjustment"), true), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  sizer->Add(Label(m_toolsPanel, _("Brightness"), false), 0, wxLEFT | wxTOP, 5);
  m_brightness = new wxSlider(m_toolsPanel, kIdBrightness, 50, 0, 100, wxDefaultPosition, wxDefaultSize,
                              wxSL_HORIZONTAL, wxDefaultValidator, "slider");
  sizer->Add(m_brightness, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  sizer->Add(Label(m_toolsPanel, _("Contrast"), false), 0, wxLEFT | wxTOP, 5);
  m_contrast = new wxSlider(m_toolsPanel, kIdContrast, 50, 0, 100, wxDefaultPosition, wxDefaultSize,
                            wxSL_HORIZONTAL, wxDefaultValidator, "slider");
  sizer->Add(m_contrast, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  auto* reset = new wxButton(m_toolsPanel, kIdResetAdjustment, _("Reset"), wxDefaultPosition, wxDefaultSize,
                             0, wxDefaultValidator, "Button");
  sizer->Add(reset, 0, wxALL, 5);
  sizer->AddStretchSpacer(1);
  m_toolsPanel->SetSizer(sizer);

  Bind(wxEVT_BUTTON, &MainFrame::OnOpen, this, kIdOpen);
  Bind(wxEVT_SLIDER, &MainFrame::OnBrightnessContrast, this, kIdBrightness);
  Bind(wxEVT_SLIDER, &MainFrame::OnBrightnessContrast, this, kIdContrast);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
    m_brightness->SetValue(50);
    m_contrast->SetValue(50);
    OnBrightnessContrast(event);
  }, kIdResetAdjustment);
}

void MainFrame::DeletePages() {
  if (m_notebook)
    while (m_notebook->GetPageCount() > 0) m_notebook->DeletePage(0);
  m_pages.clear();
}

void MainFrame::CreatePages() {
  if (!m_notebook) return;
  m_rebuilding = true;
  m_notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
  DeletePages();
  // The user's mode decides which pages there are.
  const VoruzoCore::AccessController* access = VoruzoCore::AccessController::GetInstance();
  for (int index = 0; index < static_cast<int>(sizeof kPages / sizeof kPages[0]); ++index) {
    if (!access->HasPage(index)) continue;
    const PageRow& page = kPages[index];
    AddViewPage(CreatePageGraphicalObject(page), page.layoutKind, wxGetTranslation(page.caption));
  }
  if (m_notebook->GetPageCount() > 0) m_notebook->SetSelection(0);
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
  m_rebuilding = false;
}

bool MainFrame::AddViewPage(std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> graphicalObject,
                            int layoutKind, const wxString& caption) {
  if (!m_notebook || !graphicalObject) return false;
  auto* view = new VoruzoView3D(m_notebook, layoutKind, true, 0x5F, wxID_ANY, "panel");
  view->SetGraphicalObject(graphicalObject.get());
  if (!m_notebook->AddPage(view, caption, false)) {
    view->Destroy();
    return false;
  }
  m_pages[static_cast<int>(m_notebook->GetPageCount()) - 1] = std::move(graphicalObject);
  return true;
}

std::vector<ZenaraDental::VoruzoGraphicalObject*> MainFrame::GetPageGraphicalObjects() const {
  std::vector<ZenaraDental::VoruzoGraphicalObject*> objects;
  for (const auto& page : m_pages)
    if (page.second) objects.push_back(page.second.get());
  return objects;
}

ZenaraDental::VoruzoGraphicalObject* MainFrame::GetPageGraphicalObject(int index) const {
  const auto it = m_pages.find(index);
  return it == m_pages.end() ? nullptr : it->second.get();
}

void MainFrame::RequestFirstPageContext() {
  if (!m_notebook || m_pages.empty()) return;
  VoruzoView3D* view = GetPageView(0);
  ZenaraDental::VoruzoGraphicalObject* object = m_pages.begin()->second.get();
  if (view && object) ZenaraDental::RequestContext(view, object->GetContextFile());
}

VoruzoView3D* MainFrame::GetPageView(int index) const {
  if (!m_notebook || index < 0 || index >= static_cast<int>(m_notebook->GetPageCount())) return nullptr;
  return dynamic_cast<VoruzoView3D*>(m_notebook->GetPage(index));
}

VoruzoView3D* MainFrame::GetCurrentView() const {
  return m_notebook ? GetPageView(m_notebook->GetSelection()) : nullptr;
}

void MainFrame::OnPageChanged(wxAuiNotebookEvent& event) {
  if (!m_rebuilding && m_notebook->GetPageCount() > 0) {
    wxBusyCursor busy;
    if (VoruzoView3D* old = GetPageView(event.GetOldSelection())) old->DeactivateView();
    if (VoruzoView3D* view = GetPageView(event.GetSelection())) {
      view->ActivateView();
      VoruzoWndManager::GetInstance()->OnLayoutChanged(view->GetLayoutKind());
    }
  }
  event.Skip();
}

void MainFrame::ResetViewer() {
  // The analysis shown so far is written back before its pages go.
  RequestFirstPageContext();
  // The floating view shows the volume that is about to go.
  VoruzoWndManager::GetInstance()->CloseAllFrames();
  CreatePages();
  m_brightness->SetValue(50);
  m_contrast->SetValue(50);
  UpdatePatientInformation();
}

void MainFrame::OnMedicalObject() {
  // The pages' views took the object through their contexts.
  UpdatePatientInformation();
}

void MainFrame::LoadContext(const wxFileName& contextFile) {
  VoruzoView3D* view = GetCurrentView();
  if (!view || !contextFile.IsOk() || contextFile.GetFullName().empty()) return;
  const ZenaraDental::VoruzoParamContext context(contextFile);
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(view, ZenaraDental::kNotifyContext, &context);
}

void MainFrame::ActivateCurrentView() {
  if (VoruzoView3D* view = GetCurrentView()) view->ActivateView();
}

void MainFrame::UpdatePatientInformation() {
  const VoruzoMedicalObject* object = FindMedicalObject(AppManager::Get()->GetObjectName());
  const CVisuVolume* volume = AppManager::Get()->GetDisplayedVolume();
  if (!object || !volume) {
    m_informationText = _("No volume");
  } else {
    const MedicalObjectInfo info = GetMedicalObjectInfo(*object);
    wxString text = info.texts[MedicalObjectInfo::kPatient];
    if (!info.texts[MedicalObjectInfo::kIdentifier].empty())
      text += "\n" + info.texts[MedicalObjectInfo::kIdentifier];
    // A volume without a study date leaves the line out.
    if (!object->GetStudyDateTime().empty() && !info.texts[MedicalObjectInfo::kStudyDate].empty())
      text += "\n" + info.texts[MedicalObjectInfo::kStudyDate];
    const auto& d = volume->GetDimensions();
    text += wxString::Format("\n%d x %d x %d", d[0], d[1], d[2]);
    if (!info.texts[MedicalObjectInfo::kVoxelSize].empty())
      text += "\n" + info.texts[MedicalObjectInfo::kVoxelSize];
    m_informationText = text;
  }
  WrapPatientInformation();
}

void MainFrame::WrapPatientInformation() {
  // A line wider than the column (a long name, a date in the long form of some languages) is
  // broken at its spaces: the label's height then counts it twice, and the last line is not
  // cut off.
  m_information->SetLabel(m_informationText);
  const int width = m_toolsPanel->GetClientSize().x - 10;
  if (width > 0) m_information->Wrap(width);
  m_toolsPanel->Layout();
}

void MainFrame::ShowProgress(const wxString& text, double value) {
  if (auto* status = dynamic_cast<StatusBar*>(GetStatusBar()))
    status->OnMessage(StatusBar::kMainText, text, value);
}

void MainFrame::OnOpen(wxCommandEvent&) {
  const std::string& name = AppManager::Get()->GetObjectName();
  AppManager::Get()->ShowPatientDialog(name.empty() ? wxFileName() : wxFileName(wxString::FromUTF8(name)),
                                       wxFileName());
}

void MainFrame::OnBrightnessContrast(wxCommandEvent&) {
  // A change of the current page's context: its views apply it.
  if (VoruzoView3D* view = GetCurrentView()) {
    const ZenaraDental::VoruzoParamImageAdjustment adjustment(m_brightness->GetValue() / 100.0,
                                                              m_contrast->GetValue() / 100.0);
    ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(view, ZenaraDental::kNotifyImageAdjustment,
                                                             &adjustment);
  }
}

bool MainFrame::Show(bool show) {
  ZenaraDental::VoruzoConfig* config = ZenaraDental::VoruzoConfig::GetInstance();
  if (show) {
    double x = 0, y = 0, w = 0, h = 0, maximised = 0;
    const bool loaded = config->ReadDouble("/MainFrame/x", &x) && config->ReadDouble("/MainFrame/y", &y) &&
                        config->ReadDouble("/MainFrame/width", &w) &&
                        config->ReadDouble("/MainFrame/height", &h);
    if (loaded) {
      config->ReadDouble("/MainFrame/maximized", &maximised);
      Move(static_cast<int>(x), static_cast<int>(y));
      SetSize(w > kMinWidth && h > kMinHeight ? wxSize(static_cast<int>(w), static_cast<int>(h))
                                              : wxSize(kMinWidth, kMinHeight));
    }
    const bool result = wxFrame::Show(true);
    Maximize(loaded && maximised != 0);
    Update();
    return result;
  }
  const bool result = wxFrame::Show(false);
  const wxRect rect = GetRect();
  const bool restored = !IsMaximized() && !IsIconized();
  config->WriteDouble("/MainFrame/x", IsIconized() ? 0 : rect.x);
  config->WriteDouble("/MainFrame/y", IsIconized() ? 0 : rect.y);
  config->WriteDouble("/MainFrame/width", restored ? rect.width : kMinWidth);
  config->WriteDouble("/MainFrame/height", restored ? rect.height : kMinHeight);
  config->WriteDouble("/MainFrame/maximized", IsMaximized() ? 1 : 0);
  return result;
}

void MainFrame::OnClose(wxCloseEvent& event) {
  RequestFirstPageContext();
  Show(false);  // saves the geometry
  // The views leave the displayed volume before the application releases it.
  if (VoruzoCanvas3D* canvas = VoruzoCanvas3D::PeekSharedCanvas()) canvas->ClearLayout();
  VoruzoWndManager::GetInstance()->SetFramesKeepOpen(false);
  VoruzoWndManager::GetInstance()->CloseAllFrames();
  event.Skip();
}

}  // namespace Voruzo
