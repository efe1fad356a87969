#include "gui/shell/MainFrame.h"

#include <algorithm>

#include "appcore/bridge/VoruzoVisuNotificationHandler.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/aui/dockart.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "gui/shell/AppManager.h"
#include "gui/shell/AUITabArt.h"
#include "gui/shell/ApplicationIcon.h"
#include "gui/shell/Arts.h"
#include "gui/shell/PatientDialog.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/gallery/ImageGallery.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/CanvasVisuLibrary.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "gui/shell/StatusBar.h"
#include "gui/tools/Tool3DView.h"
#include "gui/tools/ToolAdjustment.h"
#include "gui/tools/ToolBase.h"
#include "gui/tools/ToolFunction.h"
#include "gui/tools/ToolExport.h"
#include "gui/tools/ToolInformation.h"
#include "widgets/advanced/ScrolledWin.h"
#include "widgets/basics/Panel.h"
#include "widgets/basics/StaticText.h"
#include "widgets/basics/ToggleButton.h"
#include "appcore/access/AccessController.h"
#include "appcore/config/VoruzoConfig.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamContext.h"
#include "appcore/params/VoruzoParamWnd.h"
#include "appcore/params/VoruzoParameters.h"

namespace Voruzo {

namespace {

enum { kIdSwapWheel = wxID_HIGHEST + 201, kIdSwapLeftButton };

// The panels of the tools column, in column order, by their key in the access tables: each is
// made only when the user's mode holds its key.
struct ToolPanelRow {
  int key;
  VoruzoDesign::ToolBase* (*create)(wxWindow* parent);
};
const ToolPanelRow kToolPanels[] = {
    {VoruzoCore::kPanelAdjustment, [](wxWindow* parent) -> VoruzoDesign::ToolBase* { return new ToolAdjustment(parent); }},
    {VoruzoCore::kPanelFunction, [](wxWindow* parent) -> VoruzoDesign::ToolBase* { return new ToolFunction(parent); }},
    {VoruzoCore::kPanelExport, [](wxWindow* parent) -> VoruzoDesign::ToolBase* { return new ToolExport(parent); }},
};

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

}  // namespace

wxString PageCaptionOfLayout(int layoutKind) {
  for (const PageRow& page : kPages)
    if (page.layoutKind == layoutKind) return wxGetTranslation(page.caption);
  return wxString();
}

namespace {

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
const int kGalleryMinHeight = 157;

// The arrow points to where a click sends the strip: right to show it, left to hide it.
void SetGalleryToggleBitmap(ZediduGUIFramework::Basics::ToggleButton* toggle, bool shown) {
  const wxBitmap arrow =
      wxArtProvider::GetBitmap(shown ? "wxART_ARROWLEFTN" : "wxART_ARROWRIGHTN", "wxART_OTHER_C");
  toggle->m_bitmapNormal = arrow;
  toggle->m_bitmapHover = arrow;
  toggle->m_bitmapSelected = arrow;
  toggle->m_bitmapDisabled = arrow;
  toggle->UpdateBitmaps();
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
  // The notebook and the gallery strip stand in the views' background, as the user set it.
  ZenaraDental::VoruzoParamColors colours;
  colours.Load(wxString());
  const wxColour background = colours.Get(ZenaraDental::VoruzoParamColors::Background3D);
  m_notebook->SetBackgroundColour(background);
  // Where the page does not cover the notebook yet (the window grown, the page not placed again
  // until the notebook has painted), the notebook shows the views' background, not the light
  // grey of its panes' art.
  if (wxAuiDockArt* art = m_notebook->GetAuiManager().GetArtProvider())
    art->SetColour(wxAUI_DOCKART_BACKGROUND_COLOUR, background);
  m_notebook->SetArtProvider(new VoruzoDesign::AUITabArt(GetLayoutDirection()));
  sizer->Add(m_notebook, 1, wxEXPAND | wxALL, 0);
  m_gallery = new ImageGallery(m_viewsPanel);
  m_gallery->SetSizeHints(wxSize(0, kGalleryMinHeight));
  m_gallery->SetBackgroundColour(background);
  m_gallery->Hide();
  sizer->Add(m_gallery, 0, wxEXPAND | wxALL, 0);
  m_viewsPanel->SetSizer(sizer);
  m_splitter->SplitVertically(m_toolsPanel, m_viewsPanel, 195);

  CreateToolColumn();
  CreatePages();
  // Floating view frames make their 3D views' integrated tools here too.
  VoruzoWndManager::GetInstance()->SetIntegratedToolsCreator(this);
  SetIcons(VoruzoDesign::GetApplicationIcons());
  CreateShortcuts();
  // The library tells what it applied to a volume (its window, its 3D rendering) while the volume
  // loads, before any view of it is shown: the bridge that hears it is there from the start.
  ZenaraDental::VoruzoVisuNotificationHandler::GetInstance();

  SetStatusBar(new StatusBar(this));
  Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
  Bind(wxEVT_CHAR_HOOK, &MainFrame::OnCharHook, this);
  Bind(wxEVT_SIZE, &MainFrame::OnSize, this);
  Bind(wxEVT_ACTIVATE, &MainFrame::OnActivate, this);
}

MainFrame::~MainFrame() {
  VoruzoWndManager::ForgetIntegratedToolsCreator(this);
  if (m_notebook) m_notebook->Unbind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
  // The views hold their contexts by plain pointer: they go first.
  DeletePages();
  if (AppManager::Get()->GetMainFrame() == this) AppManager::Get()->SetMainFrame(nullptr);
}

void MainFrame::CreateToolColumn() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_toolsPanel->SetSizer(sizer);
  m_information = new ToolInformation(m_toolsPanel);
  sizer->Add(m_information, 0, wxEXPAND | wxALL, 5);

