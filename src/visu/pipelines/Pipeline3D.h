// The 3D view: the volume rendered with a still and an interactive level of detail (an outline
// while nothing can be rendered), its crop box, the mouse style that rotates, pans, spins and
// zooms the camera, and the orientation cube in a corner.
#pragma once

#include <vtkSmartPointer.h>

#include <map>
#include <memory>

#include "visu/pipelines/PipelineWnd.h"

class vtkCommand;
class vtkInteractorObserver;
class vtkPlane;
class CVolumeLODs;
class CCropBox;
class COrientationWidget;
class CVisuInteractorStyle3D;
class CPlanesRepresentation3D;
class CCutPlanesCallback3D;
class CropCallback3D;
class CropBoxObs;
class CAbortCallback;
namespace VtkExtensionsAPI {
class LODSelectorCommand;
}

class CPipeline3D : public CPipelineWnd {
 public:
  CPipeline3D();
  ~CPipeline3D() override;

  bool Build() override;
  // A view leaving its manager leaves the manager's list of 3D views.
  void SetVisuManager(IViewManager* manager) override;
  bool UpdateSize() override;
  void ReleaseInput() override;
  bool Update(bool markModified) override;
  void StartInteraction() override;
  void EndInteraction() override;
  bool DrawsLighterWhileMoving() const override { return true; }
  // Not when the still level casts its rays on the processor: the caster reads the depth of the
  // whole view when it begins (outside the band, what the last frame left there) and gives way
  // to input on its own.
  bool DrawsStillInBands() const override;
  bool Create(int pipelineType, IViewWindow* parent, bool placeInParent, float posX, float posY,
              float sizeX, float sizeY, bool showCutPlanes, bool sliceMakerMode) override;
  void SetPlanesVisibility(bool visible) override;
  bool ResetPlanes() override;
  void MovePlanes(int plane, const double* point, bool moved, bool render) override;
  void SetPlanePosition(int plane, int slice, bool moved, bool render) override;
  bool RotatePlane(int plane, double angle, void* transform, bool render) override;
  void UpdateTextSize(bool render) override;
  void UpdateBackgroundColor(bool render) override;
  void UpdateCutLineColors(bool render) override;
  void UpdateVolumeRendering(bool render) override;
  void UpdateOrientationMarker(bool render) override;
  void Pan(const double* offset3, bool throughTransform) override;
  bool Zoom(double factor) override;
  bool EnableCropBox(bool enable) override;
  bool IsCropBoxEnabled() override;
  bool GetViewAxes(const int* index2, double* point3, double* axes6) override;
  // The camera's focal point to the centre of the crop box.
  virtual void CenterOnCropBox();

  // Cut-plane kind drawn in the view: 1 orthogonal, 2 curved, 4 oriented.
  void SetCutPlaneKind(int kind) { m_cutPlaneKind = kind; }
  int GetCutPlaneKind() const { return m_cutPlaneKind; }
  // Resets the camera to look at the volume from the front (anterior), head up.
  void ResetCamera();
  // False without renderer, interactor or style.
  bool SetCamera(const double* position, const double* focalPoint, const double* viewUp);
  // The camera turned by degrees about x, y and z from a view down the volume's z axis.
  void SetRotationXYZ(double x, double y, double z);
  // The camera's position, focal point and view up into the volume's visual context; false
  // without renderer, manager or context.
  bool StoreCameraInContext();
  // The crop box's handles sized again for the current zoom.
  void ResizeCropBoxHandles();
  // The orientation cube's square in the lower-left corner, for the view's current size.
  void PlaceOrientationCube();
  // The rendering model changed (a change kind of the model): lights and transfer functions of
  // both levels follow; 0 without a model.
  int UpdateTransferFunctions(int change);
  // The current model's light set chosen by the quality flags replaces the renderer's lights.
  void UpdateLights(unsigned qualityFlags);
  bool IsBuilt() const { return m_built; }
  // Set once the deferred render after a build has run.
  void SetPostBuild(bool done) { m_postBuild = done; }
  bool IsPostBuild() const { return m_postBuild; }
  // Whether the cut planes are shown (as the context had them when the view was built).
  bool ArePlanesVisible() const { return m_planesVisible; }
  void SetBuilt() { m_built = true; }
  CVolumeLODs* GetLevelsOfDetail() const { return m_lod.get(); }
  // The crop box while cropping is on, null otherwise.
  CCropBox* GetCropBox() const { return m_cropBox; }
  COrientationWidget* GetOrientationWidget() const { return m_orientation; }
  CVisuInteractorStyle3D* GetStyle3D() const { return m_style; }
  // The six crop planes the levels clip with while the crop box is on (null otherwise).
  vtkPlane* GetCropPlane(int face) const { return face >= 0 && face < 6 ? m_cropPlanes[face] : nullptr; }
  // The mode the cut planes are drawn in; false without a planes representation.
  bool SetPlanesMode(int mode);
  // Only for a built view with cut planes; true when the mode is already the current one.
  bool SetPlanesModeIfChanged(int mode);
  int GetPlanesMode() const { return m_planesMode; }
  // The picking identifiers of the drawn planes with their indices, for the cut-plane picking.
  void CollectPlaneIdentifiers(std::map<const void*, int>& identifiers);
  CPlanesRepresentation3D* GetPlanesRepresentation() const { return m_planes.get(); }
  // The manager's callbacks this view's planes and crop box are dragged with (null without).
  CCutPlanesCallback3D* GetCutPlanesCallback() const;
  CropCallback3D* GetCropCallback() const;

 private:
  std::unique_ptr<CVolumeLODs> m_lod;
  CCropBox* m_cropBox = nullptr;
  std::unique_ptr<CropBoxObs> m_cropOwner;  // told after the box followed the crop box
  COrientationWidget* m_orientation = nullptr;
  std::unique_ptr<CPlanesRepresentation3D> m_planes;
  int m_planesMode = 1;
  CVisuInteractorStyle3D* m_style = nullptr;
  CAbortCallback* m_abortCallback = nullptr;
  VtkExtensionsAPI::LODSelectorCommand* m_lodSelector = nullptr;
  vtkCommand* m_cropPlanesCommand = nullptr;
  // Watches the renderer's frames for the GL the levels were built for (see MatchLevelsToGL).
  vtkCommand* m_glCheck = nullptr;
  vtkPlane* m_cropPlanes[6] = {};
  vtkSmartPointer<CropCallback3D> m_cropCallback;  // the manager's, while the box is on
  IViewManager* m_registeredWith = nullptr;  // the manager whose list of 3D views holds this view
  int m_cutPlaneKind = 1;
  bool m_planesVisible = true;
  bool m_built = false;
  bool m_postBuild = false;
  bool m_cameraSet = false;

  bool BuildVolume();
  // Levels built before any GL context was current may not suit the GL the view draws with:
  // at the start of a frame (its context current) they are built again when they do not.
  void MatchLevelsToGL();
  // The levels out of the renderer and gone, their crop planes given back first.
  void DropLevels();
  bool MakeInteractionObjects();
  bool MakePlanesRepresentation();
  // The image the planes cut: the one the 2D views cut, at full resolution and in the values
  // their lookup table maps (the rendered image is resampled and its values normalised).
  vtkImageData* PlanesImage() const;
  void AfterPlaneChange(bool render);
  void AfterCameraChange();
  // The crop box's faces copied into the six crop planes.
  void RefreshCropPlanes();
  void ReleaseCropPlanes();
  void DeleteCropBox();
};
