#include "gui/views/ViewContainer.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

#include "gui/canvas/VtkGLPanel.h"
#include "gui/shell/Arts.h"
#include "gui/views/ViewKinds.h"
#include "widgets/basics/Button.h"
#include <wx/artprov.h>

// The 24-pixel strip above a view: a painted background with the view's colour as a frame line
// and, for 2D views, a corner triangle; its controls are lined up from the right.
class VoruzoViewContainerToolBar : public wxPanel {
 public:
  VoruzoViewContainerToolBar(wxWindow* parent, const wxString& title)
      : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 24), wxTAB_TRAVERSAL | wxCLIP_CHILDREN,
                "VoruzoViewContainerToolBar"),
        m_title(title) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetSizer(new wxBoxSizer(wxHORIZONTAL));
    GetSizer()->AddStretchSpacer(1);
    Bind(wxEVT_PAINT, &VoruzoViewContainerToolBar::OnPaint, this);
  }
  void AddControl(wxWindow* control, int gap) {
    GetSizer()->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    Layout();
  }
  void SetColours(const wxColour& frame, const wxColour& background) {
    m_frame = frame;
    m_background = background;
    SetBackgroundColour(background);
    Refresh();
  }
  bool corner = true;

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBrush(wxBrush(m_background));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetPen(wxPen(m_frame, 2));
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    if (corner) {
      dc.SetBrush(wxBrush(m_frame));
      dc.SetPen(*wxTRANSPARENT_PEN);
      const wxPoint triangle[3] = {wxPoint(0, 0), wxPoint(14, 0), wxPoint(0, 14)};
      dc.DrawPolygon(3, triangle);
    }
    dc.SetFont(VoruzoDesign::Arts::GetInstance()->GetFont());
    dc.SetTextForeground(*wxWHITE);
    const wxSize text = dc.GetTextExtent(m_title);
    dc.DrawText(m_title, 18, (size.y - text.y) / 2);
  }
  wxString m_title;
  wxColour m_frame = *wxBLACK;
  wxColour m_background = *wxBLACK;
};

namespace {

enum ToolBarId { kIdMaximize = 0, kIdMinimize = 1, kIdFloating = 2 };

std::vector<VoruzoViewContainer*>& Registry() {
  static std::vector<VoruzoViewContainer*> registry;
  return registry;
}

wxString ViewTitle(int kind) {
  wxString label = GetViewKindLabel(kind);
  if (label.StartsWith("@")) label = label.Mid(1);  // no translation catalogue loaded
  return label;
}

}  // namespace

VoruzoViewContainer::VoruzoViewContainer(const ViewContainerCreationRecord& record)
    : wxPanel(record.parent, record.windowId, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxNO_BORDER,
              wxString("panel") + wxString::FromUTF8(GetViewKindKeyword(record.viewKind))),
      m_toolBarHandler(record.toolBarHandler),
      m_viewKind(record.viewKind),
      m_layoutKind(record.layoutKind) {
  m_toolBar = new VoruzoViewContainerToolBar(this, ViewTitle(m_viewKind));
  m_view = new VtkGLPanel(this, wxID_ANY, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_toolBar, 0, wxALL | wxEXPAND | wxFIXED_MINSIZE, 0);
  sizer->Add(m_view, 1, wxALL | wxEXPAND, 0);
  SetSizer(sizer);
  SetBackgroundColour(*wxBLACK);
  m_view->SetBackgroundColour(*wxBLACK);

  if (record.containerOptions & kContainerMaximize) {
    const bool multi = m_layoutKind < kLayoutSingle3D;
    auto* button = new ZediduGUIFramework::Basics::Button(m_toolBar, multi ? kIdMaximize : kIdMinimize);
    const wxString art = multi ? "wxART_MAXIMIZE" : "wxART_MINIMIZE";
    button->m_bitmapNormal = wxArtProvider::GetBitmap(art, "wxART_OTHER_C");
    button->m_bitmapHover = wxArtProvider::GetBitmap(art + "H", "wxART_OTHER_C");
    button->m_bitmapDisabled = button->m_bitmapNormal;
    button->UpdateBitmaps();
    button->SetToolTip(multi ? _("Maximize") : _("Minimize view"));
    m_toolBar->AddControl(button, 4);
  }
  if (record.containerOptions & kContainerDualScreen) {
    auto* button = new ZediduGUIFramework::Basics::Button(m_toolBar, kIdFloating);
    button->m_bitmapNormal = wxArtProvider::GetBitmap("wxART_MULTISCREENN", "wxART_OTHER_C");
    button->m_bitmapHover = wxArtProvider::GetBitmap("wxART_MULTISCREENH", "wxART_OTHER_C");
    button->m_bitmapDisabled = button->m_bitmapNormal;
    button->UpdateBitmaps();
    button->SetToolTip(_("Show this view in its own window"));
    m_toolBar->AddControl(button, 4);
  }
  Bind(wxEVT_BUTTON, &VoruzoViewContainer::OnToolBarButton, this);
}