  m_toolColumn = new ZediduGUIFramework::Advanced::ScrolledWin(m_toolsPanel, "ScrolledWin");
  m_toolColumn->GetInner()->SetScrollRate(5, 5);
  m_toolColumn->SetBackgroundColour(m_toolsPanel->GetBackgroundColour());
  sizer->Add(m_toolColumn, 1, wxEXPAND | wxALL, 1);
  auto* column = new wxBoxSizer(wxVERTICAL);
  m_toolColumn->GetInner()->SetSizer(column);

  const VoruzoCore::AccessController* access = VoruzoCore::AccessController::GetInstance();
  for (const ToolPanelRow& row : kToolPanels) {
    if (!row.create || !access->HasPanel(VoruzoCore::kPage4Views, row.key)) continue;
    VoruzoDesign::ToolBase* tool = row.create(m_toolColumn->GetInner());
    column->Add(tool, 0, wxEXPAND | wxALL, 5);
    tool->m_toolNotificationHandler = this;
    m_tools[row.key] = tool;
  }
  CreateGalleryToggle(sizer);
  m_toolsPanel->Layout();
  m_toolColumn->FitInside();
}

void MainFrame::CreateGalleryToggle(wxSizer* toolsSizer) {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  auto* strip = new ZediduGUIFramework::Basics::Panel(m_toolsPanel, 0x8000C, "Panel");
  strip->SetBackgroundColour(arts->GetPanelColour());
  strip->SetBackgroundImage(arts->GetGreyPanel());
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  auto* label = new ZediduGUIFramework::Basics::StaticText(
      strip, wxID_ANY, "Gallery", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE, "StaticText");
  label->SetFont(arts->GetFont());
  label->SetForegroundColour(arts->GetTextColour());
  label->SetBackgroundColour(*wxBLACK);
  sizer->Add(label, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_galleryToggle = new ZediduGUIFramework::Basics::ToggleButton(
      strip, wxID_ANY, ">>", wxDefaultPosition, wxSize(16, 16), 0, wxDefaultValidator, "check");
  SetGalleryToggleBitmap(m_galleryToggle, false);
  m_galleryToggle->SetToolTip(_("Toggle Gallery"));
  sizer->Add(m_galleryToggle, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  strip->SetSizer(sizer);
  strip->Layout();
  m_galleryToggle->Bind(wxEVT_TOGGLEBUTTON, &MainFrame::OnGalleryToggle, this);
  toolsSizer->Add(strip, 0, wxEXPAND | wxALL, 5);
}

void MainFrame::ShowGallery(bool show) {
  if (!m_gallery || m_gallery->IsShown() == show) return;
  m_gallery->Show(show);
  if (m_galleryToggle) {
    m_galleryToggle->SetValue(show);
    SetGalleryToggleBitmap(m_galleryToggle, show);
  }
  m_viewsPanel->Layout();
}

void MainFrame::OnGalleryToggle(wxCommandEvent& event) { ShowGallery(event.GetInt() != 0); }

VoruzoDesign::ToolBase* MainFrame::GetTool(int key) const {
  const auto it = m_tools.find(key);
  return it == m_tools.end() ? nullptr : it->second;
}

void MainFrame::OnToolSizeChanged() {
  if (!m_toolColumn) return;
  m_toolColumn->GetInner()->Layout();
  m_toolColumn->FitInside();
  m_toolColumn->Refresh();
}

void MainFrame::ConnectToolsToPage(int index) {
  const auto page = m_pages.find(index);
  if (page == m_pages.end() || !page->second) return;
  if (m_information) m_information->ConnectTo(page->second.get());
  for (const auto& tool : m_tools)
    if (auto* handler = dynamic_cast<ZenaraDental::VoruzoNotificationHandlerDefault*>(tool.second))
      handler->ConnectTo(page->second.get());
}

bool MainFrame::CreateIntegratedTools(wxWindow* window, int value) {
  if (!m_notebook || !window) return false;
  if (m_pages.find(m_notebook->GetSelection()) == m_pages.end()) return false;
  auto* strip = new Tool3DView(window);
  strip->m_value = value;
  // The strip reports to the 3D view whose container holds the window.
  if (auto* container = dynamic_cast<VoruzoViewContainer*>(window->GetParent()))
    strip->m_viewHandler = container->GetIntegratedToolsHandler();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(strip, 0, wxEXPAND | wxALL, 0);
  window->SetSizer(sizer);
  return true;
}

// GTK's text fields take Ctrl+A (select all) before the window sees the key: the shortcuts of the
// mouse settings are the frame's accelerators, which come first, and reach the settings as the
// application's key-down events.
void MainFrame::CreateShortcuts() {
  wxAcceleratorEntry entries[2];
  entries[0].Set(wxACCEL_CTRL, 'A', kIdSwapWheel);
  entries[1].Set(wxACCEL_CTRL, 'W', kIdSwapLeftButton);
  SetAcceleratorTable(wxAcceleratorTable(2, entries));
  Bind(wxEVT_MENU, &MainFrame::OnShortcut, this, kIdSwapWheel);
  Bind(wxEVT_MENU, &MainFrame::OnShortcut, this, kIdSwapLeftButton);
}

// Escape ends a creation under way wherever the keyboard is (a view, a button of the tools
// column): the object being drawn goes. Otherwise the key goes on as usual.
void MainFrame::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && AbandonCreation()) {
    wxLogMessage("Escape: the object being created was dropped");
    return;
  }
  event.Skip();
}

bool MainFrame::AbandonCreation() {
  VoruzoView3D* view = GetCurrentView();
  VoruzoCanvas3D* canvas = view ? view->GetCanvas() : nullptr;
  CanvasVisuLibrary* library = canvas ? canvas->GetVisuLibrary() : nullptr;
  return library && library->HasHandle() && library->AbandonCreation();
}

void MainFrame::OnShortcut(wxCommandEvent& event) {
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = event.GetId() == kIdSwapWheel ? 'A' : 'W';
  key.m_controlDown = true;
  key.SetEventObject(this);
  if (wxTheApp) wxTheApp->ProcessEvent(key);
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
  ConnectToolsToPage(0);
  m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
  m_rebuilding = false;
}

bool MainFrame::AddViewPage(std::unique_ptr<ZenaraDental::VoruzoGraphicalObject> graphicalObject,
                            int layoutKind, const wxString& caption) {
  if (!m_notebook || !graphicalObject) return false;
  auto* view = new VoruzoView3D(m_notebook, graphicalObject.get(), layoutKind, true, 0x5F,
                                wxID_ANY, "panel");
  view->SetIntegratedToolsCreator(this);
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

void MainFrame::RequestFirstPageContext(const wxString& consequence) {
  if (!m_notebook || m_pages.empty()) return;
  VoruzoView3D* view = GetPageView(0);
  ZenaraDental::VoruzoGraphicalObject* object = m_pages.begin()->second.get();
  if (!view || !object) return;
  const wxFileName file = object->GetContextFile();
  wxString why;
  wxFileName beside;
  if (ZenaraDental::RequestContext(view, file, &why, &beside)) {
    m_unsavedAnalysis.clear();
    if (beside.IsOk()) ShowAnalysisSavedBeside(file, beside);
    return;
  }
  // The user believes the work kept: say it is not, once while the same analysis fails alike (a
  // box at every write would come back for as long as the disk stays full). A caller whose own
  // work the failure changes (a disc made without the plan on screen) has it said every time.
  const wxString failure = file.GetFullPath() + "\n" + why;
  if (failure == m_unsavedAnalysis && consequence.empty()) return;
  m_unsavedAnalysis = failure;
  ShowAnalysisNotSaved(consequence.empty() ? why : why.empty() ? consequence : why + "\n" + consequence);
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
      ConnectToolsToPage(event.GetSelection());
      view->ActivateView();
      VoruzoWndManager::GetInstance()->OnLayoutChanged(view->GetLayoutKind());
    }
  }
  event.Skip();
}

