// The shared state of one visualisation context (a notebook page with its views, a floating
// view, a tool with its preview): the current value of every setting its views share. Requests
// routed by the mediator arrive at one operation per notification code, which stores the value
// where the code calls for it and has the mediator notify the context's handlers. It also moves
// its state to and from a parameter set and its parts of the analysis (context) file.
#pragma once

#include "appcore/mediator/ParameterClasses.h"
#include "appcore/params/ValueParams.h"
#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParam3DOpacity.h"
#include "appcore/params/VoruzoParamContext.h"
#include "appcore/params/VoruzoParamCutPlaneMode.h"
#include "appcore/params/VoruzoParamImageAdjustment.h"
#include "appcore/params/VoruzoParamViewIntegration.h"
#include "appcore/params/VoruzoParamVisibilityFlag.h"
#include "appcore/params/VoruzoParamWorkingMode.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class VoruzoMedicalObject;
class VoruzoMedicalObject3D;

namespace ZenaraDental {

class VoruzoParameters;

// Creates the measures, resamples and implants of a parameter set in the volume of a 3D medical
// object; installed by the layer that knows the graphic-object containers (none: nothing made).
using GraphicObjectImporter =
    std::function<void(VoruzoMedicalObject3D& object, const VoruzoParameters& parameters)>;
// Installs the importer and returns the previous one.
GraphicObjectImporter SetGraphicObjectImporter(GraphicObjectImporter importer);

// While one lives, the graphical objects that read their parts of an analysis (a context request
// reaches each of them in turn) share one read of it, as long as the file stays the one read.
// Nested scopes share the outermost's read. For the window's thread only.
class SharedContextReads {
 public:
  SharedContextReads();
  ~SharedContextReads();
  SharedContextReads(const SharedContextReads&) = delete;
  SharedContextReads& operator=(const SharedContextReads&) = delete;
};

// While one lives (a save request, which reaches each graphical object in turn, each writing its
// parts into the analysis), a graphical object that finds the analysis gone since an earlier one
// of the request wrote it (removed by a program that takes no turn with the analyses' lock, an
// older version) writes it whole again: the analysis as the earlier write left it, with its own
// parts. Made afresh, it held the parts written after the removal only, and the save said
// nothing. For the window's thread only.
class SharedContextWrites {
 public:
  SharedContextWrites();
  ~SharedContextWrites();
  SharedContextWrites(const SharedContextWrites&) = delete;
  SharedContextWrites& operator=(const SharedContextWrites&) = delete;
};

// While one lives, the writes of an analysis that fail (a save request reaches each graphical
// object in turn) are kept here with their reasons, for the one who asked to tell the user once.
// The innermost scope gathers. For the window's thread only.
class ContextSaveFailures {
 public:
  ContextSaveFailures();
  ~ContextSaveFailures();
  ContextSaveFailures(const ContextSaveFailures&) = delete;
  ContextSaveFailures& operator=(const ContextSaveFailures&) = delete;

  bool Any() const { return m_failed; }
  // Each distinct reason once, one a line (empty when the writers gave none).
  wxString Reasons() const;

 private:
  friend class VoruzoGraphicalObject;
  friend wxFileName AnalysisSaveTarget(const VoruzoParamMedicalObject& object,
                                       const wxFileName& file, bool& beside, bool othersSaving);
  void Add(const wxString& reason);

