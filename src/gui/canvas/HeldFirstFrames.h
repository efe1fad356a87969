// Canvases made together (the views of a split) show their first frames together: each draws
// as usual, yet its frames reach the screen only once every one of them has drawn, so that the
// screen keeps the picture it showed until the whole new grid can take its place.
#pragma once

#include <type_traits>  // the toolkit's weak reference uses it without including it

#include <wx/weakref.h>

#include <memory>
#include <utility>
#include <vector>

class VtkGLPanel;
class wxTimer;

class HeldFirstFrames : public std::enable_shared_from_this<HeldFirstFrames> {
 public:
  ~HeldFirstFrames();
  HeldFirstFrames(const HeldFirstFrames&) = delete;
  HeldFirstFrames& operator=(const HeldFirstFrames&) = delete;

  // The group of the canvases made in this turn of the event loop (made for the first one);
  // the group takes no members once the turn is over.
  static std::shared_ptr<HeldFirstFrames> OfThisTurn();
  // Holds the canvas's frames until the group shows them.
  void Add(VtkGLPanel* panel);
  // A member drew a frame on its window: once every member still shown has drawn, the frames
  // go to the screen together.
  void Drawn(VtkGLPanel* panel);
  bool IsReleased() const { return m_released; }

  // How long a member that never draws (its GL context lost) may hold the others back.
  static constexpr int kLongestHoldMs = 10000;

 private:
  HeldFirstFrames();
  void ReleaseWhenAllDrawn();
  void Release();

  std::vector<std::pair<wxWeakRef<VtkGLPanel>, bool>> m_members;
  bool m_open = true;
  bool m_released = false;
  bool m_checkPosted = false;
  std::unique_ptr<wxTimer> m_timer;
};
