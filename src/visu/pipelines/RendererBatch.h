// A renderer's batch actor: one 2D actor, kept in the renderer's information under a key of its
// kind, that draws for many actors of that kind at once.
#pragma once

#include <vtkSmartPointer.h>

#include <functional>

class vtkActor2D;
class vtkInformationObjectBaseKey;
class vtkMapper2D;
class vtkRenderer;
class vtkViewport;

// The renderer's batch under `key`; null when it has none.
vtkActor2D* RendererBatchOf(vtkViewport* viewport, vtkInformationObjectBaseKey* key);
// Whether the renderer's batch under `key` is in it and shown.
bool IsRendererBatchShown(vtkViewport* viewport, vtkInformationObjectBaseKey* key);
// The renderer's batch under `key`, put back into the renderer when it was taken out, or made
// (white, opaque, neither picked nor dragged) with the mapper `makeMapper` gives and added; null
// without a renderer. `made` (may be null) tells whether it was made here.
vtkActor2D* EnsureRendererBatch(vtkRenderer* renderer, vtkInformationObjectBaseKey* key,
                                const std::function<vtkSmartPointer<vtkMapper2D>()>& makeMapper,
                                bool* made = nullptr);
