// Implant surface meshes from an implant's three dimensions: a parametric truncated cone, a
// model file scaled to the dimensions, or a head template stacked on a body template and
// reshaped; with the template-name operations of the library windows.
#pragma once

#include <string>
#include <utility>

class vtkPolyData;

namespace ZenaraDental {
namespace ImplantMesh {

struct ImplantModelParameters {
  double apicalDiameter = 1.0;  // at z = -length/2
  double diameter = 1.0;        // at z = +length/2 (coronal end)
  double length = 1.0;
  int resolution = 128;
  std::string modelText;
  std::string headText;
  std::string bodyText;
  bool dimensionsValid = false;
};

// The files that belong to a template name ("name" or "head,body") under a base folder.
struct ImplantTemplatePaths {
  ImplantTemplatePaths(const std::string& baseFolder, const std::string& name,
                       const std::string& second = std::string());
  std::string name;
  std::string baseFolder;
  std::string headFolder;
  std::string bodyFolder;
};

// First and second names of "a,b"; the whole name and "" without a comma.
std::pair<std::string, std::string> SplitNamePair(const std::string& name);
// folder/name, plus ".impl" when the name has no extension; "" when the name is not a single
// path component or the file does not exist.
std::string FindTemplateFile(const std::string& name, const std::string& folder);
// Each non-empty name looked for in the body folder, then in the head folder; false when
// one is found in neither.
bool FindTemplateFiles(const ImplantTemplatePaths& paths, std::string& headFile,
                       std::string& bodyFile);
bool HasTemplateFiles(const ImplantTemplatePaths& paths);
bool ReadTemplateFiles(const ImplantTemplatePaths& paths, const std::string& password,
                       std::string& headText, std::string& bodyText);
bool HasModelFile(const ImplantTemplatePaths& paths);
bool ReadModelFile(const ImplantTemplatePaths& paths, const std::string& password,
                   std::string& text);
// Which part of the name is a head and which a body (the second part wins).
void ResolveTemplateNames(const ImplantTemplatePaths& paths, std::string& head,
                          std::string& body);
// "head,body", or the head alone when the body is empty.
std::string MakeTemplateName(const std::string& head, const std::string& body);

// The meshes below are new references for the caller (or null).
vtkPolyData* BuildParametricMesh(const ImplantModelParameters& parameters);
vtkPolyData* BuildModelMesh(const ImplantModelParameters& parameters);
vtkPolyData* MakeCylinder(double height, double width);
bool LoadTemplateParts(const ImplantModelParameters& parameters, vtkPolyData** head,
                       vtkPolyData** body);
vtkPolyData* BuildTemplateMesh(const ImplantModelParameters& parameters);
// Template, model or parametric mesh, by what the parameters hold.
vtkPolyData* BuildImplantMesh(const ImplantModelParameters& parameters);
// The mesh of BuildImplantMesh as Object3D text with the identity matrix.
bool WriteImplantModel(const ImplantModelParameters& parameters, std::string& text);
// False, text untouched, when a number is 0.
bool MakeParametricModelText(double length, double coronalRadius, double apicalRadius,
                             std::string& text);
bool MakeTemplateModelText(double length, double coronalRadius, double apicalRadius,
                           std::string& text, const std::string& headText,
                           const std::string& bodyText);

// The preview's mesh of a template name with its dimensions (diameter, apical diameter,
// length); separateParts keeps head and body even when only one is a known part.
vtkPolyData* BuildImplantModel(const std::string& name, const double dimensions[3],
                               bool separateParts, const std::string& baseFolder,
                               const std::string& password);
// Object3D text of a model file, of head and body templates, or of the parametric shape.
bool CreateImplantModelFile(const std::string& name, double length, double coronalRadius,
                            double apicalRadius, std::string& text, const std::string& baseFolder,
                            const std::string& password);

}  // namespace ImplantMesh
}  // namespace ZenaraDental
