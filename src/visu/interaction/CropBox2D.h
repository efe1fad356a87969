// The section of the crop box drawn in an oriented 2D view: the rectangle where the view's plane
// cuts the box, with a handle on each edge that drags the face behind it, and a shade over what
// lies outside. It follows every change of the shared box data.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "visu/core/CropBoxData.h"

class CPipeline2D;
class CropBox2DFrame;
class CropBox2DShade;
class vtkProp;
class vtkRenderer;

class CropBox2D : public CropBoxObs {
 public:
  CropBox2D();
  ~CropBox2D() override;
  CropBox2D(const CropBox2D&) = delete;
  CropBox2D& operator=(const CropBox2D&) = delete;

  // Registers with the data (a previous data is left first). False when the drawing parts
  // cannot be made.
  bool Attach(CPipeline2D* view, std::shared_ptr<CropBoxData> data);
  void Detach();
  // The image rectangle from the first and last pixel centres: its outer edges.
  void SetImageBounds(const double minimum[3], const double maximum[3]);
  void SetEnabled(bool enabled);
  // Rectangle, handle faces and shade from the data and the view's plane.
  bool Refresh();
  // 0..3 a handle, 4 the frame, 5 nothing (or disabled).
  int HitTest(vtkRenderer* renderer, int x, int y);
  bool PickTest(vtkRenderer* renderer, int x, int y);
  void Highlight(int code);
  void Unhighlight(int code);
  // Displacements in voxel coordinates.
  void MoveHandle(int index, const double displacement[3]);
  void MoveBox(const double displacement[3]);
  void OnCropBoxChanged() override;

  void GetMaskProps(std::vector<vtkProp*>& props);
  void GetFrameProps(std::vector<vtkProp*>& props);

  // What the last refresh found: whether the view's plane cuts the box, the face each handle
  // drags (-1 for none) and the edge centres in view coordinates.
  bool IsBoxCut() const { return m_cut; }
  int GetHandleFace(int handle) const { return m_handleFace[handle]; }
  const std::array<double, 3>& GetEdgeCentre(int handle) const { return m_edgeCentres[handle]; }

  // Voxel point -> world (the volume image's origin and spacing) and back for vectors.
  bool VoxelToWorld(const double voxel[3], double world[3]) const;
  bool WorldVectorToVoxel(const double world[3], double voxel[3]) const;

 private:
  CPipeline2D* m_view = nullptr;
  std::shared_ptr<CropBoxData> m_data;
  std::unique_ptr<CropBox2DFrame> m_frame;
  std::unique_ptr<CropBox2DShade> m_mask;
  int m_handleFace[4] = {-1, -1, -1, -1};
  std::array<double, 3> m_edgeCentres[4] = {};
  double m_imageMin[3] = {0, 0, 0};
  double m_imageMax[3] = {0, 0, 0};
  bool m_cut = false;
  bool m_enabled = true;
};
