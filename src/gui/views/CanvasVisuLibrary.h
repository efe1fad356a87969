// The visualisation library as a 3D canvas calls it: one operation per library call, bound to
// the canvas's displayed volume (the handle) and its library layout. The canvas holds one; tests
// put a recording one in its place.
#pragma once

#include <string>
#include <vector>

class CVisuImageContainerList;
class CVisuImageContainerList;
namespace R3D {
namespace Container {
class Rendering;
}
}  // namespace R3D

class CanvasVisuLibrary {
 public:
  virtual ~CanvasVisuLibrary() = default;

  // What an operation requires: the displayed volume, or the library layout of the canvas.
  virtual bool HasHandle() const = 0;
  virtual bool HasLayout() const = 0;

  // --- calls on the displayed volume ---
  virtual void SetBrightness(double fraction) = 0;
  virtual void SetContrast(double fraction) = 0;
  virtual bool GetBrightnessContrast(double& width, double& level) = 0;
  virtual bool SetAction(int action) = 0;
  virtual bool SetMode(int graphicObjectRow) = 0;
  // Drops the object being created (a canal or polyline under way); false when none is.
  virtual bool AbandonCreation() = 0;
  virtual bool ResetRendering3DValues() = 0;
  virtual bool SetFirstTFpoint(double value) = 0;
  virtual bool SetSecondTFpoint(double value) = 0;
  virtual bool SetOpacity(double value) = 0;
  virtual void SetPlanesVisibility(bool planes2D, bool planes3D) = 0;
  virtual bool EnableCropTool(bool enabled) = 0;
  virtual bool SetCutPlaneMode(int libraryMode) = 0;
  virtual bool DeleteGraphicObject(int id, int graphicObjectRow) = 0;
  virtual bool DeleteAllMeasures() = 0;
  virtual bool DeleteAllImplants() = 0;
  virtual bool DeleteAllCanals() = 0;
  virtual bool DeleteAllSegmentations() = 0;
  virtual void StartInteraction() = 0;
  virtual void EndInteraction() = 0;
  virtual bool ResetCropTool() = 0;
  virtual bool ResetZoom2D() = 0;
  // The tilt of every cut plane and the rotation of the cut lines of every 2D view.
  virtual bool ResetCutPlanes() = 0;
  virtual void SetGraphicObjectsVisibility(int graphicObjectRow, bool visible) = 0;
  virtual void SetGraphicObjectVisibility(int id, bool visible, int graphicObjectRow) = 0;
  virtual void SetGraphicObjectColor(int id, double red, double green, double blue,
                                     int graphicObjectRow) = 0;
  virtual void SetObjectRadius(int id, double radius) = 0;
  virtual void CenterAtObject(int id) = 0;
  // A catalogue implant placed at the current point of the panoramic path (or the planes'
  // crossing); false when the application cannot supply its model.
  virtual bool ImportImplant(const std::string& reference, double length, double topRadius,
                             double bottomRadius, const double colour[3], bool render) = 0;
  virtual bool AutoCreatePanoramicLine() = 0;
  virtual bool SetMouseWheel2DToSlice() = 0;
  virtual bool SetMouseWheel2DToZoom() = 0;
  virtual bool SetMouseLeftToLut(bool toLut) = 0;
  virtual void SetUnit() = 0;
  virtual void UpdateBackgroundColor() = 0;
  virtual void UpdateCutPlanesColor() = 0;
  virtual void UpdateVolumeRendering() = 0;
  virtual void UpdateDisplayOrientation() = 0;
  // The rendering values (or, with classLimits, the class limits) given to the volume's
  // rendering controller; false without a controller.
  virtual bool SetRendering(const R3D::Container::Rendering& rendering, bool classLimits) = 0;
  // The toolkit-extension state of the 3D views refreshed after a settings change.
  virtual void RefreshExtensions() = 0;

  // --- calls on the library layout ---
  virtual void SetRotationXYZ_3D(double x, double y, double z) = 0;
  virtual void Draw() = 0;
  virtual void SetGOFlag(int familyRow, bool shown) = 0;
  virtual bool GetGOFlag(int familyRow) = 0;
  // Whether the layout has a library view of the view kind.
  virtual bool HasView(int viewKind) = 0;
  virtual bool SplitView(int viewKind, int layoutFormat, bool render) = 0;
  virtual bool SetSplitSpacing(int viewKind, int step, bool render) = 0;
  virtual bool IntegrateView(int viewKind, int thickness, bool render) = 0;
  virtual bool SetSlicedImagesSpacing(int viewKind, double spacing) = 0;
  // The slice maker's series of the view of a kind.
  virtual bool CreateSlicedImages(int viewKind, CVisuImageContainerList& out) = 0;
  // One image record per view of the layout (their overlays with `overlayScale` points per
  // image pixel), or per view of one pipeline type.
  virtual bool GetLayoutImages(CVisuImageContainerList& list, int overlayScale) = 0;
  virtual bool GetLayoutImage(int pipelineType, CVisuImageContainerList& list) = 0;
};
