/*
 * Shows one flat cut through an image as a textured rectangle with an outline in a 3D scene. The
 * three points of PlaneSource (origin, point 1, point 2) are the shared state: the methods that
 * place or move the plane change them, then call UpdatePlane and after it UpdateOutline.
 * UpdatePlane turns the points into the axes, spacing and extent of Reslice, whose output runs
 * through ColorMap into Texture and onto TextureActor. UpdateOutline copies the corners to the
 * outline. An image has to be set before an orientation, a slice index or a matrix takes effect.
 */
#include "vtkext/ImagePlane.h"

#include <vtkAbstractTransform.h>
#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkImageData.h>
#include <vtkImageMapToColors.h>
#include <vtkImageReslice.h>
#include <vtkLookupTable.h>
#include <vtkMapper.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPlaneSource.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTexture.h>

#include <algorithm>
#include <cmath>
#include <limits>

CImagePlane* CImagePlane::New() {
  auto* plane = new CImagePlane;
  plane->InitializeObjectBase();
  // Initialize may stop halfway; Delete then runs the destructor, which skips the members that are
  // still null.
  if (!plane->Initialize()) {
    plane->Delete();
    return nullptr;
  }
  return plane;
}

CImagePlane::~CImagePlane() {
  for (vtkObject* object : {static_cast<vtkObject*>(OutlineActor),
                            static_cast<vtkObject*>(OutlinePolyData),
                            static_cast<vtkObject*>(PlaneSource),
                            static_cast<vtkObject*>(OutlineProperty),
                            static_cast<vtkObject*>(SurfaceProperty),
                            static_cast<vtkObject*>(ResliceAxes), static_cast<vtkObject*>(Reslice)})
    if (object) object->Delete();
  // The table may be shared with the user, so only the reference taken with Register(this) is
  // given back.
  if (LookupTable) LookupTable->UnRegister(this);
  for (vtkObject* object : {static_cast<vtkObject*>(TextureActor),
                            static_cast<vtkObject*>(ColorMap), static_cast<vtkObject*>(Texture),
                            static_cast<vtkObject*>(TextureProperty)})
    if (object) object->Delete();
}

// A grey ramp from black to white, fully opaque. The caller receives the reference made by New and
// has to release it.
vtkLookupTable* CImagePlane::NewDefaultLookupTable() {
  vtkLookupTable* table = vtkLookupTable::New();
  table->SetNumberOfColors(256);
  table->SetHueRange(0, 0);
  table->SetSaturationRange(0, 0);
  table->SetValueRange(0, 1);
  table->SetAlphaRange(1, 1);
  table->Build();
  return table;
}

