// The application's shared look: the black and grey nine-part panel backgrounds, the four button
// backgrounds, the font, text and panel colours of the skinned windows, and the default colours of
// the views (3D background, plane colours of the three orthogonal views); with the small builders
// of icon buttons, reset buttons, separators and icon rows of the tool panels and dialogs.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>

#include "widgets/utils/BackgroundImage.h"

class wxBoxSizer;
class wxPanel;
class wxStaticText;
class wxWindow;
namespace ZediduGUIFramework {
namespace Basics {
class Button;
class ToggleButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework

namespace VoruzoDesign {

// The four states of a skinned button.
struct StateBitmaps {
  wxBitmap normal, hover, selected, disabled;
};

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
  const ZediduGUIFramework::Utils::BackgroundImage& GetBlackPanel() const { return m_blackPanel; }
  const ZediduGUIFramework::Utils::BackgroundImage& GetGreyPanel() const { return m_greyPanel; }
  // The button backgrounds: normal, hover, selected, disabled.
  const StateBitmaps& GetButtonBackgrounds() const { return m_buttons; }

  // The icon drawn over each button background (mixed by the icon's alpha), centred; false when
  // the icon or a background is missing.
  static bool ComposeStateBitmaps(const wxBitmap& icon, const Arts& arts, StateBitmaps& out);
  static void SetToggleButtonIcon(ZediduGUIFramework::Basics::ToggleButton* button,
                                  const Arts& arts, const wxBitmap& icon);
  static void SetButtonIcon(ZediduGUIFramework::Basics::Button* button, const Arts& arts,
                            const wxBitmap& icon);

 private:
  Arts();
  ZediduGUIFramework::Utils::BackgroundImage m_blackPanel;
  ZediduGUIFramework::Utils::BackgroundImage m_greyPanel;
  StateBitmaps m_buttons;
  wxFont m_font;
  wxColour m_textColour;
  wxColour m_panelColour;
  wxColour m_background3D;
  wxColour m_planes[3];
};

// One of the program's own bitmaps (the art provider's "wxART_OTHER_C" client).
wxBitmap OtherArt(const wxString& id);
// A "Reset" button with the reset art in its three states.
ZediduGUIFramework::Basics::Button* CreateResetButton(wxWindow* parent);
// A one-pixel grey line across its parent.
wxPanel* CreateSeparator(wxWindow* parent);
// The bitmap (with its tooltip) left of the control.
wxBoxSizer* CreateIconRow(wxWindow* control, const wxBitmap& bitmap, const wxString& tooltip);
// As CreateIconRow, followed by the label in the panels' grey.
wxBoxSizer* CreateIconLabelRow(const wxBitmap& bitmap, wxWindow* control, wxStaticText* label,
                               const wxString& tooltip);

}  // namespace VoruzoDesign
