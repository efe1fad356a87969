/*
 * Keeps one shared set of bitmaps, colours and a font, with helpers that build small controls for
 * panels. GetInstance builds the set on first use, and the constructor fetches its art just then,
 * so the art provider must be registered before that call. The icon setters compose an icon over
 * the set's four backgrounds and hand the results to a button. New windows belong to the parent
 * passed in, new sizers to whatever the caller adds them to.
 */
#include "gui/shell/Arts.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"

namespace VoruzoDesign {

wxBitmap OtherArt(const wxString& id) { return wxArtProvider::GetBitmap(id, "wxART_OTHER_C"); }

namespace {

// Turns eight border images into the nine cells of a 3 by 3 grid, row by row. The null bitmap goes
// in just before ids[4], so ids[0] to ids[3] land at 0 to 3, the empty middle at 4, and ids[4] to
// ids[7] at 5 to 8. The id tables must keep that order.
std::vector<wxBitmap> PanelParts(const char* const ids[8]) {
  std::vector<wxBitmap> parts;
  for (int i = 0; i < 8; ++i) {
    if (i == 4) parts.push_back(wxNullBitmap);  // the middle is filled with the colour
    parts.push_back(OtherArt(ids[i]));
  }
  return parts;
}

}  // namespace

namespace {
std::unique_ptr<Arts>& Instance() {
  static std::unique_ptr<Arts> instance;
  return instance;
}
}  // namespace

// The pointer stays owned by Instance(): callers must not delete it or keep it past
// DeleteInstance. A later call builds a new set.
Arts* Arts::GetInstance() {
  if (!Instance()) Instance().reset(new Arts());
  return Instance().get();
}

void Arts::DeleteInstance() { Instance().reset(); }

Arts::Arts()
    : m_font(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD),
      m_textColour(*wxWHITE),
      m_panelColour(28, 28, 28),
      m_background3D(32, 32, 32) {
  m_planes[0] = wxColour(1, 255, 192);   // Sagittal
  m_planes[1] = wxColour(192, 1, 255);   // Coronal
  m_planes[2] = wxColour(255, 192, 1);   // Axial
  static const char* const kBlack[8] = {
      "wxART_BLACKPANELTOPLEFT",    "wxART_BLACKPANELTOPMIDDLE",    "wxART_BLACKPANELTOPRIGHT",
      "wxART_BLACKPANELMIDDLELEFT", "wxART_BLACKPANELMIDDLERIGHT",  "wxART_BLACKPANELBOTTOMLEFT",
      "wxART_BLACKPANELBOTTOMMIDDLE", "wxART_BLACKPANELBOTTOMRIGHT"};
  static const char* const kGrey[8] = {
      "wxART_GREYPANELTOPLEFT",    "wxART_GREYPANELTOPMIDDLE",    "wxART_GREYPANELTOPRIGHT",
      "wxART_GREYPANELMIDDLELEFT", "wxART_GREYPANELMIDDLERIGHT",  "wxART_GREYPANELBOTTOMLEFT",
      "wxART_GREYPANELBOTTOMMIDDLE", "wxART_GREYPANELBOTTOMRIGHT"};
  m_blackPanel.SetParts(PanelParts(kBlack), *wxBLACK);
  m_greyPanel.SetParts(PanelParts(kGrey), *wxBLACK);
  m_buttons.normal = OtherArt("wxART_BTNBACKGROUNDN");
  m_buttons.hover = OtherArt("wxART_BTNBACKGROUNDH");
  m_buttons.selected = OtherArt("wxART_BTNBACKGROUNDS");
  m_buttons.disabled = OtherArt("wxART_BTNBACKGROUNDD");
}

// Every input is checked before anything is written, so a missing icon or background leaves out
// untouched. A failed composition can leave it partly filled, so use out only when this returns
// true.
bool Arts::ComposeStateBitmaps(const wxBitmap& icon, const Arts& arts, StateBitmaps& out) {
  if (!icon.IsOk()) return false;
  const StateBitmaps& b = arts.m_buttons;
  if (!b.normal.IsOk() || !b.hover.IsOk() || !b.selected.IsOk() || !b.disabled.IsOk()) return false;
  out.normal = ZediduGUIFramework::AlphaComposeCentred(b.normal, icon);
  out.hover = ZediduGUIFramework::AlphaComposeCentred(b.hover, icon);
  out.selected = ZediduGUIFramework::AlphaComposeCentred(b.selected, icon);
  out.disabled = ZediduGUIFramework::AlphaComposeCentred(b.disabled, icon, ZediduGUIFramework::kDisabledIconOpacity);
  return out.normal.IsOk() && out.hover.IsOk() && out.selected.IsOk() && out.disabled.IsOk();
}

// The button is changed only once all four bitmaps exist; with a null button or a failed
// composition nothing happens.
void Arts::SetToggleButtonIcon(ZediduGUIFramework::Basics::ToggleButton* button, const Arts& arts,
                               const wxBitmap& icon) {
  StateBitmaps bitmaps;
  if (!button || !ComposeStateBitmaps(icon, arts, bitmaps)) return;
  button->m_bitmapNormal = bitmaps.normal;
  button->m_bitmapHover = bitmaps.hover;
  button->m_bitmapSelected = bitmaps.selected;
  button->m_bitmapDisabled = bitmaps.disabled;
  button->UpdateBitmaps();
  button->Refresh();
}

// No selected bitmap is assigned here, yet ComposeStateBitmaps still needs the selected background
// and fails without it.
void Arts::SetButtonIcon(ZediduGUIFramework::Basics::Button* button, const Arts& arts,
                         const wxBitmap& icon) {
  StateBitmaps bitmaps;
  if (!button || !ComposeStateBitmaps(icon, arts, bitmaps)) return;
  button->m_bitmapNormal = bitmaps.normal;
  button->m_bitmapHover = bitmaps.hover;
  button->m_bitmapDisabled = bitmaps.disabled;
  button->UpdateBitmaps();
  button->Refresh();
}

ZediduGUIFramework::Basics::Button* CreateResetButton(wxWindow* parent) {
  auto* button = new ZediduGUIFramework::Basics::Button(parent, wxID_ANY, _("Reset"), wxDefaultPosition,
                                                        wxDefaultSize, 0, wxDefaultValidator, "Button");
  button->m_bitmapNormal = OtherArt("wxART_RESETN");
  button->m_bitmapHover = OtherArt("wxART_RESETH");
  button->m_bitmapDisabled = OtherArt("wxART_RESETD");
  button->UpdateBitmaps();
  return button;
}

wxPanel* CreateSeparator(wxWindow* parent) {
  auto* line = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 1), wxTAB_TRAVERSAL, "panel");
  line->SetBackgroundColour(wxColour(114, 114, 114));
  return line;
}

// The icon becomes a sibling of the control, because windows in one sizer must share a parent; the
// control must therefore have one already. Proportion 1 gives the control the spare width, while
// the icon keeps its own.
wxBoxSizer* CreateIconRow(wxWindow* control, const wxBitmap& bitmap, const wxString& tooltip) {
  auto* icon = new wxStaticBitmap(control->GetParent(), wxID_ANY, bitmap, wxDefaultPosition,
                                  wxDefaultSize, 0, "staticBitmap");
  icon->SetToolTip(tooltip);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  row->Add(control, 1, wxTOP | wxBOTTOM, 4);
  return row;
}

// The label must share the control's parent too, since it joins the same sizer.
wxBoxSizer* CreateIconLabelRow(const wxBitmap& bitmap, wxWindow* control, wxStaticText* label,
                               const wxString& tooltip) {
  wxBoxSizer* row = CreateIconRow(control, bitmap, tooltip);
  label->SetFont(Arts::GetInstance()->GetFont());
  label->SetForegroundColour(wxColour(114, 114, 114));
  row->Add(label, 0, wxFIXED_MINSIZE | wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 5);
  return row;
}

}  // namespace VoruzoDesign