bool CImagePlane::Initialize() {
  if (!(PlaneSource = vtkPlaneSource::New())) return false;
  PlaneSource->SetXResolution(1);
  PlaneSource->SetYResolution(1);
  if (!(OutlinePolyData = vtkPolyData::New())) return false;
  {
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToDouble();
    points->SetNumberOfPoints(4);
    for (int i = 0; i < 4; ++i) points->SetPoint(i, 0, 0, 0);
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    // The point numbers are those UpdateOutline fills: 0 the origin, 1 point 1, 2 the opposite
    // corner, 3 point 2. The four lines are the rectangle's edges; renumbering one side alone
    // would draw diagonals.
    const vtkIdType lines[4][2] = {{3, 2}, {0, 1}, {0, 3}, {1, 2}};
    for (const auto& line : lines) cells->InsertNextCell(2, line);
    OutlinePolyData->SetPoints(points);
    OutlinePolyData->SetLines(cells);
  }
  if (!(OutlineActor = vtkActor::New())) return false;
  {
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(OutlinePolyData);
    // The outline lies in the same plane as the texture, and without an offset the two would
    // flicker through each other. VTK keeps this setting for all mappers, not for this one alone.
    mapper->SetResolveCoincidentTopologyToPolygonOffset();
    OutlineActor->SetMapper(mapper);
    OutlineActor->PickableOff();
  }
  if (!(ColorMap = vtkImageMapToColors::New())) return false;
  if (!(Reslice = vtkImageReslice::New())) return false;
  // UpdatePlane sets the output spacing, origin and extent itself, so they need not be derived
  // from the input.
  Reslice->TransformInputSamplingOff();
  if (!(ResliceAxes = vtkMatrix4x4::New())) return false;
  if (!(Texture = vtkTexture::New())) return false;
  if (!(TextureActor = vtkActor::New())) return false;
  // Gives the plane a valid unit size before there is an image. It needs PlaneSource and the
  // outline's points, so it cannot move above their creation.
  PlaceInBounds(-0.5, 0.5, -0.5, 0.5, -0.5, 0.5);

  const int interpolation = ResliceInterpolation;
  // -1 matches no mode, so the setter does not return early and really passes the mode to Reslice.
  // Texture must exist by now, since the setter uses it too.
  ResliceInterpolation = -1;
  SetResliceInterpolation(interpolation);
  LookupTable = NewDefaultLookupTable();
  // Register takes this object's own reference and Delete drops the one from New, leaving exactly
  // one for the destructor to give back.
  LookupTable->Register(this);
  LookupTable->Delete();
  ColorMap->SetLookupTable(LookupTable);
  // One grey value per pixel: a coloured table would be shown by its luminance.
  ColorMap->SetOutputFormatToLuminance();
  ColorMap->PassAlphaToOutputOn();
  auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
  mapper->SetInputConnection(PlaneSource->GetOutputPort());
  Texture->SetQualityTo32Bit();
  // The bytes from ColorMap are already final; they must not go through the lookup table a second
  // time.
  Texture->SetColorModeToDirectScalars();
  Texture->SetInterpolate(TextureInterpolation);
  // With repetition, interpolation at one edge would mix in pixels from the opposite edge.
  Texture->RepeatOff();
  Texture->SetLookupTable(LookupTable);
  TextureActor->SetMapper(mapper);
  TextureActor->SetTexture(Texture);
  TextureActor->PickableOn();

  OutlineProperty = vtkProperty::New();
  OutlineProperty->SetAmbient(1);
  OutlineProperty->SetColor(1, 1, 1);
  OutlineProperty->SetRepresentationToWireframe();
  OutlineProperty->SetInterpolationToFlat();
  TextureProperty = vtkProperty::New();
  TextureProperty->SetAmbient(1);
  // The texture tints the ambient and the diffuse colour alike before the lights add up: with
  // a diffuse share the slice would come out brighter than the 2D views show it, and white where
  // it is bright. Ambient alone gives its greys as they are.
  TextureProperty->SetDiffuse(0);
  TextureProperty->SetSpecular(0);
  TextureProperty->SetInterpolationToFlat();
  SurfaceProperty = vtkProperty::New();
  SurfaceProperty->SetAmbient(1);
  SurfaceProperty->SetDiffuse(0);
  SurfaceProperty->SetSpecular(0);
  SurfaceProperty->SetColor(1, 1, 1);
  SurfaceProperty->SetRepresentationToSurface();
  SurfaceProperty->SetInterpolationToFlat();
  OutlineActor->SetProperty(OutlineProperty);
  TextureActor->SetProperty(TextureProperty);
  return true;
}

void CImagePlane::SetInputData(vtkImageData* image) {
  ImageData = image;
  if (!image) {
    Reslice->SetInputData(nullptr);
    return;
  }
  // A table marked as the user's keeps its range; otherwise the full scalar range of the image is
  // spread over the table.
  if (!UserLookupTable) {
    LookupTable->SetTableRange(image->GetScalarRange());
    LookupTable->Build();
  }
  Reslice->SetInputData(image);
  const int interpolation = ResliceInterpolation;
  ResliceInterpolation = -1;
  SetResliceInterpolation(interpolation);
  ColorMap->SetInputConnection(Reslice->GetOutputPort());
  Texture->SetInputConnection(ColorMap->GetOutputPort());
  Texture->SetInterpolate(TextureInterpolation);
  // This puts the plane back at the low end of the new volume, so a slice index chosen earlier has
  // to be set again.
  SetPlaneOrientation(Orientation);
}

