/*
 * Gives each view a surface that renders into memory, so that view code runs without a real
 * window. The host holds only a size and two settings, which CreateSurface passes to each new
 * surface; the surface owns its render window and interactor.
 */
#include "OffscreenViewWindow.h"

#include <vtkGenericRenderWindowInteractor.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>

namespace {

class COffscreenSurface : public IViewSurface {
 public:
  COffscreenSurface(bool drawsLater, std::function<bool()> pendingInput)
      : m_drawsLater(drawsLater), m_pendingInput(std::move(pendingInput)) {
    m_window = vtkSmartPointer<vtkRenderWindow>::New();
    m_window->SetOffScreenRendering(1);
    // Without multisampling, edge pixels are not blended from several samples.
    m_window->SetMultiSamples(0);
    m_interactor = vtkSmartPointer<vtkGenericRenderWindowInteractor>::New();
    // Timers are not driven by an event loop here: the interactor's timer requests succeed and
    // tests fire TimerEvent themselves.
    m_interactor->SetRenderWindow(m_window);
  }
  vtkRenderWindow* GetRenderWindow() override { return m_window; }
  vtkRenderWindowInteractor* GetInteractor() override { return m_interactor; }
  void SetRect(int x, int y, int width, int height) override {
    if (width <= 0 || height <= 0) return;  // a hidden view keeps its buffer
    m_window->SetPosition(x, y);
    m_window->SetSize(width, height);
  }
  bool DrawsLater() const override { return m_drawsLater; }
  // An empty function must not be called, as that throws, so it is tested first and means no
  // input.
  bool HasPendingInput() override { return m_pendingInput && m_pendingInput(); }

 private:
  vtkSmartPointer<vtkRenderWindow> m_window;
  vtkSmartPointer<vtkGenericRenderWindowInteractor> m_interactor;
  bool m_drawsLater;
  std::function<bool()> m_pendingInput;
};

}  // namespace

bool COffscreenViewWindow::GetClientRect(int& x, int& y, int& width, int& height) const {
  x = y = 0;
  width = m_width;
  height = m_height;
  // A size without area gives false, though the outputs are written all the same.
  return width > 0 && height > 0;
}

std::unique_ptr<IViewSurface> COffscreenViewWindow::CreateSurface() {
  return std::make_unique<COffscreenSurface>(m_drawsLater, m_pendingInput);
}
