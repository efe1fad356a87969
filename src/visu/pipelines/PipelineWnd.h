// One view of a layout on screen: its render window with a main renderer (layer 0) and an
// overlay renderer (layer 1) whose cameras share position, focal point and parallel scale, the
// interactor, the corner annotations and a frame; placed inside its host window by fractions,
// zoomed within the pixel-density limits and rendered on demand.
#pragma once

#include <memory>

#include "visu/pipelines/Pipeline.h"

class vtkRenderer;
class vtkRenderWindow;
class vtkRenderWindowInteractor;
class vtkOutlineSource;
class vtkPolyDataMapper2D;
class vtkActor2D;
class vtkCamera;
class CAnnotations;
class IViewSurface;
class IViewWindow;
class IViewVolume;

// Process-wide display values the application sets before views are built.
struct ViewDisplaySettings {
  double frameColor2D[3] = {0.4, 0.4, 0.4};
  double splitFrameColor[3] = {0.25, 0.25, 0.25};
  double background2D[3] = {0.0, 0.0, 0.0};
  double background3D[3] = {0.0, 0.0, 0.0};
  double frameColor3D[3] = {0.0, 0.0, 0.0};
  double minPixelsPerUnit = 0.2;
  double maxPixelsPerUnit = 4.0;
  // Display-orientation flags: with the defaults an axial slice shows the patient's right on
  // the left and anterior at the top (radiological convention).
  bool displayHorizontal = true;
  bool displayVertical = false;
  int annotationTextSize = 1;  // 0 small, 1 medium, 2 large
  int annotationFont = 2;      // 1 Courier, 2 Arial, 3 Times
  double annotationTextColor[3] = {1.0, 0.62, 0.25};
  static ViewDisplaySettings& Get();
};

class CPipelineWnd : public CPipeline {
 public:
  CPipelineWnd();
  ~CPipelineWnd() override;

