/*
 * Runs one visualisation layout on a canvas, from its description to drawn views. CreateLayout has
 * to succeed before SetVolume can do anything: the first builds the layout while its handler
 * registers windows and view infos here, the second connects the volume's manager, updates the
 * pipelines, places the views and draws them. A failure in either step ends in Clear, so the
 * object is then empty and needs a new CreateLayout.
 */
#include "gui/canvas/CanvasLayoutViews.h"

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSmartPointer.h>

#include <wx/log.h>
#include <wx/window.h>

#include "gui/canvas/PanelViewWindow.h"
#include "gui/canvas/VtkGLPanel.h"
#include "image/ZDDebuggerString.h"
#include "visu/core/CVisuManager.h"
#include "visu/core/CVisuVolume.h"
#include "visu/pipelines/LayoutCreator.h"
#include "visu/pipelines/PipelineWnd.h"
#include "visu/pipelines/VisuLayout.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

// The canvas itself: its views never draw in it, each has a window of its own.
class CanvasHost : public IViewWindow {
 public:
  explicit CanvasHost(wxWindow* window) : m_window(window) {}
  // The size is written even when the result is false: a canvas 0 wide and 300 high gives width 0,
  // height 300 and false.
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

}  // namespace

// A size change of a 2D view's canvas places the layout's views again.
struct CanvasLayoutViews::SizeObserver {
  // Holds a reference, so the interactor still exists when the destructor removes the observer,
  // even if its view has gone.
  vtkSmartPointer<vtkRenderWindowInteractor> interactor;
  unsigned long tag = 0;
  ~SizeObserver() { interactor->RemoveObserver(tag); }
};

CanvasLayoutViews::CanvasLayoutViews(wxWindow* canvas)
    : m_canvas(canvas), m_host(std::make_unique<CanvasHost>(canvas)) {}

CanvasLayoutViews::~CanvasLayoutViews() { Clear(); }

IViewWindow* CanvasLayoutViews::AddWindow(VtkGLPanel* panel) {
  if (!panel) return nullptr;
  m_windows.push_back(std::make_unique<PanelViewWindow>(panel));
  return m_windows.back().get();
}

CVisuViewInfo* CanvasLayoutViews::GetViewInfo(int viewKind) const {
  const auto found = m_viewInfos.find(viewKind);
  return found == m_viewInfos.end() ? nullptr : found->second;
}

bool CanvasLayoutViews::GetContext(std::string& contextXml) const {
  contextXml.clear();
  return m_layout && m_layout->GetContext(contextXml);
}

// The order matters: observers go first so that no resize reaches a layout being taken down, and
// the windows outlive the layout whose views draw in them. Calling it again on an empty object
// does nothing.
void CanvasLayoutViews::Clear() {
  m_sizeObservers.clear();
  m_viewInfos.clear();
  m_layout.reset();  // detaches from the manager, which may still be there
  m_windows.clear();
  m_volume = nullptr;
}

bool CanvasLayoutViews::CreateLayout(CVisuLayoutCallbackHandler* handler,
                                     const std::string& layoutXml, const std::string& contextXml,
                                     bool sliceMakerMode) {
  // Has to come before the library call, during which the handler adds the new windows and view
  // infos; clearing later would drop them.
  Clear();
  if (layoutXml.empty()) return false;
  m_layout = CVisuLayout::New(m_host.get());
  const bool created =
      m_layout && m_layout->CreateLayout(handler, layoutXml, contextXml, sliceMakerMode);
  wxLogMessage("CVisuLayout::CreateLayout");
  wxLogMessage("\t- SliceMakerMode %s", sliceMakerMode ? "Activated" : "Deactivated");
  wxLogMessage("\t- xml layout : %s", wxString::FromUTF8(layoutXml));
  wxLogMessage("\t- xml context : %s", wxString::FromUTF8(contextXml));
  if (!created) {
    ZDDebuggerString(__FILE__, __LINE__, "CanvasLayoutViews")("the layout description was refused");
    Clear();
    return false;
  }
  return true;
}

bool CanvasLayoutViews::SetVolume(CVisuVolume* volume) {
  if (!m_layout || !volume) return false;
  // The volume already shown is neither updated nor redrawn. A failed volume is not mistaken for
  // it on a retry, since Clear resets m_volume.
  if (volume == m_volume) return true;
  CVisuManager* manager = volume->GetManager();
  if (!manager) return false;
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
  ObserveSizes();
  // The observers only react to later size changes, so the first placement is made here, before
  // drawing.
  m_layout->UpdateSize(false);
  Render(true);
  return true;
}

void CanvasLayoutViews::ObserveSizes() {
  // Without this, a second volume in a layout with three observed views would leave six observers,
  // and each resize would place the views twice.
  m_sizeObservers.clear();
  for (CPipelineWnd* view : m_layout->GetViews()) {
    if (!view || view->GetPipelineType() == PL_3D || !view->GetInteractor()) continue;
    auto observer = std::make_unique<SizeObserver>();
    observer->interactor = view->GetInteractor();
    auto resize = vtkSmartPointer<vtkCallbackCommand>::New();
    // A bare pointer: the destructor's Clear removes the observers before this object goes.
    resize->SetClientData(this);
    resize->SetCallback([](vtkObject*, unsigned long, void* clientData, void*) {
      auto* owner = static_cast<CanvasLayoutViews*>(clientData);
      if (owner->m_layout) owner->m_layout->UpdateSize(true);
    });
    observer->tag = observer->interactor->AddObserver(vtkCommand::ConfigureEvent, resize);
    m_sizeObservers.push_back(std::move(observer));
  }
}

void CanvasLayoutViews::Render(bool force) {
  if (!m_layout) return;
  for (CPipelineWnd* view : m_layout->GetViews())
    if (view) view->Render(force);
}
