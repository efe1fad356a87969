// The 2D views of planes that are not aligned with the volume axes: the oblique planes (PL_A,
// PL_B, PL_C: one image, never mirrored, end ticks only) and the three perpendicular oriented
// planes (PL_O1..PL_O3: split views, slabs, cut lines of the other two planes, mirrored by a
// fixed frame per type, with the letters of the patient directions their axes run along, which
// turn with the planes).
#pragma once

#include "visu/pipelines/Pipeline2D.h"

class CPipelineOblic;
class CPipelineOriented;

class CPipeline2DOblic : public CPipeline2D {
 public:
  bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX, float posY,
              float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) override;
  bool InitPipelineData() override;
  bool NextSlice() override;
  bool PreviousSlice() override;
  int ResetSlice() override;
  bool GetPlaneCenter(double* point3) override;
  bool GetPixelSpacing(double* spacing2) override;
  void SetFullCutLines(bool) override {}
  // The plainest cut lines: ticks at the ends only, without end discs or slab marks.
  bool SetupCutLines() override;
  bool GetCutLinesCenter(double* point3) override;
  bool SetSpacing(int spacing, bool update) override;
  bool UpdateAnnotationTexts() override;
  CPipelineOblic* GetOblic() const;
};

class CPipeline2DOrient : public CPipeline2D {
 public:
  bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX, float posY,
              float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) override;
  bool InitPipelineData() override;
  bool NextSlice() override;
  bool PreviousSlice() override;
  bool GetPixelSpacing(double* spacing2) override;
  double GetSliceSpacing() override;
  void UpdateSliceValue() override;
  bool GetCutLinesCenter(double* point3) override;
  void MovePlanes(int plane, const double* point3, bool moved, bool render) override;
  bool RotatePlane(int plane, double angle, void* transform, bool render) override;
  bool SetSpacing(int spacing, bool update) override;
  bool UpdateAnnotationTexts() override;
  bool GetFlip(double* signs2) override;
  // The cut lines take the directions in which the other two oriented planes cross this one
  // (each runs along the normal of the plane shown by the other line), so that a view built
  // after the planes were turned, or after they were reset, draws them where they are.
  bool ResetPlanes() override;
  // The crossing goes to pixel (i, j) when that point lies inside the oriented planes' box;
  // false (and nothing moves) otherwise.
  bool MoveCutLinesCenter(int& i, int& j, bool render) override;
  // The first build shows the crop box section when the visual context's crop-box switch is
  // on.
  bool Build() override;
  // Slicing lines: the two of cut line `line` a quarter of the image away on either side of the
  // crossing, across the line whatever its turn; placed again, each turns about the crossing
  // by `angle` and the slicer keeps the turned place.
  bool InitSlicingLines(int line) override;
  bool PlaceSlicingLine(int index, double angle) override;
  CPipelineOriented* GetOriented() const;

 private:
  // Whether a step up (or down) would take the oriented planes' crossing out of their box.
  bool StepLeavesBox(bool up);
};
