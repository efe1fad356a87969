#include "gui/views/View3D.h"

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "gui/shell/AppManager.h"
#include "gui/shell/StatusBar.h"
#include "gui/views/Canvas3D.h"
#include "gui/views/ViewKinds.h"
#include "gui/views/WndManager.h"
#include "appcore/bridge/VoruzoVisuNotificationHandler.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParameters.h"
#include "appcore/mediator/NotificationCodes.h"
#include "appcore/mediator/VoruzoGraphicalObject.h"
#include "appcore/mediator/VoruzoMediator.h"
#include "appcore/medical/MedicalObject3D.h"
#include "appcore/medical/MedicalObjectRegistry.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImplant.h"
#include "appcore/params/VoruzoParamMouseMode.h"
#include "appcore/params/VoruzoParamReformat.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamViewOrientation.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "gui/printing/PrintJob.h"
#include "gui/views/ViewActions.h"
#include "appcore/bridge/VisuConversions.h"
#include "appcore/messages/MessageBoxHook.h"
#include "appcore/params/VoruzoParamPrint.h"
#include "appcore/snapshots/SnapshotManager.h"
#include "visu/core/CVisuVolume.h"

VoruzoView::VoruzoView(wxWindow* parent, ZenaraDental::VoruzoGraphicalObject* graphicalObject,
                       wxWindowID id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize,
              wxNO_BORDER | wxCLIP_CHILDREN | wxTAB_TRAVERSAL, name) {
  if (parent) SetBackgroundColour(parent->GetBackgroundColour());
  if (graphicalObject) ConnectTo(graphicalObject);
}

VoruzoView3D::VoruzoView3D(wxWindow* parent, ZenaraDental::VoruzoGraphicalObject* graphicalObject,
                           int layoutKind, bool sharedCanvas, int containerOptions, wxWindowID id,
                           const wxString& name)
    : VoruzoView(parent, graphicalObject, id, name),
      m_graphicalObject(graphicalObject),
      m_layoutKind(layoutKind),
      m_containerOptions(containerOptions),
      m_sharedCanvas(sharedCanvas) {
  SetSizer(new wxBoxSizer(wxVERTICAL));
  if (!m_sharedCanvas) {
    m_canvas = new VoruzoCanvas3D(this, m_containerOptions);
    GetSizer()->Add(m_canvas, 1, wxEXPAND);
    LoadDisplayOrientation(m_canvas);
  }
}

void VoruzoView3D::LoadDisplayOrientation(VoruzoCanvas3D* canvas) {
  // The user's orientation conventions, for the views the canvas builds from now on.
  ZenaraDental::VoruzoParamViewOrientation orientation;
  orientation.Load(wxString());
  canvas->UpdateDisplayOrientation(orientation.IsFrontToBack(), orientation.IsHeadToFeet(), false);
}

VoruzoView3D::~VoruzoView3D() {
  // The library's callbacks must not reach a view that is gone.
  if (auto* handler = ZenaraDental::VoruzoVisuNotificationHandler::GetExistingInstance())
    handler->ForgetView3DHandler(this);
  if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetToolBarHandler(nullptr);
  // The shared canvas moves on to another page's view, or goes with the last of them.
  if (m_sharedCanvas) VoruzoCanvas3D::ReleaseSharedCanvas(this);
  ZenaraDental::UnregisterNotificationHandler(this);
}

VoruzoCanvas3D* VoruzoView3D::GetCanvas() const {
  if (!m_sharedCanvas) return m_canvas;
  // The shared canvas belongs to whichever view activated it last.
  VoruzoCanvas3D* shared = VoruzoCanvas3D::PeekSharedCanvas();
  return shared && shared->GetParent() == this ? shared : nullptr;
}

void VoruzoView3D::TakeCanvas() {
  if (!m_sharedCanvas) return;
  VoruzoCanvas3D* canvas = VoruzoCanvas3D::GetSharedCanvas(this);
  if (canvas->GetParent() != this) {
    // Its containers belong to another page's layout: drop them before moving the canvas.
    canvas->ClearLayout();
    if (wxWindow* old = canvas->GetParent()) {
      if (old->GetSizer()) old->GetSizer()->Detach(canvas);
    }
    canvas->Reparent(this);
  }
  LoadDisplayOrientation(canvas);
  if (!GetSizer()->GetItem(canvas)) GetSizer()->Add(canvas, 1, wxEXPAND);
  canvas->Show();
  Layout();
}