VoruzoViewContainer::~VoruzoViewContainer() {
  auto& registry = Registry();
  std::replace(registry.begin(), registry.end(), this, static_cast<VoruzoViewContainer*>(nullptr));
}

void* VoruzoViewContainer::GetViewWindowHandle() const {
  return m_view ? reinterpret_cast<void*>(m_view->GetHandle()) : nullptr;
}

void VoruzoViewContainer::OnToolBarButton(wxCommandEvent& event) {
  if (!m_toolBarHandler) return;
  if (event.GetId() == kIdMaximize) m_toolBarHandler->OnViewToolBarSingleView(m_viewKind);
  else if (event.GetId() == kIdMinimize) m_toolBarHandler->OnViewToolBarRestoreLayout(m_viewKind);
  else if (event.GetId() == kIdFloating) m_toolBarHandler->OnViewToolBarFloatingView(m_viewKind);
  else event.Skip();
}

void VoruzoViewContainer::SetVolumeSpacing(const double*, const double*, const double*) {}
void VoruzoViewContainer::SetVolumeExtent(const double*, const double*, const double*) {}
void VoruzoViewContainer::UpdateColours() {}

void VoruzoViewContainer::SetRectPercent(const double* left, const double* top,
                                         const double* width, const double* height) {
  const double* values[4] = {left, top, width, height};
  for (int i = 0; i < 4; ++i) m_rect[i] = values[i] ? static_cast<int>(*values[i] * 100.0 + 0.5) : 0;
}

void VoruzoViewContainer::GetRectPercent(double* left, double* top, double* width,
                                         double* height) const {
  double* out[4] = {left, top, width, height};
  for (int i = 0; i < 4; ++i)
    if (out[i]) *out[i] = m_rect[i] / 100.0;
}

void VoruzoViewContainer::SetPixelSpacing(const double* spacing) {
  if (!spacing) return;
  m_pixelSpacing = *spacing;
  m_pixelSpacingKnown = *spacing != -1.0;
}

void VoruzoViewContainer::SetMaxThickness(const int* pixels) {
  if (pixels) m_maxThickness = *pixels;
}

void VoruzoViewContainer::RefreshView() {
  if (m_view) m_view->Refresh(true);
}

void VoruzoViewContainer::EnableToolBar(bool enable) {
  if (m_toolBar) m_toolBar->Enable(enable);
}

void VoruzoViewContainer::SetToolBarColours(const wxColour& frame, const wxColour& background) {
  if (m_toolBar) m_toolBar->SetColours(frame, background);
}

void VoruzoViewContainer::ShowPlaceholder(const wxString& text) {
  if (!m_placeholder) {
    m_view->Hide();
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER, "panel");
    panel->SetBackgroundColour(*wxBLACK);
    auto* label = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL, "staticText");
    label->SetForegroundColour(wxColour(160, 160, 160));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->AddStretchSpacer(1);
    sizer->Add(label, 0, wxALIGN_CENTER | wxALL, 10);
    sizer->AddStretchSpacer(1);
    panel->SetSizer(sizer);
    GetSizer()->Replace(m_view, panel);
    m_placeholder = panel;
    Layout();
  }
}

void VoruzoViewContainer::HidePlaceholder() {
  if (!m_placeholder) return;
  GetSizer()->Replace(m_placeholder, m_view);
  m_placeholder->Destroy();
  m_placeholder = nullptr;
  m_view->Show();
  Layout();
  m_view->Refresh();
}

Voruzo3DViewContainer::Voruzo3DViewContainer(const ViewContainerCreationRecord& record)
    : VoruzoViewContainer(record) {
  m_toolBar->corner = false;
  UpdateColours();
}

void Voruzo3DViewContainer::SetVolumeSpacing(const double*, const double*, const double*) {
  const double unset = -1.0;
  SetPixelSpacing(&unset);
}

void Voruzo3DViewContainer::SetVolumeExtent(const double*, const double*, const double*) {
  const int none = 0;
  SetMaxThickness(&none);
}

void Voruzo3DViewContainer::UpdateColours() {
  SetToolBarColours(wxColour(128, 128, 128), VoruzoDesign::Arts::GetInstance()->GetBackground3D());
}

Voruzo2DViewContainer::Voruzo2DViewContainer(const ViewContainerCreationRecord& record)
    : VoruzoViewContainer(record) {
  if (!ViewKindInMask(m_viewKind, kViewKindCrop1 | kViewKindCrop2 | kViewKindCrop3)) UpdateColours();
}

