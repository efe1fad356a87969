// A slice of the volume shown in 3D as a textured rectangle with a wire outline: the plane's
// geometry, a reslice along it, a lookup table into a texture, and the two actors that the 3D
// cut-plane representations add to their renderer.
#pragma once

#include <vtkObject.h>

// Forward declarations are enough because the class holds and passes these types by pointer only;
// a source file that calls into one of them must include its header itself.
class vtkAbstractTransform;
class vtkActor;
class vtkImageData;
class vtkImageMapToColors;
class vtkImageReslice;
class vtkLookupTable;
class vtkMatrix4x4;
class vtkPlaneSource;
class vtkPolyData;
class vtkProperty;
class vtkRenderer;
class vtkTexture;

class CImagePlane : public vtkObject {
 public:
  // Null when a toolkit object cannot be made.
  static CImagePlane* New();
  // Supplies the toolkit's run-time type methods, such as IsA and SafeDownCast, which go by the
  // class name and superclass given here.
  vtkTypeMacro(CImagePlane, vtkObject);

  bool Initialize();
  void SetInputData(vtkImageData* image);
  virtual void SetLookupTable(vtkLookupTable* table);
  void SetResliceInterpolation(int mode);
  void SetDisplayMode(int mode);
  void SetVisibility(bool visible);
  void SetColor(double r, double g, double b);
  bool AddToRenderer(vtkRenderer* renderer);
  void RemoveFromRenderer(vtkRenderer* renderer);

  void SetPlaneOrientation(int orientation);
  void PlaceInBounds(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
  void SetSliceIndex(int index);
  double GetSlicePosition();
  // An array parameter is just a pointer to the compiler: it does not check that a caller passes 3
  // values here or 16 to SetPlaneFromMatrix.
  void SetPlaneThroughPoint(const double point[3]);
  void ApplyTransform(vtkAbstractTransform* transform);
  void SetPlaneFromMatrix(const double matrix[16], double size);
  void UpdatePlane();
  void UpdateOutline();
  void UpdatePlaneAndOutline();

  int GetDisplayMode() const { return DisplayMode; }
  int GetOrientation() const { return Orientation; }
  int GetResliceInterpolation() const { return ResliceInterpolation; }
  // The pointer getters hand out the member itself without adding a reference. A caller that keeps
  // the object beyond this plane's life has to register it, and has to expect null while the
  // member is not set.
  vtkPlaneSource* GetPlaneSource() { return PlaneSource; }
  vtkImageReslice* GetReslice() { return Reslice; }
  vtkLookupTable* GetLookupTable() { return LookupTable; }
  vtkPolyData* GetOutlinePolyData() { return OutlinePolyData; }
  vtkActor* GetOutlineActor() { return OutlineActor; }

  // Plain public fields: writing one runs no setter and does not mark the object modified.
  bool Visibility = true;
  bool TextureVisibility = true;
  bool RestrictToVolume = true;
  bool UserLookupTable = false;
  vtkActor* TextureActor = nullptr;

 protected:
  // Protected, as is the destructor, because toolkit objects are reference counted: they are made
  // with New and given up with Delete, never placed on the stack.
  CImagePlane() = default;
  ~CImagePlane() override;

  vtkLookupTable* NewDefaultLookupTable();
  bool VolumeBounds(double bounds[6]);
  vtkImageData* ResliceImage();

  int Orientation = 0;
  int ResliceInterpolation = 1;
  int TextureInterpolation = 1;
  int DisplayMode = 2;
  vtkPlaneSource* PlaneSource = nullptr;
  vtkPolyData* OutlinePolyData = nullptr;
  vtkActor* OutlineActor = nullptr;
  vtkImageData* ImageData = nullptr;
  vtkImageReslice* Reslice = nullptr;
  vtkMatrix4x4* ResliceAxes = nullptr;
  vtkImageMapToColors* ColorMap = nullptr;
  vtkTexture* Texture = nullptr;
  vtkLookupTable* LookupTable = nullptr;
  vtkProperty* OutlineProperty = nullptr;
  vtkProperty* TextureProperty = nullptr;
  vtkProperty* SurfaceProperty = nullptr;

 private:
  // A copy would hold the same raw pointers without references of its own.
  CImagePlane(const CImagePlane&) = delete;
  void operator=(const CImagePlane&) = delete;
};