void VoruzoView3D::ActivateView() {
  m_active = true;
  TakeCanvas();
  VoruzoCanvas3D* canvas = GetCanvas();
  if (!canvas) return;
  canvas->SetToolBarHandler(this);
  canvas->SetIntegratedToolsHandler(this);
  if (m_integratedToolsCreator) canvas->SetIntegratedToolsCreator(m_integratedToolsCreator);
  // The view that holds the shared canvas receives the library's callbacks.
  if (m_sharedCanvas) {
    auto* bridge = ZenaraDental::VoruzoVisuNotificationHandler::GetInstance();
    bridge->SetView3DHandler(this);
    // The library's notices (an object made, a measure taken) travel from the bridge's own
    // context to the contexts of the same volume: made after the volume was announced, it
    // would show none and they would go nowhere.
    ZenaraDental::VoruzoGraphicalObject* routing = bridge->GetGraphicalObject();
    if (routing && m_graphicalObject && m_graphicalObject->GetMedicalObject() &&
        routing->GetMedicalObjectKey() != m_graphicalObject->GetMedicalObjectKey())
      routing->SetMedicalObject(&m_graphicalObject->GetMedicalObjectParam(), false);
  }
  m_singleView = false;
  if (m_graphicalObject) {
    ReplayContext();
  } else {
    canvas->SetVolume(Voruzo::AppManager::Get()->GetDisplayedVolume());
    canvas->SetLayout(m_layoutKind, true);
  }
  VoruzoWndManager::GetInstance()->OnLayoutChanged(m_layoutKind);
  canvas->UpdateColors(true);
  canvas->UpdateUnits(true);
}

void VoruzoView3D::ReplayContext() {
  using ZenaraDental::VoruzoParameters;
  VoruzoParameters current;
  m_graphicalObject->GetParameters(current);
  // The object kinds shown go first, through the context, to every view of it.
  if (const ZenaraDental::VoruzoParameter* visibility = current.Find(VoruzoParameters::Visibility)) {
    const ZenaraDental::VoruzoParamVisibility copy(*visibility);
    ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyVisibility, &copy);
  }
  // The layout is built from the context's stored splits and slab thicknesses when it has them.
  const std::string stored = m_graphicalObject->GetLayoutDescription();
  if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetContextXml(stored);
  // The other values are sent again as one set: the canvas stores them between the set's
  // beginning and end and rebuilds the layout once, at its end.
  VoruzoParameters replay;
  if (!stored.empty()) {
    // The views' layouts come from the stored context; the context's own values are replayed.
    for (int code : {VoruzoParameters::MedicalObject, VoruzoParameters::Mode3D,
                     VoruzoParameters::Adjustment3D, VoruzoParameters::Classes3D})
      if (const ZenaraDental::VoruzoParameter* member = current.Find(code)) replay.Set(code, *member, true);
    m_graphicalObject->SetParameters(replay, true);
    return;
  }
  for (int code = 0; code <= VoruzoParameters::Implant; ++code) {
    if (code == VoruzoParameters::Visibility) continue;
    for (const ZenaraDental::VoruzoParameter* member : current.FindAll(code)) replay.Add(code, *member);
  }
  m_graphicalObject->SetParameters(replay, false);
}

void VoruzoView3D::SaveLayoutContext() {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!canvas || !m_updatesEnabled || !m_graphicalObject) return;
  const std::string text = canvas->GetLayoutContextXml();
  if (text.empty()) return;  // no library layout: the stored context stays
  if (!m_singleView) {
    m_graphicalObject->SetLayoutDescription(text);
    return;
  }
  // One view shown alone: the full layout's context keeps the rest, taking what they share.
  const std::string merged =
      VoruzoCanvas3D::MergeContextInfo(m_graphicalObject->GetLayoutDescription(), text);
  m_graphicalObject->SetLayoutDescription(merged);
  canvas->SetContextXml(merged);
}

void VoruzoView3D::DeactivateView() { m_active = false; }

void VoruzoView3D::SetLayoutKind(int layoutKind) {
  m_layoutKind = layoutKind;
  m_singleView = false;
  if (m_active && GetCanvas()) GetCanvas()->SetLayout(m_layoutKind, true);
}

bool VoruzoView3D::HasContextObject() const {
  return m_graphicalObject && m_graphicalObject->GetMedicalObject();
}

void VoruzoView3D::OnViewToolBarSingleView(int viewKind) {
  if (!m_active || !GetCanvas()) return;
  const int kind = viewKind;
  // Run after the click: the button that sent it belongs to a container the rebuild destroys.
  CallAfter([this, kind] {
    if (HasContextObject()) {
      // Through the context, so that the view's context keeps the view shown alone.
      const ZenaraDental::VoruzoParamView view(kind);
      ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyViewMaximize, &view);
      return;
    }
    m_singleView = true;
    if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetLayout(GetSingleViewLayoutKind(kind), false);
  });
}

