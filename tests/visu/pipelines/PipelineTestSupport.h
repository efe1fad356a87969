// Volumes and pixel grabs shared by the view tests.
#pragma once

#include <string>

#include <vtkSmartPointer.h>

class vtkImageData;
class vtkRenderWindow;
class vtkUnsignedCharArray;

namespace pltest {

// A signed 16-bit volume whose voxel (i, j, k) holds i + 7 j + 31 k - 500.
vtkSmartPointer<vtkImageData> MakeRamp(int nx, int ny, int nz, double sx = 1, double sy = 1,
                                       double sz = 1);
// The head phantom series (28 slices of 512 x 512) as Hounsfield units, slices in position
// order; null when the shared data is absent.
vtkSmartPointer<vtkImageData> LoadPhantom();
// RGB pixels of a rendered window, rows from the bottom.
struct Pixels {
  int width = 0, height = 0;
  vtkSmartPointer<vtkUnsignedCharArray> rgb;
  const unsigned char* At(int x, int y) const;  // y from the bottom
};
Pixels Grab(vtkRenderWindow* window);
// Saves the pixels as PNG under the test's build folder (screenshots/NAME.png).
void SavePng(const Pixels& pixels, const std::string& name);

}  // namespace pltest
