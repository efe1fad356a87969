#include "gui/canvas/CanvasLayoutViews.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkInteractorObserver.h>
#include <vtkRenderWindow.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>

#include <wx/log.h>
#include <wx/window.h>

#include <algorithm>
#include <cstring>

#include "gui/canvas/PanelViewWindow.h"
#include "gui/canvas/VtkGLPanel.h"
#include "image/ZDDebuggerString.h"
#include "visu/core/CLut2D.h"
#include "visu/core/CVisuInterface.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/interaction/InteractorStyle2D.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The canvas itself: its views never draw in it, each has a window of its own.
class CanvasHost : public IViewWindow {
 public:
  explicit CanvasHost(wxWindow* window) : m_window(window) {}
  bool GetClientRect(int& x, int& y, int& width, int& height) const override {
    x = y = 0;
    const wxSize size = m_window->GetClientSize();
    width = size.x;
    height = size.y;
    return width > 0 && height > 0;
  }
  std::unique_ptr<IViewSurface> CreateSurface() override { return nullptr; }

 private:
  wxWindow* m_window;
};

// Gives the views of the description, in their order, the windows of their containers.
class WindowAssigner : public CVisuLayoutCallbackHandler {
 public:
  explicit WindowAssigner(const std::vector<std::unique_ptr<PanelViewWindow>>& windows)
      : m_windows(windows) {}
  bool VisitView(CVisuViewInfo* view, void*) override {
    view->SetWindow(m_next < m_windows.size() ? m_windows[m_next].get() : nullptr);
    ++m_next;
    return true;
  }

 private:
  const std::vector<std::unique_ptr<PanelViewWindow>>& m_windows;
  size_t m_next = 0;
};

// The left button is free while the 2D views' style does not set the window with it.
bool LeftButtonIsFree(vtkRenderWindowInteractor* interactor) {
  auto* style = CVisuInteractorStyle2D::SafeDownCast(
      interactor ? interactor->GetInteractorStyle() : nullptr);
  return style && !style->LeftButtonToLut;
}

}  // namespace

// A left drag over a 2D view changes the shared window: up and down the brightness, left and
// right the contrast, over the whole range in four view heights (widths).
struct CanvasLayoutViews::Drag {
  CanvasLayoutViews* owner = nullptr;
  vtkSmartPointer<vtkRenderWindowInteractor> interactor;
  vtkSmartPointer<vtkCallbackCommand> command;
  std::vector<unsigned long> tags;
  bool active = false;
  int start[2] = {0, 0};
  double brightness = 0.5, contrast = 0.5;

  ~Drag() {
    for (unsigned long tag : tags) interactor->RemoveObserver(tag);
  }

  static void OnEvent(vtkObject*, unsigned long id, void* clientData, void*) {
    auto* drag = static_cast<Drag*>(clientData);
    CVisuVolume* volume = drag->owner->m_volume;
    CVisuManager* manager = volume ? volume->GetManager() : nullptr;
    if (!manager || !manager->GetLut2D() || !LeftButtonIsFree(drag->interactor)) return;
    const int* p = drag->interactor->GetEventPosition();
    if (id == vtkCommand::LeftButtonPressEvent) {
      drag->active = true;
      drag->start[0] = p[0];
      drag->start[1] = p[1];
      drag->brightness = manager->GetLut2D()->GetBrightness();
      drag->contrast = manager->GetLut2D()->GetContrast();
    } else if (id == vtkCommand::LeftButtonReleaseEvent) {
      drag->active = false;
    } else if (id == vtkCommand::MouseMoveEvent && drag->active) {
      const int* size = drag->interactor->GetSize();
      const double dx = static_cast<double>(p[0] - drag->start[0]) / std::max(1, 4 * size[0]);
      const double dy = static_cast<double>(p[1] - drag->start[1]) / std::max(1, 4 * size[1]);
      const double b = std::clamp(drag->brightness + dy, 0.0, 1.0);
      const double c = std::clamp(drag->contrast + dx, 0.0, 1.0);
      CVisuInterface::SetContrast(volume, c, false, false);
      CVisuInterface::SetBrightness(volume, b, true, false);
    }
  }
};

CanvasLayoutViews::CanvasLayoutViews(wxWindow* canvas)
    : m_canvas(canvas), m_host(std::make_unique<CanvasHost>(canvas)) {}