void VoruzoView3D::OnViewToolBarRestoreLayout(int viewKind) {
  if (!m_active || !GetCanvas()) return;
  const int kind = viewKind;
  CallAfter([this, kind] {
    if (HasContextObject()) {
      const ZenaraDental::VoruzoParamView view(kind);
      ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyViewRestore, &view);
      return;
    }
    m_singleView = false;
    if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetLayout(m_layoutKind, false);
  });
}

void VoruzoView3D::OnViewToolBarSplit(const ZenaraDental::VoruzoParamViewSplit& split) {
  const ZenaraDental::VoruzoParamViewSplit copy = split;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyViewSplit, &copy);
}

void VoruzoView3D::OnViewToolBarIntegration(const ZenaraDental::VoruzoParamViewIntegration& slab) {
  const ZenaraDental::VoruzoParamViewIntegration copy = slab;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyViewIntegration,
                                                           &copy);
}

void VoruzoView3D::OnViewToolBarSlicing(const ZenaraDental::VoruzoParamViewSlicing& slicing) {
  const ZenaraDental::VoruzoParamViewSlicing copy = slicing;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyViewSlicing, &copy);
}

void VoruzoView3D::OnViewToolBarRotate(const ZenaraDental::VoruzoParam3DAngles& angles) {
  const ZenaraDental::VoruzoParam3DAngles copy(angles.m_x, angles.m_y, angles.m_z);
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotify3DAngles, &copy);
}

void VoruzoView3D::OnViewToolBarSnapshot(int viewKind) {
  auto* medical = dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(m_medicalObject.m_key));
  if (!medical) {
    wxLogMessage("VoruzoView3D::OnViewToolBarSnapshot invalid medical object");
    return;
  }
  ZenaraDental::VoruzoParamPrint request;
  request.m_singleView = true;
  request.m_viewKind = viewKind;
  const wxString path = m_medicalObject.m_file.GetFullPath();
  request.m_objectPath = std::string(path.utf8_str());
  request.m_patientName = medical->m_patientName;
  request.m_date = medical->m_studyDateTime;
  VoruzoCore::PrintJob::SetAcquisitionTexts(*medical, request);
  ZenaraDental::CopyMatrix4x4(medical->GetMappingMatrix(), request.m_matrix);
  // The screenshots go into the analysis's screenshot folder, where its register finds them
  // when the analysis opens again; never among a series' own slices, where they would be taken
  // for slices of the series the next time it opens.
  const wxFileName context = m_graphicalObject ? m_graphicalObject->GetContextFile() : wxFileName();
  request.m_snapshotFolder = ScreenshotFolderFor(
      request.m_objectPath,
      context.IsOk() ? std::string(context.GetFullPath().utf8_str()) : std::string());
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifySnapshot, &request);
}

void VoruzoView3D::OnIntegrated3DClasses(const ZenaraDental::VoruzoParam3DClasses& classes) {
  const ZenaraDental::VoruzoParam3DClasses copy = classes;
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotify3DClasses, &copy);
}

void VoruzoView3D::OnIntegratedInteraction(bool started) {
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(
      this, started ? ZenaraDental::kNotifyInteractionStart : ZenaraDental::kNotifyInteractionEnd,
      nullptr);
}

void VoruzoView3D::SetIntegratedToolsCreator(VoruzoCore::IIntegratedToolsCreator* creator) {
  // A view sharing the canvas holds it only while active: it hands the creator over then too.
  m_integratedToolsCreator = creator;
  if (VoruzoCanvas3D* canvas = GetCanvas()) canvas->SetIntegratedToolsCreator(creator);
}

void VoruzoView3D::NotifyClosing() {
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyViewClosing,
                                                           nullptr);
}

void VoruzoView3D::OnViewToolBarDetach(int viewKind, int firstCount, int secondCount, int spacing,
                                       int thickness) {
  using ZenaraDental::VoruzoParameters;
  const int layout = GetSingleViewLayoutKind(viewKind);
  if (layout == kLayoutNone) return;
  if (!m_graphicalObject) {
    // After the click: opening the frame builds views and may re-target this page's canvas.
    CallAfter([layout] {
      VoruzoParameters parameters;
      parameters.Add(VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(layout));
      VoruzoWndManager::GetInstance()->OnCreateView(parameters);
    });
    return;
  }
  // The context's values that the floating view shows too, with the view kind's layout.
  VoruzoParameters current;
  m_graphicalObject->GetParameters(current);
  if (!HasContextObject()) return;
  VoruzoParameters parameters;
  auto copy = [&](int code) {
    if (const ZenaraDental::VoruzoParameter* member = current.Find(code)) parameters.Set(code, *member, true);
  };
  copy(VoruzoParameters::MedicalObject);
  copy(VoruzoParameters::Visibility);
  parameters.Set(VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(layout), true);
  parameters.Set(VoruzoParameters::ViewSplit,
                 ZenaraDental::VoruzoParamViewSplit(viewKind, firstCount, secondCount, spacing), true);
  parameters.Set(VoruzoParameters::ViewIntegration,
                 ZenaraDental::VoruzoParamViewIntegration(viewKind, thickness), true);
  copy(VoruzoParameters::InteractionMode);
  copy(VoruzoParameters::Tools3D);
  copy(VoruzoParameters::Adjustment3D);
  copy(VoruzoParameters::Classes3D);
  CallAfter([this, parameters] {
    ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyParameters, &parameters);
  });
}

