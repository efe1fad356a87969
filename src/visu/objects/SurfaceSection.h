// The outline of a graphic object's surface where a 2D view cuts it, in the view's own frame.
#pragma once

class CPipelineWnd;
class vtkAlgorithmOutput;
class vtkPolyDataMapper;

// `surface` is in voxel units (`spacing` millimetres per voxel). The mapper's input becomes the
// section, which follows the view's plane as it moves. True when the section has points now.
bool CutSurfaceWithView(CPipelineWnd* view, vtkAlgorithmOutput* surface, int key,
                        vtkPolyDataMapper* mapper, const double spacing[3]);
