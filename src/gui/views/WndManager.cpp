/*
 * Keeps one lazily created manager that opens, reuses and closes the floating view frame. A
 * request enters through OnCreateView, which reuses the first registered frame or creates one,
 * passes on the tools creator and the parameters, and ends in OnLayoutChanged. A layout change may
 * in turn call OnCreateView to switch the frame to another 3D kind. The map of frames changes only
 * in AddFrame and RemoveFrame, and RemoveFrame saves the geometry that loadFrameConfig restores
 * for a new frame.
 */
#include "gui/views/WndManager.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/log.h>

#include <memory>
#include <vector>

#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamWnd.h"
#include "appcore/params/VoruzoParameters.h"
#include "gui/shell/ApplicationIcon.h"
#include "gui/views/FloatingFrame.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewKinds.h"

namespace {

std::unique_ptr<VoruzoWndManager>& Instance() {
  static std::unique_ptr<VoruzoWndManager> instance;
  return instance;
}

// The kinds whose floating 3D view turns into another one when the main layout changes:
// (new main layout, floating kinds that change, the kind they become).
struct Retarget {
  int mainLayout;
  int from[2];
  int to;
};
const Retarget kRetargets[] = {
    {kLayout4Views, {kLayoutSingle3DOrient, kLayoutSingle3DPano}, kLayoutSingle3D},
    {kLayoutOrient, {kLayoutSingle3D, kLayoutSingle3DPano}, kLayoutSingle3DOrient},
    {kLayoutPanoramic3D, {kLayoutSingle3D, kLayoutSingle3DOrient}, kLayoutSingle3DPano},
};

}  // namespace

VoruzoWndManager* VoruzoWndManager::GetInstance() {
  if (!Instance()) Instance().reset(new VoruzoWndManager());
  return Instance().get();
}

// The manager goes, but the frames in its map are not deleted here. A later GetInstance starts
// again without frames or creator.
void VoruzoWndManager::DeleteInstance() { Instance().reset(); }

void VoruzoWndManager::ForgetIntegratedToolsCreator(VoruzoCore::IIntegratedToolsCreator* creator) {
  // Looks at Instance() directly, so that a creator going away does not bring a new manager into
  // being. A different creator set in the meantime is kept.
  if (Instance() && Instance()->m_creator == creator) Instance()->m_creator = nullptr;
}

