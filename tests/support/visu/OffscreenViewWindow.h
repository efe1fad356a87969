#pragma once

#include <functional>
#include <memory>

#include "visu/pipelines/ViewWindow.h"

// A host window without a screen of its own: each view gets a plain render window (off-screen
// under Xvfb) and a generic interactor driven by events invoked on it.
class COffscreenViewWindow : public IViewWindow {
 public:
  COffscreenViewWindow(int width, int height) : m_width(width), m_height(height) {}
  void SetClientSize(int width, int height) {
    m_width = width;
    m_height = height;
  }
  // Surfaces made from now on let a frame asked during a batch of changes be drawn later, as
  // the program's windows on the screen do.
  void SetDrawsLater(bool later) { m_drawsLater = later; }
  // Surfaces made from now on answer whether input waits with this test (none: never).
  void SetPendingInput(std::function<bool()> pending) { m_pendingInput = std::move(pending); }
  bool GetClientRect(int& x, int& y, int& width, int& height) const override;
  std::unique_ptr<IViewSurface> CreateSurface() override;

 private:
  int m_width;
  int m_height;
  bool m_drawsLater = false;
  std::function<bool()> m_pendingInput;
};
