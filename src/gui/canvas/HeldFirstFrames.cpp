#include "gui/canvas/HeldFirstFrames.h"

#include <wx/app.h>
#include <wx/timer.h>

#include "gui/canvas/VtkGLPanel.h"

namespace {
std::weak_ptr<HeldFirstFrames>& CurrentGroup() {
  static std::weak_ptr<HeldFirstFrames> current;
  return current;
}
}  // namespace

HeldFirstFrames::HeldFirstFrames() : m_timer(new wxTimer) {}

HeldFirstFrames::~HeldFirstFrames() { m_timer->Stop(); }

std::shared_ptr<HeldFirstFrames> HeldFirstFrames::OfThisTurn() {
  if (std::shared_ptr<HeldFirstFrames> group = CurrentGroup().lock()) return group;
  std::shared_ptr<HeldFirstFrames> group(new HeldFirstFrames);
  CurrentGroup() = group;
  std::weak_ptr<HeldFirstFrames> weak = group;
  // The turn is over: the group is complete, and waits for its members' frames.
  wxTheApp->CallAfter([weak] {
    std::shared_ptr<HeldFirstFrames> self = weak.lock();
    if (!self) return;
    if (CurrentGroup().lock() == self) CurrentGroup().reset();
    self->m_open = false;
    self->m_timer->Bind(wxEVT_TIMER, [weak](wxTimerEvent&) {
      if (std::shared_ptr<HeldFirstFrames> held = weak.lock()) held->Release();
    });
    self->m_timer->StartOnce(kLongestHoldMs);
    self->ReleaseWhenAllDrawn();
  });
  return group;
}

void HeldFirstFrames::Add(VtkGLPanel* panel) {
  if (!m_open || m_released || !panel) return;
  m_members.emplace_back(panel, false);
  panel->HoldFrames(shared_from_this());
}

void HeldFirstFrames::Drawn(VtkGLPanel* panel) {
  for (auto& [member, drawn] : m_members)
    if (member.get() == panel) drawn = true;
  if (m_open || m_released || m_checkPosted) return;
  // Checked once the frame's drawing is over: showing the frames makes each member's context
  // current in turn.
  m_checkPosted = true;
  std::weak_ptr<HeldFirstFrames> weak = shared_from_this();
  wxTheApp->CallAfter([weak] {
    if (std::shared_ptr<HeldFirstFrames> self = weak.lock()) {
      self->m_checkPosted = false;
      self->ReleaseWhenAllDrawn();
    }
  });
}

void HeldFirstFrames::ReleaseWhenAllDrawn() {
  if (m_open || m_released) return;
  // A member gone or hidden meanwhile (the split undone, its page left) draws nothing to wait for.
  for (const auto& [member, drawn] : m_members)
    if (VtkGLPanel* panel = member.get())
      if (!drawn && panel->IsShownOnScreen()) return;
  Release();
}

void HeldFirstFrames::Release() {
  if (m_released) return;
  m_released = true;
  m_timer->Stop();
  std::shared_ptr<HeldFirstFrames> keep = shared_from_this();
  for (auto& [member, drawn] : m_members)
    if (VtkGLPanel* panel = member.get()) panel->ShowHeldFrames();
}
