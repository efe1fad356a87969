// The view of one notebook page (and of a floating frame): a panel hosting a canvas that shows
// a whole layout of views of the current medical object. The view of the current page is active
// and owns the shared canvas; toolbar requests of its containers come back here.
#pragma once

#include <wx/panel.h>

#include "gui/views/ViewContainer.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"

class CVisuVolume;
class VoruzoCanvas3D;
namespace ZenaraDental {
class VoruzoGraphicalObject;
}

// A panel that is also a receiver of the mediator's notifications for its context.
class VoruzoView : public wxPanel, public ZenaraDental::VoruzoNotificationHandlerDefault {
 public:
  // Receives the notifications of the graphical object when one is given (none: no
  // notification reaches the view).
  VoruzoView(wxWindow* parent, ZenaraDental::VoruzoGraphicalObject* graphicalObject,
             wxWindowID id, const wxString& name);
  // The window that fills the integrated tool panels of the view's 3D views (the main frame).
  virtual void SetIntegratedToolsCreator(VoruzoCore::IIntegratedToolsCreator*) {}
  virtual void ActivateView() {}
  virtual void DeactivateView() {}
  virtual bool AcceptsMedicalObject() { return true; }
};

class VoruzoView3D : public VoruzoView,
                     public VoruzoViewToolBarNotificationHandler,
                     public VoruzoCore::IIntegratedToolsNotificationHanlder {
 public:
  // `graphicalObject`: the context whose notifications the view receives (not owned; null:
  // none).
  VoruzoView3D(wxWindow* parent, ZenaraDental::VoruzoGraphicalObject* graphicalObject,
               int layoutKind, bool sharedCanvas, int containerOptions, wxWindowID id = wxID_ANY,
               const wxString& name = "panel");
  ~VoruzoView3D() override;

  void ActivateView() override;
  void DeactivateView() override;
  bool IsActive() const { return m_active; }

  // Another context (not owned; null: none) in place of the one the view was built with.
  void SetGraphicalObject(ZenaraDental::VoruzoGraphicalObject* graphicalObject);
  ZenaraDental::VoruzoGraphicalObject* GetGraphicalObject() const { return m_graphicalObject; }
  // A view without the shared canvas keeps and re-sends the first 2D adjustment it received.
  void SetOwnsAdjustment(const bool& owns) { m_ownsAdjustment = owns; }
  bool AreUpdatesEnabled() const { return m_updatesEnabled; }
  bool IsSingleView() const { return m_singleView; }
  const double* GetVoxelSpacing() const { return m_spacing; }

  // --- notifications of the view's context turned into canvas calls ---
  void OnMode3D(const ZenaraDental::VoruzoParamMode3D* mode, bool own) override;
  void OnMedicalObject(const ZenaraDental::VoruzoParamMedicalObject* object, bool own) override;
  void OnImageAdjustment(const ZenaraDental::VoruzoParamImageAdjustment* p, bool own) override;
  void OnLut2DChanged(const ZenaraDental::VoruzoParamImageAdjustment* p, bool own) override;
  void OnImageAdjustmentQuery(bool own) override;
  void OnParameters(const ZenaraDental::VoruzoParameters* p, bool own) override;
  void On3DOpacity(const ZenaraDental::VoruzoParam3DOpacity* p, bool own) override;
  void OnLevels(const ZenaraDental::VoruzoParamLevels* p, bool own) override;
  void On3DAngles(const ZenaraDental::VoruzoParam3DAngles* p, bool own) override;
  void OnVisibility(const ZenaraDental::VoruzoParamVisibility* p, bool own) override;
  // The layout written as a TIFF image beside the volume.
  void OnScreenshot(bool own) override;
  // Printing: one view (or the layout) through the film composer, else on the system printer.
  void OnSnapshot(const ZenaraDental::VoruzoParamPrint* p, bool own) override;
  void OnPrintWithTemplate(const ZenaraDental::VoruzoParamPrint* p, bool own) override;
  // The implant library: a catalogue implant placed, or the library's update wizard.
  void OnImplantLibrary(bool own) override;
  // The slicing tool over the layout without its 3D view; the interaction mode (and crop tool)
  // from before come back afterwards.
  void OnPrint(const ZenaraDental::VoruzoParamPrint* p, bool own) override;
  void OnReformatVolume(const ZenaraDental::VoruzoParamReformat* p, bool own) override;
  // The colour-set manager over the single 3D view.
  void OnQuery3dAdjustementManager(const ZenaraDental::VoruzoParam3DAdjustment* p,
                                   bool own) override;
  void OnShowPlanes(const ZenaraDental::VoruzoParamShowPlanes* p, bool own) override;
  void OnReset3D(bool own) override;
  void OnShowCropTool(const ZenaraDental::VoruzoParamShowCropTool* p, bool own) override;
  void OnResetCropTool(bool own) override;
  void OnViewMaximize(const ZenaraDental::VoruzoParamView* p, bool own) override;
  void OnViewRestore(const ZenaraDental::VoruzoParamView* p, bool own) override;
  void OnViewSplit(const ZenaraDental::VoruzoParamViewSplit* p, bool own) override;
  void OnViewIntegration(const ZenaraDental::VoruzoParamViewIntegration* p, bool own) override;
  void OnViewSlicing(const ZenaraDental::VoruzoParamViewSlicing* p, bool own) override;
  void OnParametersBegin(bool own) override;
  void OnParametersEnd(bool own) override;
  void OnInteractionStart(bool own) override;
  void OnInteractionEnd(bool own) override;
  void OnColors(const ZenaraDental::VoruzoParamColors* p, bool own) override;
  void OnUnits(const ZenaraDental::VoruzoParamUnits* p, bool own) override;
  void OnTemplates(const ZenaraDental::VoruzoParamTemplates* p, bool own) override;
  void On3DScene(const ZenaraDental::VoruzoParam3DScene* p, bool own) override;
  void OnInteractionMode(const ZenaraDental::VoruzoParamInteractionMode* p, bool own) override;
  void OnCutPlaneMode(const ZenaraDental::VoruzoParamCutPlaneMode* p, bool own) override;
  void OnImplantChanged(const ZenaraDental::VoruzoParamImplant* p, bool own) override;
  void OnGraphicObjectColor(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnGraphicObjectDeletion(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnGraphicObjectVisibility(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnObjectCreationStart(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnObjectCreated(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnObjectCreationAborted(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnGraphicObjectValue(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnCenterOnObject(const ZenaraDental::VoruzoParamGraphicObject* p, bool own) override;
  void OnAutoCreatePanoramicLine(bool own) override;
  void On3DAdjustmentChanged(const ZenaraDental::VoruzoParam3DAdjustment* p, bool own) override;
  void On3DClasses(const ZenaraDental::VoruzoParam3DClasses* p, bool own) override;
  void OnWheelMode(const ZenaraDental::VoruzoParamWheelMode* p, bool own) override;
  void OnMouseMode(const ZenaraDental::VoruzoParamMouseMode* p, bool own) override;
  void OnResetZoom2D(bool own) override;
  void On3DTools(const ZenaraDental::VoruzoParam3DTools* p, bool own) override;
  void OnViewOrientation(const ZenaraDental::VoruzoParamViewOrientation* p, bool own) override;
  // A layout kind for the view (the page's Mode3D value); rebuilds when active.
  void SetLayoutKind(int layoutKind);
  int GetLayoutKind() const { return m_layoutKind; }
  VoruzoCanvas3D* GetCanvas() const;

  // --- the container toolbars' requests, sent on the bus as this view's ---
  void OnViewToolBarSingleView(int viewKind) override;
  void OnViewToolBarRestoreLayout(int viewKind) override;
  void OnViewToolBarSplit(const ZenaraDental::VoruzoParamViewSplit& split) override;
  void OnViewToolBarIntegration(const ZenaraDental::VoruzoParamViewIntegration& slab) override;
  void OnViewToolBarSlicing(const ZenaraDental::VoruzoParamViewSlicing& slicing) override;
  void OnViewToolBarRotate(const ZenaraDental::VoruzoParam3DAngles& angles) override;
  // Sends the context's values with the single layout of the view kind and its split and slab
  // thickness; the views of the context open them in the floating frame.
  void OnViewToolBarDetach(int viewKind, int firstCount, int secondCount, int spacing,
                           int thickness) override;
  // A one-view print request of the medical object, exported into the volume's folder.
  void OnViewToolBarSnapshot(int viewKind) override;
  // --- the integrated 3D tools' requests ---
  void OnIntegrated3DClasses(const ZenaraDental::VoruzoParam3DClasses& classes) override;
  void OnIntegratedInteraction(bool started) override;
  // The window that fills the integrated 3D tool panels (the main frame), given to the canvas.
  void SetIntegratedToolsCreator(VoruzoCore::IIntegratedToolsCreator* creator) override;
  // Tells the context that this view closes (its floating frame goes).
  void NotifyClosing();

 private:
  void TakeCanvas();
  // Gives the canvas the view-orientation flags of the configuration, not applied.
  void LoadDisplayOrientation(VoruzoCanvas3D* canvas);
  // Sends the context's current values again as one set, so that the canvas shows them.
  void ReplayContext();
  // The view has a context that shows a medical object (requests need one).
  bool HasContextObject() const;
  // Keeps the canvas's layout context (splits, slab thicknesses) in the view's context.
  void SaveLayoutContext();
  // The canvas of an active view (null otherwise), where most notifications go.
  VoruzoCanvas3D* ActiveCanvas() const;
  void ApplyLayout(bool force);
  // Tells the panels the window the views show, once the views of a new volume are built.
  void TellShownAdjustment();
  CVisuVolume* m_pendingVolume = nullptr;  // a volume received inside a set of values
  VoruzoCanvas3D* m_canvas = nullptr;  // the view's own canvas, when it does not share one
  ZenaraDental::VoruzoGraphicalObject* m_graphicalObject = nullptr;
  ZenaraDental::VoruzoParamMedicalObject m_medicalObject;
  ZenaraDental::VoruzoParamImageAdjustment m_initialAdjustment;
  bool m_initialAdjustmentStored = false;
  VoruzoCore::IIntegratedToolsCreator* m_integratedToolsCreator = nullptr;  // the main frame, when given
  bool m_ownsAdjustment = false;
  bool m_updatesEnabled = true;
  double m_spacing[3] = {-1.0, -1.0, -1.0};
  int m_layoutKind;
  int m_containerOptions;
  bool m_sharedCanvas;
  bool m_active = false;
  bool m_singleView = false;
};
