// The orthogonal 2D views: sagittal (PL_X), coronal (PL_Y) and axial (PL_Z) slices of the
// volume, stepped along their axis, mirrored by the patient orientation so that the patient's
// right shows on the left and anterior/head at the top, with the cut lines of the two other
// orthogonal planes.
#pragma once

#include "visu/pipelines/Pipeline2D.h"

class CPipelineBase2D;

class CPipeline2DOrtho : public CPipeline2D {
 public:
  CPipeline2DOrtho() = default;
  ~CPipeline2DOrtho() override = default;

  bool Build() override;
  bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX, float posY,
              float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) override;
  bool ResetPlanes() override;
  void SetPlanePosition(int plane, int slice, bool moved, bool render) override;
  int GetCurrentSlice() override;
  void SetCurrentSlice(int slice, bool force) override;
  void UpdateOrientationMarker(bool render) override;
  bool InitPipelineData() override;
  bool NextSlice() override;
  bool PreviousSlice() override;
  int ResetSlice() override;
  double GetSliceSpacing() override;
  bool GetPixelSpacing(double* spacing2) override;
  void UpdateSliceValue() override;
  bool UpdateOrientationLetters() override;
  bool GetCutLinesCenter(double* point3) override;
  bool SetSpacing(int spacing, bool update) override;
  bool UpdateAnnotationTexts() override;
  bool RestoreSlice() override;
  bool GetFlip(double* signs2) override;

  CPipelineBase2D* GetBase2D() const;
};
