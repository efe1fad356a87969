// The bridge from the visualisation library's events to the mediator: each event inside a view
// (split, slab thickness, window/level, objects created, selected or hidden, 3D adjustment)
// becomes a request carrying the matching parameter, sent on behalf of the bridge's own context
// or of the view concerned. It also answers the library's questions about generic 3D object
// files and implant models. One instance per process.
#pragma once

#include "appcore/bridge/VoruzoVisuHandlerInterface.h"
#include "appcore/mediator/VoruzoNotificationHandler.h"

#include <wx/string.h>

#include <functional>
#include <memory>

namespace ZenaraDental {

class VoruzoGraphicalObject;

class VoruzoVisuNotificationHandler : public VoruzoNotificationHandlerDefault,
                                      public VoruzoVisuHandlerInterface {
 public:
  // The view handler that shows a library window (installed by the views; none by default).
  using ViewHandlerFinder = std::function<VoruzoNotificationHandlerDefault*(CPipelineWnd*)>;
  // Enters or leaves object-creation mode with a status text (installed by the application
  // shell; by default only the status message is sent).
  using CreationModeSetter = std::function<void(bool active, const wxString& statusText)>;
  // Makes the surface model file of an implant (installed by the implant catalogue).
  using ImplantModelMaker = std::function<void(std::string* reference, double height,
                                               double topRadius, double bottomRadius,
                                               std::string* file)>;

  static VoruzoVisuNotificationHandler* GetInstance();
  static VoruzoVisuNotificationHandler* GetExistingInstance();
  static void Release();

  ~VoruzoVisuNotificationHandler() override;

  void SetView3DHandler(VoruzoNotificationHandlerDefault* handler) { m_view3DHandler = handler; }
  void SetFloatingView3DHandler(VoruzoNotificationHandlerDefault* handler) {
    m_floatingView3DHandler = handler;
  }
  VoruzoNotificationHandlerDefault* GetView3DHandler() const { return m_view3DHandler; }
  VoruzoNotificationHandlerDefault* GetFloatingView3DHandler() const {
    return m_floatingView3DHandler;
  }
  // Called by a 3D view's destructor: forgets the handler wherever it is stored.
  void ForgetView3DHandler(const VoruzoNotificationHandlerDefault* handler);
  VoruzoGraphicalObject* GetGraphicalObject() const { return m_graphicalObject.get(); }

  static void SetViewHandlerFinder(ViewHandlerFinder finder);
  static void SetCreationModeSetter(CreationModeSetter setter);
  static void SetImplantModelMaker(ImplantModelMaker maker);

  void OnObjectCreation(int event, CGraphicObjectContainer* record, bool failed) override;
  void OnSplitView(CPipelineWnd* window, int splitMode) override;
  void OnThickness(CPipelineWnd* window, unsigned int thickness) override;
  void OnMeasure(int measureKind, int measureId, double value) override;
  void OnPipelineViewStep(int pipelineType, int step) override;
  void OnImplant(CGraphicObjectContainer* record) override;
  void OnLut2D(const double* values) override;
  void OnLut3DOpacity(const double* values) override;
  void OnLut3DColor(const double* values) override;
  void On3DAdjustment(const R3D::Container::Rendering* rendering) override;
  void On2DPlanesVisibility(bool visible) override;
  void On3DPlanesVisibility(bool visible) override;
  void OnCropToolVisibility(bool visible) override;
  void On3DPlanesMode(int mode) override;
  void OnCropToolState(bool active) override;
  void OnGraphicObjectsVisibility(int objectKind, bool visible) override;
  void OnSaveObjectData(const std::string& content, std::string* result) override;
  void OnLoadObjectData(const std::string& name, std::string* result) override;
  void OnGetImplantModelFile(std::string* reference, double height, double topRadius,
                             double bottomRadius, std::string* file) override;
  void OnObjectSelection(int objectKind, unsigned int objectId) override;

 private:
  VoruzoVisuNotificationHandler();
  void Send(VoruzoNotificationHandler* sender, int code, const VoruzoParameter& parameter);
  std::string ReferencePath() const;

  std::unique_ptr<VoruzoGraphicalObject> m_graphicalObject;
  VoruzoNotificationHandlerDefault* m_view3DHandler = nullptr;
  VoruzoNotificationHandlerDefault* m_floatingView3DHandler = nullptr;
};

}  // namespace ZenaraDental