// --- notifications of the view's context --------------------------------------------------------

void VoruzoView3D::SetGraphicalObject(ZenaraDental::VoruzoGraphicalObject* graphicalObject) {
  m_graphicalObject = graphicalObject;
  if (graphicalObject)
    ConnectTo(graphicalObject);
  else
    ZenaraDental::UnregisterNotificationHandler(this);
}

VoruzoCanvas3D* VoruzoView3D::ActiveCanvas() const { return m_active ? GetCanvas() : nullptr; }

void VoruzoView3D::ApplyLayout(bool force) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!canvas || m_layoutKind == kLayoutNone) return;
  canvas->SetLayout(m_layoutKind, force);
  TellShownAdjustment();
  canvas->SetFocus();
  VoruzoWndManager::GetInstance()->OnLayoutChanged(m_layoutKind);
}

void VoruzoView3D::OnMode3D(const ZenaraDental::VoruzoParamMode3D* mode, bool own) {
  if (!mode || !own || !ActiveCanvas()) return;
  m_singleView = false;
  ActiveCanvas()->SetUseContext(true);
  m_layoutKind = mode->m_mode;
  if (m_updatesEnabled) ApplyLayout(true);
}

void VoruzoView3D::OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* object, bool) {
  VoruzoCanvas3D* canvas = GetCanvas();
  if (!object || !canvas || !AcceptsMedicalObject()) return;
  // Another volume forgets the kept adjustment: until it hears its own, the default goes back.
  if (*object != m_medicalObject) {
    m_initialAdjustmentStored = false;
    m_initialAdjustment = ZenaraDental::VoruzoParamImageAdjustment();
  }
  m_medicalObject = *object;
  auto* medical = dynamic_cast<VoruzoMedicalObject3D*>(FindMedicalObject(object->m_key));
  CVisuVolume* volume = medical ? GetCurrentVisuVolume() : nullptr;
  if (volume && volume->HasImage2D()) {
    medical->GetVoxelSize(m_spacing[0], m_spacing[1], m_spacing[2]);
    canvas->SetVoxelSpacing(m_spacing[0], m_spacing[1], m_spacing[2]);
    // The canvas builds its views only while its page shows; it keeps the volume till then.
    // Inside a set of values the volume waits for the set's end, where the layout is built once.
    if (m_active && m_updatesEnabled) {
      canvas->SetVolume(volume);
      TellShownAdjustment();
    } else if (m_active) {
      m_pendingVolume = volume;
    }
    return;
  }
  m_spacing[0] = m_spacing[1] = m_spacing[2] = -1.0;
  canvas->SetVoxelSpacing(-1.0, -1.0, -1.0);
}

void VoruzoView3D::OnImageAdjustment(const ZenaraDental::VoruzoParamImageAdjustment* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetBrightnessContrast(p->m_brightness, p->m_contrast, m_updatesEnabled);
}

void VoruzoView3D::OnLut2DChanged(const ZenaraDental::VoruzoParamImageAdjustment* p, bool own) {
  if (!p) return;
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) {
    canvas->SetBrightnessContrast(p->m_brightness, p->m_contrast, m_updatesEnabled);
    // In the 3D multiplanar mode the cut planes show the 2D window.
    if (m_graphicalObject && m_graphicalObject->GetCutPlaneMode().m_mode == 2) canvas->Refresh3D();
  }
  if (!m_initialAdjustmentStored && (m_sharedCanvas || m_ownsAdjustment)) {
    m_initialAdjustment = *p;
    m_initialAdjustmentStored = true;
  }
}

void VoruzoView3D::OnImageAdjustmentQuery(bool) {
  if (!m_active || !(m_sharedCanvas || m_ownsAdjustment)) return;
  // Back to the adjustment the volume opened with: the window its views first showed, else the
  // first adjustment this view heard.
  ZenaraDental::VoruzoParamImageAdjustment adjustment = m_initialAdjustment;
  double brightness = 0.5, contrast = 0.5;
  if (VoruzoCanvas3D* canvas = ActiveCanvas(); canvas && canvas->GetReferenceBrightnessContrast(brightness, contrast))
    adjustment = ZenaraDental::VoruzoParamImageAdjustment(brightness, contrast);
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyLut2D,
                                                           &adjustment);
}