void MainFrame::ResetViewer() {
  // An object still being drawn goes first, its end told: the views going with the volume say
  // nothing, and the status bar would go on saying that a creation is under way.
  if (AbandonCreation()) wxLogMessage("ResetViewer: the object being created was dropped");
  // The analysis shown so far is written back before its pages go.
  RequestFirstPageContext();
  // The objects lists of the function panel are emptied here, before their objects go.
  if (auto* function = dynamic_cast<ToolFunction*>(GetTool(VoruzoCore::kPanelFunction))) function->ClearObjectLists();
  // The floating view shows the volume that is about to go.
  VoruzoWndManager::GetInstance()->CloseAllFrames();
  CreatePages();
}

void MainFrame::OnMedicalObject() {
  // The pages' views and the tool panels took the object through their contexts; the panels
  // may have grown.
  OnToolSizeChanged();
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


namespace {

const char kGeometryKey[] = "MainFrame";

// The geometry kept before it went with the other windows' under "/Wnd Manager": still honoured
// until the window is next closed.
bool LoadEarlierGeometry(ZenaraDental::VoruzoParamWnd& geometry) {
  ZenaraDental::VoruzoConfig* config = ZenaraDental::VoruzoConfig::GetInstance();
  double x = 0, y = 0, w = 0, h = 0, maximised = 0;
  if (!config->ReadDouble("/MainFrame/x", &x) || !config->ReadDouble("/MainFrame/y", &y) ||
      !config->ReadDouble("/MainFrame/width", &w) || !config->ReadDouble("/MainFrame/height", &h))
    return false;
  config->ReadDouble("/MainFrame/maximized", &maximised);
  geometry = ZenaraDental::VoruzoParamWnd(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                                          static_cast<int>(h), maximised != 0);
  return true;
}

}  // namespace

bool MainFrame::Show(bool show) {
  if (show) {
    ZenaraDental::VoruzoParamWnd geometry;
    const bool loaded = geometry.Load(kGeometryKey) || LoadEarlierGeometry(geometry);
    if (loaded) {
      Move(geometry.m_x, geometry.m_y);
      wxSize size = geometry.m_width > kMinWidth && geometry.m_height > kMinHeight
                        ? wxSize(geometry.m_width, geometry.m_height)
                        : wxSize(kMinWidth, kMinHeight);
      // A size kept on a larger screen fits the work area of this one (never below the least
      // size the window has); its place is brought on screen once the window is.
      const int index = wxDisplay::GetFromPoint(wxPoint(geometry.m_x, geometry.m_y));
      const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
      if (!area.IsEmpty())
        size = wxSize(std::max(kMinWidth, std::min(size.x, area.width)),
                      std::max(kMinHeight, std::min(size.y, area.height)));
      SetSize(size);
    } else {
      // A first start: centred on the screen. A window manager that places a window before the
      // toolkit has given it its size would otherwise put its corner in the middle of the screen.
      CentreOnScreen();
    }
    m_placeWhenShown = true;
    m_placedAt = GetPosition();
    const bool result = wxFrame::Show(true);
    Maximize(loaded && geometry.m_maximised);
    Update();
    return result;
  }
  const bool result = wxFrame::Show(false);
  const wxRect rect = GetRect();
  const bool restored = !IsMaximized() && !IsIconized();
  ZenaraDental::VoruzoParamWnd(IsIconized() ? 0 : rect.x, IsIconized() ? 0 : rect.y,
                               restored ? rect.width : kMinWidth, restored ? rect.height : kMinHeight,
                               IsMaximized())
      .Save(kGeometryKey);
  return result;
}

void MainFrame::KeepOnScreen() {
  if (!IsShown() || IsMaximized() || IsIconized()) return;
  // A window manager that places new windows itself (openbox puts them in the free corner)
  // ignores the position asked before the window was mapped, the kept one as the centred one:
  // asked again once it is, it holds.
  if (m_placeWhenShown) {
    m_placeWhenShown = false;
    // (Where it was centred with its own size: the toolkit's size of a window just mapped may
    // not be its size yet. The toolkit still holds that place as the window's own and would
    // ask nothing for it: one pixel aside first.)
    Move(m_placedAt + wxPoint(1, 0));
    Move(m_placedAt);
  }
  const wxRect area = wxDisplay(static_cast<const wxWindow*>(this)).GetClientArea();
  const wxRect rect = GetRect();
  if (area.IsEmpty() || area.Contains(rect)) return;
  Move(std::clamp(rect.x, area.x, std::max(area.x, area.GetRight() + 1 - rect.width)),
       std::clamp(rect.y, area.y, std::max(area.y, area.GetBottom() + 1 - rect.height)));
}

// The toolkit lays the window's panes out within its size allocation of the client area, and
// places the status bar only once that returns. The notebook's tab control has the whole window
// painted at each step of that layout (before it places its pages, and again after), the views
// drawing their frames there: a maximised window kept its old status bar over the views, and
// the views their old frames, for seconds. Frozen, the notebook places its pages once, as it is
// thawed; the canvases are painted once the rest of the window is, and their views then draw
// once, at their new sizes.
void MainFrame::OnSize(wxSizeEvent&) {
  // Restored from maximised, the window goes back to its last normal place, on screen (after a
  // start in the maximised state, the place it was kept at).
  if (IsMaximized()) {
    m_wasMaximised = true;
  } else if (m_wasMaximised && !IsIconized()) {
    m_wasMaximised = false;
    CallAfter([this] { KeepOnScreen(); });
  }
  VtkGLPanel::PaintsLater later;
  Freeze();
  Layout();
  Thaw();
}

void MainFrame::OnActivate(wxActivateEvent& event) {
  // A window coming above (the dialog a click on a button opened: the implant library, the
  // print dialog, the start dialog) leaves the tool tip of the control under the pointer on the
  // screen above it, where it stays while the pointer rests: the tip is taken down (and kept for
  // the next time the pointer comes).
  if (!event.GetActive()) {
    for (wxWindow* w = wxFindWindowAtPoint(wxGetMousePosition()); w && !w->IsTopLevel(); w = w->GetParent()) {
      if (!w->GetToolTip()) continue;
      if (wxGetTopLevelParent(w) != this) break;
      const wxString tip = w->GetToolTipText();
      w->UnsetToolTip();
      w->SetToolTip(tip);
      break;
    }
  }
  event.Skip();
}

namespace {

// Whether the window may close though an arch or a canal is being drawn, which goes with it: the
// user is asked, and keeps drawing unless the answer is Yes. True when none is being drawn.
bool MayDropDrawingAtClose(const ToolFunction* tools) {
  const int family = tools ? tools->GetDrawnFamily() : 0;
  wxString drawn;
  if (family == ZenaraDental::kObjectKindResample)
    drawn = _("The arch being drawn is not finished: it is dropped when the window closes.");
  else if (family == ZenaraDental::kObjectKindRootCanal)
    drawn = _("The canal being drawn is not finished: it is dropped when the window closes.");
  else
    return true;
  return ZenaraDental::ShowMessageBox(drawn + "\n" + _("Do you want to close the window?"), _("Message"),
                                      wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

}  // namespace

void MainFrame::OnClose(wxCloseEvent& event) {
  if (event.CanVeto() && !MayDropDrawingAtClose(dynamic_cast<ToolFunction*>(GetTool(VoruzoCore::kPanelFunction)))) {
    event.Veto();
    return;
  }
  RequestFirstPageContext();
  Show(false);  // saves the geometry
  // The views leave the displayed volume before the application releases it.
  if (VoruzoCanvas3D* canvas = VoruzoCanvas3D::PeekSharedCanvas()) canvas->ClearLayout();
  VoruzoWndManager::GetInstance()->SetFramesKeepOpen(false);
  VoruzoWndManager::GetInstance()->CloseAllFrames();
  event.Skip();
}

}  // namespace Voruzo
