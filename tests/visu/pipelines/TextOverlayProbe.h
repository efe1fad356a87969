// What the texts of a 2D view's overlays show, read from their text mappers: the text at each
// place (corners of the annotations, letters left, right, bottom, top) and the pixels it covers.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <vtkActor2D.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>

#include "visu/pipelines/Annotations.h"

struct TextOverlayProbe {
  // The text shown at place i (0..3); empty when none.
  static std::string Shown(const CTextOverlay2D* overlay, int i) {
    if (!overlay || i < 0 || i > 3 || !overlay->Mappers[i] || !overlay->Mappers[i]->GetInput())
      return std::string();
    return overlay->Mappers[i]->GetInput();
  }
  // The viewport pixels (x0, y0, x1, y1) the text at place i covers after the last render;
  // false when it shows nothing.
  static bool Box(const CTextOverlay2D* overlay, vtkViewport* viewport, int i, int box[4]) {
    if (!overlay || i < 0 || i > 3) return false;
    vtkTextMapper* mapper = overlay->Mappers[i];
    vtkActor2D* actor = overlay->Actors[i];
    if (!mapper || !actor || !actor->GetVisibility() || Shown(overlay, i).empty()) return false;
    int size[2] = {0, 0};
    mapper->GetSize(viewport, size);
    const double* at = actor->GetPosition();
    vtkTextProperty* p = mapper->GetTextProperty();
    double x0 = at[0], y0 = at[1];
    if (p->GetJustification() == VTK_TEXT_RIGHT) x0 -= size[0];
    else if (p->GetJustification() == VTK_TEXT_CENTERED) x0 -= size[0] / 2.0;
    if (p->GetVerticalJustification() == VTK_TEXT_TOP) y0 -= size[1];
    else if (p->GetVerticalJustification() == VTK_TEXT_CENTERED) y0 -= size[1] / 2.0;
    box[0] = static_cast<int>(std::floor(x0));
    box[1] = static_cast<int>(std::floor(y0));
    box[2] = box[0] + size[0];
    box[3] = box[1] + size[1];
    return true;
  }
};
