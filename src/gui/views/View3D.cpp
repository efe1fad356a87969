#include "gui/views/View3D.h"

#include <wx/sizer.h>

#include "gui/shell/AppManager.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParameters.h"

VoruzoView::VoruzoView(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize,
              wxNO_BORDER | wxCLIP_CHILDREN | wxTAB_TRAVERSAL, name) {
  if (parent) SetBackgroundColour(parent->GetBackgroundColour());
}

VoruzoView3D::VoruzoView3D(wxWindow* parent, int layoutKind, bool sharedCanvas,
                           int containerOptions, wxWindowID id, const wxString& name)
    : VoruzoView(parent, id, name),
      m_layoutKind(layoutKind),
      m_containerOptions(containerOptions),
      m_sharedCanvas(sharedCanvas) {
  SetSizer(new wxBoxSizer(wxVERTICAL));
  if (!m_sharedCanvas) {
    m_canvas = new VoruzoCanvas3D(this, m_containerOptions);
    GetSizer()->Add(m_canvas, 1, wxEXPAND);
  }
}

VoruzoView3D::~VoruzoView3D() {
  // The library's callbacks must not reach a view that is gone.
  if (auto* handler = ZenaraDental::VoruzoVisuNotificationHandler::GetExistingInstance())
    handler->ForgetView3DHandler(this);
  if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetToolBarHandler(nullptr);
}

VoruzoCanvas3D* VoruzoView3D::GetCanvas() const {
  if (!m_sharedCanvas) return m_canvas;
  // The shared canvas belongs to whichever view activated it last.
  VoruzoCanvas3D* shared = VoruzoCanvas3D::PeekSharedCanvas();
  return shared && shared->GetParent() == this ? shared : nullptr;
}

void VoruzoView3D::TakeCanvas() {
  if (!m_sharedCanvas) return;
  VoruzoCanvas3D* canvas = VoruzoCanvas3D::GetSharedCanvas(this);
  if (canvas->GetParent() != this) {
    // Its containers belong to another page's layout: drop them before moving the canvas.
    canvas->ClearLayout();
    if (wxWindow* old = canvas->GetParent()) {
      if (old->GetSizer()) old->GetSizer()->Detach(canvas);
    }
    canvas->Reparent(this);
  }
  if (!GetSizer()->GetItem(canvas)) GetSizer()->Add(canvas, 1, wxEXPAND);
  canvas->Show();
  Layout();
}

void VoruzoView3D::ActivateView() {
  m_active = true;
  TakeCanvas();
  VoruzoCanvas3D* canvas = GetCanvas();
  if (!canvas) return;
  canvas->SetToolBarHandler(this);
  // The view that holds the shared canvas receives the library's callbacks.
  if (m_sharedCanvas) ZenaraDental::VoruzoVisuNotificationHandler::GetInstance()->SetView3DHandler(this);
  canvas->SetVolume(Voruzo::AppManager::Get()->GetDisplayedVolume());
  m_singleView = false;
  canvas->SetLayout(m_layoutKind, true);
}

void VoruzoView3D::DeactivateView() { m_active = false; }

void VoruzoView3D::OnMedicalObject() {
  VoruzoCanvas3D* canvas = GetCanvas();
  if (!m_active || !canvas) return;
  canvas->SetVolume(Voruzo::AppManager::Get()->GetDisplayedVolume());
  canvas->SetLayout(m_singleView ? canvas->GetLayoutKind() : m_layoutKind, false);
}

void VoruzoView3D::SetLayoutKind(int layoutKind) {
  m_layoutKind = layoutKind;
  m_singleView = false;
  if (m_active && GetCanvas()) GetCanvas()->SetLayout(m_layoutKind, true);
}

void VoruzoView3D::OnViewToolBarSingleView(int viewKind) {
  if (!m_active || !GetCanvas()) return;
  m_singleView = true;
  const int kind = viewKind;
  // Run after the click: the button that sent it belongs to a container the rebuild destroys.
  CallAfter([this, kind] {
    if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetLayout(GetSingleViewLayoutKind(kind), false);
  });
}

void VoruzoView3D::OnViewToolBarRestoreLayout(int) {
  if (!m_active || !GetCanvas()) return;
  m_singleView = false;
  CallAfter([this] {
    if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetLayout(m_layoutKind, false);
  });
}

void VoruzoView3D::OnViewToolBarFloatingView(int viewKind) {
  const int layout = GetSingleViewLayoutKind(viewKind);
  if (layout == kLayoutNone) return;
  // After the click: opening the frame builds views and may re-target this page's canvas.
  CallAfter([layout] {
    ZenaraDental::VoruzoParameters parameters;
    parameters.Add(ZenaraDental::VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(layout));
    VoruzoWndManager::GetInstance()->OnCreateView(parameters);
  });
}
