// Where a 2D view placed what it draws over its image (slab bands and borders, slicing lines,
// split lines), and which slices or path points the images of its pipeline data show, read from
// the toolkit objects the views hold.
#pragma once

#include <vtkActor2D.h>
#include <vtkLineSource.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper2D.h>

#include "visu/pipelines/Pipeline2D.h"
#include "visu/pipelines/PipelineBase2D.h"
#include "visu/pipelines/PipelineCurved.h"

struct Pipeline2DProbe {
  // The display corners of the quad a band last placed; false before.
  static bool BandCorners(const CCellMaskOverlay2D* band, double corners[4][2]) {
    auto* quad = band ? vtkPolyData::SafeDownCast(band->m_mapper->GetInput()) : nullptr;
    if (!quad || quad->GetNumberOfPoints() != 4) return false;
    for (int k = 0; k < 4; ++k) {
      corners[k][0] = quad->GetPoint(k)[0];
      corners[k][1] = quad->GetPoint(k)[1];
    }
    return true;
  }
  // The display corners of band `band` of cut line `line`.
  static bool SlabBandCorners(const CPipeline2D* view, int line, int band, double corners[4][2]) {
    if (line < 0 || line > 1 || band < 0 || band > 1) return false;
    return BandCorners(view->m_lines[line].bands[band], corners);
  }
  // Whether the slab borders of cut line `line` are drawn.
  static bool SlabBorderShown(const CPipeline2D* view, int line) {
    return (line == 0 || line == 1) && view->m_lines[line].borders[0] &&
           view->m_lines[line].borders[0]->GetVisibility();
  }
  // The display end points of dashed border `border` of cut line `line` (its first and last
  // dash ends).
  static bool SlabBorderEnds(const CPipeline2D* view, int line, int border, double* p1,
                             double* p2) {
    if (line < 0 || line > 1 || border < 0 || border > 1) return false;
    vtkPolyDataMapper2D* mapper = view->m_lines[line].borderMappers[border];
    auto* dashes = mapper ? vtkPolyData::SafeDownCast(mapper->GetInput()) : nullptr;
    if (!dashes || dashes->GetNumberOfPoints() < 2) return false;
    dashes->GetPoint(0, p1);
    dashes->GetPoint(dashes->GetNumberOfPoints() - 1, p2);
    return true;
  }
  // The display end points of cut line `line`.
  static bool CutLineEnds(const CPipeline2D* view, int line, double* p1, double* p2) {
    if (line < 0 || line > 1 || !view->m_lines[line].source) return false;
    view->m_lines[line].source->GetPoint1(p1);
    view->m_lines[line].source->GetPoint2(p2);
    return true;
  }
  // The display end points of slicing line `index`.
  static bool SlicingLineEnds(const CPipeline2D* view, int index, double* p1, double* p2) {
    if (index < 0 || index > 3 || !view->m_slicing[index].source) return false;
    view->m_slicing[index].source->GetPoint1(p1);
    view->m_slicing[index].source->GetPoint2(p2);
    return true;
  }
  // The display end points of split line `index` (in drawing order) beside cut line `line`.
  static bool SplitLineEnds(const CPipeline2D* view, int line, int index, double* p1,
                            double* p2) {
    if (line < 0 || line > 1 || !view->m_splitLines[line].mapper) return false;
    vtkPolyData* lines = view->m_splitLines[line].mapper->GetInput();
    if (!lines || index < 0 || 2 * index + 1 >= lines->GetNumberOfPoints()) return false;
    lines->GetPoint(2 * index, p1);
    lines->GetPoint(2 * index + 1, p2);
    return true;
  }
};

struct PipelineDataProbe {
  // The slice index image k (0 = lowest) shows; -1 past the images.
  static int ShownSlice(const CPipelineBase2D* data, int k) {
    if (k < 0 || k >= static_cast<int>(data->m_shownSlices.size())) return -1;
    return data->m_shownSlices[static_cast<size_t>(k)];
  }
  // The path point image k shows; -1 past the images.
  static int ShownIndex(const CPipelinePath* data, int k) {
    if (k < 0 || k >= static_cast<int>(data->m_shownIndices.size())) return -1;
    return data->m_shownIndices[static_cast<size_t>(k)];
  }
};
