#pragma once
// The tooth inside a moved contour: mean intensity and binary mask of the tooth in a slice
// crop, and the split of that mask into one contour per tooth part (where roots separate).

#include <vector>
#include <memory>

class Image2D;
class ToothSegmentation;
class vtkContour;

namespace toothseg {

// Samples bright pixels inside the contour (3,000 of them, drawn with the segmentation's
// generator), fits an intensity plane, flattens the crop by it and thresholds it into a mask
// (0 / 257) with holes filled. False, with a mean of 0, when no bright pixel is found.
bool ToothMask(ToothSegmentation& segmentation, const vtkContour& contour, const Image2D& crop,
               bool backward, double& meanIntensity, Image2D& mask);

// The spread of the sampled intensities about the plane a x + b y + c that sets the mask's
// threshold below the mean (the mean minus the spread over the pass's divisor).
double SampleSpread(const std::vector<double>& xs, const std::vector<double>& ys,
                    const std::vector<double>& vs, double a, double b, double c);

// One contour per sizeable region of the mask inside the contour when the mask has split,
// else a copy of the contour; new contours go to the front of `output`. `split` tells whether
// more than one contour came out.
bool SplitContour(const ToothSegmentation& segmentation, const Image2D& mask,
                  const vtkContour& contour, bool& split,
                  std::vector<std::unique_ptr<vtkContour>>& output);

// The outline of the largest region of a mask (at most 1,000 points, z = 0).
bool ContourFromMask(const Image2D& mask, vtkContour& target);

}  // namespace toothseg
