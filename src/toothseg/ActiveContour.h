#pragma once
// Greedy active contours: each point of a closed contour moves in turn to the pixel of a square
// window around it with the smallest weighted sum of image energy, continuity (distance to the
// middle of its neighbours) and a small push along its normal.

class Image2D;
class ToothSegmentation;
class vtkContour;
class vtkPolyData;

namespace toothseg {

// Two passes with the segmentation's weights and working search radius on the edge and
// distance images; the output is a closed contour at height z.
bool RefineContour(const ToothSegmentation& segmentation, const vtkContour& input,
                   vtkContour& output, const Image2D& edge, const Image2D& distance, float z);

// Ten passes with a 21 x 21 window and fixed weights on the edge image alone.
bool RefineSeedContour(vtkPolyData* input, const Image2D& edge, double z, vtkPolyData* output);

}  // namespace toothseg
