#include "gui/views/Canvas3D.h"

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "gui/canvas/PlainVisuScene.h"
#include "gui/canvas/VtkGLPanel.h"
#include "gui/layout/CanvasLayout.h"
#include "gui/layout/LayoutManager.h"
#include "gui/shell/Arts.h"
#include "gui/views/ViewContainer.h"
#include "gui/views/ViewKinds.h"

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
}

VoruzoCanvas3D::~VoruzoCanvas3D() {
  ClearLayout();
  m_canvasLayout.reset();
  if (g_sharedCanvas == this) g_sharedCanvas = nullptr;
}

VoruzoCanvas3D* VoruzoCanvas3D::GetSharedCanvas(wxWindow* parent) {
  if (!g_sharedCanvas) g_sharedCanvas = new VoruzoCanvas3D(parent, 0x5F);
  return g_sharedCanvas;
}

VoruzoCanvas3D* VoruzoCanvas3D::PeekSharedCanvas() { return g_sharedCanvas; }

void VoruzoCanvas3D::ClearLayout() {
  if (m_scene)
    for (VoruzoViewContainer* c : GetViewContainers(this)) m_scene->DetachView(c->GetViewWindow());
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
      if (m_scene) {
        const LoadedVolume& v = m_scene->GetVolume();
        const double dims[3] = {double(v.dimensions[0]), double(v.dimensions[1]), double(v.dimensions[2])};
        container->SetVolumeExtent(&dims[0], &dims[1], &dims[2]);
        container->SetVolumeSpacing(&v.spacing[0], &v.spacing[1], &v.spacing[2]);
      }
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
  AttachScene();
  return ok;
}

void VoruzoCanvas3D::AttachScene() {
  for (VoruzoViewContainer* c : GetViewContainers(this)) {
    if (!m_scene) continue;
    if (PlainVisuScene::CanShow(c->GetViewKind())) {
      m_scene->AttachView(c->GetViewWindow(), c->GetViewKind());
    } else {
      c->ShowPlaceholder(_("This view needs the dental arch: not available yet"));
    }
  }
  ApplyPendingSettings();
}

void VoruzoCanvas3D::SetScene(PlainVisuScene* scene) {
  if (m_scene == scene) return;
  if (m_scene)
    for (VoruzoViewContainer* c : GetViewContainers(this)) m_scene->DetachView(c->GetViewWindow());
  m_scene = scene;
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
  if (!m_scene) return;
  if (m_adjustment.changed) {
    m_scene->SetBrightnessContrast(m_adjustment.brightness, m_adjustment.contrast);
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