// The parent is read once, at the first GetInstance call, so the main window should exist by then
// for new frames to become its children.
VoruzoWndManager::VoruzoWndManager()
    : m_parent(wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {}

void VoruzoWndManager::OnCreateView(const ZenaraDental::VoruzoParameters& parameters) {
  int layoutKind = kLayoutNone;
  if (ZenaraDental::VoruzoParameter* p = parameters.Find(ZenaraDental::VoruzoParameters::Mode3D))
    layoutKind = ZenaraDental::VoruzoParamMode3D(*p).m_mode;
  VoruzoFloatingFrame* frame = GetFrameForLayout(layoutKind);
  if (!frame) return;
  frame->SetTitle(GetLayoutKindLabel(layoutKind));
  if (m_creator && frame->GetView()) frame->GetView()->SetIntegratedToolsCreator(m_creator);
  frame->SetParameters(parameters);
  if (frame->IsIconized()) frame->Iconize(false);
  // Receives the kind just opened, not the main window's layout.
  OnLayoutChanged(layoutKind);
}

VoruzoFloatingFrame* VoruzoWndManager::GetFrameForLayout(int layoutKind) {
  // Also stops a set without Mode3D, whose kind is still kLayoutNone.
  if (layoutKind < 0 || layoutKind >= kLayoutNone) return nullptr;
  if (m_frames.empty()) return CreateFrame(layoutKind);
  VoruzoFloatingFrame* frame = m_frames.begin()->first;
  frame->SetLayoutKind(layoutKind);
  return frame;
}

VoruzoFloatingFrame* VoruzoWndManager::CreateFrame(int layoutKind) {
  auto* frame = new VoruzoFloatingFrame(m_parent, wxID_ANY, layoutKind, wxEmptyString,
                                        wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
                                        "VoruzoFloatingFrame");
  // Needs the frame's layout kind to find the saved entry. When nothing was saved, the frame keeps
  // the default position and size.
  loadFrameConfig(frame);
  frame->SetIcons(VoruzoDesign::GetApplicationIcons());
  return frame;
}

bool VoruzoWndManager::loadFrameConfig(VoruzoFloatingFrame* frame) {
  if (!frame) return false;
  ZenaraDental::VoruzoParamWnd saved;
  if (!saved.Load(wxString::FromUTF8(GetLayoutKindKeyword(frame->GetLayoutKind())))) return false;
  frame->Move(saved.m_x, saved.m_y);
  frame->SetSize(saved.m_width, saved.m_height);
  // The frame must already be moved, because the display is found from its current position. It is
  // on no display when, for example, the monitor it was saved on is gone.
  const int display = wxDisplay::GetFromWindow(frame);
  if (display == wxNOT_FOUND) {
    wxLogMessage("VoruzoWndManager::loadFrameConfig position and size no more valid. Center on parent");
    frame->CentreOnParent(wxBOTH);
  } else if (!frame->GetParent() || display != wxDisplay::GetFromWindow(frame->GetParent())) {
    // The maximised state is applied only without a parent or on another display than the
    // parent's; beside the parent, the frame keeps its saved rectangle.
    frame->Maximize(saved.m_maximised);
  }
  return true;
}

void VoruzoWndManager::AddFrame(VoruzoFloatingFrame* frame,
                                ZenaraDental::VoruzoGraphicalObject* object) {
  // Registering a known frame again first saves its geometry, then replaces its object.
  RemoveFrame(frame);
  m_frames[frame] = object;
}

bool VoruzoWndManager::RemoveFrame(VoruzoFloatingFrame* frame) {
  auto it = m_frames.find(frame);
  if (it == m_frames.end()) return false;
  // The frame must still be alive here, since its geometry is read from it. The restored rectangle
  // and the maximised flag are saved separately.
  const wxRect rect = frame->GetRestoredRect();
  ZenaraDental::VoruzoParamWnd geometry(rect.x, rect.y, rect.width, rect.height,
                                        frame->IsMaximized());
  // The next frame opens where this one was, whatever its layout.
  for (int kind = 0; kind < kLayoutNone; ++kind)
    geometry.Save(wxString::FromUTF8(GetLayoutKindKeyword(kind)));
  m_frames.erase(it);
  return true;
}

bool VoruzoWndManager::OnLayoutChanged(int layoutKind) {
  if (m_frames.empty()) return false;
  const int frameKind = m_frames.begin()->first->GetLayoutKind();
  for (const Retarget& r : kRetargets) {
    if (layoutKind != r.mainLayout || (frameKind != r.from[0] && frameKind != r.from[1])) continue;
    ZenaraDental::VoruzoParameters parameters;
    parameters.Add(ZenaraDental::VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(r.to));
    // This calls OnLayoutChanged again with a single-view kind, which no row has as its main
    // layout, so the nesting ends there. With floating kind 7, main layout 5 picks the second row
    // and the frame becomes kind 9.
    OnCreateView(parameters);
    return true;
  }
  // Iterating over a copy keeps the loop valid if showing a view changes m_frames.
  const std::vector<VoruzoFloatingFrame*> frames = [this] {
    std::vector<VoruzoFloatingFrame*> out;
    for (const auto& entry : m_frames) out.push_back(entry.first);
    return out;
  }();
  for (VoruzoFloatingFrame* frame : frames) {
    const bool contained = LayoutContainsLayout(layoutKind, frame->GetLayoutKind());
    frame->ShowView(!contained);
    if (contained) frame->Show();
  }
  return true;
}

bool VoruzoWndManager::CloseAllFrames() {
  if (m_frames.empty()) return false;
  // Copied because a closing frame erases itself from m_frames during the loop below.
  std::vector<VoruzoFloatingFrame*> frames;
  for (const auto& entry : m_frames) frames.push_back(entry.first);
  // A frame that closes forgets itself; one that vetoes (kept open) stays registered, so that
  // it is still followed, saved and closed later.
  for (VoruzoFloatingFrame* frame : frames) frame->Close(false);
  return true;
}

void VoruzoWndManager::SetFramesKeepOpen(bool keepOpen) {
  for (const auto& entry : m_frames) entry.first->SetKeepOpen(keepOpen);
}
