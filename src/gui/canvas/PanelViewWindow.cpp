#include "gui/canvas/PanelViewWindow.h"

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>

#include <wx/app.h>
#include <wx/cursor.h>

#include "gui/canvas/VtkGLPanel.h"

namespace {

class PanelSurface : public IViewSurface {
 public:
  explicit PanelSurface(VtkGLPanel* panel)
      : m_panel(panel), m_window(panel->GetRenderWindow()), m_interactor(panel->GetInteractor()) {}

  // The surface keeps the toolkit objects alive: a view may outlive the canvas by a moment
  // while its layout is taken down.
  vtkRenderWindow* GetRenderWindow() override { return m_window; }
  vtkRenderWindowInteractor* GetInteractor() override { return m_interactor; }
  // The canvas fills its container: the view always draws over the whole of it.
  void SetRect(int, int, int, int) override {}
  void SetFocus() override { m_panel->SetFocus(); }
  bool HasPendingInput() override { return false; }
  void SetCursorShape(int shape) override {
    static const wxStockCursor kCursors[] = {wxCURSOR_ARROW, wxCURSOR_HAND, wxCURSOR_CROSS,
                                             wxCURSOR_SIZING, wxCURSOR_WAIT};
    if (shape >= 0 && shape < static_cast<int>(sizeof kCursors / sizeof kCursors[0]))
      m_panel->SetCursor(wxCursor(kCursors[shape]));
  }

 private:
  VtkGLPanel* m_panel;
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> m_window;
  vtkSmartPointer<vtkRenderWindowInteractor> m_interactor;
};

}  // namespace

bool PanelViewWindow::GetClientRect(int& x, int& y, int& width, int& height) const {
  x = y = width = height = 0;
  if (!m_panel) return false;
  const wxSize size = m_panel->GetClientSize() * m_panel->GetContentScaleFactor();
  width = size.x;
  height = size.y;
  return width > 0 && height > 0;
}

std::unique_ptr<IViewSurface> PanelViewWindow::CreateSurface() {
  if (!m_panel) return nullptr;
  return std::make_unique<PanelSurface>(m_panel);
}
