#include "gui/views/FloatingFrame.h"

#include <wx/log.h>
#include <wx/sizer.h>

#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParameters.h"
#include "gui/views/View3D.h"
#include "gui/views/WndManager.h"

namespace {
const int kFloatingContainerOptions = 92;
}

VoruzoFloatingFrame::VoruzoFloatingFrame(wxWindow* parent, wxWindowID id, int layoutKind,
                                         const wxString& title, const wxPoint& position,
                                         const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, title, position, size, style | wxFRAME_FLOAT_ON_PARENT, name),
      m_layoutKind(layoutKind),
      m_graphicalObject(std::make_unique<ZenaraDental::VoruzoGraphicalObject>()),
      m_restoredRect(position, size) {
  // A view of its own, with a canvas of its own (not the notebook's shared one), showing the
  // frame's context: the values the context is given, and the requests of the other contexts of
  // the same volume, reach it as they reach a page's view.
  // The context starts on the frame's layout, which the view's activation then builds.
  const ZenaraDental::VoruzoParamMode3D mode(layoutKind);
  m_graphicalObject->SetMode3D(&mode, true);
  m_view = new VoruzoView3D(this, m_graphicalObject.get(), layoutKind, false,
                            kFloatingContainerOptions, wxID_ANY, "panel");
  // The first layout is built at activation: its 3D views get their integrated tools then.
  m_view->SetIntegratedToolsCreator(VoruzoWndManager::GetInstance()->GetIntegratedToolsCreator());
  m_view->ActivateView();
  // The library's notifications about the windows of this view come here too.
  ZenaraDental::VoruzoVisuNotificationHandler::GetInstance()->SetFloatingView3DHandler(m_view);
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(m_view, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);
  Layout();
  VoruzoWndManager::GetInstance()->AddFrame(this, m_graphicalObject.get());
  SetBackgroundColour(*wxBLACK);
  Bind(wxEVT_CLOSE_WINDOW, &VoruzoFloatingFrame::OnClose, this);
  Bind(wxEVT_SIZE, &VoruzoFloatingFrame::OnSize, this);
  Bind(wxEVT_MOVE, &VoruzoFloatingFrame::OnMove, this);
  Bind(wxEVT_ICONIZE, &VoruzoFloatingFrame::OnIconize, this);
  Bind(wxEVT_MAXIMIZE, &VoruzoFloatingFrame::OnMaximize, this);
}

VoruzoFloatingFrame::~VoruzoFloatingFrame() {
  VoruzoWndManager::GetInstance()->RemoveFrame(this);
  // The view (and its canvas, which shows the volume) goes before the context it belongs to.
  if (m_view) {
    m_view->Destroy();
    m_view = nullptr;
  }
  m_graphicalObject.reset();
}

void VoruzoFloatingFrame::SetParameters(const ZenaraDental::VoruzoParameters& parameters) {
  // The view rebuilds itself once, at the end of the set, with the set's layout (code 0).
  m_graphicalObject->SetParameters(parameters, false);
  if (ZenaraDental::VoruzoParameter* p = parameters.Find(ZenaraDental::VoruzoParameters::Mode3D)) {
    const ZenaraDental::VoruzoParamMode3D mode(*p);
    if (mode.m_mode != 22) SetLayoutKind(mode.m_mode);
  }
}

void VoruzoFloatingFrame::SetLayoutKind(int layoutKind) {
  m_layoutKind = layoutKind;
  if (m_view && m_view->GetLayoutKind() != layoutKind) m_view->SetLayoutKind(layoutKind);
}

void VoruzoFloatingFrame::ShowView(bool hide) {
  if (!m_view) return;
  m_view->Show(!hide);
  if (!hide) Layout();
}

void VoruzoFloatingFrame::OnClose(wxCloseEvent& event) {
  if (m_keepOpen) {
    if (event.CanVeto()) event.Veto();
    return;
  }
  if (GetParent()) GetParent()->SetFocus();
  Hide();
  // The contexts that follow this view's layout (the function tool's rows) hear it go.
  if (m_view) m_view->NotifyClosing();
  // Forgotten (and its geometry saved) now: the toolkit destroys the frame later.
  VoruzoWndManager::GetInstance()->RemoveFrame(this);
  if (m_view) {
    m_view->Destroy();
    m_view = nullptr;
  }
  Destroy();
}

void VoruzoFloatingFrame::OnSize(wxSizeEvent& event) {
  if (!IsMaximized() && !IsIconized()) {
    m_restoredRect = GetRect();
    wxLogMessage("VoruzoFloatingFrame::OnSize m_RestoredRect = (%d,%d,%d,%d)", m_restoredRect.x,
                 m_restoredRect.y, m_restoredRect.width, m_restoredRect.height);
  }
  event.Skip();
}

void VoruzoFloatingFrame::OnMove(wxMoveEvent& event) {
  if (!IsMaximized() && !IsIconized()) {
    m_restoredRect = GetRect();
  } else {
    m_restoredRect.SetPosition(GetPosition());
  }
  wxLogMessage("VoruzoFloatingFrame::OnMove m_RestoredRect = (%d,%d,%d,%d)", m_restoredRect.x,
               m_restoredRect.y, m_restoredRect.width, m_restoredRect.height);
  event.Skip();
}

void VoruzoFloatingFrame::OnIconize(wxIconizeEvent& event) {
  if (!event.IsIconized())
    if (auto* parent = dynamic_cast<wxTopLevelWindow*>(GetParent()))
      if (parent->IsIconized()) parent->Iconize(false);
  wxLogMessage("VoruzoFloatingFrame::OnIconize");
  event.Skip();
}

void VoruzoFloatingFrame::OnMaximize(wxMaximizeEvent& event) {
  wxLogMessage("VoruzoFloatingFrame::OnMaximize");
  event.Skip();
}
