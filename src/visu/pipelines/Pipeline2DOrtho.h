// The orthogonal 2D views: sagittal (PL_X), coronal (PL_Y) and axial (PL_Z) slices of the
// volume, stepped along their axis, mirrored by the patient orientation so that the patient's
// right shows on the left and anterior/head at the top, with the cut lines of the two other
// orthogonal planes.
#pragma once

#include "visu/pipelines/Pipeline2D.h"

class CPipelineBase2D;
class vtkActor;

class CPipeline2DOrtho : public CPipeline2D {
 public:
  CPipeline2DOrtho() = default;
  ~CPipeline2DOrtho() override;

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
  bool GetCutLinesCenter(double* point3) override;
  bool SetSpacing(int spacing, bool update) override;
  bool UpdateAnnotationTexts() override;
  bool RestoreSlice() override;
  bool GetFlip(double* signs2) override;
  // In the axial view, a panoramic slab of 2 slices or more is outlined around the arch: the
  // offset curves half the slab to either side of the panoramic surface, closed at both ends,
  // in the panoramic view's colour. Other kinds of slab go to the cut lines' marks.
  void ShowSlabBand(int pipelineType, int thickness) override;

  CPipelineBase2D* GetBase2D() const;
  // The panoramic slab's outline; null while none is shown.
  vtkActor* GetSlabOutlineActor() const { return m_slabOutline; }

 private:
  // Rebuilds the outline of the panoramic slab from the panoramic geometry's curve; false
  // (without outline) when it has no curve.
  bool PlaceSlabOutline();
  void RemoveSlabOutline();

  vtkActor* m_slabOutline = nullptr;
  int m_panoramicSlab = 1;
};