  virtual bool Build() = 0;
  virtual bool UpdateSize();
  virtual void ReleaseInput() {}
  virtual bool Update(bool markModified) = 0;
  virtual void StartInteraction();
  virtual void EndInteraction();
  // Whether the view draws at a lighter quality between StartInteraction and EndInteraction
  // (a volume's ray cast): its frames for a moving hand are drawn so, and once more still.
  virtual bool DrawsLighterWhileMoving() const { return false; }
  // Whether a still frame may be drawn in bands of rows, with the events handled between them
  // (a frame drawn on the GL thread that nothing else can stop).
  virtual bool DrawsStillInBands() const { return DrawsLighterWhileMoving(); }
  // Makes the render window in `parent` at the given fractions (x from the left, y from the
  // top); false for a null parent, a zero size or a toolkit object that cannot be made.
  virtual bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX,
                      float posY, float sizeX, float sizeY, bool showCutPlanes,
                      bool sliceMakerMode);
  virtual bool ResetPlanes() { return true; }
  virtual void MovePlanes(int /*plane*/, const double* /*point*/, bool /*moved*/, bool /*render*/) {}
  virtual void SetPlanePosition(int /*plane*/, int /*slice*/, bool /*moved*/, bool /*render*/) {}
  virtual bool RotatePlane(int /*plane*/, double /*angle*/, void* /*transform*/, bool /*render*/) {
    return true;
  }
  virtual int GetSliceIndex() { return 0; }
  // Offset in steps of a split member's slice from its group's centre slice; 0 otherwise.
  virtual int GetSliceOffset() const { return 0; }
  virtual int GetCurrentSlice() { return 0; }
  virtual void SetCurrentSlice(int /*slice*/, bool /*notify*/) {}
  virtual void SetPlanesVisibility(bool visible) = 0;
  virtual void UpdateTextSize(bool render) = 0;
  virtual void UpdateBackgroundColor(bool render) = 0;
  virtual void UpdateCutLineColors(bool render) = 0;
  virtual bool UpdateAnnotations() { return false; }
  virtual void UpdateVolumeRendering(bool /*render*/) {}
  virtual void UpdateOrientationMarker(bool /*render*/) {}
  virtual void UpdateSliceText(bool /*render*/) {}
  virtual void UpdateDisplayOrientation(bool /*render*/) {}
  virtual void Pan(const double* /*offset3*/, bool /*throughTransform*/) {}
  virtual bool Zoom(double /*factor*/) { return false; }
  virtual bool SetZoom(double factor);
  virtual bool EnableCropBox(bool enable) = 0;
  virtual bool IsCropBoxEnabled() { return false; }
  virtual bool GetViewAxes(const int* index2, double* point3, double* axes6) = 0;
  virtual bool InitPipelineData() { return true; }

  // Renders when created and something changed (or when forced); 0 when not created. While an
  // event changes the scene (a frame scheduler batch), a view on the screen is only marked and
  // draws once the event is handled.
  int Render(bool force = false);
  bool SetInputVolume(IViewVolume* volume);
  IViewVolume* GetInputVolume() const { return m_volume; }
  // The view's rectangle in the host's client area, pixels, y from the top.
  bool GetViewportRect(int& x, int& y, int& width, int& height) const;
  // The viewport moved by its window's placement among the layout's windows (y from the top).
  bool GetLayoutRect(int& x, int& y, int& width, int& height) const;
  double GetPixelsPerUnit() const;
  void FitToView();
  bool SetFrameState(int state);
  int GetFrameState() const { return m_frameState; }
  void SetFocus();

  int GetPipelineType() const { return m_pipelineType; }
  bool IsCreated() const { return m_created; }
  bool NeedsRender() const { return m_needsRender; }
  void SetNeedsRender() { m_needsRender = true; }
  void SetNeedsUpdate() { m_needsUpdate = true; }
  bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }
  bool GetShowCutPlanes() const { return m_showCutPlanes; }
  // Whether the cut planes take this view's mouse and highlight its lines during another
  // view's drag (set by default); the callbacks are attached again after a change.
  bool GetInteractionFlag() const { return m_interactionFlag; }
  void SetInteractionFlag(bool on) { m_interactionFlag = on; }
  bool GetShowCutPlanesCopy() const { return m_showCutPlanesCopy; }
  void SetShowCutPlanesCopy(bool show) { m_showCutPlanesCopy = show; }
  bool IsSliceMakerMode() const { return m_sliceMakerMode; }
  double GetZoom() const { return m_zoom; }
  double GetFitScale() const { return m_fitScale; }
  void SetFitScale(double scale) { m_fitScale = scale; }
  void SetCommonSize(int width, int height) {
    m_commonWidth = width;
    m_commonHeight = height;
  }
  int GetCommonWidth() const { return m_commonWidth; }
  int GetCommonHeight() const { return m_commonHeight; }
  void SetAutoParallelScale(bool on, bool quarter) {
    m_autoParallelScale = on;
    m_quarterScale = quarter;
  }
  vtkRenderer* GetRenderer() const { return m_renderer; }
  vtkRenderer* GetOverlayRenderer() const { return m_overlayRenderer; }
  vtkRenderWindow* GetRenderWindow() const { return m_renderWindow; }
  vtkRenderWindowInteractor* GetInteractor() const { return m_interactor; }
  IViewSurface* GetSurface() const { return m_surface.get(); }
  IViewWindow* GetParentWindow() const { return m_parentWindow; }
  CAnnotations* GetAnnotations() const { return m_annotations; }
  void ShowAnnotations(bool visible);
  // Image dimensions x spacing along the first two axes of the shown image (0 without one).
  void GetImageExtentSize(double& width, double& height) const;

 protected:
  // Copies position, focal point and parallel scale of the layer-0 camera to layer 1.
  void SyncOverlayCamera();
  void SetFrameColor(const double* rgb);

  bool m_created = false;
  bool m_needsRender = true;
  bool m_needsUpdate = true;
  bool m_active = false;
  bool m_showCutPlanes = true;
  bool m_interactionFlag = true;
  bool m_autoParallelScale = false;
  bool m_quarterScale = false;
  bool m_sliceMakerMode = false;
  bool m_inputChanged = true;
  IViewVolume* m_volume = nullptr;
  int m_pipelineType = 0;
  vtkRenderer* m_renderer = nullptr;
  vtkRenderer* m_overlayRenderer = nullptr;
  vtkRenderWindow* m_renderWindow = nullptr;  // belongs to the surface
  vtkRenderWindowInteractor* m_interactor = nullptr;
  std::unique_ptr<IViewSurface> m_surface;
  CAnnotations* m_annotations = nullptr;
  vtkOutlineSource* m_frameSource = nullptr;
  vtkPolyDataMapper2D* m_frameMapper = nullptr;
  vtkActor2D* m_frameActor = nullptr;
  IViewWindow* m_parentWindow = nullptr;
  bool m_placeInParent = true;
  int m_frameState = 0;
  float m_posX = 0, m_posY = 0, m_sizeX = 1, m_sizeY = 1;
  int m_commonWidth = 0;
  int m_commonHeight = 0;
  double m_fitScale = 0;
  double m_zoom = 1.0;
  bool m_showCutPlanesCopy = false;
};

// Parallel scale (half the visible height, world units) that fits an image W x H into a
// viewport w x h pixels; with margin a pixel of border stays on each side.
double ComputeFitParallelScale(double width, double height, int viewportWidth,
                               int viewportHeight, bool margin);