void VoruzoView3D::OnParameters(const ZenaraDental::VoruzoParameters* p, bool own) {
  if (!p || !own || !m_active) return;
  VoruzoWndManager::GetInstance()->OnCreateView(*p);
  SaveLayoutContext();
}

void VoruzoView3D::On3DOpacity(const ZenaraDental::VoruzoParam3DOpacity* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetTransferFunction(p->m_levelMin, p->m_levelMax, p->m_opacityMax, m_updatesEnabled);
}

void VoruzoView3D::OnLevels(const ZenaraDental::VoruzoParamLevels* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetLevels(p->m_levelMin, p->m_levelMax);
}

void VoruzoView3D::On3DAngles(const ZenaraDental::VoruzoParam3DAngles* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p && own) canvas->SetRotation3D(p->m_x, p->m_y, p->m_z, m_updatesEnabled);
}

void VoruzoView3D::OnVisibility(const ZenaraDental::VoruzoParamVisibility* p, bool) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!p || !canvas) return;
  const std::map<int, bool> flags = p->m_flags;  // a copy: applying may change the context
  for (const auto& flag : flags)
    canvas->SetGraphicObjectFlag(VisibilityKeyToGraphicObjectRow(flag.first), flag.second,
                                 m_updatesEnabled);
}

void VoruzoView3D::OnScreenshot(bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!own || !canvas || !m_graphicalObject) return;
  // Beside the volume, named after it and the time.
  wxFileName file(m_graphicalObject->GetMedicalObjectName());
  // A series folder names the image after itself, inside it.
  if (file.GetName().empty() && file.GetDirCount() > 0) file.SetName(file.GetDirs().Last());
  file.SetExt("tif");
  file.SetName(file.GetName() + wxDateTime::Now().Format("_%Y-%m-%d_%H-%M-%S"));
  if (!canvas->SaveScreenshot(file.GetFullPath(), 800, 600)) return;
  // The gallery shows it with the analysis's other screen shots; the status bar names it, as it
  // names a print to a file and a patient disc.
  VoruzoCore::SnapshotManager::GetInstance()->Add(file, wxFileName(), true);
  Voruzo::StatusBar::Tell(wxString::Format(_("Screen shot saved to %s"), file.GetFullPath()));
}

void VoruzoView3D::OnSnapshot(const ZenaraDental::VoruzoParamPrint* p, bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!p || !own || !canvas) return;
  VoruzoViewActions* actions = VoruzoViewActions::Get();
  if (p->m_singleView) {
    actions->PrintAnImage(*p, canvas);
    wxLogMessage("VoruzoView3D::OnViewToolBarSnapshot called for %s view",
                 GetViewKindKeyword(p->m_viewKind));
  } else if (actions->IsFilmComposerAvailable()) {
    if (!actions->PrintViews(*p, VoruzoViewActions::PrintLayoutName(this), canvas, false))
      wxLogMessage("Warning VoruzoCore::PrintHelper::PrintImages return false");
  } else {
    actions->PrintOnPrinter(this, *p, canvas, m_spacing);
  }
  VoruzoCore::SnapshotManager::GetInstance()->NotifyAll();
}

void VoruzoView3D::OnPrintWithTemplate(const ZenaraDental::VoruzoParamPrint* p, bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!p || !own || !canvas) return;
  if (!m_graphicalObject) {
    wxLogMessage("Warning incorrect graphic object");
    return;
  }
  if (!VoruzoViewActions::Get()->PrintViews(*p, m_graphicalObject->m_layoutName, canvas, true))
    wxLogMessage("Warning VoruzoCore::PrintHelper::PrintImages return false");
}

void VoruzoView3D::OnImplantLibrary(bool own) {
  if (!own) return;
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  const VoruzoViewActions::ImplantChoice choice = VoruzoViewActions::Get()->ShowImplantLibrary(top);
  if (choice.result != wxID_OK) return;
  if (choice.updateAsked) {
    Voruzo::AppManager::Get()->ShowImplantLibraryWizard();
    return;
  }
  VoruzoCanvas3D* canvas = GetCanvas();
  // A model the catalogue cannot make places nothing: say so, as for no choice at all.
  if (choice.hasImplant && canvas &&
      canvas->ImportImplant(choice.model, choice.length, choice.radius2, choice.radius1,
                            choice.colour, true)) {
    // It stands at the centre of the shown cross-section: the status bar says how to move it,
    // and where (its centre is drawn over the cross-section, never over the panoramic view,
    // where its axis ends turn it).
    Voruzo::StatusBar::Tell(
        _("Implant placed at the centre of the cross-section: drag its centre in the cross-section "
          "to move it, an end of its axis to turn it."));
    return;
  }
  ZenaraDental::ShowMessageBox(_("Error while creating implant"), _("Implant"),
                               wxOK | wxICON_EXCLAMATION | wxCENTRE);
}

