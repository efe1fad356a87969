// The application's shared look: the font, text and panel colours of the skinned windows, and
// the default colours of the views (3D background, plane colours of the three orthogonal views).
#pragma once

#include <wx/colour.h>
#include <wx/font.h>

namespace VoruzoDesign {

class Arts {
 public:
  static Arts* GetInstance();
  static void DeleteInstance();

  const wxFont& GetFont() const { return m_font; }
  const wxColour& GetTextColour() const { return m_textColour; }
  const wxColour& GetPanelColour() const { return m_panelColour; }
  const wxColour& GetBackground3D() const { return m_background3D; }
  // Plane colour of the view slicing along an axis: 0 sagittal, 1 coronal, 2 axial.
  const wxColour& GetPlaneColour(int axis) const { return m_planes[axis < 0 || axis > 2 ? 2 : axis]; }

 private:
  Arts();
  wxFont m_font;
  wxColour m_textColour;
  wxColour m_panelColour;
  wxColour m_background3D;
  wxColour m_planes[3];
};

}  // namespace VoruzoDesign
