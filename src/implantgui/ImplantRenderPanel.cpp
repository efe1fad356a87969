/*
 * Shows one implant surface in a VTK canvas that fills a wx panel. The setters store new values
 * and mark what changed; UpdateModel then has the manager build a surface and draws it, so several
 * setters can share one build. Once a surface exists, a colour given through SetColour is drawn
 * without building again. Left clicks seen by the VTK interactor go through a relay to a
 * forwarder, which posts them to the preview window.
 */
#include "implantgui/ImplantRenderPanel.h"

#include <vtkActor.h>
#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <wx/sizer.h>

#include "gui/canvas/VtkGLPanel.h"
#include "implantgui/ImplantGuiEvents.h"
#include "implantgui/vtkInteractorStyleGDI.h"
#include "implants/manager/InterfaceManager.h"

namespace {

// An unset value on either side counts as a difference, even when both are unset, so GetValue is
// compared only between two set values.
template <class T>
bool Differs(const ZenaraDental::DataModule::CoreDataType<T>& held,
             const ZenaraDental::DataModule::CoreDataType<T>& given) {
  return held.IsUnset() || given.IsUnset() || held.GetValue() != given.GetValue();
}

}  // namespace

// --- wxImplantRenderPanel -------------------------------------------------------------------

wxImplantRenderPanel::wxImplantRenderPanel(wxWindow* parent, const wxSize& size,
                                           const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, name) {}

void wxImplantRenderPanel::SetColour(const ColourByte& red, const ColourByte& green,
                                     const ColourByte& blue) {
  m_values.red = red;
  m_values.green = green;
  m_values.blue = blue;
}

void wxImplantRenderPanel::SetModel(const ImplantModelValues& values) { m_values = values; }

void wxImplantRenderPanel::SetTemplate(const wxString& name) { m_template = name; }

// --- the render engine ------------------------------------------------------------------------

struct wxImplantRenderGDI3d::Engine {
  VtkGLPanel* canvas = nullptr;  // child window of the preview
  vtkSmartPointer<vtkRenderer> renderer;
  vtkSmartPointer<vtkActor> actor;
  vtkSmartPointer<vtkPolyDataMapper> mapper;
  vtkSmartPointer<vtkTransform> transform;
  vtkSmartPointer<vtkTransformPolyDataFilter> filter;
  // Null until the first successful build; the colour methods test it to know whether there is
  // anything to recolour.
  vtkSmartPointer<vtkPolyData> surface;
  vtkSmartPointer<vtkInteractorStyleGDI> style;
  vtkSmartPointer<vtkCallbackCommand> relay;
  callbackLibraryGDI3DEx* target = nullptr;

  // Static because VTK calls back through a plain function pointer; the engine arrives as client
  // data.
  static void Relay(vtkObject* caller, unsigned long id, void* clientData, void*) {
    auto* engine = static_cast<Engine*>(clientData);
    auto* interactor = vtkRenderWindowInteractor::SafeDownCast(caller);
    if (!engine || !engine->target || !interactor) return;
    const int x = interactor->GetEventPosition()[0], y = interactor->GetEventPosition()[1];
    if (id == vtkCommand::LeftButtonPressEvent)
      engine->target->OnLeftButtonDown(x, y);
    else if (id == vtkCommand::LeftButtonReleaseEvent)
      engine->target->OnLeftButtonUp(x, y);
    else if (id == vtkCommand::LeftButtonDoubleClickEvent)
      engine->target->OnLeftButtonDoubleClick(x, y);
  }

  void Render() {
    if (canvas) canvas->Render();
  }
};

// --- wxImplantRenderGDI3d ---------------------------------------------------------------------