void CImagePlane::SetLookupTable(vtkLookupTable* table) {
  // Passing the current table again skips the exchange: releasing it first could destroy it before
  // it is registered anew. Null brings back the grey default.
  if (table != LookupTable || !table) {
    if (LookupTable) LookupTable->UnRegister(this);
    if (table) {
      LookupTable = table;
      LookupTable->Register(this);
    } else {
      LookupTable = NewDefaultLookupTable();
      LookupTable->Register(this);
      LookupTable->Delete();
    }
  }
  ColorMap->SetLookupTable(LookupTable);
  Texture->SetLookupTable(LookupTable);
  // UserLookupTable is not set here, so unless it is already true the range of the table passed in
  // is overwritten.
  if (ImageData && !UserLookupTable) {
    LookupTable->SetTableRange(ImageData->GetScalarRange());
    LookupTable->Build();
  }
}

void CImagePlane::SetResliceInterpolation(int mode) {
  if (mode == ResliceInterpolation) return;
  ResliceInterpolation = mode;
  Modified();
  if (!Reslice) return;
  if (mode == 0)
    Reslice->SetInterpolationModeToNearestNeighbor();
  else if (mode == 1)
    Reslice->SetInterpolationModeToLinear();
  else
    Reslice->SetInterpolationModeToCubic();
  Texture->SetInterpolate(TextureInterpolation);
}

// Mode 2 shows the slice, mode 1 a wireframe and any other value a plain surface. The plane's
// geometry stays the same; only the texture and the property of TextureActor change.
void CImagePlane::SetDisplayMode(int mode) {
  if (mode == DisplayMode) return;
  if (mode == 2) {
    TextureVisibility = true;
    TextureActor->SetTexture(Texture);
    TextureActor->SetProperty(TextureProperty);
    // The mapper rebuilds its shaders when the property changed, not when the actor did: the
    // texture would not be drawn on a plane first drawn in another mode.
    TextureProperty->Modified();
    TextureActor->Modified();
    DisplayMode = mode;
    // While the texture is hidden UpdatePlane returns early, so moves made meanwhile have not
    // reached Reslice. This catches up, and needs TextureVisibility to be true already.
    UpdatePlane();
    return;
  }
  TextureVisibility = false;
  TextureActor->SetTexture(nullptr);
  vtkProperty* property = mode == 1 ? OutlineProperty : SurfaceProperty;
  TextureActor->SetProperty(property);
  property->Modified();
  TextureActor->Modified();
  DisplayMode = mode;
}

void CImagePlane::SetVisibility(bool visible) {
  if (visible == Visibility) return;
  TextureActor->SetVisibility(visible);
  // Only the textured plane follows in being pickable; the outline stays unpickable from
  // Initialize on.
  TextureActor->SetPickable(visible);
  OutlineActor->SetVisibility(visible);
  Visibility = visible;
}

// The slice keeps its greys, as mode 2 draws with TextureProperty; the outline takes the colour in
// each mode.
void CImagePlane::SetColor(double r, double g, double b) {
  OutlineProperty->SetColor(r, g, b);
  SurfaceProperty->SetColor(r, g, b);
}

bool CImagePlane::AddToRenderer(vtkRenderer* renderer) {
  if (!renderer || !TextureActor) return false;
  renderer->AddViewProp(TextureActor);
  renderer->AddViewProp(OutlineActor);
  return true;
}

void CImagePlane::RemoveFromRenderer(vtkRenderer* renderer) {
  if (!renderer) return;
  renderer->RemoveViewProp(TextureActor);
  renderer->RemoveViewProp(OutlineActor);
}

// Reads back what is really connected to the filter; several methods refresh ImageData from it
// before they calculate.
vtkImageData* CImagePlane::ResliceImage() {
  return Reslice ? vtkImageData::SafeDownCast(Reslice->GetInput()) : nullptr;
}

