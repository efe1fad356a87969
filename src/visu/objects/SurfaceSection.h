// The outline of a graphic object's surface where a 2D view cuts it, in the view's own frame.
#pragma once

class CIntersectorInfo;
class CPipelineWnd;
class vtkAlgorithmOutput;
class vtkPolyDataMapper;
class vtkTransformPolyDataFilter;

// `surface` is in voxel units (`spacing` millimetres per voxel). The mapper's input becomes the
// section, which follows the view's plane as it moves. True when the section has points now.
bool CutSurfaceWithView(CPipelineWnd* view, vtkAlgorithmOutput* surface, int key,
                        vtkPolyDataMapper* mapper, const double spacing[3]);

// The section of a surface by the panoramic view's curved surface, laid out as the panoramic
// image is: (position along the curve in curve samples, height in millimetres). `world` is the
// object's own filter from its surface (voxel units, `spacing` millimetres per voxel) to
// millimetres, its input already connected; it is kept by the object so that the intersector's
// cache sees an unchanged geometry between calls, and its transform is replaced only when the
// volume's frame or the spacing changed. True when the section has points now.
bool CutSurfaceWithPanoramicView(CPipelineWnd* view, vtkTransformPolyDataFilter* world, int key,
                                 vtkPolyDataMapper* mapper, const double spacing[3]);

// The section of `surface` (voxel units, `spacing` millimetres per voxel) by an explicit cut
// surface of the view's kind (a plane for the straight views, an offset curve for the panoramic
// one), as the intersectors give it: world millimetres for a plane, (position along the curve,
// height) for the panoramic curve. The mapper's input becomes the section; true when it has
// points. False, the mapper untouched, without a valid `info`.
bool CutSurfaceWithInfo(CPipelineWnd* view, CIntersectorInfo* info, vtkAlgorithmOutput* surface,
                        int key, vtkPolyDataMapper* mapper, const double spacing[3]);
