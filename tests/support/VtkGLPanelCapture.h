// What a view window of the program shows: its render window drawn now and its front buffer read
// back into RGB rows from the top, for the window tests that check by pixels.
#pragma once

#include "gui/canvas/VtkGLPanel.h"

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkNew.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <vector>

struct VtkGLPanelTestAccess {
  // Renders and copies the front buffer into an RGB array of width x height (rows from the top).
  static bool Capture(VtkGLPanel& panel, std::vector<unsigned char>& rgb, int& width, int& height) {
    if (!panel.InitializeContext()) return false;
    panel.Render();
    vtkGenericOpenGLRenderWindow* window = panel.GetRenderWindow();
    const int* size = window->GetSize();
    width = size[0];
    height = size[1];
    vtkNew<vtkUnsignedCharArray> pixels;
    if (!panel.MakeContextCurrent()) return false;
    if (!window->GetPixelData(0, 0, width - 1, height - 1, 0, pixels, 0)) return false;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = pixels->GetPointer(0) + static_cast<size_t>(height - 1 - y) * width * 3;
      std::copy(row, row + static_cast<size_t>(width) * 3, rgb.data() + static_cast<size_t>(y) * width * 3);
    }
    return true;
  }
};
