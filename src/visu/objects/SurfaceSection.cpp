#include "visu/objects/SurfaceSection.h"

#include <vtkCutter.h>
#include <vtkMergePoints.h>
#include <vtkNew.h>
#include <vtkPlane.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkStripper.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>

#include "visu/interaction/SceneFrame.h"
#include "visu/interaction/Transform.h"
#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/ViewServices.h"

bool CutSurfaceWithView(CPipelineWnd* view, vtkAlgorithmOutput* surface, int,
                        vtkPolyDataMapper* mapper, const double spacing[3]) {
  auto* view2D = dynamic_cast<CPipeline2D*>(view);
  if (view2D == nullptr || surface == nullptr || mapper == nullptr) return false;
  vtkTransform* viewTransform = view2D->GetViewTransform();
  if (viewTransform == nullptr) return false;
  // Voxels -> millimetres -> the view's slice frame, where the slice is the plane z = 0. The
  // inverse stays live: the section follows the view's slice.
  vtkNew<vtkTransform> toSlice;
  toSlice->PostMultiply();
  toSlice->Scale(spacing[0], spacing[1], spacing[2]);
  double origin[3], volumeSpacing[3];
  IViewManager* views = view->GetVisuManager();
  GetVolumeSceneFrame(views ? views->GetCoreManager() : nullptr, origin, volumeSpacing);
  toSlice->Translate(origin[0], origin[1], origin[2]);
  toSlice->Concatenate(viewTransform->GetLinearInverse());
  vtkNew<vtkTransformPolyDataFilter> place;
  place->SetTransform(toSlice);
  place->SetInputConnection(surface);
  vtkNew<vtkPlane> plane;
  plane->SetOrigin(0, 0, 0);
  plane->SetNormal(0, 0, 1);
  vtkNew<vtkCutter> cutter;
  cutter->SetCutFunction(plane);
  // A section has few points: a small merging table. The cutter's own sizes its table by the
  // surface, and allocating, clearing and freeing that table on every cut cost more than the
  // cut itself.
  vtkNew<vtkMergePoints> locator;
  locator->AutomaticOff();
  locator->SetDivisions(16, 16, 1);
  cutter->SetLocator(locator);
  cutter->SetInputConnection(place->GetOutputPort());
  vtkNew<vtkStripper> lines;
  lines->SetInputConnection(cutter->GetOutputPort());
  mapper->SetInputConnection(lines->GetOutputPort());
  mapper->ScalarVisibilityOff();
  lines->Update();
  return lines->GetOutput()->GetNumberOfPoints() > 0;
}