  ContextSaveFailures* m_outer;
  bool m_failed = false;
  std::vector<wxString> m_reasons;
};

// Where a save of the analysis `file` by the contexts of the medical object goes, asked before
// they write: the file itself; the analysis its last save went beside; or, when another program
// (a second workstation) changed a part of it these contexts write back since they read or wrote
// it, a new analysis made beside it, `beside` then true, so that neither work is lost. With
// `othersSaving` (another program kept the analyses' lock past the wait, ContextIO::HoldAnalyses)
// an analysis that exists is taken as changed: that program may be writing it. Unset, with the
// reason told to the ContextSaveFailures scope, when that analysis cannot be made.
wxFileName AnalysisSaveTarget(const VoruzoParamMedicalObject& object, const wxFileName& file,
                              bool& beside, bool othersSaving = false);

class VoruzoGraphicalObject {
 public:
  // Every value at its reset state (full reset), 3D mode 0, the visibility of the object-kind
  // families 0, 256, ..., 8192 all off. Registers nothing.
  VoruzoGraphicalObject();
  VoruzoGraphicalObject(const VoruzoGraphicalObject&) = delete;
  VoruzoGraphicalObject& operator=(const VoruzoGraphicalObject&) = delete;
  // Leaves the mediator alone: the handlers unregister themselves.
  virtual ~VoruzoGraphicalObject();

  // Per-code operations: store as the code says, then notify the handlers with the same flag.
  virtual void SetMode3D(const VoruzoParamMode3D* mode, bool ownContext);
  virtual void SetImageAdjustment(const VoruzoParamImageAdjustment* adjustment, bool ownContext);
  virtual void SetLut2D(const VoruzoParamImageAdjustment* adjustment, bool ownContext);
  virtual void QueryImageAdjustment(bool ownContext);
  virtual void SetInteractionMode(const VoruzoParamInteractionMode* mode, bool ownContext);
  virtual void Set3DOpacity(const VoruzoParam3DOpacity* opacity, bool ownContext);
  virtual void Set3DAngles(const VoruzoParam3DAngles* angles, bool ownContext);
  virtual void SetVisibility(const VoruzoParamVisibility* visibility, bool ownContext);
  virtual void SetCutPlaneMode(const VoruzoParamCutPlaneMode* mode, bool ownContext);
  virtual void SetShowPlanes(const VoruzoParamShowPlanes* planes, bool ownContext);
  virtual void SetShowCropTool(const VoruzoParamShowCropTool* cropTool, bool ownContext);
  virtual void PostScreenshot(bool ownContext);
  virtual void PostSnapshot(const VoruzoParamPrint* print, bool ownContext);
  virtual void PostMeasure(const VoruzoParamMeasure* measure, bool ownContext);
  virtual void PostObjectCreationStart(const VoruzoParamGraphicObject* object, bool ownContext);
  virtual void PostObjectCreationAborted(const VoruzoParamGraphicObject* object,
                                         bool ownContext);
  virtual void PostReset3D(bool ownContext);
  virtual void PostResetZoom2D(bool ownContext);
  virtual void PostResetCropTool(bool ownContext);
  virtual void MaximizeView(const VoruzoParamView* view, bool ownContext);
  virtual void RestoreView(const VoruzoParamView* view, bool ownContext);
  virtual void SetViewSplit(const VoruzoParamViewSplit* split, bool ownContext);
  virtual void SetViewIntegration(const VoruzoParamViewIntegration* integration,
                                  bool ownContext);
  virtual void PostViewSlicing(const VoruzoParamViewSlicing* slicing, bool ownContext);
  virtual void PostParameters(const VoruzoParameters* parameters, bool ownContext);
  virtual void PostParametersBegin(bool ownContext);
  virtual void PostParametersEnd(bool ownContext);
  virtual void PostInteractionStart(bool ownContext);
  virtual void PostInteractionEnd(bool ownContext);
  // The medical object registered under the key of the medical-object member, or null.
  virtual VoruzoMedicalObject* GetMedicalObject() const;
  virtual VoruzoMedicalObject* GetCurrentMedicalObject() const;
  virtual void PostColors(const VoruzoParamColors* colours, bool ownContext);
  virtual void PostUnits(const VoruzoParamUnits* units, bool ownContext);
  virtual void PostTemplates(const VoruzoParamTemplates* templates, bool ownContext);
  virtual void Post3DScene(const VoruzoParam3DScene* scene, bool ownContext);
  virtual void PostImplant(const VoruzoParamImplant* implant, bool ownContext);
  virtual void PostImplantLibrary(bool ownContext);
  virtual void PostQuery3dAdjustementManager(const VoruzoParam3DAdjustment* adjustment,
                                             bool ownContext);
  virtual void PostPrint(const VoruzoParamPrint* print, bool ownContext);
  virtual void PostObjectCreated(const VoruzoParamGraphicObject* object, bool ownContext);
  virtual void PostGraphicObjectDeletion(const VoruzoParamGraphicObject* object,
                                         bool ownContext);
  virtual void PostGraphicObjectColor(const VoruzoParamGraphicObject* object, bool ownContext);
  virtual void PostGraphicObjectValue(const VoruzoParamGraphicObject* object, bool ownContext);
  virtual void PostCenterOnObject(const VoruzoParamGraphicObject* object, bool ownContext);
  virtual void PostObjectSelection(const VoruzoParamGraphicObject* object, bool ownContext);
  virtual void PostGraphicObjectVisibility(const VoruzoParamGraphicObject* object,
                                           bool ownContext);
  virtual void PostAutoCreatePanoramicLine(bool ownContext);
  virtual void Set3DAdjustment(const VoruzoParam3DAdjustment* adjustment, bool ownContext);
  virtual void Set3DClasses(const VoruzoParam3DClasses* classes, bool ownContext);
  virtual void PostWheelMode(const VoruzoParamWheelMode* mode, bool ownContext);
  virtual void PostMouseMode(const VoruzoParamMouseMode* mode, bool ownContext);
  virtual void PostReformatVolume(const VoruzoParamReformat* reformat, bool ownContext);
  virtual void PostPrintWithTemplate(const VoruzoParamPrint* print, bool ownContext);
  virtual void Set3DTools(const VoruzoParam3DTools* tools, bool ownContext);
  virtual void PostViewOrientation(const VoruzoParamViewOrientation* orientation,
                                   bool ownContext);

