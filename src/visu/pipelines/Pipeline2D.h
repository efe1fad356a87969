// The common base of the 2D views: one resliced image of the displayed volume from the view's
// reslice geometry, through the shared 2D look-up table, under a parallel camera; over it the
// cut lines of the other planes with their slab borders and bands, the corner annotations and
// the patient-direction letters.
#pragma once

#include "visu/pipelines/PipelineWnd.h"

class vtkImageMapToColors;
class vtkRenderer;
class vtkImageActor;
class vtkLineSource;
class vtkHedgeHog;
class vtkFloatArray;
class vtkGlyph2D;
class vtkTransform;
class vtkInteractorObserver;
class vtkProp;
class CPipelineData;
class COrientationLetters2D;
class CPrintController;
class CTransform;
class CVisuInteractorStyle2D;
class PixelInfoCallback;
class CScaleRuler;
class CropCallback2D;

// A slab band: a half-transparent quad at one end of a cut line that shows the slab of the plane
// the line stands for, as wide as that slab (its half-width in slices) and of a fixed length
// along the line.
class CCellMaskOverlay2D {
 public:
  // Null when its toolkit objects cannot be made.
  static CCellMaskOverlay2D* New();
  ~CCellMaskOverlay2D();
  CCellMaskOverlay2D(const CCellMaskOverlay2D&) = delete;
  CCellMaskOverlay2D& operator=(const CCellMaskOverlay2D&) = delete;

  // The actor takes its mapper and is drawn, or loses it and is not.
  void Show();
  void Hide();
  void AddTo(vtkRenderer* renderer);
  void RemoveFrom(vtkRenderer* renderer);
  void SetColor(const double* rgb3);
  void SetHalfWidth(int slices) { m_halfWidth = slices; }
  int GetHalfWidth() const { return m_halfWidth; }
  // A quad from `point` along `direction` (display pixels), the half-width times `scale`
  // (pixels of a slice) on either side.
  void Place(const double* point2, const double* direction2, double scale);
  vtkActor2D* GetActor() const { return m_actor; }

 private:
  // The tests read the quad last placed.
  friend struct Pipeline2DProbe;
  CCellMaskOverlay2D() = default;
  vtkActor2D* m_actor = nullptr;
  vtkPolyDataMapper2D* m_mapper = nullptr;
  int m_halfWidth = 0;
  double m_length = 12.0;
};

class CPipeline2D : public CPipelineWnd {
 public:
  CPipeline2D();
  ~CPipeline2D() override;