CanvasLayoutViews::~CanvasLayoutViews() { Clear(); }

void CanvasLayoutViews::SetDescription(const std::string& layoutXml,
                                       const std::vector<VtkGLPanel*>& panels) {
  Clear();
  m_description = layoutXml;
  m_windows.clear();
  for (VtkGLPanel* panel : panels) m_windows.push_back(std::make_unique<PanelViewWindow>(panel));
}

bool CanvasLayoutViews::GetContext(std::string& contextXml) const {
  contextXml.clear();
  return m_layout && m_layout->GetContext(contextXml);
}

void CanvasLayoutViews::Clear() {
  m_drags.clear();
  m_layout.reset();  // detaches from the manager, which may still be there
  m_volume = nullptr;
}

bool CanvasLayoutViews::Build() {
  m_drags.clear();
  m_layout.reset();
  if (m_description.empty() || m_windows.empty()) return false;
  std::unique_ptr<CVisuLayout> layout = CVisuLayout::New(m_host.get());
  WindowAssigner assigner(m_windows);
  const bool created = layout && layout->CreateLayout(&assigner, m_description, m_context,
                                                      m_sliceMakerMode);
  wxLogMessage("CVisuLayout::CreateLayout");
  wxLogMessage("\t- SliceMakerMode %s", m_sliceMakerMode ? "Activated" : "Deactivated");
  wxLogMessage("\t- xml layout : %s", wxString::FromUTF8(m_description));
  wxLogMessage("\t- xml context : %s", wxString::FromUTF8(m_context));
  if (!created) {
    ZDDebuggerString(__FILE__, __LINE__, "CanvasLayoutViews")("the layout description was refused");
    return false;
  }
  m_layout = std::move(layout);
  return true;
}

bool CanvasLayoutViews::SetVolume(CVisuVolume* volume) {
  if (volume == m_volume && (m_layout || !volume)) return true;
  Clear();
  if (!volume) return true;
  CVisuManager* manager = volume->GetManager();
  if (!manager || !Build()) return false;
  m_volume = volume;
  m_layout->SetVisuManager(manager->GetViewManager());
  wxLogMessage("CVisuLayout::SetInputData return true");
  // Building the views' pipelines may fail deep inside the toolkit (a volume too large for the
  // memory left): the views are then not shown, and the failure stays here.
  bool updated = false;
  try {
    updated = m_layout->Update();
  } catch (...) {
    wxLogMessage("#An exception occurs in CVisuLayout::Update");
  }
  wxLogMessage("CVisuLayout::Update return %s", updated ? "true" : "false");
  if (!updated) {
    ZDDebuggerString(__FILE__, __LINE__, "CanvasLayoutViews")("the views could not show the volume");
    Clear();
    return false;
  }
  InstallWindowLevelDrag();
  m_layout->UpdateSize(false);
  Render(true);
  return true;
}

void CanvasLayoutViews::InstallWindowLevelDrag() {
  for (CPipelineWnd* view : m_layout->GetViews()) {
    if (!view || view->GetPipelineType() == PL_3D || !view->GetInteractor()) continue;
    auto drag = std::make_unique<Drag>();
    drag->owner = this;
    drag->interactor = view->GetInteractor();
    drag->command = vtkSmartPointer<vtkCallbackCommand>::New();
    drag->command->SetClientData(drag.get());
    drag->command->SetCallback(&Drag::OnEvent);
    for (unsigned long id : {vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent,
                             vtkCommand::MouseMoveEvent})
      drag->tags.push_back(drag->interactor->AddObserver(id, drag->command, 1.0f));
    // A size change of the canvas places the view again.
    CanvasLayoutViews* self = this;
    auto resize = vtkSmartPointer<vtkCallbackCommand>::New();
    resize->SetClientData(self);
    resize->SetCallback([](vtkObject*, unsigned long, void* clientData, void*) {
      auto* owner = static_cast<CanvasLayoutViews*>(clientData);
      if (owner->m_layout) owner->m_layout->UpdateSize(true);
    });
    drag->tags.push_back(drag->interactor->AddObserver(vtkCommand::ConfigureEvent, resize));
    m_drags.push_back(std::move(drag));
  }
}

void CanvasLayoutViews::Render(bool force) {
  if (!m_layout) return;
  for (CPipelineWnd* view : m_layout->GetViews())
    if (view) view->Render(force);
}
