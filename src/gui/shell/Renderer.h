// The native renderer the toolkit draws with: the platform's own, except the splitter sash,
// which is a grey gradient matching the dark skin. The application's traits hand it out.
#pragma once

#include <wx/apptrait.h>
#include <wx/renderer.h>

namespace VoruzoDesign {

class Renderer : public wxDelegateRendererNative {
 public:
  Renderer();
  void DrawSplitterSash(wxWindow* window, wxDC& dc, const wxSize& size, wxCoord position,
                        wxOrientation orientation, int flags = 0) override;
};

class GUIAppTraits : public wxGUIAppTraits {
 public:
  wxRendererNative* CreateRenderer() override;
};

}  // namespace VoruzoDesign
