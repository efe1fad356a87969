// The crop box of the 3D view: a hexahedron around the volume with a handle on each face centre
// and one at its centre. Dragging a face handle moves that face, dragging the centre handle moves
// the box, a right drag on the centre handle scales it; the box shows and follows the volume's
// shared crop box, in the scene's millimetres.
#pragma once

#include <vtk3DWidget.h>

#include <memory>

#include "visu/core/CropBoxData.h"

class vtkActor;
class vtkCellArray;
class vtkCellPicker;
class vtkCommand;
class vtkPlanes;
class vtkPoints;
class vtkPolyData;
class vtkPolyDataMapper;
class vtkProp;
class vtkProperty;
class vtkSphereSource;
class vtkTransform;

class CCropBox : public vtk3DWidget, public CropBoxObs {
 public:
  static CCropBox* New();
  vtkTypeMacro(CCropBox, vtk3DWidget);
  void PrintSelf(ostream& os, vtkIndent indent) override;

  enum State { Start = 0, Moving = 1, Scaling = 2, Outside = 3 };
  // Widget events observed by the crop observers besides the interaction events.
  static constexpr unsigned long kFirstCropEvent = 1200;
  static constexpr unsigned long kLastCropEvent = 1203;

  void SetEnabled(int enabling) override;
  void PlaceWidget(double bounds[6]) override;
  void PlaceWidget() override { Superclass::PlaceWidget(); }
  void PlaceWidget(double xmin, double xmax, double ymin, double ymax, double zmin,
                   double zmax) override {
    Superclass::PlaceWidget(xmin, xmax, ymin, ymax, zmin, zmax);
  }

  // With InsideOut on the planes of GetPlanes face into the box.
  vtkSetMacro(InsideOut, int);
  vtkGetMacro(InsideOut, int);
  vtkBooleanMacro(InsideOut, int);
  vtkGetObjectMacro(HandleProperty, vtkProperty);
  vtkGetObjectMacro(SelectedHandleProperty, vtkProperty);
  vtkGetObjectMacro(OutlineProperty, vtkProperty);
  vtkGetObjectMacro(SelectedOutlineProperty, vtkProperty);
  vtkGetMacro(OutlineCursorWires, int);
  vtkSetMacro(TranslationEnabled, int);
  vtkGetMacro(TranslationEnabled, int);
  vtkBooleanMacro(TranslationEnabled, int);
  vtkSetMacro(ScalingEnabled, int);
  vtkGetMacro(ScalingEnabled, int);
  vtkBooleanMacro(ScalingEnabled, int);
  vtkSetMacro(RotationEnabled, int);
  vtkGetMacro(RotationEnabled, int);
  vtkBooleanMacro(RotationEnabled, int);

  virtual void OnMouseMove();
  virtual void OnLeftButtonDown();
  virtual void OnLeftButtonUp();
  virtual void OnRightButtonDown();
  virtual void OnRightButtonUp();
  // Points 8 to 14 (face centres and centre) and the handles from the eight corners.
  virtual void PositionHandles();
  virtual void Translate(const double from[3], const double to[3]);
  // Grows (pointer moving up) or shrinks the box about its centre by 3 %.
  virtual void Scale(const double from[3], const double to[3], int x, int y);
  virtual void Rotate(int x, int y, const double from[3], const double to[3],
                      const double viewPlaneNormal[3]);

  // The six face planes: the face centres (-x, +x, -y, +y, -z, +z) with their outward normals,
  // inward with InsideOut on.
  void GetPlanes(vtkPlanes* planes);
  // Places the box from its six face centres (-x, +x, -y, +y, -z, +z), in the scene.
  void SetFromFaceCenters(const double centres[6][3]);

  // Binds the box to the volume's crop box: the box follows it and `owner` is told afterwards.
  void SetCropBoxData(CropBoxObs* owner, const std::shared_ptr<CropBoxData>& data);
  // Where the crop box's voxels sit in the scene: voxel v of axis a at origin[a] + v * spacing[a].
  void SetVoxelFrame(const double origin[3], const double spacing[3]);
  // The box placed on the face centres of the bound crop box; false when there is none.
  bool UpdateFromCropData();
  void OnCropBoxChanged() override;
  // Observes the crop events and the interaction and end-of-interaction events with `command`.
  void AddCropObservers(vtkCommand* command);

  // When set (by the owner), neither drags nor scaling take the box beyond MaximumExtents
  // (scene units) along x, y and z.
  unsigned char LimitExtents = 0;
  double MaximumExtents[3];

  // Handle radius for the current view of the box.
  void SizeHandles() override;

  int GetState() const { return m_state; }
  // The face selected by the last press (0 to 5), -1 when none.
  int GetCurrentFace() const { return m_currentFace; }
  // Points 0 to 7 the corners, 8 to 13 the face centres, 14 the centre.
  void GetPoint(int index, double point[3]) const;

 protected:
  CCropBox();
  ~CCropBox() override;
  bool Initialize();

  static void ProcessEvents(vtkObject* object, unsigned long event, void* clientData,
                            void* callData);
  void CreateDefaultProperties();
  void GenerateOutline();
  void ComputeNormals();
  void GetDirection(const double na[3], const double nb[3], const double nc[3], double dir[3]);
  void MoveFace(const double from[3], const double to[3], const double dir[3], int axis,
                const int corners[4]);
  void MoveFaceOf(int handle, const double from[3], const double to[3]);
  int HighlightHandle(vtkProp* prop);
  void HighlightFace(int face);
  void HighlightOutline(bool highlight);

  int m_state = Start;

  vtkActor* m_hexActor = nullptr;
  vtkPolyDataMapper* m_hexMapper = nullptr;
  vtkPolyData* m_hexPolyData = nullptr;
  vtkPoints* m_points = nullptr;
  double m_normals[6][3] = {};

  vtkActor* m_faceActor = nullptr;
  vtkPolyDataMapper* m_faceMapper = nullptr;
  vtkPolyData* m_facePolyData = nullptr;

  vtkActor* m_handles[7] = {};
  vtkPolyDataMapper* m_handleMappers[7] = {};
  vtkSphereSource* m_spheres[7] = {};

  vtkActor* m_outlineActor = nullptr;
  vtkPolyDataMapper* m_outlineMapper = nullptr;
  vtkPolyData* m_outlinePolyData = nullptr;

  vtkCellPicker* m_handlePicker = nullptr;
  vtkCellPicker* m_hexPicker = nullptr;
  vtkActor* m_currentHandle = nullptr;
  int m_currentFace = -1;
  vtkTransform* m_transform = nullptr;

  vtkProperty* HandleProperty = nullptr;
  vtkProperty* SelectedHandleProperty = nullptr;
  vtkProperty* m_faceProperty = nullptr;
  vtkProperty* m_selectedFaceProperty = nullptr;
  vtkProperty* OutlineProperty = nullptr;
  vtkProperty* SelectedOutlineProperty = nullptr;

  int InsideOut = 0;
  int OutlineCursorWires = 1;
  int TranslationEnabled = 1;
  int ScalingEnabled = 1;
  int RotationEnabled = 0;

  std::weak_ptr<CropBoxData> m_data;
  CropBoxObs* m_owner = nullptr;
  double m_voxelOrigin[3] = {0, 0, 0};
  double m_voxelSpacing[3] = {1, 1, 1};

 private:
  CCropBox(const CCropBox&) = delete;
  void operator=(const CCropBox&) = delete;
};
