// What a 3D canvas sends to the visualisation library, kept apart from its window: every setting
// held pending with a changed flag (stored only when different, forwarded at once only when
// asked, else by ApplyPendingSettings in a fixed order), the direct operations, and the updates
// from the user's colour, unit and 3D-quality settings. Every library call is followed by one log
// line naming it. The window (VoruzoCanvas3D) supplies the library and repaints its containers.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "appcore/params/VoruzoParam3DScene.h"
#include "appcore/params/VoruzoParamColors.h"
#include "appcore/params/VoruzoParamUnits.h"
#include "appcore/tracking/CanvasSettings.h"

class CanvasVisuLibrary;
class CVisuImageContainerList;
class wxColour;

class Canvas3DSettings {
 public:
  Canvas3DSettings();
  virtual ~Canvas3DSettings();
  Canvas3DSettings(const Canvas3DSettings&) = delete;
  Canvas3DSettings& operator=(const Canvas3DSettings&) = delete;

  // The library the settings go to (owned).
  void SetVisuLibrary(std::unique_ptr<CanvasVisuLibrary> library);
  CanvasVisuLibrary* GetVisuLibrary() const { return m_library.get(); }

  // --- direct operations ---
  bool DeleteGraphicObject(int graphicObjectRow, int id, bool apply);
  bool SetInteraction(bool start, bool apply);
  bool UpdateDisplayOrientation(bool frontToBack, bool headToFeet, bool apply);
  bool SetImplantDimensions(int id, double radius1, double radius2, double height, bool apply);
  bool SetMouseWheelMode(bool toSlice);
  bool SetMouseLeftToLut(bool toLut);
  bool ResetCropTool(bool apply);
  bool ResetZoom2D(bool apply);
  bool ResetCutPlanes(bool apply);
  void SetGraphicObjectVisibility(int graphicObjectRow, int id, bool visible, bool apply);
  void SetGraphicObjectColor(int graphicObjectRow, int id, int red, int green, int blue,
                             bool apply);
  void SetObjectRadius(int id, double radius, bool apply);
  void CenterAtObject(int id);
  // A catalogue implant (model reference, length, top and bottom radii in millimetres, colour
  // components 0-1) placed in the views; the library's answer.
  bool ImportImplant(const std::string& reference, double length, double topRadius,
                     double bottomRadius, const double colour[3], bool render);
  bool AutoCreatePanoramicLine(bool apply);
  // The library's window width comes out second, its level first.
  void GetBrightnessContrast(double& brightness, double& contrast);
  // Each view kind's slab thickness in millimetres.
  void GetSlabThicknesses(std::map<int, double>& thicknesses) const;
  // Image records of the layout's views (of the views of one kind for the second; kind 0 is
  // refused); the third also gives each kind's split counts, split spacing and slab thickness.
  // The overlays of the first and the third have `overlayScale` points per image pixel.
  bool GetLayoutImages(CVisuImageContainerList& list, int overlayScale = 1);
  bool GetLayoutImage(int viewKind, CVisuImageContainerList& list);
  bool GetLayoutImagesWithSettings(CVisuImageContainerList& list, std::map<int, int>& firstCounts,
                                   std::map<int, int>& secondCounts, std::map<int, int>& spacings,
                                   std::map<int, int>& thicknesses, int overlayScale = 1);
  // The slice maker's series of the view of a kind; false (no call) while the kind has no
  // sliced-image spacing above 0.
  bool CreateSlicedImages(int viewKind, CVisuImageContainerList& out);
  void SetSlicedImagesSpacing(int viewKind, double spacing);
  double GetSlicedImagesSpacing(int viewKind) const;
  void EnableContainerToolBars(bool enable);
  void SetShowIntegratedTools(bool show, bool apply);
  // Kept with the other settings; the library is not told of them.
  void SetLevels(double lower, double upper) { m_settings.SetLevels(lower, upper); }
  void SetVoxelSpacing(double x, double y, double z);

