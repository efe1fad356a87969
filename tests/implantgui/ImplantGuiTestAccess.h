// What the implant window tests read inside the library's windows: the texts and the gauge of
// the wizard's pages and of the status page, and the preview's drawing panel.
#pragma once

#include <wx/gauge.h>
#include <wx/stattext.h>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>

#include "gui/canvas/VtkGLPanel.h"
#include "implantgui/ImplantLibraryStatut.h"
#include "implantgui/ImplantRenderPanel.h"
#include "implantgui/WizardPages.h"

struct ImplantGuiTestAccess {
  static wxString SizeText(const ManufacturerPanel& row) { return row.m_size->GetLabel(); }
  static wxString NoteText(const OptionsPanel& page) { return page.m_busy->GetLabel(); }
  static wxString ErrorText(const PathPage& page) { return page.m_error->GetLabel(); }
  static wxString ProgressText(const ProgressPanel& page) { return page.m_status->GetLabel(); }
  static wxGauge* Gauge(const ProgressPanel& page) { return page.m_gauge; }
  static wxString NoteText(const ManufacturerPage& page) { return page.m_note->GetLabel(); }
  static int GaugeValue(const wxImplantLibraryStatut& status) { return status.m_gauge->GetValue(); }
  static wxString StatusText(const wxImplantLibraryStatut& status) {
    return status.m_status->GetLabel();
  }

  // The preview's drawing panel (null before it has one).
  static VtkGLPanel* PreviewPanel(wxImplantRenderGDI3d& preview) {
    for (wxWindow* child : preview.GetChildren())
      if (auto* panel = dynamic_cast<VtkGLPanel*>(child)) return panel;
    return nullptr;
  }
  // Whether the preview draws an implant: its renderer shows an actor.
  static bool IsImplantShown(wxImplantRenderGDI3d& preview) {
    VtkGLPanel* panel = PreviewPanel(preview);
    vtkRenderer* renderer =
        panel ? panel->GetRenderWindow()->GetRenderers()->GetFirstRenderer() : nullptr;
    return renderer && renderer->VisibleActorCount() > 0;
  }
};