namespace {
// The layout the slicing tool shows: the view's layout without its 3D view.
int LayoutWithout3D(int layoutKind) {
  switch (layoutKind) {
    case 0: return 1;
    case 3: return 2;
    case 5: return 6;
    default: return layoutKind;
  }
}
const int kCropToolLayout = 5;
}  // namespace

void VoruzoView3D::OnPrint(const ZenaraDental::VoruzoParamPrint* p, bool own) {
  using ZenaraDental::VoruzoParameters;
  if (!own || !ActiveCanvas() || !m_graphicalObject) return;
  VoruzoParameters before;
  m_graphicalObject->GetParameters(before);
  // 2D measures stay out of the slices.
  ZenaraDental::VoruzoParamVisibility visibility;
  if (const ZenaraDental::VoruzoParameter* shown = before.Find(VoruzoParameters::Visibility))
    visibility = ZenaraDental::VoruzoParamVisibility(*shown);
  visibility.m_flags[ZenaraDental::kObjectKindMeasure2D] = false;
  const ZenaraDental::VoruzoParameter* medical = before.Find(VoruzoParameters::MedicalObject);
  if (!medical) return;

  VoruzoParameters views;
  views.Set(VoruzoParameters::MedicalObject, *medical, true);
  views.Set(VoruzoParameters::Visibility, visibility, true);
  views.Set(VoruzoParameters::Mode3D, ZenaraDental::VoruzoParamMode3D(LayoutWithout3D(m_layoutKind)),
            true);
  for (const ZenaraDental::VoruzoParameter* member : before.FindAll(VoruzoParameters::ViewIntegration))
    views.Add(VoruzoParameters::ViewIntegration, *member);
  for (const ZenaraDental::VoruzoParameter* member : before.FindAll(VoruzoParameters::ViewSplit)) {
    ZenaraDental::VoruzoParamViewSplit split(*member);
    split.m_first = split.m_second = -1;
    views.Add(VoruzoParameters::ViewSplit, split);
  }

  auto* mediator = ZenaraDental::VoruzoMediator::GetInstance();
  const bool cropLayout = m_layoutKind == kCropToolLayout;
  const ZenaraDental::VoruzoParamInteractionMode none(ZenaraDental::kObjectKindNone, 4);
  mediator->SendRequest(this, ZenaraDental::kNotifyInteractionMode, &none);
  if (cropLayout) {
    const ZenaraDental::VoruzoParamShowCropTool hidden(false);
    mediator->SendRequest(this, ZenaraDental::kNotifyShowCropTool, &hidden);
  }
  Voruzo::AppManager::Get()->ShowSlicingTool(views, p);
  // The state from before the tool.
  if (const ZenaraDental::VoruzoParameter* mode = before.Find(VoruzoParameters::InteractionMode)) {
    const ZenaraDental::VoruzoParamInteractionMode previous(*mode);
    mediator->SendRequest(this, ZenaraDental::kNotifyInteractionMode, &previous);
  }
  if (cropLayout)
    if (const ZenaraDental::VoruzoParameter* crop = before.Find(VoruzoParameters::ShowCropTool)) {
      const ZenaraDental::VoruzoParamShowCropTool previous(*crop);
      mediator->SendRequest(this, ZenaraDental::kNotifyShowCropTool, &previous);
    }
}

void VoruzoView3D::OnReformatVolume(const ZenaraDental::VoruzoParamReformat* p, bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!p || !own || !canvas) return;
  VoruzoViewActions::Get()->ReformatVolume(*p, canvas);
}

void VoruzoView3D::OnQuery3dAdjustementManager(const ZenaraDental::VoruzoParam3DAdjustment* p,
                                               bool own) {
  wxLogMessage("VoruzoView3D::OnQuery3dAdjustementManager is requested\n");
  if (!p || !own || !m_graphicalObject) return;
  const ZenaraDental::VoruzoParam3DAdjustment adjustment = *p;
  ZenaraDental::VoruzoParameters current;
  m_graphicalObject->GetParameters(current);
  const ZenaraDental::VoruzoParameter* medical =
      current.Find(ZenaraDental::VoruzoParameters::MedicalObject);
  if (!medical) return;
  ZenaraDental::VoruzoParameters views;
  views.Set(ZenaraDental::VoruzoParameters::MedicalObject, *medical, true);
  views.Set(ZenaraDental::VoruzoParameters::Mode3D,
            ZenaraDental::VoruzoParamMode3D(kLayoutSingle3D), true);
  Voruzo::AppManager::Get()->ShowColorSetManager(views, adjustment);
}