  // --- pending settings: setter, then the operation that forwards ---
  bool SetBrightnessContrast(double brightness, double contrast, bool apply);
  bool ApplyBrightnessContrast(bool apply);
  bool SetInteractionMode(int graphicObjectRow, int action, bool apply);
  bool ApplyInteractionMode(bool apply);
  bool SetTransferFunction(double firstPoint, double secondPoint, double opacity, bool apply);
  bool ApplyTransferFunction(bool apply);
  bool SetRotation3D(double x, double y, double z, bool apply);
  bool ApplyRotation3D(bool apply);
  bool SetPlanesVisibility(bool planes2D, bool planes3D, bool apply);
  bool ApplyPlanesVisibility(bool apply);
  bool SetCropTool(bool enabled, bool apply);
  bool ApplyCropTool(bool apply);
  bool SetCutPlaneMode(int mode, bool apply);
  bool ApplyCutPlaneMode(bool apply);
  bool SetGraphicObjectFlag(int familyRow, bool shown, bool apply);
  bool ApplyGraphicObjectFlags(bool apply);
  bool SetSplit(int viewKind, int firstCount, int secondCount, int spacing, bool apply);
  bool ApplySplits(bool apply);
  bool SetSlabThickness(int viewKind, int thickness, bool apply);
  bool ApplyIntegrations(bool apply);
  bool Set3DAdjustment(const ZenaraDental::VoruzoParam3DAdjustment& adjustment, bool apply);
  bool Do3DAdjustment(bool apply);
  bool Set3DClasses(const ZenaraDental::VoruzoParam3DClasses& classes, bool apply);
  bool Do3DClasses(bool apply);

  // --- the layout: kind and slice-maker mode, pending like the rest ---
  // Stores the pair when it differs from the stored one, or when forced; the undefined layout
  // kind (22) is never stored. With applyNow every pending setting goes at once (the layout
  // first), whether or not anything was stored.
  void SetLayout(int layoutKind, bool sliceMakerMode, bool applyNow, bool force);
  int GetLayoutKind() const { return std::get<0>(m_settings.m_layout.value); }
  bool IsSliceMakerMode() const { return std::get<1>(m_settings.m_layout.value); }
  bool IsLayoutChanged() const { return m_settings.m_layout.changed; }
  // The stored layout context (splits and slab thicknesses of the views) the next layout is
  // built from while the use flag is set; with it, the library restores those itself.
  void SetContextXml(const std::string& text) { m_contextXml = text; }
  const std::string& GetContextXml() const { return m_contextXml; }
  void SetUseContext(bool use) { m_useContext = use; }
  bool UsesContext() const { return m_useContext && !m_contextXml.empty(); }
  // The library lays the views out as the context says (split, split spacing, slab): the
  // settings and the containers' toolbars take the same values, so that they tell what the views
  // show and a choice there that differs reaches the library.
  void TakeContextLayoutSettings();
  // Rebuilds the layout when it is marked changed, with the volume there and apply set: the old
  // views and containers go, every non-default setting is marked to go again, the new layout
  // is made and its splits and slabs are sent to it once (a stored context gives them itself).
  // The changed mark is cleared whatever the result, which is the building's.
  bool DestroyLayout(bool apply);

  // Every pending setting forwarded in the fixed order (the layout first), then the views drawn.
  // While a stored layout context is used, the library has restored the views' splits and slabs
  // from it, and only the object families go.
  void ApplyPendingSettings();
  // After the library layout was built again: every setting that differs from the library's
  // defaults is marked so that the next application sends it again.
  void MarkNonDefaultSettingsChanged();

  // --- the user's settings, each loaded from the configuration ---
  bool UpdateColors(bool apply);
  bool UpdateUnits(bool apply);
  bool Update3DRendering(bool apply);
  // Before a layout is made: the library's preferences that new views start from (the 3D
  // background and frame colours, black frames for the other views, plane colours, mouse mode, root-canal radius 1.25, length unit, the 3D quality flags of the
  // configuration) and the starting turn of new 3D views.
  static void WriteLayoutPreferences();
  void Refresh3D();

