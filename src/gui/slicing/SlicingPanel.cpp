/*
 * Builds a panel around one multi-view widget and two check boxes, and passes the user's choice of
 * wheel behaviour to a SlicingManager. The view draws from the manager's graphical object, so the
 * manager is made before it and released after it. Create must succeed before Init, which hands
 * the page's parameters to the manager and sets the wheel from the stored mouse settings. Init and
 * the two click handlers end in the same manager calls, which keeps the ticks and the wheel's
 * behaviour in step.
 */
#include "gui/slicing/SlicingPanel.h"

#include <wx/dc.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/params/ValueParams.h"
#include "appcore/tools/MouseActions.h"
#include "appcore/tools/slicing/SlicingManager.h"
#include "gui/views/View3D.h"
#include "gui/views/ViewContainer.h"
#include "widgets/basics/CheckBox.h"
#include "widgets/interfaces/IBackgoundProvider.h"

namespace VoruzoCore {
namespace SlicingTool {

wxIMPLEMENT_DYNAMIC_CLASS(SlicingPanel, wxPanel);

namespace {
const wxColour kSlicingLabelColour(114, 114, 114);
// The views' toolbars offer the slab thickness and the sliced images' spacing.
const int kSlicingContainerOptions = kContainerSlab | kContainerSliceOffset;

wxFont SlicingFont() {
  return wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Verdana");
}
}  // namespace

// Two-step creation: the manager, the view and the boxes stay null until Create runs, and Init,
// SetHost, Reset and Print dereference them without a check.
SlicingPanel::SlicingPanel() = default;

SlicingPanel::SlicingPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name) {
  Create(parent, id, pos, size, style, name);
}

bool SlicingPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                          const wxSize& size, long style, const wxString& name) {
  if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
  m_manager = std::make_unique<SlicingManager>();
  SetBackgroundColour(*wxBLACK);
  SetFont(SlicingFont());
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_view = new VoruzoView3D(this, m_manager->GetGraphicalObject(), SlicingManager::kNoLayout,
                            false, kSlicingContainerOptions, wxID_ANY, "panel");
  m_view->SetOwnsAdjustment(true);
  // Proportion 1 gives the view all the height left over by the check box row, which is added
  // below with proportion 0.
  sizer->Add(m_view, 1, wxEXPAND | wxALL, 5);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* label = new wxStaticText(this, wxID_ANY, _("Mouse wheel :"));
  label->SetForegroundColour(kSlicingLabelColour);
  row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  m_zoom = new ZediduGUIFramework::Basics::CheckBox(this, wxID_ANY, _("Zoom"));
  m_sliding = new ZediduGUIFramework::Basics::CheckBox(this, wxID_ANY, _("Sliding"));
  for (auto* box : {m_zoom, m_sliding}) {
    box->SetForegroundColour(kSlicingLabelColour);
    row->Add(box, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
  }
  sizer->Add(row, 0, wxEXPAND);
  SetSizer(sizer);

  Bind(wxEVT_ERASE_BACKGROUND, &SlicingPanel::OnEraseBackground, this);
  m_zoom->Bind(wxEVT_CHECKBOX, &SlicingPanel::OnZoomClicked, this);
  m_sliding->Bind(wxEVT_CHECKBOX, &SlicingPanel::OnSlidingClicked, this);
  return true;
}

SlicingPanel::~SlicingPanel() {
  // The view shows the manager's graphical object: it goes first.
  if (m_view) {
    // Left to wxPanel's destructor, the view would be destroyed only after this class's members,
    // and so would outlive the manager it draws from.
    m_view->Destroy();
    m_view = nullptr;
  }
  m_manager.reset();
}

void SlicingPanel::Init(const ZenaraDental::VoruzoParameters& parameters,
                        const ZenaraDental::VoruzoParamPrint& print) {
  m_manager->Init(parameters, print);
  Layout();
  m_view->ActivateView();
  ZenaraDental::VoruzoParamMouseMode mouse;
  // When no mouse settings can be loaded, the defaults decide the wheel.
  if (!mouse.Load(wxString())) mouse.SetDefaults();
  // Any wheel setting other than kMouseSlice counts as zoom.
  const bool sliding = mouse.m_wheel == kMouseSlice;
  m_sliding->SetValue(sliding);
  m_zoom->SetValue(!sliding);
  if (sliding)
    m_manager->SetWheelSlicing();
  else
    m_manager->SetWheelZoom();
}

void SlicingPanel::SetHost(ISlicingHost* host) { m_manager->SetHost(host); }
void SlicingPanel::Reset() { m_manager->Reset(); }
void SlicingPanel::Print() { m_manager->Print(); }

void SlicingPanel::OnEraseBackground(wxEraseEvent& event) {
  auto* provider = dynamic_cast<ZediduGUIFramework::Interfaces::IBackgoundProvider*>(GetParent());
  // Without a parent that provides a background, or without a DC, Skip leaves the erasing to the
  // default handling.
  if (!provider || !event.GetDC()) {
    event.Skip();
    return;
  }
  provider->DrawBackground(*event.GetDC(), GetScreenRect());
}

// The two boxes act as radio buttons: one of them stays ticked.
void SlicingPanel::OnZoomClicked(wxCommandEvent& event) {
  // GetValue is already the state after the click. An unticked box here means the user clicked the
  // active choice, so it is ticked again and the manager is not called.
  if (m_zoom->GetValue()) {
    m_sliding->SetValue(false);
    m_manager->SetWheelZoom();
  } else {
    m_zoom->SetValue(true);
  }
  event.Skip();
}

void SlicingPanel::OnSlidingClicked(wxCommandEvent& event) {
  if (m_sliding->GetValue()) {
    m_zoom->SetValue(false);
    m_manager->SetWheelSlicing();
  } else {
    m_sliding->SetValue(true);
  }
  event.Skip();
}

}  // namespace SlicingTool
}  // namespace VoruzoCore