void Voruzo2DViewContainer::SetVolumeSpacing(const double* x, const double* y, const double* z) {
  double spacing = -1.0;
  switch (m_viewKind) {
    case kViewKindAxial: spacing = z ? *z : -1.0; break;
    case kViewKindCoronal: spacing = x ? *x : -1.0; break;
    case kViewKindSagittal: spacing = y ? *y : -1.0; break;
    case kViewKindOblique:
    case kViewKindPanoramic:
      spacing = x ? *x : -1.0;
      if (spacing > 0) {
        const int thickness = static_cast<int>(50.0 / spacing);
        SetPixelSpacing(&spacing);
        SetMaxThickness(&thickness);
        return;
      }
      break;
    case kViewKindOrient1: case kViewKindOrient2: case kViewKindOrient3:
      spacing = x ? *x : -1.0;
      break;
    default: break;
  }
  SetPixelSpacing(&spacing);
}

void Voruzo2DViewContainer::SetVolumeExtent(const double* x, const double* y, const double* z) {
  const double dx = x ? *x : 0, dy = y ? *y : 0, dz = z ? *z : 0;
  double extent = 0;
  switch (m_viewKind) {
    case kViewKindAxial: extent = dz; break;
    case kViewKindCoronal: extent = dy; break;
    case kViewKindSagittal: case kViewKindOblique: case kViewKindPanoramic: extent = dx; break;
    case kViewKindOrient1: case kViewKindOrient2: case kViewKindOrient3:
      extent = std::max(dx, std::max(dy, dz));
      break;
    default: break;
  }
  if (m_viewKind == kViewKindOblique || m_viewKind == kViewKindPanoramic) {
    if (m_maxThickness > 0) return;  // set from the spacing: at most 50 mm
  }
  const int thickness = static_cast<int>(extent);
  SetMaxThickness(&thickness);
}

void Voruzo2DViewContainer::UpdateColours() {
  const VoruzoDesign::Arts* arts = VoruzoDesign::Arts::GetInstance();
  wxColour frame = *wxBLACK;
  switch (m_viewKind) {
    case kViewKindAxial: case kViewKindOrient3: frame = arts->GetPlaneColour(2); break;
    case kViewKindCoronal: case kViewKindOrient2: frame = arts->GetPlaneColour(1); break;
    case kViewKindSagittal: case kViewKindOrient1: frame = arts->GetPlaneColour(0); break;
    case kViewKindOblique: frame = wxColour(64, 64, 128); break;
    case kViewKindPanoramic: frame = wxColour(255, 76, 76); break;
    case kViewKindCrop1: frame = arts->GetPlaneColour(0); break;
    case kViewKindCrop2: frame = arts->GetPlaneColour(1); break;
    case kViewKindCrop3: frame = arts->GetPlaneColour(2); break;
    default: break;
  }
  SetToolBarColours(frame, *wxBLACK);
}

VoruzoViewContainer* CreateViewContainer(const ViewContainerCreationRecord& record) {
  VoruzoViewContainer* container = nullptr;
  switch (record.viewKind) {
    case kViewKind3D: case kViewKind3DCrop: case kViewKind3DOrient: case kViewKind3DPano:
      container = new Voruzo3DViewContainer(record);
      break;
    case kViewKindAxial: case kViewKindCoronal: case kViewKindSagittal: case kViewKindPanoramic:
    case kViewKindOblique: case kViewKindCrop1: case kViewKindCrop2: case kViewKindCrop3:
    case kViewKindOrient1: case kViewKindOrient2: case kViewKindOrient3:
      container = new Voruzo2DViewContainer(record);
      break;
    default:
      return nullptr;
  }
  Registry().push_back(container);
  return container;
}

VoruzoViewContainer* FindViewContainerByWindow(void* nativeHandle) {
  for (VoruzoViewContainer* c : Registry())
    if (c && c->GetViewWindowHandle() == nativeHandle) return c;
  return nullptr;
}

void SetViewContainersToolBarHandler(wxWindow* canvas, VoruzoViewToolBarNotificationHandler* handler) {
  for (VoruzoViewContainer* c : Registry())
    if (c && c->GetParent() == canvas) c->SetToolBarHandler(handler);
}

int RefreshViewContainers(wxWindow* canvas, int mask) {
  int count = 0;
  for (VoruzoViewContainer* c : Registry()) {
    if (c && c->GetParent() == canvas && ViewKindInMask(c->GetViewKind(), mask)) {
      c->RefreshView();
      ++count;
    }
  }
  return count;
}

std::vector<VoruzoViewContainer*> GetViewContainers(wxWindow* canvas) {
  std::vector<VoruzoViewContainer*> out;
  for (VoruzoViewContainer* c : Registry())
    if (c && c->GetParent() == canvas) out.push_back(c);
  return out;
}

void RemoveViewContainers(wxWindow* canvas, bool destroy) {
  std::vector<VoruzoViewContainer*> copy;
  copy.swap(Registry());
  for (VoruzoViewContainer* c : copy) {
    if (!c) continue;
    if (c->GetParent() != canvas) {
      Registry().push_back(c);
    } else if (destroy) {
      c->Destroy();
    }
  }
}
