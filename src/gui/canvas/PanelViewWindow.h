// The window of one view as the visualisation library sees it: the view container's OpenGL
// canvas, whose render window the view draws in and whose interactor receives the canvas's
// mouse, wheel and key events.
#pragma once

#include <memory>

#include "visu/pipelines/ViewWindow.h"

class VtkGLPanel;

class PanelViewWindow : public IViewWindow {
 public:
  explicit PanelViewWindow(VtkGLPanel* panel) : m_panel(panel) {}

  bool GetClientRect(int& x, int& y, int& width, int& height) const override;
  // The panel's own render window and interactor (one view per panel).
  std::unique_ptr<IViewSurface> CreateSurface() override;
  VtkGLPanel* GetPanel() const { return m_panel; }

 private:
  VtkGLPanel* m_panel;
};
