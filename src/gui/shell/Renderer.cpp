/*
 * Paints splitter sashes as a gradient between two greys and delegates the other drawing calls to
 * the toolkit's default renderer.
 */
#include "gui/shell/Renderer.h"

#include <wx/dc.h>

namespace VoruzoDesign {

Renderer::Renderer() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}

void Renderer::DrawSplitterSash(wxWindow* window, wxDC& dc, const wxSize& size, wxCoord position,
                                wxOrientation orientation, int) {
  const int width = GetSplitterParams(window).widthSash;
  // With width 5, position 100 and size 300 by 200, wxHORIZONTAL gives (0, 100, 300, 5).
  const wxRect sash = orientation == wxHORIZONTAL ? wxRect(0, position, size.x, width)
                                                  : wxRect(position, 0, width, size.y);
  // Left to right whatever the orientation.
  dc.GradientFillLinear(sash, wxColour(54, 54, 54), wxColour(168, 168, 168), wxEAST);
}

wxRendererNative* GUIAppTraits::CreateRenderer() { return new Renderer(); }

}  // namespace VoruzoDesign
