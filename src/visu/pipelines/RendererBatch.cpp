/*
 * Keeps one shared 2D actor per renderer and key in the renderer's vtkInformation, and the lookup
 * there serves both the visibility test and the creation. An entry stays in the information when
 * the actor is taken out of the view, so being stored and being drawn are separate facts;
 * IsConsumer answers the second.
 */
#include "visu/pipelines/RendererBatch.h"

#include <vtkActor2D.h>
#include <vtkInformation.h>
#include <vtkInformationObjectBaseKey.h>
#include <vtkMapper2D.h>
#include <vtkNew.h>
#include <vtkProperty2D.h>
#include <vtkRenderer.h>

vtkActor2D* RendererBatchOf(vtkViewport* viewport, vtkInformationObjectBaseKey* key) {
  auto* renderer = vtkRenderer::SafeDownCast(viewport);
  vtkInformation* info = renderer ? renderer->GetInformation() : nullptr;
  return info ? vtkActor2D::SafeDownCast(info->Get(key)) : nullptr;
}

bool IsRendererBatchShown(vtkViewport* viewport, vtkInformationObjectBaseKey* key) {
  vtkActor2D* batch = RendererBatchOf(viewport, key);
  return batch && batch->GetVisibility() && batch->IsConsumer(viewport);
}

vtkActor2D* EnsureRendererBatch(vtkRenderer* renderer, vtkInformationObjectBaseKey* key,
                                const std::function<vtkSmartPointer<vtkMapper2D>()>& makeMapper,
                                bool* made) {
  if (made) *made = false;
  if (renderer == nullptr || renderer->GetInformation() == nullptr) return nullptr;
  if (vtkActor2D* batch = RendererBatchOf(renderer, key)) {
    // Removing a prop from the view leaves its information entry, so the stored actor is added
    // again instead of making a second one.
    if (!batch->IsConsumer(renderer)) renderer->AddViewProp(batch);
    return batch;
  }
  vtkNew<vtkActor2D> batch;
  batch->SetMapper(makeMapper());
  batch->PickableOff();
  batch->DragableOff();
  batch->GetProperty()->SetColor(1.0, 1.0, 1.0);
  batch->GetProperty()->SetOpacity(1.0);
  // The information takes its own reference, which keeps the returned raw pointer valid after
  // vtkNew releases the actor.
  renderer->GetInformation()->Set(key, batch);
  renderer->AddViewProp(batch);
  if (made) *made = true;
  return batch;
}
