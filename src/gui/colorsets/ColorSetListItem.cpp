/*
 * Shows one colour set as a row and forwards clicks on its three buttons to the master, together
 * with the row's own copy of the set. SetColorSet fills the row and decides from the system and
 * default flags which buttons can be used. The row changes nothing in the set itself: a click only
 * asks, and the master decides what happens and whether the event goes on.
 */
#include "gui/colorsets/ColorSetListItem.h"

#include <wx/artprov.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

#include "appcore/params/VoruzoParam3DAdjustment.h"
#include "gui/tools/ToolAdjustment3D.h"
#include "appcore/bridge/ColorSetConversions.h"
#include "widgets/basics/Button.h"
#include "widgets/basics/ToggleButton.h"

namespace Voruzo {

namespace {
wxBitmap RowArt(const char* id) { return wxArtProvider::GetBitmap(id, "wxART_OTHER_C"); }

ZediduGUIFramework::Basics::Button* RowButton(wxWindow* parent, const wxString& label,
                                              const char* normal, const char* disabled) {
  auto* button = new ZediduGUIFramework::Basics::Button(parent, wxID_ANY, label, wxDefaultPosition,
                                                        wxDefaultSize, 0, wxDefaultValidator, "Button");
  // The pictures are plain fields, so UpdateBitmaps is called once both are assigned.
  button->m_bitmapNormal = RowArt(normal);
  button->m_bitmapDisabled = RowArt(disabled);
  button->UpdateBitmaps();
  button->SetToolTip(label);
  return button;
}
}  // namespace

ColorSetListItem::ColorSetListItem(wxWindow* parent)
    : ZediduGUIFramework::Advanced::PanelListItem(parent, wxDefaultSize, "ListItem") {
  SetBackgroundColour(wxColour(38, 38, 38));
  m_favourite = new ZediduGUIFramework::Basics::ToggleButton(
      this, wxID_ANY, _("Favortie"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
  m_favourite->m_bitmapNormal = RowArt("wxART_FAVORITEN");
  m_favourite->m_bitmapSelected = RowArt("wxART_FAVORITES");
  m_favourite->m_bitmapDisabled = RowArt("wxART_FAVORITED");
  m_favourite->UpdateBitmaps();
  m_favourite->SetToolTip(_("Favortie"));
  // A one-pixel bitmap and a sample label hold the places until SetColorSet supplies the real
  // ones.
  m_swatch = new wxStaticBitmap(this, wxID_ANY, wxBitmap(1, 1), wxDefaultPosition, wxDefaultSize, 0,
                                "staticBitmap");
  m_label = new wxStaticText(this, wxID_ANY, _("Color set label"), wxDefaultPosition,
                             wxDefaultSize, 0, "staticText");
  m_label->SetForegroundColour(*wxWHITE);
  m_edit = RowButton(this, _("Edit color set"), "wxART_PROPERTIESN", "wxART_PROPERTIESD");
  m_delete = RowButton(this, _("Delete color set"), "wxART_REMOVEN", "wxART_REMOVEN");

  m_sizer = new wxBoxSizer(wxHORIZONTAL);
  m_sizer->Add(m_favourite, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_sizer->Add(m_swatch, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_sizer->Add(m_label, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_sizer->Add(m_edit, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_sizer->Add(m_delete, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  SetSizer(m_sizer);
  // Swatch and label have no handler of their own here, unlike the three buttons bound below, and
  // are handed to the list item base.
  AttachChild(m_swatch);
  AttachChild(m_label);

  m_favourite->Bind(wxEVT_TOGGLEBUTTON, &ColorSetListItem::OnFavorite, this);
  m_edit->Bind(wxEVT_BUTTON, &ColorSetListItem::OnEdit, this);
  m_delete->Bind(wxEVT_BUTTON, &ColorSetListItem::OnDelete, this);
}

ColorSetListItem::~ColorSetListItem() {
  m_favourite->Unbind(wxEVT_TOGGLEBUTTON, &ColorSetListItem::OnFavorite, this);
  m_edit->Unbind(wxEVT_BUTTON, &ColorSetListItem::OnEdit, this);
  m_delete->Unbind(wxEVT_BUTTON, &ColorSetListItem::OnDelete, this);
}

// Takes a copy, so the row doesn't depend on the lifetime of the caller's set.
void ColorSetListItem::SetColorSet(const ColorSetData& colorSet) {
  m_colorSet = colorSet;
  ZenaraDental::VoruzoParam3DAdjustment adjustment;
  // The swatches are drawn from the classes of an adjustment, hence the conversion first.
  ConvertColorSetDataToAdjustment(colorSet, adjustment);
  m_swatch->SetBitmap(::DrawColorSetBitmap(adjustment.m_classes, wxColour(128, 128, 128), 4, 8, 1, 1));
  m_label->SetLabel(wxString::FromUTF8(colorSet.label));
  m_favourite->SetValue(colorSet.isFavorite);
  // A system set can't be edited or deleted, but its favourite toggle is left alone.
  if (colorSet.isSystem) {
    m_delete->Enable(false);
    m_edit->Enable(false);
  }
  // The default set can't be deleted and shows no favourite toggle. A set that is both system and
  // default gets both blocks: edit and delete disabled, toggle hidden.
  if (colorSet.isDefault) {
    m_delete->Enable(false);
    m_favourite->Hide();
  }
  if (!colorSet.isSystem && !colorSet.isDefault) {
    m_delete->Enable(true);
    m_favourite->Enable(true);
    m_edit->Enable(true);
    m_favourite->Show();
  }
  // Hiding or showing the toggle changes the room left for the label, so the row is laid out
  // again.
  Layout();
}

void ColorSetListItem::Ask(int command, wxCommandEvent& event) {
  // A true result from Command means the event may go on, false that the master consumed it;
  // without a master it always goes on. The set passed carries the favourite flag last given to
  // SetColorSet, since a click doesn't alter m_colorSet. The row must outlive this call and the
  // rest of the event, so the master may not destroy it from within Command.
  if (!m_master || m_master->Command(command, m_colorSet)) event.Skip();
}

void ColorSetListItem::OnDelete(wxCommandEvent& event) { Ask(IMaster::kDelete, event); }
void ColorSetListItem::OnEdit(wxCommandEvent& event) { Ask(IMaster::kEdit, event); }
void ColorSetListItem::OnFavorite(wxCommandEvent& event) { Ask(IMaster::kToggleFavourite, event); }

}  // namespace Voruzo