  void SetMedicalObject(const VoruzoParamMedicalObject* object, bool ownContext);
  // Stores the context, loads its parts, then notifies.
  void SetContext(const VoruzoParamContext* context, bool ownContext);
  // Writes the context parts into the parameter's file, then notifies; stores nothing.
  void SaveContext(const VoruzoParamContext* context, bool ownContext);
  void PostViewClosing(bool ownContext);
  void SetLevels(const VoruzoParamLevels* levels, bool ownContext);

  // The full path of the medical object's file.
  wxString GetMedicalObjectName() const;
  const std::string& GetMedicalObjectKey() const { return m_medicalObject.m_key; }
  wxFileName GetContextFile() const { return m_context.GetFile(); }
  std::string GetLayoutDescription() const { return m_layoutDescription; }
  void SetLayoutDescription(const std::string& text) { m_layoutDescription = text; }

  // Announces code 25, optionally replays every current value with default view layouts,
  // applies `parameters` as the own context, announces code 26. Always true.
  bool SetParameters(const VoruzoParameters& parameters, bool resetFirst);
  // Copies of the current values under their kind codes.
  void GetParameters(VoruzoParameters& parameters) const;
  // Applies the members of the set, each as the own context (stored and notified).
  void ApplyParameters(const VoruzoParameters& parameters);

  // Values back to their defaults; `full` also resets the user's window, mode, 3D windows,
  // angles, maximised view and specialty. Notifies nobody.
  void ResetValues(bool full);
  // Sixteen view kinds (0, 1, 2, 4 ... 16384), each split 1 x 1 step 1 and thickness 1.
  void ResetViewLayouts();
  void AddOrUpdateViewSplit(const VoruzoParamViewSplit& split);
  void AddOrUpdateViewIntegration(const VoruzoParamViewIntegration& integration);
  void MergeVisibility(const VoruzoParamVisibility& visibility);

