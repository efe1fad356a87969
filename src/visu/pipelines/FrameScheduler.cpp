#include "visu/pipelines/FrameScheduler.h"

#include <algorithm>

#include "visu/core/VisuGuiThread.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/ViewWindow.h"

CFrameScheduler& CFrameScheduler::Get() {
  static CFrameScheduler scheduler;
  return scheduler;
}

CFrameScheduler::Batch::Batch(bool handMoving) {
  Get().Open(handMoving);
}

CFrameScheduler::Batch::~Batch() {
  Get().Close();
}

void CFrameScheduler::Open(bool handMoving) {
  ++m_depth;
  m_open.push_back(handMoving);
  if (handMoving) {
    ++m_handDepth;
    m_handSeen = true;
  }
}

void CFrameScheduler::Close() {
  if (m_open.empty()) return;
  if (m_open.back()) --m_handDepth;
  m_open.pop_back();
  if (--m_depth > 0) return;
  if (!m_marked.empty() && !m_drawPosted) {
    m_drawPosted = true;
    PostToGuiThread([] { Get().DrawMarked(); });
  }
  if (m_handSeen) {
    m_handSeen = false;
    PostStill();
  }
}

bool CFrameScheduler::Defer(CPipelineWnd* view, bool force) {
  if (!view || m_depth == 0 || m_drawing) return false;
  IViewSurface* surface = view->GetSurface();
  if (!surface || !surface->DrawsLater()) return false;
  const bool hand = m_handDepth > 0;
  // The hand's first step switches a lighter view to its interactive quality at once, not when
  // its frame comes: a frame drawn meanwhile by another path (a widget's render through the
  // view's interactor, a rebuild that lands between two steps, a paint) is a light one too, and
  // the still frame comes only when the hand rests.
  if (hand && view->DrawsLighterWhileMoving() &&
      (!m_moving.count(view) || m_abandoned.count(view))) {
    view->StartInteraction();
    m_moving.insert(view);
    m_abandoned.erase(view);
  }
  for (Mark& mark : m_marked)
    if (mark.view == view) {
      mark.force = mark.force || force;
      mark.hand = mark.hand || hand;
      return true;
    }
  m_marked.push_back({view, force, hand});
  return true;
}

void CFrameScheduler::Forget(CPipelineWnd* view) {
  m_marked.erase(std::remove_if(m_marked.begin(), m_marked.end(),
                                [view](const Mark& m) { return m.view == view; }),
                 m_marked.end());
  for (Mark& mark : m_drawingNow)
    if (mark.view == view) mark.view = nullptr;
  m_moving.erase(view);
  m_abandoned.erase(view);
}

void CFrameScheduler::StillAbandoned(CPipelineWnd* view) {
  if (!view) return;
  m_moving.insert(view);
  m_abandoned.insert(view);
  PostStill();
}

bool CFrameScheduler::IsMoving(const CPipelineWnd* view) const {
  return m_moving.count(const_cast<CPipelineWnd*>(view)) > 0;
}

int CFrameScheduler::DrawMarked() {
  m_drawPosted = false;
  if (m_drawing) return 0;
  // The views that draw lighter while the hand moves (the 3D view's ray cast) draw after the
  // slices, which are what the hand is looking at.
  m_drawingNow = std::move(m_marked);
  m_marked.clear();
  std::stable_partition(m_drawingNow.begin(), m_drawingNow.end(),
                        [](const Mark& m) { return !m.view->DrawsLighterWhileMoving(); });
  m_drawing = true;
  int drawn = 0;
  for (size_t i = 0; i < m_drawingNow.size(); ++i) {
    const Mark mark = m_drawingNow[i];
    if (!mark.view) continue;
    if (mark.hand && mark.view->DrawsLighterWhileMoving()) {
      mark.view->StartInteraction();
      m_moving.insert(mark.view);
      m_abandoned.erase(mark.view);
    }
    mark.view->Render(mark.force);
    ++drawn;
  }
  m_drawing = false;
  m_drawingNow.clear();
  return drawn;
}

bool CFrameScheduler::HoldStill(CPipelineWnd* view) {
  if (m_moving.count(view)) return true;
  if (!view || m_drawing || (m_handDepth == 0 && !m_stillPending)) return false;
  IViewSurface* surface = view->GetSurface();
  if (!surface || !surface->DrawsLater() || !view->DrawsLighterWhileMoving()) return false;
  m_moving.insert(view);
  return true;
}

void CFrameScheduler::PostStill() {
  m_stillPending = true;
  const unsigned generation = ++m_stillGeneration;
  PostToGuiThreadLater(m_stillDelay, [generation] {
    CFrameScheduler& self = Get();
    if (generation == self.m_stillGeneration) self.DrawStill();
  });
}

int CFrameScheduler::DrawStill() {
  const bool handFramesWaiting =
      std::any_of(m_marked.begin(), m_marked.end(), [](const Mark& m) { return m.hand; });
  if (m_moving.empty() && !handFramesWaiting) {
    m_stillPending = false;
    return 0;
  }
  // A hand still held, changes under way, the hand's frames not drawn yet (a busy machine runs
  // the timer before them) or input waiting to be handled: the still frames wait for the next
  // rest.
  const auto inputPending = [this] { return m_inputPending && m_inputPending(); };
  if (m_depth > 0 || m_drawing || handFramesWaiting || (m_handHeld && m_handHeld()) ||
      inputPending()) {
    PostStill();
    return 0;
  }
  m_stillPending = false;
  // Frames still marked go first, so that the still frame is the last one.
  if (!m_marked.empty()) DrawMarked();
  m_drawingNow.clear();
  for (CPipelineWnd* view : m_moving) m_drawingNow.push_back({view, false, false});
  m_moving.clear();
  m_abandoned.clear();
  m_drawing = true;
  int drawn = 0;
  for (size_t i = 0; i < m_drawingNow.size(); ++i) {
    CPipelineWnd* view = m_drawingNow[i].view;
    if (!view) continue;
    // Input that came while a view drew goes first: the views left keep their light frames
    // until the next rest.
    if (i > 0 && inputPending()) {
      for (size_t j = i; j < m_drawingNow.size(); ++j)
        if (m_drawingNow[j].view) m_moving.insert(m_drawingNow[j].view);
      PostStill();
      break;
    }
    view->EndInteraction();
    view->SetNeedsRender();
    view->Render(false);
    ++drawn;
  }
  m_drawing = false;
  m_drawingNow.clear();
  return drawn;
}