bool CImagePlane::VolumeBounds(double b[6]) {
  vtkImageData* image = ImageData;
  if (!image) return false;
  double origin[3], spacing[3];
  int extent[6];
  image->GetOrigin(origin);
  image->GetSpacing(spacing);
  image->GetExtent(extent);
  for (int a = 0; a < 3; ++a) {
    // Origin and extent give voxel centres, so half a voxel is added on each side. Origin 0,
    // spacing 2 and extent 0 to 99 give -1 to 199.
    double lo = origin[a] + (extent[2 * a] - 0.5) * spacing[a];
    double hi = origin[a] + (extent[2 * a + 1] + 0.5) * spacing[a];
    if (spacing[a] < 0) std::swap(lo, hi);
    b[2 * a] = lo;
    b[2 * a + 1] = hi;
  }
  return true;
}

void CImagePlane::SetPlaneOrientation(int orientation) {
  Orientation = orientation;
  if (vtkImageData* image = ResliceImage()) ImageData = image;
  double b[6];
  if (!ResliceImage() || !VolumeBounds(b)) {
    vtkErrorMacro(<< "SetInput() before setting plane orientation.");
    return;
  }
  // The plane starts on the volume's low face along its normal. The edges are ordered so that the
  // normal, edge 1 cross edge 2, points along the positive axis in each branch: x cross y, y cross
  // z and z cross x.
  PlaneSource->SetOrigin(b[0], b[2], b[4]);
  if (orientation == 2) {
    PlaneSource->SetPoint1(b[1], b[2], b[4]);
    PlaneSource->SetPoint2(b[0], b[3], b[4]);
  } else if (orientation == 0) {
    PlaneSource->SetPoint1(b[0], b[3], b[4]);
    PlaneSource->SetPoint2(b[0], b[2], b[5]);
  } else {
    PlaneSource->SetPoint1(b[0], b[2], b[5]);
    PlaneSource->SetPoint2(b[1], b[2], b[4]);
  }
  UpdatePlane();
  UpdateOutline();
  Modified();
}

void CImagePlane::PlaceInBounds(double xmin, double xmax, double ymin, double ymax, double zmin,
                                double zmax) {
  const double c[3] = {(xmin + xmax) / 2, (ymin + ymax) / 2, (zmin + zmax) / 2};
  if (Orientation == 0) {
    PlaneSource->SetOrigin(c[0], ymin, zmin);
    PlaneSource->SetPoint1(c[0], ymax, zmin);
    PlaneSource->SetPoint2(c[0], ymin, zmax);
  } else if (Orientation == 1) {
    PlaneSource->SetOrigin(xmin, c[1], zmin);
    PlaneSource->SetPoint1(xmax, c[1], zmin);
    PlaneSource->SetPoint2(xmin, c[1], zmax);
  } else {
    PlaneSource->SetOrigin(xmin, ymin, c[2]);
    PlaneSource->SetPoint1(xmax, ymin, c[2]);
    PlaneSource->SetPoint2(xmin, ymax, c[2]);
  }
  UpdatePlane();
  UpdateOutline();
}

void CImagePlane::SetSliceIndex(int index) {
  vtkImageData* image = ResliceImage();
  if (!image) return;
  ImageData = image;
  if (Orientation < 0 || Orientation > 2) {
    vtkGenericWarningMacro("only works for ortho planes: set plane orientation first");
    return;
  }
  // The index counts in the image's own extent numbering, not from its first slice. With origin
  // -100 and spacing 2.5, index 40 lies at 0.
  const double position =
      image->GetOrigin()[Orientation] + static_cast<double>(index) * image->GetSpacing()[Orientation];
  double o[3], p1[3], p2[3];
  PlaneSource->GetOrigin(o);
  PlaneSource->GetPoint1(p1);
  PlaneSource->GetPoint2(p2);
  // Only the coordinate along the normal changes, so the rectangle keeps its size and place within
  // the plane.
  o[Orientation] = p1[Orientation] = p2[Orientation] = position;
  PlaneSource->SetOrigin(o);
  PlaneSource->SetPoint1(p1);
  PlaneSource->SetPoint2(p2);
  UpdatePlane();
  UpdateOutline();
  Modified();
}

// Gives a world coordinate, not an index. It is read from one corner and so describes the whole
// plane only while that is square to the axes.
double CImagePlane::GetSlicePosition() {
  if (Orientation < 0 || Orientation > 2) {
    vtkGenericWarningMacro("only works for ortho planes: set plane orientation first");
    return 0.0;
  }
  return PlaneSource->GetOrigin()[Orientation];
}

