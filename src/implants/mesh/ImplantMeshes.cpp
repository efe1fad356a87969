/*
 * Builds VTK surface meshes of dental implants, with the long axis on z and the coronal end at +z,
 * and turns them into model text. A name leads to files in the library folder: one whole model in
 * the base folder, or a head and a body template in their own folders. BuildImplantMesh then picks
 * one of three builders by which texts are filled: stacked templates, a scaled model, or a cone
 * computed from the dimensions. Functions that return a raw vtkPolyData hand the caller a
 * reference to give up; inside, Adopt and Release move such references in and out of smart
 * pointers.
 */
#include "implants/mesh/ImplantMeshes.h"

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCylinderSource.h>
#include <vtkFloatArray.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "implants/files/LibraryFiles.h"
#include "implants/mesh/ImplantObject3D.h"

namespace ZenaraDental {
namespace ImplantMesh {

namespace {

constexpr double kTwoPi = 6.283185308;

using PolyPtr = vtkSmartPointer<vtkPolyData>;

// TakeReference does not raise the count, so the reference the caller held now belongs to the
// pointer. A plain assignment would add a second one and leak the mesh.
PolyPtr Adopt(vtkPolyData* mesh) {
  PolyPtr pointer;
  pointer.TakeReference(mesh);
  return pointer;
}

// The extra Register outlives the by-value pointer, which drops its own reference on return.
// Without it the mesh could be destroyed before the caller sees it. Null passes through.
vtkPolyData* Release(PolyPtr mesh) {
  if (mesh) mesh->Register(nullptr);
  return mesh.GetPointer();
}

void Extents(vtkPolyData* mesh, double extent[3]) {
  double bounds[6];
  mesh->GetBounds(bounds);
  for (int i = 0; i < 3; ++i) extent[i] = std::fabs(bounds[2 * i + 1] - bounds[2 * i]);
}

PolyPtr Transformed(vtkPolyData* mesh, vtkTransform* transform) {
  vtkNew<vtkTransformPolyDataFilter> filter;
  filter->SetTransform(transform);
  filter->SetInputData(mesh);
  filter->Update();
  // The deep copy gives the result its own points, so TaperBody can change them in place without
  // touching the filter's output or the source mesh.
  PolyPtr result = PolyPtr::New();
  result->DeepCopy(filter->GetOutput());
  return result;
}

PolyPtr ScaleMesh(vtkPolyData* mesh, double sx, double sy, double sz) {
  vtkNew<vtkTransform> transform;
  transform->Scale(sx, sy, sz);
  return Transformed(mesh, transform);
}

PolyPtr MoveMesh(vtkPolyData* mesh, double dz) {
  vtkNew<vtkTransform> transform;
  transform->Translate(0.0, 0.0, dz);
  return Transformed(mesh, transform);
}

// Reshapes a stacked template so that its half-width follows the wanted cone.
void TaperBody(vtkPolyData* mesh, double height, double headWidth, double bodyWidth,
               double diameter, double apicalDiameter) {
  // A zero dimension means there is no cone to follow, and a zero height would divide by zero
  // below, so the mesh keeps its shape.
  if (diameter == 0.0 || apicalDiameter == 0.0 || height == 0.0) return;
  vtkPoints* points = mesh->GetPoints();
  if (points == nullptr) return;
  for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) {
    double p[3];
    points->GetPoint(i, p);
    // f is the template's half-width at this z and g on the next line the wanted one, both linear
    // along the axis. This holds only when the mesh is centred on z = 0: with height 10, headWidth
    // 4 and bodyWidth 3, f is 2 at z = 5 and 1.5 at z = -5. With diameter 5 and apicalDiameter 3,
    // g is 2.5 and 1.5 there, so x and y grow by 1.25 at the top and stay as they are at the
    // bottom.
    const double f = p[2] * (headWidth - bodyWidth) / (2.0 * height) + (headWidth + bodyWidth) / 4.0;
    const double g =
        p[2] * (diameter - apicalDiameter) / (2.0 * height) + (diameter + apicalDiameter) / 4.0;
    // Where the template has no width there is no ratio to form, so the point goes onto the axis.
    if (f == 0.0) {
      p[0] = p[1] = 0.0;
    } else {
      p[0] *= g / f;
      p[1] *= g / f;
    }
    points->SetPoint(i, p);
  }
  // SetPoint does not mark the points as changed; without this call, bounds cached earlier would
  // still be used.
  points->Modified();
}

// The error_code overload reports a bad path as false instead of throwing; a folder gives false
// too.
bool ExistsAsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// An empty second name adds no comma, so first may be a single name or a pair that is already
// joined.
ImplantTemplatePaths::ImplantTemplatePaths(const std::string& base, const std::string& first,
                                           const std::string& second)
    : name(second.empty() ? first : first + "," + second),
      baseFolder(base),
      headFolder(base + "/Implant Template/Head"),
      bodyFolder(base + "/Implant Template/Body") {}

// Undoes the joining: "H1,B2" gives "H1" and "B2", ",B2" gives an empty first name, and a name
// without a comma gives an empty second one. Text after a second comma is dropped, so "A,B,C"
// gives "A" and "B".
std::pair<std::string, std::string> SplitNamePair(const std::string& name) {
  const size_t comma = name.find(',');
  if (comma == std::string::npos) return {name, std::string()};
  const size_t end = name.find(',', comma + 1);
  return {name.substr(0, comma),
          name.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1)};
}

// Returns the full path, or an empty string when the name is refused or no regular file is there.
// ".impl" is added only to a name without an extension, and whatever follows the last dot counts
// as one: "H1" becomes "H1.impl", while "H4.5" is looked up as it stands.
std::string FindTemplateFile(const std::string& name, const std::string& folder) {
  if (!ImplantLibrary::IsSinglePathComponent(name)) return std::string();
  std::string path = folder + "/" + name;
  if (std::filesystem::path(name).extension().empty()) path += ".impl";
  return ExistsAsFile(path) ? path : std::string();
}

namespace {
// Finds a name in the body folder, then the head folder, filling the matching output.
bool FindPart(const std::string& name, const ImplantTemplatePaths& paths, std::string& headFile,
              std::string& bodyFile) {
  // An absent half of the pair is no failure; FindTemplateFiles has already refused a pair with
  // both halves empty.
  if (name.empty()) return true;
  std::string found = FindTemplateFile(name, paths.bodyFolder);
  if (!found.empty()) {
    bodyFile = found;
    return true;
  }
  found = FindTemplateFile(name, paths.headFolder);
  if (found.empty()) return false;
  headFile = found;
  return true;
}
}  // namespace

// Each name that is given must be found, or the whole search fails. An output may already be
// filled when it returns false, so callers should go by the result.
bool FindTemplateFiles(const ImplantTemplatePaths& paths, std::string& headFile,
                       std::string& bodyFile) {
  const auto names = SplitNamePair(paths.name);
  if (names.first.empty() && names.second.empty()) return false;
  return FindPart(names.first, paths, headFile, bodyFile) &&
         FindPart(names.second, paths, headFile, bodyFile);
}

bool HasTemplateFiles(const ImplantTemplatePaths& paths) {
  std::string head, body;
  return FindTemplateFiles(paths, head, body);
}

// One text may stay untouched on success, when the name stands for a head or a body alone. When
// the body cannot be read, the head text may already have been filled.
bool ReadTemplateFiles(const ImplantTemplatePaths& paths, const std::string& password,
                       std::string& headText, std::string& bodyText) {
  std::string head, body;
  if (!FindTemplateFiles(paths, head, body)) return false;
  if (!head.empty() && !ImplantLibrary::ReadLibraryFile(head, password, headText)) return false;
  if (!body.empty() && !ImplantLibrary::ReadLibraryFile(body, password, bodyText)) return false;
  return true;
}

// The name is looked up whole here, comma included, and not split into head and body.
bool HasModelFile(const ImplantTemplatePaths& paths) {
  return !FindTemplateFile(paths.name, paths.baseFolder).empty();
}

bool ReadModelFile(const ImplantTemplatePaths& paths, const std::string& password,
                   std::string& text) {
  const std::string path = FindTemplateFile(paths.name, paths.baseFolder);
  return !path.empty() && ImplantLibrary::ReadLibraryFile(path, password, text);
}

// Tells which part each name stands for by the folder that holds its file; no file is read. A name
// found in neither folder leaves the outputs as they were.
void ResolveTemplateNames(const ImplantTemplatePaths& paths, std::string& head,
                          std::string& body) {
  const auto names = SplitNamePair(paths.name);
  for (const std::string& name : {names.first, names.second}) {
    if (name.empty()) continue;
    if (!FindTemplateFile(name, paths.headFolder).empty())
      head = name;
    else if (!FindTemplateFile(name, paths.bodyFolder).empty())
      body = name;
  }
}

// The base folder plays no part in the joined name, so an empty one will do.
std::string MakeTemplateName(const std::string& head, const std::string& body) {
  return ImplantTemplatePaths(std::string(), head, body).name;
}

vtkPolyData* BuildParametricMesh(const ImplantModelParameters& parameters) {
  // Fewer than three sides would not enclose a body.
  const int n = std::max(3, parameters.resolution);
  const double step = kTwoPi / n;
  const double r1 = parameters.diameter / 2.0;
  const double r2 = parameters.apicalDiameter / 2.0;
  const double h = parameters.length / 2.0;

  vtkNew<vtkPoints> points;
  // The point numbers fall into three runs: 0 to 2n-1 for the side, coronal and apical points
  // alternating, 2n to 3n-1 for the coronal cap and 3n to 4n-1 for the apical cap. The caps repeat
  // the rim positions because a point carries one normal, and side and cap need different ones.
  points->SetNumberOfPoints(4 * n);
  vtkNew<vtkFloatArray> normals;
  normals->SetName("Normals");
  normals->SetNumberOfComponents(3);
  normals->SetNumberOfTuples(4 * n);
  vtkNew<vtkFloatArray> tcoords;
  tcoords->SetName("TCoords");
  tcoords->SetNumberOfComponents(2);
  tcoords->SetNumberOfTuples(4 * n);

  for (int i = 0; i < n; ++i) {
    const double s = std::sin(i * step), c = std::cos(i * step);
    // u runs from 1 down to 0 halfway round and back up, so the texture meets itself without a
    // jump: with n = 8 it is 1 at i = 0, 0 at i = 4 and 0.75 at i = 7.
    const double u = std::fabs(2.0 * i / n - 1.0);
    points->SetPoint(2 * i, -r1 * s, r1 * c, h);
    points->SetPoint(2 * i + 1, -r2 * s, r2 * c, -h);
    normals->SetTuple3(2 * i, -s, c, 0.0);
    normals->SetTuple3(2 * i + 1, -s, c, 0.0);
    tcoords->SetTuple2(2 * i, u, 0.0);
    tcoords->SetTuple2(2 * i + 1, u, 1.0);
  }
  // The caps face out of the body: +z at the coronal end, -z at the apical end.
  for (int d = 0; d < n; ++d) {
    const double s = std::sin(d * step), c = std::cos(d * step);
    points->SetPoint(2 * n + d, -r1 * s, -r1 * c, h);
    normals->SetTuple3(2 * n + d, 0.0, 0.0, 1.0);
    tcoords->SetTuple2(2 * n + d, -r1 * s, -r1 * c);
    points->SetPoint(4 * n - 1 - d, -r2 * s, -r2 * c, -h);
    normals->SetTuple3(4 * n - 1 - d, 0.0, 0.0, -1.0);
    tcoords->SetTuple2(4 * n - 1 - d, -r1 * s, -r1 * c);
  }

  vtkNew<vtkCellArray> polygons;
  for (int i = 0; i < n; ++i) {
    // The modulo joins the last side to the first: with n = 4 and i = 3, e is 9 % 8 = 1, and the
    // quad is 6, 7, 1, 0. This corner order runs counter-clockwise seen from outside, so the faces
    // point outwards.
    const vtkIdType e = (2 * i + 3) % (2 * n);
    const vtkIdType quad[4] = {2 * i, 2 * i + 1, e, e - 1 < 0 ? 2 * n - 1 : e - 1};
    polygons->InsertNextCell(4, quad);
  }
  std::vector<vtkIdType> top(static_cast<std::size_t>(n)), bottom(static_cast<std::size_t>(n));
  for (int d = 0; d < n; ++d) {
    // The cap points were laid out clockwise seen from +z. Listing the coronal ones backwards and
    // the apical ones in the order they were made turns both polygons outwards, in agreement with
    // their normals.
    top[static_cast<std::size_t>(d)] = 3 * n - 1 - d;
    bottom[static_cast<std::size_t>(d)] = 4 * n - 1 - d;
  }
  polygons->InsertNextCell(n, top.data());
  polygons->InsertNextCell(n, bottom.data());

  auto* mesh = vtkPolyData::New();
  mesh->SetPoints(points);
  mesh->SetPolys(polygons);
  mesh->GetPointData()->SetNormals(normals);
  mesh->GetPointData()->SetTCoords(tcoords);
  return mesh;
}

// Scales a whole model to the wanted box, or returns it at its own size when the dimensions are
// not valid. Null when the text gives no mesh.
vtkPolyData* BuildModelMesh(const ImplantModelParameters& parameters) {
  PolyPtr mesh = Adopt(Object3DFromString(parameters.modelText));
  if (!mesh) return nullptr;
  if (!parameters.dimensionsValid) return Release(mesh);
  double extent[3];
  Extents(mesh, extent);
  // The wider end sets both x and y, so the model's own taper is kept. A mesh of 5 by 5 by 10 with
  // diameters 4 and 3 and length 12 is scaled by 0.8, 0.8 and 1.2. An axis without extent keeps
  // the factor 1, which avoids a division by zero.
  const double d = std::max(parameters.diameter, parameters.apicalDiameter);
  return Release(ScaleMesh(mesh, extent[0] != 0.0 ? d / extent[0] : 1.0,
                           extent[1] != 0.0 ? d / extent[1] : 1.0,
                           extent[2] != 0.0 ? parameters.length / extent[2] : 1.0));
}

vtkPolyData* MakeCylinder(double height, double width) {
  if (width == 0.0 || height == 0.0) return nullptr;
  vtkNew<vtkCylinderSource> source;
  source->SetRadius(width / 2.0);
  source->SetHeight(height);
  source->SetResolution(128);
  source->CappingOn();
  source->Update();
  // vtkCylinderSource builds around the y axis; the quarter turn about x lays the cylinder along
  // z, still centred on the origin.
  vtkNew<vtkTransform> rotation;
  rotation->RotateX(90.0);
  return Release(Transformed(source->GetOutput(), rotation));
}

// Fills both outputs, making a plain cylinder for a part that has no text or whose text gives no
// mesh. The caller owns whatever is not null, even when the result is false.
bool LoadTemplateParts(const ImplantModelParameters& parameters, vtkPolyData** head,
                       vtkPolyData** body) {
  *head = parameters.headText.empty() ? nullptr : Object3DFromString(parameters.headText);
  *body = parameters.bodyText.empty() ? nullptr : Object3DFromString(parameters.bodyText);
  if (*head == nullptr && *body == nullptr) return false;
  double extent[3];
  // A made-up part keeps a head to body proportion of 20 to 80: a body 8 long gets a head of 2,
  // and a head 2 long gets a body of 8. Its width is the larger of the other part's x and y
  // extents; if that part is flat, MakeCylinder gives null and the load fails.
  if (*head == nullptr) {
    Extents(*body, extent);
    *head = MakeCylinder(extent[2] * 0.2 / 0.8, std::max(extent[0], extent[1]));
  } else if (*body == nullptr) {
    Extents(*head, extent);
    *body = MakeCylinder(extent[2] * 0.8 / 0.2, std::max(extent[0], extent[1]));
  }
  return *head != nullptr && *body != nullptr;
}

vtkPolyData* BuildTemplateMesh(const ImplantModelParameters& parameters) {
  vtkPolyData* headRaw = nullptr;
  vtkPolyData* bodyRaw = nullptr;
  const bool loaded = LoadTemplateParts(parameters, &headRaw, &bodyRaw);
  // Both parts are adopted before the result is checked, so a part left over from a failed load is
  // freed as well.
  PolyPtr head = Adopt(headRaw), body = Adopt(bodyRaw);
  if (!loaded) return nullptr;
  double headExtent[3], bodyExtent[3];
  Extents(head, headExtent);
  Extents(body, bodyExtent);
  // With both parts centred on z = 0, this sets the head's lower face on the body's upper one: for
  // a head of 2 and a body of 8 it moves up by 5 and spans 4 to 6.
  PolyPtr raised = MoveMesh(head, (headExtent[2] + bodyExtent[2]) / 2.0);
  vtkNew<vtkAppendPolyData> append;
  append->AddInputData(raised);
  append->AddInputData(body);
  append->Update();
  // Moving down by half the head centres the stack again, in that example from -4..6 to -5..5.
  // TaperBody relies on this.
  PolyPtr stacked = MoveMesh(append->GetOutput(), -headExtent[2] / 2.0);
  double extent[3];
  Extents(stacked, extent);
  const double height = extent[2];
  // The taper must come before the stretch in z, since it works with the height the stack has now.
  TaperBody(stacked, height, headExtent[0], bodyExtent[0], parameters.diameter,
            parameters.apicalDiameter);
  if (height == 0.0) return Release(stacked);
  // Only z is scaled, as the taper has already set the widths; a linear taper stays linear under
  // this stretch.
  return Release(ScaleMesh(stacked, 1.0, 1.0, parameters.length / height));
}

// The order matters: part texts win over a model text, and with no text at all the cone is
// computed from the dimensions.
vtkPolyData* BuildImplantMesh(const ImplantModelParameters& parameters) {
  if (!parameters.headText.empty() || !parameters.bodyText.empty())
    return BuildTemplateMesh(parameters);
  if (!parameters.modelText.empty()) return BuildModelMesh(parameters);
  return BuildParametricMesh(parameters);
}

// The text is replaced only on success; a failure leaves the caller's string as it was.
bool WriteImplantModel(const ImplantModelParameters& parameters, std::string& text) {
  PolyPtr mesh = Adopt(BuildImplantMesh(parameters));
  if (!mesh) return false;
  std::string written = Object3DToString(mesh);
  if (written.empty()) return false;
  text = std::move(written);
  return true;
}

// Takes radii where the mesh parameters want diameters, so a coronal radius of 2 becomes a
// diameter of 4. A zero length or radius is refused. With both texts empty the result is the
// computed cone, which is how MakeParametricModelText uses it.
bool MakeTemplateModelText(double length, double coronalRadius, double apicalRadius,
                           std::string& text, const std::string& headText,
                           const std::string& bodyText) {
  if (length == 0.0 || coronalRadius == 0.0 || apicalRadius == 0.0) return false;
  ImplantModelParameters parameters;
  parameters.diameter = 2.0 * coronalRadius;
  parameters.apicalDiameter = 2.0 * apicalRadius;
  parameters.length = length;
  parameters.dimensionsValid = true;
  parameters.headText = headText;
  parameters.bodyText = bodyText;
  return WriteImplantModel(parameters, text);
}

bool MakeParametricModelText(double length, double coronalRadius, double apicalRadius,
                             std::string& text) {
  return MakeTemplateModelText(length, coronalRadius, apicalRadius, text, std::string(),
                               std::string());
}

// Looks for a whole model first, then for templates, and falls back to the computed cone when
// neither gives any text. The caller owns the returned mesh, which may be null.
vtkPolyData* BuildImplantModel(const std::string& name, const double dimensions[3],
                               bool separateParts, const std::string& baseFolder,
                               const std::string& password) {
  const ImplantTemplatePaths paths(baseFolder, name);
  std::string a, b;
  const bool model = ReadModelFile(paths, password, a);
  if (!model) ReadTemplateFiles(paths, password, a, b);
  ImplantModelParameters parameters;
  // A model file is shown as stored: the dimensions are not passed on in this branch.
  if (model && !a.empty()) {
    parameters.modelText = a;
  } else {
    if (!a.empty() || !b.empty()) {
      std::string head, body;
      ResolveTemplateNames(paths, head, body);
      // A lone head or body is normally scaled as a whole model. With separateParts it goes
      // through the template path instead, where LoadTemplateParts makes the part that is missing.
      if (separateParts || (!head.empty() && !body.empty()) || (head.empty() && body.empty())) {
        parameters.headText = a;
        parameters.bodyText = b;
      } else {
        parameters.modelText = !head.empty() ? a : b;
      }
    }
    parameters.diameter = dimensions[0];
    parameters.apicalDiameter = dimensions[1];
    parameters.length = dimensions[2];
    parameters.dimensionsValid = true;
  }
  return BuildImplantMesh(parameters);
}

// Tries the same sources in the same order as BuildImplantModel, but yields text. A stored model
// file is returned word for word, whatever length and radii were asked for; templates that cannot
// be read give way to the computed cone.
bool CreateImplantModelFile(const std::string& name, double length, double coronalRadius,
                            double apicalRadius, std::string& text, const std::string& baseFolder,
                            const std::string& password) {
  const ImplantTemplatePaths paths(baseFolder, name);
  if (HasModelFile(paths)) {
    std::string content;
    if (ReadModelFile(paths, password, content)) {
      text = content;
      return true;
    }
  }
  if (HasTemplateFiles(paths)) {
    std::string head, body;
    if (ReadTemplateFiles(paths, password, head, body))
      return MakeTemplateModelText(length, coronalRadius, apicalRadius, text, head, body);
  }
  return MakeParametricModelText(length, coronalRadius, apicalRadius, text);
}

}  // namespace ImplantMesh
}  // namespace ZenaraDental
