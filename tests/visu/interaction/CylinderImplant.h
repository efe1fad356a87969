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

#include <cmath>

#include "visu/objects/Implant.h"
#include "visu/pipelines/Pipeline2D.h"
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

// Millimetres across an implant's handle markers over a 2D view: twice the diagonal of the image
// the view shows, times 0.005 (0 for a view without image).
inline double ImplantMarkerSize(CPipelineWnd* view) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  double b[4];
  if (!view2D || !view2D->GetImageDisplayBounds(b)) return 0.0;
  return 2.0 * std::hypot(b[1] - b[0], b[3] - b[2]) * 0.005;
}
