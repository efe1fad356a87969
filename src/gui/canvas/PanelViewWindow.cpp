#include "gui/canvas/PanelViewWindow.h"

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/weakref.h>

#include "gui/canvas/HeldFirstFrames.h"
#include "gui/canvas/PendingInput.h"
#include "gui/canvas/VtkGLPanel.h"

namespace {

class PanelSurface : public IViewSurface {
 public:
  // `own`: a child canvas of the panel made for this surface, placed by SetRect and destroyed
  // with the surface; otherwise the panel itself, which always fills its container.
  PanelSurface(VtkGLPanel* panel, bool own, std::shared_ptr<PanelViewWindow::Shared> shared)
      : m_panel(panel),
        m_window(panel->GetRenderWindow()),
        m_interactor(panel->GetInteractor()),
        m_own(own),
        m_shared(std::move(shared)) {}
  ~PanelSurface() override {
    if (m_own) {
      // The views go before their windows: the canvas may already be on its way out.
      if (VtkGLPanel* panel = m_panel.get()) panel->Destroy();
    } else if (m_shared) {
      m_shared->primaryTaken = false;
    }
  }

  // The surface keeps the toolkit objects alive: a view may outlive the canvas by a moment
  // while its layout is taken down.
  vtkRenderWindow* GetRenderWindow() override { return m_window; }
  vtkRenderWindowInteractor* GetInteractor() override { return m_interactor; }
  void SetRect(int x, int y, int width, int height) override {
    VtkGLPanel* panel = m_panel.get();
    if (!m_own || !panel) return;
    panel->SetSize(x, y, width, height);
    if (!panel->IsShown()) panel->Show();
  }
  void SetFocus() override {
    if (VtkGLPanel* panel = m_panel.get()) panel->SetFocus();
  }
  // Any of the program's windows: a notch on a slice view stops the 3D view's long frame too.
  bool HasPendingInput() override { return Voruzo::UserInputPending(); }
  bool DrawsLater() const override { return true; }
  void SetCursorShape(int shape) override {
    static const wxStockCursor kCursors[] = {wxCURSOR_ARROW, wxCURSOR_HAND, wxCURSOR_CROSS,
                                             wxCURSOR_SIZING, wxCURSOR_WAIT};
    VtkGLPanel* panel = m_panel.get();
    if (panel && shape >= 0 && shape < static_cast<int>(sizeof kCursors / sizeof kCursors[0]))
      panel->SetCursor(wxCursor(kCursors[shape]));
  }

 private:
  wxWeakRef<VtkGLPanel> m_panel;
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> m_window;
  vtkSmartPointer<vtkRenderWindowInteractor> m_interactor;
  bool m_own;
  std::shared_ptr<PanelViewWindow::Shared> m_shared;
};

}  // namespace

PanelViewWindow::~PanelViewWindow() = default;

bool PanelViewWindow::GetClientRect(int& x, int& y, int& width, int& height) const {
  x = y = width = height = 0;
  if (!m_panel) return false;
  const wxSize size = m_panel->GetClientSize() * m_panel->GetContentScaleFactor();
  width = size.x;
  height = size.y;
  return width > 0 && height > 0;
}

void PanelViewWindow::GetPlacement(int& x, int& y) const {
  x = y = 0;
  if (!m_panel) return;
  const wxPoint corner = m_panel->GetScreenPosition() * m_panel->GetContentScaleFactor();
  x = corner.x;
  y = corner.y;
}

std::unique_ptr<IViewSurface> PanelViewWindow::CreateSurface() {
  if (!m_panel) return nullptr;
  if (!m_shared->primaryTaken) {
    m_shared->primaryTaken = true;
    return std::make_unique<PanelSurface>(m_panel, false, m_shared);
  }
  // A split's view: a canvas of its own over its part of the panel, shown once placed. The
  // views of one split show their first frames together, over the picture the panel showed.
  auto* child = new VtkGLPanel(m_panel, wxID_ANY, "panel");
  child->Hide();
  HeldFirstFrames::OfThisTurn()->Add(child);
  return std::make_unique<PanelSurface>(child, true, nullptr);
}
