// The 2D views of the dental arch: the panoramic view (x along the arch curve, y the volume's
// height; its slice is the curve's offset along the normals) and the path view (cross-sections
// across the arch at its points; its slice is the path index).
#pragma once

#include "visu/pipelines/Pipeline2D.h"

class CPipelinePano;
class CPipelinePath;
class vtkActor;
class vtkPolyDataMapper;
class vtkProp3D;

// What the panoramic and the path view share: their orientation letters, the curved cut
// plane's indices, and cut lines placed again on every update.
class CPipeline2DArch : public CPipeline2D {
 public:
  bool ResetPlanes() override;
  // The path position or the axial level may have moved without the image changing.
  bool Update(bool markModified) override;
  // The two slicing lines of cut line `line` on either side of the curved plane's position,
  // half a path section's half size away (its width across the path line, its height across
  // the axial line), written into the curved slicer as whole records.
  bool InitSlicingLines(int line) override;

 protected:
  // The 2D view's objects and the orientation letters.
  bool CreateArchView(int pipelineType, IViewWindow* parent, bool placeInParent, float posX,
                      float posY, float sizeX, float sizeY, bool showCutPlanes,
                      bool sliceMakerMode);
  bool CurvedIndices(int* indices3) const;
};

class CPipeline2DPano : public CPipeline2DArch {
 public:
  ~CPipeline2DPano() override;
  bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX, float posY,
              float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) override;
  bool InitPipelineData() override;
  int GetCurrentSlice() override;
  // A new offset changes the length of the offset curve, so the image's width: the view is
  // fitted again once the image is cut (see Update).
  void SetCurrentSlice(int slice, bool notify) override;
  bool NextSlice() override;
  bool PreviousSlice() override;
  bool Update(bool markModified) override;
  bool GetPixelSpacing(double* spacing2) override;
  double GetSliceSpacing() override;
  bool UpdateOrientationLetters() override;
  // Where the path line crosses the axial line, in the view's world (x the column, y mm).
  bool GetCutLinesCenter(double* point3) override;
  // The foot of the path line on the curve: its column, at the height of the path sections'
  // middle.
  bool GetCurvedCentre(double* point3);
  // View x of the column that shows path index i (on the offset curve).
  double PathIndexToViewX(int pathIndex) { return ViewX(ColumnOf(pathIndex)); }
  // Moves the crossing to column i, row j: the path line keeps its tilt and its foot is written
  // back to i (the column whose section the path view shows); the axial line goes to row j.
  bool MoveCutLinesCenter(int& i, int& j, bool render) override;
  void PlaceCutLines() override;
  void SetPlanePosition(int plane, int value, bool moved, bool render) override;
  bool UpdateAnnotationTexts() override;
  bool GetFlip(double* signs2) override;
  bool GetViewAxes(const int* index2, double* point3, double* axes6) override;
  // Lines 0 and 1: curve indices (shown on the offset curve); lines 2 and 3: axial levels.
  bool CurvedSlicingValueToView(int index, int value, double* coordinate) override;
  // Lines 0 and 1 run along the path line through the foot of their section on the curve, so
  // that a tilted range stays parallel to the path line at the sections it bounds.
  bool PlaceSlicingLine(int index, double angle) override;
  bool CurvedSlicingViewToValue(int index, double coordinate, int* value) override;
  void ReleaseInput() override;
  bool SetupCutLines() override;
  // Only line 0 (the path section) tilts; the axial level stays horizontal.
  void SetCutLinesAngle(double angle, bool notify) override;
  // The borders of the path slab lie beside the path line horizontally, whatever its tilt.
  bool GetSlabBorderOffset(int line, double* offset2) override;
  bool RotatePlane(int plane, double angle, void* transform, bool render) override;
  bool UpdateCurveOverlay() override;
  // Shows or hides member 0 or 1 of the first overlay pair.
  void SetCutLineVisibility(int member, bool visible);
  // Shows or hides both members of the second overlay pair.
  void ShowCurveOverlayMarks(bool visible);
  vtkActor* GetCurveOverlayActor(int pair, int member) const;
  // The end triangles of the path window's lines are their handles.
  vtkProp* GetBoundaryHandle(int handle) const override;
  void ShowBoundaryLine(int handle, bool visible) override { SetCutLineVisibility(handle, visible); }
  // Maps a panoramic image point back to the volume: the curve point of the column with z = y;
  // zeros and false outside the image.
  bool PanoramicToWorld(const double* in3, double* out3);
  bool WorldToPanoramic(const double* world3, const double* in3, double* out3);
  CPipelinePano* GetPano() const;

 private:
  bool StepOffset(bool up);
  // The column showing path index i0 (on the offset curve).
  double ColumnOf(int pathIndex);
  double ViewX(double column) const;
  double ViewY(double level) const;
  // Slope of the path line: x change per unit of y in the view's world.
  double PathLineSlope() const;

  // The offset changed since the view was last fitted to its image.
  bool m_refit = false;
  // Two pairs of overlays drawn by the curved cut plane over the panoramic image.
  vtkPolyDataMapper* m_overlayMappers[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
  vtkActor* m_overlayActors[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
};

class CPipeline2DPath : public CPipeline2DArch {
 public:
  bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX, float posY,
              float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) override;
  bool InitPipelineData() override;
  int GetCurrentSlice() override;
  void SetCurrentSlice(int slice, bool force) override;
  bool RotatePlane(int plane, double angle, void* transform, bool render) override;
  bool NextSlice() override;
  bool PreviousSlice() override;
  int ResetSlice() override;
  int GetSliceCount() override;
  bool GetPixelSpacing(double* spacing2) override;
  double GetSliceSpacing() override;
  void UpdateSliceValue() override;
  bool UpdateOrientationLetters() override;
  // The section spans the arch's normal in the volume's axial plane and the volume's z. In a
  // volume whose slices step down the patient both run the other way round from those of an
  // upright volume, so the image is turned back half a turn: the head at the top, the buccal
  // side where an upright volume shows it.
  bool GetFlip(double* signs2) override;
  // The panoramic surface's lateral position and the axial level, in the section's world.
  bool GetCutLinesCenter(double* point3) override;
  void SetPlanePosition(int plane, int value, bool moved, bool render) override;
  bool UpdateAnnotationTexts() override;
  bool SetSpacing(int spacing, bool update) override;
  // Also clears the slice text, and the zoom text of the main image.
  void ReleaseInput() override;
  CPipelinePath* GetPath() const;
  // View x of lateral position u (pixels of the section, 0 its middle) and view y of axial
  // level z (slices of the volume), through the section's tilt.
  double LateralToViewX(double u) const;
  double LevelToViewY(double z) const;
  // The inverses: lateral position of view x, axial level of view y.
  double ViewXToLateral(double x) const;
  double ViewYToLevel(double y) const;
  // An axial slice is a level of the tilted section.
  double GetCutLineStep(int line) override;
  // Only the axial line has slab borders; the panoramic surface has none.
  bool GetSlabBorderOffset(int line, double* offset2) override;
  // Lines 0 and 1: lateral positions; lines 2 and 3: axial levels.
  bool CurvedSlicingValueToView(int index, int value, double* coordinate) override;
  bool CurvedSlicingViewToValue(int index, double coordinate, int* value) override;

 private:
  // View y of the section's middle (its height position), that level and the view height of
  // one level; false without path data (then rows are levels).
  bool LevelFrame(double& middleY, double& centre, double& unit) const;
};
