#pragma once
// Rigid 2D registration of two slice crops (mean squares, linear interpolation, regular-step
// gradient descent). The five parameters are angle (radians), centre x, centre y,
// translation x, translation y.

class Image2D;

namespace toothseg {

// False when an image cannot be converted. A registration the toolkit stops with an error
// reports it on the error stream and answers true without touching `parameters`.
bool RegisterSlices(const Image2D& fixed, const Image2D& moving, double parameters[5]);

}  // namespace toothseg