void VoruzoView3D::OnShowPlanes(const ZenaraDental::VoruzoParamShowPlanes* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetPlanesVisibility(p->m_planes2D, p->m_planes3D, m_updatesEnabled);
}

void VoruzoView3D::OnReset3D(bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->ResetCutPlanes(own);
}

void VoruzoView3D::OnShowCropTool(const ZenaraDental::VoruzoParamShowCropTool* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetCropTool(p->m_visible, m_updatesEnabled);
}

void VoruzoView3D::OnResetCropTool(bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->ResetCropTool(own);
}

void VoruzoView3D::OnViewMaximize(const ZenaraDental::VoruzoParamView* p, bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!p || !own || !canvas) return;
  SaveLayoutContext();
  m_singleView = true;
  canvas->SetUseContext(false);
  // A kind that is not a view gives no layout, which the canvas never takes.
  const int layout = GetSingleViewLayoutKind(p->m_view);
  if (layout != kLayoutNone && m_updatesEnabled) canvas->SetLayout(layout, false);
}

void VoruzoView3D::OnViewRestore(const ZenaraDental::VoruzoParamView* p, bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!p || !own || !canvas) return;
  SaveLayoutContext();
  m_singleView = false;
  canvas->SetUseContext(true);
  if (m_updatesEnabled && m_layoutKind != kLayoutNone) canvas->SetLayout(m_layoutKind, false);
}

void VoruzoView3D::OnViewSplit(const ZenaraDental::VoruzoParamViewSplit* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p && own) {
      canvas->SetSplit(p->m_viewKind, p->m_first, p->m_second, p->m_step, m_updatesEnabled);
      SaveLayoutContext();
    }
}

void VoruzoView3D::OnViewIntegration(const ZenaraDental::VoruzoParamViewIntegration* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p && own) {
      canvas->SetSlabThickness(p->m_viewKind, p->m_thickness, m_updatesEnabled);
      SaveLayoutContext();
    }
}

void VoruzoView3D::OnViewSlicing(const ZenaraDental::VoruzoParamViewSlicing* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p && own) canvas->SetSlicedImagesSpacing(p->m_viewKind, p->m_position);
}

void VoruzoView3D::OnParametersBegin(bool own) {
  if (own && m_active) m_updatesEnabled = false;
}

void VoruzoView3D::OnParametersEnd(bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!own || !canvas) return;
  // Everything stored while the set was applied goes at once, the layout first.
  m_updatesEnabled = true;
  CVisuVolume* volume = m_pendingVolume;
  m_pendingVolume = nullptr;
  if (volume && volume != canvas->GetVolume()) {
    // The views of the layout are built once, with the new volume in them.
    canvas->ClearLayout();
    canvas->SetVolume(volume);
    if (m_singleView) canvas->SetLayout(canvas->GetLayoutKind(), true);
  }
  if (!m_singleView && m_layoutKind != kLayoutNone) canvas->SetLayout(m_layoutKind, false);
  canvas->ApplyPendingSettings();
  TellShownAdjustment();
}

void VoruzoView3D::TellShownAdjustment() {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!canvas || !(m_sharedCanvas || m_ownsAdjustment)) return;
  // The views of a new volume show the window the library holds, whatever the panels heard
  // while the volume loaded (a new analysis replays its default, the middle of the sliders).
  double brightness = 0.5, contrast = 0.5;
  if (!canvas->TakeNewReference(brightness, contrast)) return;
  const ZenaraDental::VoruzoParamImageAdjustment shown(brightness, contrast);
  ZenaraDental::VoruzoMediator::GetInstance()->SendRequest(this, ZenaraDental::kNotifyLut2D, &shown);
}

void VoruzoView3D::OnInteractionStart(bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->SetInteraction(true, own);
}

void VoruzoView3D::OnInteractionEnd(bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->SetInteraction(false, own);
}

void VoruzoView3D::OnColors(const ZenaraDental::VoruzoParamColors*, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->UpdateColors(true);
}

void VoruzoView3D::OnUnits(const ZenaraDental::VoruzoParamUnits*, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->UpdateUnits(true);
}

void VoruzoView3D::OnTemplates(const ZenaraDental::VoruzoParamTemplates*, bool) {
  // Templates replace the built-in four-view layout only.
  if (m_active && m_layoutKind == kLayout4Views) {
    SaveLayoutContext();
    ApplyLayout(true);
  }
}