wxImplantRenderGDI3d::wxImplantRenderGDI3d(wxWindow* parent, const wxSize& size,
                                           const wxString& name)
    : wxImplantRenderPanel(parent, size, name), m_forwarder(this), m_engine(new Engine) {
  SetBackgroundColour(*wxBLACK);
  Engine& e = *m_engine;
  e.canvas = new VtkGLPanel(this, wxID_ANY, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(e.canvas, 1, wxEXPAND);
  SetSizer(sizer);
  // wxDefaultSize is -1 by -1, which is no usable size for a render window; it then starts at 10
  // by 10.
  const wxSize start(std::max(10, size.x), std::max(10, size.y));
  e.canvas->GetRenderWindow()->SetSize(start.x, start.y);

  e.renderer = vtkSmartPointer<vtkRenderer>::New();
  e.canvas->GetRenderWindow()->AddRenderer(e.renderer);
  e.style = vtkSmartPointer<vtkInteractorStyleGDI>::New();
  e.canvas->GetInteractor()->SetInteractorStyle(e.style);
  e.actor = vtkSmartPointer<vtkActor>::New();
  e.renderer->AddActor(e.actor);
  e.actor->GetProperty()->SetAmbient(0.1);
  e.actor->GetProperty()->SetDiffuse(0.7);
  e.actor->GetProperty()->SetSpecular(0.2);
  e.actor->RotateX(-70.0);
  e.mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  e.actor->SetMapper(e.mapper);
  e.transform = vtkSmartPointer<vtkTransform>::New();
  // The transform stays the identity, so the filter passes the surface on unmoved.
  e.transform->PostMultiply();
  e.transform->Identity();
  e.transform->Modified();
  e.filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
  e.filter->SetTransform(e.transform);
  // Rebuild only has to change the filter's input; the mapper follows through this connection.
  e.mapper->SetInputConnection(e.filter->GetOutputPort());
  e.renderer->SetBackground(0.0, 0.0, 0.0);
  // Nothing to draw until the manager built a surface.
  e.actor->VisibilityOff();

  e.target = &m_forwarder;
  e.relay = vtkSmartPointer<vtkCallbackCommand>::New();
  e.relay->SetClientData(&e);
  e.relay->SetCallback(&Engine::Relay);
  // Priority 1.0 runs the relay ahead of observers at VTK's default 0.0, such as the interactor
  // style. It does not abort the event, so the style still gets it.
  for (unsigned long id : {vtkCommand::LeftButtonPressEvent, vtkCommand::LeftButtonReleaseEvent,
                           vtkCommand::LeftButtonDoubleClickEvent})
    e.canvas->GetInteractor()->AddObserver(id, e.relay, 1.0);

  // Rebuild can read all three dimensions even before a holder gives its own. The change flags
  // start true, so the first UpdateModel tries a build even if these are kept.
  m_values.diameter = 10.0;
  m_values.apicalDiameter = 1.0;
  m_values.length = 2.0;
  Bind(wxEVT_SIZE, &wxImplantRenderGDI3d::OnSize, this);
}

// The engine is freed after this body, but the canvas only later, when wx destroys the child
// windows. An observer left on the interactor would then hold a dangling engine pointer, so it is
// removed while both still exist.
wxImplantRenderGDI3d::~wxImplantRenderGDI3d() {
  Unbind(wxEVT_SIZE, &wxImplantRenderGDI3d::OnSize, this);
  Engine& e = *m_engine;
  e.target = nullptr;
  if (e.canvas) e.canvas->GetInteractor()->RemoveObserver(e.relay);
}

// Without a surface the flag stays set and the colour waits for UpdateModel. A colour change left
// over from SetModel is also drawn here, even if this call brings the same colour.
void wxImplantRenderGDI3d::SetColour(const ColourByte& red, const ColourByte& green,
                                     const ColourByte& blue) {
  if (Differs(m_values.red, red) || Differs(m_values.green, green) ||
      Differs(m_values.blue, blue))
    m_colourChanged = true;
  // Has to come after the comparison with the held values and before ApplyColour, which reads
  // m_values.
  wxImplantRenderPanel::SetColour(red, green, blue);
  if (m_colourChanged && m_engine->surface) {
    ApplyColour();
    m_colourChanged = false;
  }
}

// Only records and marks; unlike SetColour it draws nothing, even for a new colour, until
// UpdateModel is called.
void wxImplantRenderGDI3d::SetModel(const ImplantModelValues& values) {
  if (Differs(m_values.diameter, values.diameter) ||
      Differs(m_values.apicalDiameter, values.apicalDiameter) ||
      Differs(m_values.length, values.length))
    m_dimensionsChanged = true;
  if (Differs(m_values.red, values.red) || Differs(m_values.green, values.green) ||
      Differs(m_values.blue, values.blue))
    m_colourChanged = true;
  wxImplantRenderPanel::SetModel(values);
}

void wxImplantRenderGDI3d::SetTemplate(const wxString& name) {
  if (name != m_template) m_templateChanged = true;
  wxImplantRenderPanel::SetTemplate(name);
}

// One flag is enough for a full build, so a colour change from SetModel builds the surface again
// too.
void wxImplantRenderGDI3d::UpdateModel() {
  if (!m_templateChanged && !m_dimensionsChanged && !m_colourChanged) return;
  Rebuild();
  m_templateChanged = m_dimensionsChanged = m_colourChanged = false;
}

// Without a manager, or when it returns null, the surface, colour and camera on screen stay as
// they were.
void wxImplantRenderGDI3d::Rebuild() {
  if (!m_manager) return;
  // The order is diameter, apical diameter, length; the constructor's values give 10, 1, 2.
  const double dimensions[3] = {m_values.diameter.GetValue(), m_values.apicalDiameter.GetValue(),
                                m_values.length.GetValue()};
  vtkPolyData* built = m_manager->BuildImplantModel(m_template, dimensions, m_buildFlag);
  if (!built) return;
  ++m_rebuilds;
  Engine& e = *m_engine;
  // Takes over the reference the manager returned without adding one, and releases the previous
  // surface. A plain assignment would add a second reference and leak the surface.
  e.surface.TakeReference(built);
  e.filter->SetInputData(e.surface);
  e.transform->Modified();
  e.filter->Update();
  // VTK wants each channel from 0 to 1: a byte of 255 becomes 1.0, 51 becomes 0.2.
  e.actor->GetProperty()->SetColor(m_values.red.GetValue() / 255.0,
                                   m_values.green.GetValue() / 255.0,
                                   m_values.blue.GetValue() / 255.0);
  // Has to precede ResetCamera, which fits the view to visible actors only.
  if (!e.actor->GetVisibility()) e.actor->VisibilityOn();
  e.renderer->ResetCamera();
  e.renderer->Modified();
  e.Render();
}

// Leaves the camera alone, so a view the user has turned or zoomed stays as it is.
void wxImplantRenderGDI3d::ApplyColour() {
  Engine& e = *m_engine;
  if (!e.surface) return;
  e.actor->GetProperty()->SetColor(m_values.red.GetValue() / 255.0,
                                   m_values.green.GetValue() / 255.0,
                                   m_values.blue.GetValue() / 255.0);
  e.Render();
}

// Hides the actor but keeps the surface, the values and the change flags; the next successful
// Rebuild shows it again.
void wxImplantRenderGDI3d::Clear() {
  Engine& e = *m_engine;
  if (e.actor && e.actor->GetVisibility()) {
    e.actor->VisibilityOff();
    e.Render();
  }
  Refresh();
}

// Skip keeps wx's own size handling running, which lays out the sizer.
void wxImplantRenderGDI3d::OnSize(wxSizeEvent& event) {
  // The canvas follows through the sizer and resizes its render window itself.
  event.Skip();
}

// --- click forwarder ----------------------------------------------------------------------------

void wxImplantRenderGDI3d::callbackRender::Post(wxEventType type, int x, int y) {
  if (!m_owner) return;
  // The position is not an argument of the posted command; it is stored first so that a handler
  // can read it from the forwarder. The next click overwrites it.
  m_x = x;
  m_y = y;
  ZenaraDental::PostImplantCommand(m_owner, type);
}

void wxImplantRenderGDI3d::callbackRender::OnLeftButtonUp(int x, int y) {
  Post(wxEVT_IMPLANT_PREVIEW_LEFT_UP, x, y);
}
void wxImplantRenderGDI3d::callbackRender::OnLeftButtonDown(int x, int y) {
  Post(wxEVT_IMPLANT_PREVIEW_LEFT_DOWN, x, y);
}
void wxImplantRenderGDI3d::callbackRender::OnLeftButtonDoubleClick(int x, int y) {
  Post(wxEVT_IMPLANT_PREVIEW_DCLICK, x, y);
}