  bool Build() override;
  bool UpdateSize() override;
  void ReleaseInput() override;
  bool Update(bool markModified) override;
  bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX, float posY,
              float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) override;
  int GetSliceIndex() override { return GetCurrentSlice() + m_spacing * m_imageIndex; }
  int GetSliceOffset() const override { return m_imageIndex; }
  void SetPlanesVisibility(bool visible) override;
  void UpdateTextSize(bool render) override;
  void UpdateBackgroundColor(bool render) override;
  void UpdateCutLineColors(bool render) override;
  bool UpdateAnnotations() override;
  void UpdateSliceText(bool render) override;
  void UpdateDisplayOrientation(bool render) override;
  void Pan(const double* offset3, bool throughTransform) override;
  bool Zoom(double factor) override;
  bool SetZoom(double zoom) override;
  bool EnableCropBox(bool enable) override;
  // The crop box section and its mouse handling; oriented views only.
  bool IsCropBoxEnabled() override { return m_cropCallback != nullptr; }
  bool GetViewAxes(const int* index2, double* point3, double* axes6) override;

  virtual bool NextSlice() { return false; }
  virtual bool PreviousSlice() { return false; }
  virtual int ResetSlice() { return 0; }
  virtual bool GetPlaneCenter(double* point3) {
    point3[0] = point3[1] = point3[2] = 0;
    return true;
  }
  virtual int GetSliceCount();
  virtual bool GetPixelSpacing(double* spacing2) {
    spacing2[0] = spacing2[1] = 1.0;
    return true;
  }
  virtual double GetSliceSpacing() { return 1.0; }
  virtual void SetFullCutLines(bool full);
  virtual void UpdateSlabBorderVisibility();
  virtual void PlaceSlabBorders();
  // World distance, across cut line `line`, between two neighbouring slices of the plane the
  // line shows: the image's pixel size along x (line 0) or y (line 1) unless the kind knows
  // better.
  virtual double GetCutLineStep(int line);
  // The world offset of the first slab border of cut line `line` (the second lies opposite):
  // half the slab of the plane the line shows, across the line; false where the line has no
  // borders or the slab is thin.
  virtual bool GetSlabBorderOffset(int line, double* offset2);
  virtual void UpdateSliceValue() {}
  // The letters of the patient directions the view's x and y run along, read from the volume's
  // orientation and the view transform as the view shows them (mirrored where it is mirrored);
  // nothing for a view without letters, true without orientation. The arch views place theirs
  // by the curve.
  virtual bool UpdateOrientationLetters();
  virtual bool GetCutLinesCenter(double* /*point3*/) { return false; }
  virtual bool MoveCutLinesCenter(int& i, int& j, bool render);
  virtual double AddCenterCoordinate(int axis, double value);
  virtual bool SetSpacing(int spacing, bool update);
  virtual void ShowSlabBand(int pipelineType, int thickness);
  virtual void PlaceCutLines();
  virtual void SetCutLinesAngle(double angle, bool notify);
  // Kept in slice-maker layouts only.
  virtual void SetPrintController(CPrintController* controller) {
    if (m_sliceMakerMode) m_printController = controller;
  }
  virtual bool UpdateCurveOverlay() { return true; }
  virtual bool UpdateAnnotationTexts() { return true; }
  virtual bool SetupCutLines();
  virtual bool UpdateCropBox() { return true; }
  virtual bool RestoreSlice() { return true; }
  virtual bool GetFlip(double* signs2) {
    (void)signs2;
    return false;
  }

  // Loads the view transform from the reslice axes of the image shown; null without it.
  CTransform* UpdateTransform();
  CTransform* GetViewTransform() const { return m_viewTransform; }
  CVisuInteractorStyle2D* GetStyle2D() const { return m_style; }
  PixelInfoCallback* GetPixelInfo() const { return m_pixelInfo; }
  CropCallback2D* GetCropCallback() const { return m_cropCallback; }
  CScaleRuler* GetScaleRuler() const { return m_scaleRuler; }
  void GetViewNormal(double* normal3);
  void SetThickness(int thickness, bool render);
  int GetThickness() const { return m_thickness; }
  void WorldToDisplay(const double* point3, double* out3);
  void DisplayToWorld(const double* display2, double* out3);
  void ShowSlabBands(bool visible);
  // Shows the bands of both cut lines in the lines' colours, as wide as the slabs of the planes
  // the lines show (none for a thin slab).
  void PlaceSlabBands(const double colours[2][3]);
  // The kind of plane cut line `line` shows; 0 for none.
  int GetCutLineType(int line) const;
  // Slab thickness (slices) of the plane cut line `line` shows, as this view last heard it.
  int GetCutLineSlabThickness(int line) const {
    return line == 0 || line == 1 ? m_lines[line].slabThickness : 1;
  }
  // Whether the bands of cut line `line` are drawn.
  bool AreSlabBandsShown(int line) const {
    return (line == 0 || line == 1) && m_lines[line].bandsShown;
  }
  void ShowOrientationLetters(bool visible);
  COrientationLetters2D* GetOrientationLetters() const { return m_letters; }
  bool GetCutLineDirection(int line, bool scaled, double* out2) const;
  void RotateCutLines(double angle, bool notify);
  void PlaceCutLinesAt(const double* centre3);
  void PlaceCutLinesThrough(const double* point0, const double* point1);
  // Length in pixels of the ticks that mark the ends of a cut line drawn as ticks only.
  static constexpr int kCutLineTickLength = 18;
  // Display end points of cut line i (point 1 along the direction, point 2 opposite).
  bool GetCutLineEnds(int line, double* p1, double* p2) const;
  bool IsCutLineVisible() const { return m_cutLinesVisible; }
  // Whether the cut lines are drawn across the whole view (otherwise only ticks at the ends).
  bool AreCutLinesFull() const { return m_lines[0].full; }
  // The disc beside each end of cut line i that turns the line; null where the kind has none.
  vtkActor2D* GetRotationHandleActor(int line) const {
    return line == 0 || line == 1 ? m_lines[line].rotationActor : nullptr;
  }
  // Cut line i and the discs at its ends; null without cut lines.
  vtkActor2D* GetCutLineActor(int line) const {
    return line == 0 || line == 1 ? m_lines[line].lineActor : nullptr;
  }
  vtkActor2D* GetCutLineHandleActor(int line) const {
    return line == 0 || line == 1 ? m_lines[line].handleActor : nullptr;
  }
  // Cut line i (-1 both) drawn wider while its plane is being dragged.
  void SetCutLineHighlight(int line, bool on);
  bool IsCutLineHighlighted(int line) const {
    return (line == 0 || line == 1) && m_lines[line].highlighted;
  }
  // The handles and lines of the curved plane's path window (0 lower, 1 upper); the views
  // without a path window have none.
  virtual vtkProp* GetBoundaryHandle(int /*handle*/) const { return nullptr; }
  virtual void ShowBoundaryLine(int /*handle*/, bool /*visible*/) {}
  void SetImageIndex(int index) { m_imageIndex = index; }
  int GetImageIndex() const { return m_imageIndex; }
  int GetSpacing() const { return m_spacing; }
  int GetViewAxis() const { return m_viewAxis; }
  CPipelineData* GetPipelineData() const { return m_pipelineData; }
  vtkImageActor* GetImageActor() const { return m_imageActor; }
  // World x/y range (x min, x max, y min, y max) of the image the view shows; false without one.
  bool GetImageDisplayBounds(double bounds[4]) const;
  const double* GetFlipSigns() const { return m_flip; }
  bool IsBuilt() const { return m_built; }

  // Slicing lines of a slice-maker layout: lines 0 and 1 bound the range across cut line 0
  // (they run along its direction), lines 2 and 3 the range across cut line 1. Positions are
  // view points; only the coordinate across the line matters.
  bool CreateSlicingLines();
  // Shows (placing them first when they were hidden) or hides the two slicing lines of cut
  // line `line`.
  void ShowSlicingLines(int line, bool visible);
  void SetSlicingLinesVisible(bool visible, int line);
  bool AreSlicingLinesShown(int line) const {
    return (line == 0 || line == 1) && m_slicingShown[line];
  }
  // Places the two slicing lines of `line` a quarter of the image on either side of the cut
  // lines' centre and hands the positions to the print controller's slicer.
  virtual bool InitSlicingLines(int line);
  // Places every slicing line again at the position the controller's slicer holds.
  void PlaceSlicingLines(double angle);
  virtual bool PlaceSlicingLine(int index, double angle);
  bool PlaceSlicingLineAt(int index, const double* point3, double angle);
  // `point3` turned by `angle` (radians) about `centre3` in the view's plane (z kept).
  static void RotatePointAbout(const double* point3, const double* centre3, double angle,
                               double* out3);
  // The view point of slicing line `index` (as last placed).
  bool GetSlicingLinePosition(int index, double* point3) const;
  // The panoramic and path views keep their slicing lines in the curved slicer as curve
  // indices, lateral positions and axial levels: the view coordinate (x for lines 0 and 1, y
  // for lines 2 and 3) of such a value, and the value at a view coordinate. False in the other
  // kinds and without an image.
  virtual bool CurvedSlicingValueToView(int /*index*/, int /*value*/, double* /*coordinate*/) {
    return false;
  }
  virtual bool CurvedSlicingViewToValue(int /*index*/, double /*coordinate*/, int* /*value*/) {
    return false;
  }
  // Moves slicing line `index` so that its coordinate along view axis `axis` is that of
  // `point3` / that of image slice `slice` (clamped to the image); the slicer is not told.
  bool SetSlicingLinePoint(int index, int axis, const double* point3, bool moved, bool render);
  bool SetSlicingLineSlice(int index, int axis, int slice, bool moved, bool render);
  // Image slice (index along view axis `axis`) at which slicing line `index` stands.
  bool GetSlicingLineSlice(int index, int axis, int* slice) const;
  // The four handle actors, which the slicing callback picks.
  void GetSlicingLineActors(vtkActor2D* out4[4]) const;
  CPrintController* GetPrintController() const { return m_printController; }

  // Split lines: where the parallel slices of a split view of another kind lie, drawn beside
  // the cut line of that kind. Count below 2 hides them; otherwise (count - 1) / 2 lines on
  // each side of the cut line, one split spacing of that kind apart. Nothing in a view that
  // draws no cut line for the kind.
  void SetSplitLines(int type, int count);
  int GetSplitLineCount(int line) const {
    return line == 0 || line == 1 ? m_splitLines[line].count : 0;
  }
  // Places the split lines again (after the split spacing changed); kinds that are no longer
  // split lose theirs.
  void RefreshSplitLines();

 protected:
  // The tests read where the lines, borders and bands were placed.
  friend struct Pipeline2DProbe;
  // The centre of the shown image's bounds (z 0); false without image.
  bool GetImageCentre(double* point3) const;
  void ReCentre(double factor);
  void FitCamera();
  void RefreshImage();
  void UpdateFlip();
  // Mirror signs of a view whose image x, image y and normal point along the patient
  // directions of the columns of `frame` (3 x 3, row by row): horizontally the patient's left
  // on the right (radiological; its mirror image with the horizontal display flag off),
  // vertically the anterior side at the top of an axial image (posterior with the vertical
  // flag) and the head at the top of the others, the face on the left of an image whose x runs
  // front to back. Each axis counts as the patient axis it lies nearest to: a volume stored
  // turned (rows running to the patient's right or anterior, slices stepping down) or tilted
  // reads the same way up as one stored upright.
  static void MirrorSignsOfFrame(const double* frame9, double* signs2);
  bool CreateCutLineObjects();
  void SetLineColors();
  // Makes the orientation letters, shown, clear of the rulers and the cut lines' end marks; false
  // when they cannot be made.
  bool CreateOrientationLetters();
  // Gives cut line i a rotation handle: a half-transparent disc 18 pixels along x from each
  // end of the line, in the line's colour.
  bool CreateRotationHandle(int line);

  CPipelineData* m_pipelineData = nullptr;  // held by the displayed volume
  vtkImageMapToColors* m_colorMap = nullptr;
  vtkImageActor* m_imageActor = nullptr;
  CVisuInteractorStyle2D* m_style = nullptr;
  PixelInfoCallback* m_pixelInfo = nullptr;
  CScaleRuler* m_scaleRuler = nullptr;
  CropCallback2D* m_cropCallback = nullptr;
  CTransform* m_viewTransform = nullptr;
  struct CutLine {
    vtkLineSource* source = nullptr;
    vtkHedgeHog* hedgehog = nullptr;
    vtkFloatArray* vectors = nullptr;
    vtkPolyDataMapper2D* lineMapper = nullptr;
    vtkPolyDataMapper2D* handleMapper = nullptr;
    vtkActor2D* lineActor = nullptr;
    vtkActor2D* handleActor = nullptr;
    vtkGlyph2D* glyph = nullptr;
    vtkGlyph2D* rotationGlyph = nullptr;
    vtkPolyDataMapper2D* rotationMapper = nullptr;
    vtkActor2D* rotationActor = nullptr;
    vtkActor2D* borders[2] = {nullptr, nullptr};
    vtkLineSource* borderSources[2] = {nullptr, nullptr};
    vtkPolyDataMapper2D* borderMappers[2] = {nullptr, nullptr};
    CCellMaskOverlay2D* bands[2] = {nullptr, nullptr};
    int slabThickness = 1;  // of the plane the line shows
    bool bandsShown = false;
    bool full = false;
    bool highlighted = false;
  };
  CutLine m_lines[2];
  // Re-clips the shown slicing lines at their stored positions (after a camera change).
  void ReclipSlicingLines();
  void ReleaseSlicingLines();
  struct SlicingLine {
    vtkLineSource* source = nullptr;
    vtkPolyDataMapper2D* lineMapper = nullptr;
    vtkPolyDataMapper2D* handleMapper = nullptr;
    vtkActor2D* handleActor = nullptr;
    vtkActor2D* lineActor = nullptr;
    vtkGlyph2D* glyph = nullptr;
    double position[3] = {0, 0, 0};
  };
  SlicingLine m_slicing[4];
  void PlaceSplitLines();
  void ReleaseSplitLines();
  struct SplitLines {
    vtkActor2D* actor = nullptr;
    vtkPolyDataMapper2D* mapper = nullptr;
    int count = 0;
  };
  SplitLines m_splitLines[2];
  bool m_slicingShown[2] = {false, false};
  CPrintController* m_printController = nullptr;
  COrientationLetters2D* m_letters = nullptr;
  double m_directions[2][2] = {{0, 1}, {1, 0}};
  double m_flip[2] = {1.0, 1.0};
  bool m_cutLinesVisible = true;
  bool m_slabBordersShown = false;
  int m_viewAxis = 2;
  int m_imageIndex = 0;
  int m_spacing = 1;
  int m_annotatedSlice = -1;  // the slice the annotation texts were last made for
  int m_thickness = 1;
  bool m_built = false;
  bool m_modifiedFlag = false;
};
