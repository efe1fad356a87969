#pragma once
// Filters of the tooth segmentation on one-component slice images: extrema, edge and distance
// images, threshold and morphology, connected regions, hole filling and the Otsu threshold.
// Images are 16-bit unsigned unless stated; origin and spacing travel with them.

#include <cstdint>
#include <vector>

class Image2D;

namespace toothseg {

bool ImageMinMax(const Image2D& image, int& minimum, int& maximum);

// Gradient magnitude (Gaussian of sigma 0.1 mm) through a falling sigmoid, rescaled onto
// [minimum, maximum]: strong edges give values near `minimum`.
bool EdgeImage(const Image2D& image, int minimum, int maximum, Image2D& out);

// Squared distance (capped at 2 mm^2) to the outline of the mask's largest region (its pixels
// whose gradient magnitude is above 1 per mm), rescaled onto [minimum, maximum]: the outline
// gives `minimum`.
bool DistanceImage(const Image2D& mask, int minimum, int maximum, Image2D& out);

// Values at or above `threshold` become `inValue`, the others 0.
bool ThresholdImage(const Image2D& image, Image2D& out, int threshold, int inValue);

// Opening then closing with a k x k square (open value 0, close value `closeValue`).
bool OpenCloseImage(const Image2D& image, Image2D& out, int kernel, int closeValue);

// Non-zero samples of a 16-bit image.
bool CountNonZero(const Image2D& image, int& count);

// Regions of the non-zero pixels (4-connected), numbered by decreasing size from 1: `labels`
// holds width x height entries (0 for the background), sizes[i] the pixel count of region i + 1.
bool LabelRegions(const Image2D& image, std::vector<uint32_t>& labels,
                  std::vector<uint64_t>& sizes);

// Grey-level hole filling: regional minima not connected to the border are raised.
bool FillHoles(const Image2D& image, Image2D& out);

// The Otsu threshold of a histogram of `bins` bins over [low, high].
bool OtsuThreshold(const Image2D& image, int bins, double low, double high, double& threshold);

// The least-squares solution of a 3 x 3 system (pseudo-inverse, singular values below 1e-10
// of the largest dropped).
bool SolveLeastSquares3(const double matrix[9], const double rhs[3], double solution[3]);

}  // namespace toothseg