  // False when the file is named but could not be written (told to the ContextSaveFailures
  // scope that lives).
  bool SaveContextParts(const wxFileName& file, bool ownContext);
  void LoadContextParts(const wxFileName& file, bool ownContext);
  // The displayed volume's visual state as text; false (text empty) without a 3D object.
  bool SaveVisuVolume(wxString& text);
  // `text` in UTF-8.
  bool LoadVisuVolume(const std::string& text);
  // Asks the volume to create the measures, resamples and implants of the set.
  bool ImportGraphicObjects(const VoruzoParameters& parameters);

  // Read access to the state (views and tests).
  const VoruzoParamWorkingMode& GetWorkingMode() const { return m_workingMode; }
  void SetWorkingMode(const VoruzoParamWorkingMode& mode) { m_workingMode = mode; }
  const VoruzoParamMode3D& GetMode3D() const { return m_mode3D; }
  const VoruzoParamImageAdjustment& GetImageAdjustment() const { return m_imageAdjustment; }
  const VoruzoParamInteractionMode& GetInteractionMode() const { return m_interactionMode; }
  const VoruzoParam3DOpacity& Get3DOpacity() const { return m_opacity3D; }
  const VoruzoParamLevels& GetLevels() const { return m_levels; }
  const VoruzoParam3DAngles& Get3DAngles() const { return m_angles3D; }
  const VoruzoParamVisibility& GetVisibility() const { return m_visibility; }
  const VoruzoParamShowPlanes& GetShowPlanes() const { return m_showPlanes; }
  const VoruzoParamView& GetMaximizedView() const { return m_maximizedView; }
  const VoruzoParamCutPlaneMode& GetCutPlaneMode() const { return m_cutPlaneMode; }
  const VoruzoParamShowCropTool& GetShowCropTool() const { return m_showCropTool; }
  const VoruzoParam3DTools& Get3DTools() const { return m_tools3D; }
  const VoruzoParam3DAdjustment& Get3DAdjustment() const { return m_adjustment3D; }
  const VoruzoParam3DClasses& Get3DClasses() const { return m_classes3D; }
  const std::vector<VoruzoParamViewSplit>& GetViewSplits() const { return m_viewSplits; }
  const std::vector<VoruzoParamViewIntegration>& GetViewIntegrations() const {
    return m_viewIntegrations;
  }
  const VoruzoParamMedicalObject& GetMedicalObjectParam() const { return m_medicalObject; }

  // Set by the creator: with the specialty, the key of this context's layout in context files.
  wxString m_layoutName;

 protected:
  // Has the mediator notify this object's handlers.
  void NotifyHandlers(int code, const VoruzoParameter* parameter, bool ownContext);

 private:
  VoruzoParamWorkingMode m_workingMode;
  VoruzoParamMode3D m_mode3D;
  VoruzoParamImageAdjustment m_imageAdjustment;
  VoruzoParamInteractionMode m_interactionMode;
  VoruzoParam3DOpacity m_opacity3D;
  VoruzoParamLevels m_levels;
  VoruzoParam3DAngles m_angles3D;
  VoruzoParamVisibility m_visibility;
  VoruzoParamShowPlanes m_showPlanes;
  VoruzoParamView m_maximizedView;
  VoruzoParamCutPlaneMode m_cutPlaneMode;
  VoruzoParamShowCropTool m_showCropTool;
  VoruzoParam3DTools m_tools3D;
  VoruzoParam3DAdjustment m_adjustment3D;
  VoruzoParam3DClasses m_classes3D;
  std::vector<VoruzoParamViewSplit> m_viewSplits;
  std::vector<VoruzoParamViewIntegration> m_viewIntegrations;
  std::string m_layoutDescription;
  VoruzoParamMedicalObject m_medicalObject;
  VoruzoParamContext m_context;
};

}  // namespace ZenaraDental
