#include "visu/pipelines/FrameScheduler.h"

#include <vtkCallbackCommand.h>
#include <vtkCamera.h>
#include <vtkCommand.h>
#include <vtkRect.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSmartPointer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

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
  m_bands.erase(view);
  m_pixelCost.erase(view);
}

void CFrameScheduler::StillAbandoned(CPipelineWnd* view) {
  if (!view) return;
  // A still frame of the rest stopped: the screen shows the view's light frame of the scene.
  // One drawn at once for a change (a palette, an opacity chosen elsewhere) stopped before any
  // frame of the change was shown: the change is shown light once the input that stopped it is
  // handled, unless the hand's frames come first, and still at the next rest.
  const bool changeUnshown = !m_drawing;
  m_moving.insert(view);
  m_abandoned.insert(view);
  PostStill();
  if (changeUnshown)
    PostToGuiThread([view] {
      CFrameScheduler& self = Get();
      if (self.m_abandoned.count(view)) self.DrawLight(view);
    });
}

void CFrameScheduler::DrawLight(CPipelineWnd* view) {
  m_abandoned.erase(view);
  if (!view->DrawsLighterWhileMoving()) return;
  const bool drawing = m_drawing;
  m_drawing = true;
  view->StartInteraction();
  view->SetNeedsRender();
  view->Render(false);
  m_drawing = drawing;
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
    DrawStillOf(view);
    ++drawn;
  }
  m_drawing = false;
  m_drawingNow.clear();
  return drawn;
}

bool CFrameScheduler::IsStillFrameUnfinished(const CPipelineWnd* view) const {
  auto band = m_bands.find(const_cast<CPipelineWnd*>(view));
  return band != m_bands.end() && band->second.nextRow < band->second.height;
}

int CFrameScheduler::RowsPerBand(CPipelineWnd* view) const {
  vtkRenderWindow* window = view->GetRenderWindow();
  auto cost = m_pixelCost.find(view);
  if (m_bandTime <= 0 || !window || cost == m_pixelCost.end() || cost->second <= 0) return 0;
  const int width = std::max(1, window->GetSize()[0]);
  const double rows = m_bandTime / 1000.0 / (cost->second * width);
  // Each band pays the frame's fixed work (the planes, the copies to the screen) again: bands of
  // a few rows, or many of them, would make the still frame much longer than they save.
  const int height = window->GetSize()[1];
  const int fewest = std::max(kMinimumBandRows, (height + kMostBands - 1) / kMostBands);
  return std::max(fewest, static_cast<int>(std::floor(rows)));
}

void CFrameScheduler::DrawStillOf(CPipelineWnd* view) {
  view->EndInteraction();
  view->SetNeedsRender();
  m_bands.erase(view);
  vtkRenderWindow* window = view->GetRenderWindow();
  const int height = window ? window->GetSize()[1] : 0;
  const int rows = view->DrawsStillInBands() ? RowsPerBand(view) : 0;
  if (rows <= 0 || rows >= height) {
    // Drawn whole: a still frame within the band time, or one whose cost is not known yet.
    DrawRows(view, 0, height);
    return;
  }
  m_bands[view] = {0, window->GetSize()[0], height, m_stillGeneration};
  DrawNextBand(view, m_stillGeneration);
}

void CFrameScheduler::DrawNextBand(CPipelineWnd* view, unsigned generation) {
  auto band = m_bands.find(view);
  if (band == m_bands.end()) return;
  vtkRenderWindow* window = view->GetRenderWindow();
  // The hand moved since the frame was begun (its frames, then a still frame at its next rest,
  // replace it), the view was resized, or it is no longer a still frame.
  if (band->second.generation != generation || m_moving.count(view) || !window ||
      window->GetSize()[0] != band->second.width || window->GetSize()[1] != band->second.height ||
      window->GetDesiredUpdateRate() >= 1 ||
      std::any_of(m_marked.begin(), m_marked.end(),
                  [view](const Mark& m) { return m.view == view; })) {
    m_bands.erase(band);
    return;
  }
  const int first = band->second.nextRow;
  const int end = std::min(band->second.height, first + std::max(1, RowsPerBand(view)));
  band->second.nextRow = end;
  const bool drawing = m_drawing;
  m_drawing = true;
  view->SetNeedsRender();
  DrawRows(view, first, end);
  m_drawing = drawing;
  if (m_bands.find(view) == m_bands.end()) return;
  if (!IsStillFrameUnfinished(view)) {
    m_bands.erase(view);
    return;
  }
  // The next band once the events that came meanwhile are handled.
  PostToGuiThread([view, generation] { Get().DrawNextBand(view, generation); });
}

namespace {

// Keeps each renderer of a window to a band of rows while the window draws: the camera's
// scissor, which the camera gives up after each of its renders, is set again as each renderer
// begins.
struct BandScissor {
  int rect[4];
  static void Begin(vtkObject* caller, unsigned long, void* data, void*) {
    auto* self = static_cast<BandScissor*>(data);
    auto* renderer = static_cast<vtkRenderer*>(caller);
    if (vtkCamera* camera = renderer->GetActiveCamera()) {
      camera->SetUseScissor(true);
      camera->SetScissorRect(vtkRecti(self->rect[0], self->rect[1], self->rect[2], self->rect[3]));
    }
  }
};

}  // namespace

void CFrameScheduler::DrawRows(CPipelineWnd* view, int first, int end) {
  vtkRenderWindow* window = view->GetRenderWindow();
  const int* size = window ? window->GetSize() : nullptr;
  const bool whole = !size || (first <= 0 && end >= size[1]);
  BandScissor scissor{{0, first, size ? size[0] : 0, end - first}};
  auto command = vtkSmartPointer<vtkCallbackCommand>::New();
  std::vector<std::pair<vtkRenderer*, unsigned long>> tags;
  if (!whole) {
    command->SetClientData(&scissor);
    command->SetCallback(&BandScissor::Begin);
    vtkRendererCollection* renderers = window->GetRenderers();
    vtkCollectionSimpleIterator it;
    renderers->InitTraversal(it);
    while (vtkRenderer* renderer = renderers->GetNextRenderer(it))
      tags.emplace_back(renderer, renderer->AddObserver(vtkCommand::StartEvent, command));
  }
  const auto start = std::chrono::steady_clock::now();
  view->Render(false);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& tag : tags) tag.first->RemoveObserver(tag.second);
  // A frame stopped half way says nothing of what a whole one costs.
  if (size && end > first && !window->GetAbortRender())
    m_pixelCost[view] = seconds / (static_cast<double>(size[0]) * (end - first));
}