void CImagePlane::SetPlaneThroughPoint(const double p[3]) {
  double n[3];
  PlaneSource->GetNormal(n);
  double points[3][3];
  PlaneSource->GetOrigin(points[0]);
  PlaneSource->GetPoint1(points[1]);
  PlaneSource->GetPoint2(points[2]);
  for (auto& x : points) {
    // Signed distance from the plane through p, with n of unit length. For n = (0, 0, 1), p at z 7
    // and a corner at z 3, d is -4 and the corner moves to 7. The rectangle shifts along its
    // normal only and need not contain p.
    const double d = (x[0] - p[0]) * n[0] + (x[1] - p[1]) * n[1] + (x[2] - p[2]) * n[2];
    for (int a = 0; a < 3; ++a) x[a] -= d * n[a];
  }
  PlaneSource->SetOrigin(points[0]);
  PlaneSource->SetPoint1(points[1]);
  PlaneSource->SetPoint2(points[2]);
  UpdatePlaneAndOutline();
}

void CImagePlane::ApplyTransform(vtkAbstractTransform* transform) {
  if (!transform) return;
  transform->Update();
  double points[3][3], out[3];
  PlaneSource->GetOrigin(points[0]);
  PlaneSource->GetPoint1(points[1]);
  PlaneSource->GetPoint2(points[2]);
  transform->TransformPoint(points[0], out);
  PlaneSource->SetOrigin(out);
  transform->TransformPoint(points[1], out);
  PlaneSource->SetPoint1(out);
  transform->TransformPoint(points[2], out);
  PlaneSource->SetPoint2(out);
  UpdatePlaneAndOutline();
}

// The matrix is stored by rows: columns 0 and 1 give the edge directions, column 3 the corner from
// which they start, not the centre. Column 2 is not read, as the normal follows from the edges.
// Size 0 stands for the volume's diagonal.
void CImagePlane::SetPlaneFromMatrix(const double m[16], double size) {
  if (!ImageData) {
    vtkErrorMacro(<< "SetInput() before setting plane orientation.");
    return;
  }
  if (size == 0.0) size = ImageData->GetLength();
  const double o[3] = {m[3], m[7], m[11]};
  PlaneSource->SetOrigin(o[0], o[1], o[2]);
  PlaneSource->SetPoint1(o[0] + size * m[0], o[1] + size * m[4], o[2] + size * m[8]);
  PlaneSource->SetPoint2(o[0] + size * m[1], o[1] + size * m[5], o[2] + size * m[9]);
  UpdatePlane();
  UpdateOutline();
  Modified();
}

