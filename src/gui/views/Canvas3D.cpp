#include "gui/views/Canvas3D.h"

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "gui/canvas/CanvasLayoutViews.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/CanvasLayout.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/Arts.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/VisuLayout.h"

namespace {
VoruzoCanvas3D* g_sharedCanvas = nullptr;

const char* const kPipelineTexts[] = {"PL_NONE", "PL_3D", "PL_2D",  "PL_X",    "PL_Y",
                                      "PL_Z",    "PL_A",  "PL_B",   "PL_C",    "PL_PANO",
                                      "PL_PATH", "PL_O1", "PL_O2",  "PL_O3"};
}  // namespace

int PipelineTypeFromText(const std::string& text) {
  for (int i = 0; i < static_cast<int>(sizeof kPipelineTexts / sizeof kPipelineTexts[0]); ++i)
    if (text == kPipelineTexts[i]) return i;
  return PL_NONE;
}

bool ParseLayoutDescription(const std::string& text, std::string& layoutType,
                            std::vector<LayoutViewInfo>& views) {
  views.clear();
  layoutType.clear();
  if (text.empty()) return false;
  wxStringInputStream in(wxString::FromUTF8(text));
  wxXmlDocument document;
  {
    wxLogNull quiet;
    if (!document.Load(in) || !document.GetRoot()) return false;
  }
  if (document.GetRoot()->GetName() != "LayoutDescription") return false;
  for (wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
    if (node->GetName() == "LayoutType") layoutType = node->GetAttribute("type").utf8_str();
    if (node->GetName() != "Group") continue;
    for (wxXmlNode* view = node->GetChildren(); view; view = view->GetNext()) {
      if (view->GetName() != "View") continue;
      LayoutViewInfo info;
      info.pipelineType = PipelineTypeFromText(std::string(view->GetAttribute("type").utf8_str()));
      view->GetAttribute("posX", "0").ToCDouble(&info.posX);
      view->GetAttribute("posY", "0").ToCDouble(&info.posY);
      view->GetAttribute("sizeX", "0").ToCDouble(&info.sizeX);
      view->GetAttribute("sizeY", "0").ToCDouble(&info.sizeY);
      views.push_back(info);
    }
  }
  return !views.empty();
}

VoruzoCanvas3D::VoruzoCanvas3D(wxWindow* parent, int containerOptions)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxNO_BORDER | wxCLIP_CHILDREN, "VoruzoCanvas3D"),
      m_containerOptions(containerOptions) {
  SetBackgroundColour(VoruzoDesign::Arts::GetInstance()->GetBackground3D());
  m_canvasLayout.reset(new VoruzoCore::CanvasLayout::wxCanvasLayout(this));
  m_views.reset(new CanvasLayoutViews(this));
}

VoruzoCanvas3D::~VoruzoCanvas3D() {
  ClearLayout();
  m_views.reset();
  m_canvasLayout.reset();
  if (g_sharedCanvas == this) g_sharedCanvas = nullptr;
}

VoruzoCanvas3D* VoruzoCanvas3D::GetSharedCanvas(wxWindow* parent) {
  if (!g_sharedCanvas) g_sharedCanvas = new VoruzoCanvas3D(parent, 0x5F);
  return g_sharedCanvas;
}

VoruzoCanvas3D* VoruzoCanvas3D::PeekSharedCanvas() { return g_sharedCanvas; }

void VoruzoCanvas3D::ClearLayout() {
  // The library's views go before the canvases they draw in.
  if (m_views) m_views->SetDescription(std::string(), {});
  if (m_canvasLayout) m_canvasLayout->Clear();
  RemoveViewContainers(this, true);
  m_layoutBuilt = false;
}

