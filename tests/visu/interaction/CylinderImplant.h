// A cylindrical implant for the interaction tests: radius and height in millimetres, the model
// standing along its z axis as implant models do, placed by `matrix` (row-major, the translation
// in voxels of a volume of `spacing`). Null when the library refuses it.
#pragma once

#include <vtkCylinderSource.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include "visu/objects/Implant.h"
#include "visu/pipelines/VisuTypes.h"

inline CImplant* MakeCylinderImplant(double radius, double height, const double spacing[3],
                                     const double matrix[16]) {
  vtkNew<vtkCylinderSource> cylinder;
  cylinder->SetRadius(radius);
  cylinder->SetHeight(height);
  cylinder->SetResolution(24);
  vtkNew<vtkTriangleFilter> triangles;
  triangles->SetInputConnection(cylinder->GetOutputPort());
  // The cylinder stands along y: turned onto z.
  vtkNew<vtkTransform> upright;
  upright->RotateX(90);
  vtkNew<vtkTransformPolyDataFilter> model;
  model->SetTransform(upright);
  model->SetInputConnection(triangles->GetOutputPort());
  model->Update();
  CImplant* implant = CreateImplantObject(e_Implant);
  if (!implant) return nullptr;
  implant->SetSpacing(spacing);
  if (!implant->SetGeometry(model->GetOutput(), height, radius, radius)) {
    delete implant;
    return nullptr;
  }
  implant->SetMatrix(matrix);
  return implant;
}
