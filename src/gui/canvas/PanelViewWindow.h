// The window of one view as the visualisation library sees it: the view container's OpenGL
// canvas, whose render window the view draws in and whose interactor receives the canvas's
// mouse, wheel and key events. The views a split adds each draw in a canvas of their own, laid
// over their part of the container's canvas.
#pragma once

#include <memory>

#include "visu/pipelines/ViewWindow.h"

class VtkGLPanel;

class PanelViewWindow : public IViewWindow {
 public:
  explicit PanelViewWindow(VtkGLPanel* panel) : m_panel(panel) {}
  ~PanelViewWindow() override;

  bool GetClientRect(int& x, int& y, int& width, int& height) const override;
  // The panel's place on the screen: the views of a page each draw in a panel of their own.
  void GetPlacement(int& x, int& y) const override;
  // The first surface is the panel's own render window and interactor; while it lives, every
  // further one is a child canvas of the panel placed where the library puts its view.
  std::unique_ptr<IViewSurface> CreateSurface() override;
  VtkGLPanel* GetPanel() const { return m_panel; }

  // Whether the panel's own surface is taken (the surfaces tell the window when they go).
  struct Shared {
    bool primaryTaken = false;
  };

 private:
  VtkGLPanel* m_panel;
  std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