void CImagePlane::UpdatePlane() {
  vtkImageData* image = ResliceImage();
  if (!TextureVisibility || !image) return;
  ImageData = image;
  double spacing[3], origin[3];
  int extent[6];
  image->GetSpacing(spacing);
  image->GetOrigin(origin);
  image->GetExtent(extent);
  // Finds the axis closest to the normal and clamps the centre between the first and last voxel
  // centres on it. In the example of VolumeBounds, a plane on the low face at -1 moves to 0.
  // SetCenter shifts the plane without turning it.
  if (RestrictToVolume) {
    double n[3];
    PlaneSource->GetNormal(n);
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (std::fabs(n[a]) > std::fabs(n[axis])) axis = a;
    double lo = origin[axis] + spacing[axis] * extent[2 * axis];
    double hi = origin[axis] + spacing[axis] * extent[2 * axis + 1];
    if (lo > hi) std::swap(lo, hi);
    double centre[3];
    PlaneSource->GetCenter(centre);
    const double clamped = std::clamp(centre[axis], lo, hi);
    if (clamped != centre[axis]) {
      centre[axis] = clamped;
      PlaneSource->SetCenter(centre);
    }
  }
  double o[3], p1[3], p2[3], n[3];
  // Read only now, since the clamping may have moved the points.
  PlaneSource->GetOrigin(o);
  PlaneSource->GetPoint1(p1);
  PlaneSource->GetPoint2(p2);
  PlaneSource->GetNormal(n);
  double a[3], b[3];
  for (int k = 0; k < 3; ++k) a[k] = p1[k] - o[k], b[k] = p2[k] - o[k];
  const double la = vtkMath::Norm(a), lb = vtkMath::Norm(b);
  // An edge of length zero stays a zero vector; dividing would fill the axes with NaN.
  if (la != 0.0) for (double& v : a) v /= la;
  if (lb != 0.0) for (double& v : b) v /= lb;
  for (int r = 0; r < 3; ++r) {
    ResliceAxes->SetElement(r, 0, a[r]);
    ResliceAxes->SetElement(r, 1, b[r]);
    ResliceAxes->SetElement(r, 2, n[r]);
    ResliceAxes->SetElement(3, r, 0.0);
  }
  ResliceAxes->SetElement(3, 3, 1.0);
  // Translation: the origin expressed through the axes (the origin itself when orthonormal).
  double q[3];
  double m[3][3] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {n[0], n[1], n[2]}};
  for (int r = 0; r < 3; ++r) q[r] = m[r][0] * o[0] + m[r][1] * o[1] + m[r][2] * o[2];
  for (int r = 0; r < 3; ++r)
    ResliceAxes->SetElement(r, 3, m[0][r] * q[0] + m[1][r] * q[1] + m[2][r] * q[2]);
  Reslice->SetResliceAxes(ResliceAxes);

  // Picks the number of pixels along an edge: its length in voxels, rounded up to a power of two.
  // A length of 200 along x with spacing 0.5 is 400 voxels and gives 512 pixels.
  auto textureSize = [this, &spacing](const double v[3], double length, const char* label) {
    const double step = std::fabs(v[0] * spacing[0]) + std::fabs(v[1] * spacing[1]) +
                        std::fabs(v[2] * spacing[2]);
    if (step == 0.0) {
      vtkErrorMacro(<< label << std::numeric_limits<int>::max());
      return 0;
    }
    const double ratio = length / step;
    // The limit is 2^30 - 1, so the doubling stops at 2^30 at the latest and cannot overflow an
    // int.
    if (ratio > 1073741823.0) {
      vtkErrorMacro(<< label << ratio);
      return 0;
    }
    int size = 1;
    while (size < ratio) size *= 2;
    return size;
  };
  const int na = textureSize(a, la, "Invalid X extent: ");
  const int nb = textureSize(b, lb, "Invalid Y extent: ");
  // The pixels share the edge's exact length: 200 / 512 = 0.390625 in the example. The value 1
  // merely avoids a division by zero.
  const double sa = (la == 0.0 || na == 0) ? 1.0 : la / na;
  const double sb = (lb == 0.0 || nb == 0) ? 1.0 : lb / nb;
  Reslice->SetOutputSpacing(sa, sb, 1);
  // Pixel centres sit half a pixel in from the corner, so that the pixels together cover the edge
  // from end to end.
  Reslice->SetOutputOrigin(sa / 2, sb / 2, 0);
  // A size of 0 gives the extent 0 to -1, which is empty.
  Reslice->SetOutputExtent(0, na - 1, 0, nb - 1, 0, 0);
}

void CImagePlane::UpdateOutline() {
  PlaneSource->Update();
  double o[3], p1[3], p2[3];
  PlaneSource->GetOrigin(o);
  PlaneSource->GetPoint1(p1);
  PlaneSource->GetPoint2(p2);
  vtkPoints* points = OutlinePolyData->GetPoints();
  points->SetPoint(0, o);
  points->SetPoint(1, p1);
  // The fourth corner completes the parallelogram, so it also fits a plane that a transform has
  // skewed.
  points->SetPoint(2, p1[0] + p2[0] - o[0], p1[1] + p2[1] - o[1], p1[2] + p2[2] - o[2]);
  points->SetPoint(3, p2);
  // SetPoint does not mark the points as changed; without these calls the mapper would go on
  // drawing the old outline.
  points->Modified();
  OutlinePolyData->Modified();
}

void CImagePlane::UpdatePlaneAndOutline() {
  // Has to come first: it may move the plane back into the volume, and the outline must follow the
  // final position.
  UpdatePlane();
  UpdateOutline();
}