void VoruzoView3D::On3DScene(const ZenaraDental::VoruzoParam3DScene*, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->Update3DRendering(true);
}

void VoruzoView3D::OnInteractionMode(const ZenaraDental::VoruzoParamInteractionMode* p, bool) {
  // Also for an inactive page: its canvas is the shared one the active page shows.
  if (VoruzoCanvas3D* canvas = GetCanvas())
    if (p)
      canvas->SetInteractionMode(TypeBitsToGraphicObjectRow(p->m_objectKind),
                                 InteractionModeToAction(p->m_mode), m_updatesEnabled);
}

void VoruzoView3D::OnCutPlaneMode(const ZenaraDental::VoruzoParamCutPlaneMode* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetCutPlaneMode(p->m_mode, m_updatesEnabled);
}

void VoruzoView3D::OnImplantChanged(const ZenaraDental::VoruzoParamImplant* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p)
      canvas->SetImplantDimensions(p->m_id, p->m_dimensions.diameter1 / 2,
                                   p->m_dimensions.diameter2 / 2, p->m_dimensions.height, own);
}

void VoruzoView3D::OnGraphicObjectColor(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p)
      canvas->SetGraphicObjectColor(TypeBitsToGraphicObjectRow(p->m_objectKind), p->m_id, p->m_red,
                                    p->m_green, p->m_blue, own);
}

void VoruzoView3D::OnGraphicObjectDeletion(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!canvas || !p) return;
  // The arch views keep showing after their arch goes (a new one usually follows at once):
  // hiding a view the library draws into would take its drawable away under it.
  canvas->DeleteGraphicObject(TypeBitsToGraphicObjectRow(p->m_objectKind), p->m_id, own);
}

void VoruzoView3D::OnGraphicObjectVisibility(const ZenaraDental::VoruzoParamGraphicObject* p,
                                             bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p)
      canvas->SetGraphicObjectVisibility(TypeBitsToGraphicObjectRow(p->m_objectKind), p->m_id,
                                         p->m_visible, own);
}

void VoruzoView3D::OnObjectCreationStart(const ZenaraDental::VoruzoParamGraphicObject*, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->EnableContainerToolBars(false);
}

void VoruzoView3D::OnObjectCreated(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!canvas) return;
  canvas->EnableContainerToolBars(true);
  // A new implant shows in the 2D views too.
  if (p && (p->m_objectKind & ZenaraDental::kObjectKindImplant) != 0) canvas->Refresh2D();
  // A new arch: the panoramic views show the volume along it.
  if (p && (p->m_objectKind & ZenaraDental::kObjectKindResample) != 0) canvas->UpdateArchPlaceholders();
}

void VoruzoView3D::OnObjectCreationAborted(const ZenaraDental::VoruzoParamGraphicObject*, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->EnableContainerToolBars(true);
}

void VoruzoView3D::OnGraphicObjectValue(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetObjectRadius(p->m_id, p->m_value, own);
}

void VoruzoView3D::OnCenterOnObject(const ZenaraDental::VoruzoParamGraphicObject* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->CenterAtObject(p->m_id);
}

void VoruzoView3D::OnAutoCreatePanoramicLine(bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (own) canvas->AutoCreatePanoramicLine(own);
}

void VoruzoView3D::On3DAdjustmentChanged(const ZenaraDental::VoruzoParam3DAdjustment* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->Set3DAdjustment(*p, m_updatesEnabled);
}

void VoruzoView3D::On3DClasses(const ZenaraDental::VoruzoParam3DClasses* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->Set3DClasses(*p, m_updatesEnabled);
}

void VoruzoView3D::OnWheelMode(const ZenaraDental::VoruzoParamWheelMode* p, bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p && own) canvas->SetMouseWheelMode(p->m_flag);
}

void VoruzoView3D::OnMouseMode(const ZenaraDental::VoruzoParamMouseMode* p, bool own) {
  VoruzoCanvas3D* canvas = ActiveCanvas();
  if (!p || !own || !canvas) return;
  canvas->SetMouseLeftToLut(p->m_left == 0);
  canvas->SetMouseWheelMode(p->m_wheel == 16);
}

void VoruzoView3D::OnResetZoom2D(bool own) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas()) canvas->ResetZoom2D(own);
}

void VoruzoView3D::On3DTools(const ZenaraDental::VoruzoParam3DTools* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->SetShowIntegratedTools(p->m_visible, m_updatesEnabled);
}

void VoruzoView3D::OnViewOrientation(const ZenaraDental::VoruzoParamViewOrientation* p, bool) {
  if (VoruzoCanvas3D* canvas = ActiveCanvas())
    if (p) canvas->UpdateDisplayOrientation(p->IsFrontToBack(), p->IsHeadToFeet(), true);
}