bool VoruzoCanvas3D::SetLayout(int layoutKind, bool force) {
  if (layoutKind == m_layoutKind && m_layoutBuilt && !force) return true;
  Freeze();
  ClearLayout();
  m_layoutKind = layoutKind;
  const std::string text =
      VoruzoCore::CanvasLayout::LayoutManager::GetInstance()->GetLayoutDescription(layoutKind);
  std::string layoutType;
  std::vector<LayoutViewInfo> views;
  std::vector<VtkGLPanel*> panels;
  bool ok = ParseLayoutDescription(text, layoutType, views);
  if (ok) {
    for (const LayoutViewInfo& view : views) {
      ViewContainerCreationRecord record;
      record.viewKind = GetLayoutViewKind(view.pipelineType, layoutKind);
      record.layoutKind = layoutKind;
      record.toolBarHandler = m_toolBarHandler;
      record.parent = this;
      record.windowId = record.viewKind;
      record.containerOptions = m_containerOptions;
      VoruzoViewContainer* container = CreateViewContainer(record);
      if (!container) {
        ok = false;
        break;
      }
      container->SetRectPercent(&view.posX, &view.posY, &view.sizeX, &view.sizeY);
      panels.push_back(container->GetViewWindow());
    }
  }
  if (!ok) wxLogMessage("VoruzoCanvas3D::SetLayout CVisuLayout::CreateLayout false");
  m_canvasLayout->Clear();
  for (VoruzoViewContainer* c : GetViewContainers(this)) {
    double l, t, w, h;
    c->GetRectPercent(&l, &t, &w, &h);
    m_canvasLayout->Add(c, l, t, w, h);
  }
  m_canvasLayout->DoLayout();
  Thaw();
  m_layoutBuilt = ok;
  if (ok) m_views->SetDescription(text, panels);
  AttachVolume();
  return ok;
}

namespace {
// Views that need the dental arch, which nothing provides yet.
bool NeedsArch(int viewKind) {
  return viewKind == kViewKindPanoramic || viewKind == kViewKindOblique || viewKind == kViewKind3DPano;
}
}  // namespace

void VoruzoCanvas3D::AttachVolume() {
  if (!m_volume || !m_layoutBuilt) return;
  for (VoruzoViewContainer* c : GetViewContainers(this)) {
    const auto& d = m_volume->GetDimensions();
    const auto& s = m_volume->GetSpacing();
    const double dims[3] = {double(d[0]), double(d[1]), double(d[2])};
    c->SetVolumeExtent(&dims[0], &dims[1], &dims[2]);
    c->SetVolumeSpacing(&s[0], &s[1], &s[2]);
    if (NeedsArch(c->GetViewKind()))
      c->ShowPlaceholder(_("This view needs the dental arch: not available yet"));
  }
  if (!m_views->SetVolume(m_volume))
    wxLogMessage("VoruzoCanvas3D::AttachVolume the views could not show the volume");
  ApplyPendingSettings();
}

void VoruzoCanvas3D::SetVolume(CVisuVolume* volume) {
  if (m_volume == volume) return;
  m_views->SetVolume(nullptr);
  m_volume = volume;
  if (m_layoutBuilt) SetLayout(m_layoutKind, true);
}

void VoruzoCanvas3D::SetToolBarHandler(VoruzoViewToolBarNotificationHandler* handler) {
  m_toolBarHandler = handler;
  SetViewContainersToolBarHandler(this, handler);
}

bool VoruzoCanvas3D::SetBrightnessContrast(double brightness, double contrast, bool apply) {
  if (brightness != m_adjustment.brightness || contrast != m_adjustment.contrast) {
    m_adjustment.brightness = brightness;
    m_adjustment.contrast = contrast;
    m_adjustment.changed = true;
  }
  if (apply) ApplyPendingSettings();
  return true;
}

void VoruzoCanvas3D::ApplyPendingSettings() {
  if (!m_volume) return;
  if (m_adjustment.changed) {
    CVisuInterface::SetContrast(m_volume, m_adjustment.contrast / 100.0, false, false);
    CVisuInterface::SetBrightness(m_volume, m_adjustment.brightness / 100.0, true, false);
    wxLogMessage("CVisuInterface::SetBrightness %f", m_adjustment.brightness);
    wxLogMessage("CVisuInterface::SetContrast %f", m_adjustment.contrast);
    m_adjustment.changed = false;
  }
}

std::vector<VoruzoViewContainer*> VoruzoCanvas3D::GetContainers() const {
  return GetViewContainers(const_cast<VoruzoCanvas3D*>(this));
}

VoruzoViewContainer* VoruzoCanvas3D::GetContainer(int viewKind) const {
  for (VoruzoViewContainer* c : GetContainers())
    if (c->GetViewKind() == viewKind) return c;
  return nullptr;
}

bool VoruzoCanvas3D::HoldsPipelineWindow(const CPipelineWnd* window) const {
  const CVisuLayout* layout = m_views ? m_views->GetLayout() : nullptr;
  if (!window || !layout) return false;
  for (const CPipelineWnd* view : layout->GetViews())
    if (view == window) return true;
  return false;
}