  // Read access (the views, the layout context, tests).
  double GetBrightness() const { return std::get<0>(m_settings.m_brightness.value); }
  double GetContrast() const { return std::get<0>(m_settings.m_contrast.value); }
  int GetCutPlaneMode() const { return std::get<0>(m_settings.m_cutPlaneMode.value); }
  bool GetShowIntegratedTools() const { return m_showIntegratedTools; }
  // Every setting as stored, with its changed flag.
  const ZenaraDental::CanvasSettings& GetSettings() const { return m_settings; }
  bool IsFrontToBack() const { return m_frontToBack; }
  bool IsHeadToFeet() const { return m_headToFeet; }
  // Interactive and still 3D rendering values and the 3D options of the current quality.
  const int* GetRenderingValues() const { return m_renderingValues; }

 protected:
  // What the window does with its containers; nothing here.
  virtual void Refresh2D() {}
  virtual void Repaint3DContainers() {}
  virtual void ContainersEnableToolBar(bool) {}
  virtual void ContainersShowIntegratedTools(bool) {}
  virtual void ContainersShowSplit(int /*viewKind*/, int /*first*/, int /*second*/, int /*spacing*/) {}
  virtual void ContainersShowIntegration(int /*viewKind*/, int /*thickness*/) {}
  virtual void ContainersShowSliceOffset(int /*viewKind*/, double /*spacing*/) {}
  virtual void ContainersUpdateColours() {}
  virtual void ContainersRefreshChoices() {}
  virtual void ContainersForwardAdjustment(const ZenaraDental::VoruzoParam3DAdjustment&) {}
  virtual void ContainersForwardClasses(const ZenaraDental::VoruzoParam3DClasses&) {}
  virtual void SetCanvasBackground(const wxColour&) {}
  // Shows "Unable to create arch automatically"; the window puts up a message box.
  virtual void ShowAutoArchFailure();
  // The window's layout: its library views and containers taken down, and built from the
  // stored layout pair (false when nothing could be built).
  virtual void DestroyLayoutViews() {}
  virtual bool CreateLayout() { return false; }
  // The layout must be built again at the next application (its views were taken down).
  void MarkLayoutChanged() { m_settings.m_layout.changed = true; }
  // The slice-maker mode the layouts start with until a layout pair is stored.
  void SetDefaultSliceMakerMode(bool on) { std::get<1>(m_settings.m_layout.value) = on; }

 private:
  // The interactive and still quality flags and the rendering flags of a scene, into `values`
  // and into the library's process-wide values.
  static void WriteQualityFlags(const ZenaraDental::VoruzoParam3DScene& scene, int values[3]);
  enum class SplitState { Idle, Splitting, Integrating };

  void DrawLayout();
  bool SplitView(ZenaraDental::TrackedNumberTriple& split, ZenaraDental::TrackedNumberPair& spacing,
                 bool apply);
  bool IntegrateView(ZenaraDental::TrackedNumberPair& thickness, bool apply);
  bool SetOneSlicedImagesSpacing(int viewKind, double spacing);
  bool HasHandle() const;
  bool HasLayout() const;

  std::unique_ptr<CanvasVisuLibrary> m_library;
  std::string m_contextXml;
  bool m_useContext = true;
  ZenaraDental::CanvasSettings m_settings;
  std::map<int, double> m_slicedImagesSpacing;
  SplitState m_splitState = SplitState::Idle;
  bool m_showIntegratedTools = false;
  double m_voxelSpacing[3] = {-1.0, -1.0, -1.0};
  bool m_frontToBack = false, m_headToFeet = false;
  int m_renderingValues[3] = {136, 128, 18};
  ZenaraDental::VoruzoParam3DAdjustment m_adjustment3D;
  ZenaraDental::VoruzoParam3DClasses m_classes3D;
  ZenaraDental::VoruzoParamColors m_colours;
  bool m_coloursKnown = false;
  ZenaraDental::VoruzoParamUnits m_units;
  bool m_unitsKnown = false;
  ZenaraDental::VoruzoParam3DScene m_scene;
  bool m_sceneKnown = false;
};
