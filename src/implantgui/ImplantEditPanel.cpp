/*
 * Builds the implant edit form, checks its entries while they are typed and hands the result to
 * the implant manager. The work is layered: a base lays out the controls and routes their events
 * to virtual hooks, the next class checks, loads and saves, and the last adds a live preview.
 * Validators tie the three dimension fields to doubles in the panel, so those doubles follow the
 * typed text only after TransferDataFromWindow. The manager must be set before a row is loaded or
 * an implant saved, and the library folder before the template lists are filled. A successful save
 * returns the host panel to its list.
 */
#include "implantgui/ImplantEditPanel.h"

#include <wx/artprov.h>
#include <wx/tglbtn.h>
#include <wx/clrpicker.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/gbsizer.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "appcore/messages/MessageBoxHook.h"
#include "appcore/text/StringHelpers.h"
#include "implantgui/ILDecimalValidator.h"
#include "implantgui/ImplantLibraryDialog.h"
#include "implantgui/ImplantLibraryRules.h"
#include "implantgui/ImplantRenderPanel.h"
#include "implantgui/ModelerList.h"
#include "implants/ImplantDataSet.h"
#include "implants/manager/InterfaceManager.h"
#include "widgets/basics/ColourPicker.h"
#include "widgets/basics/ToggleButton.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
namespace Rules = ZenaraDental::ImplantLibraryRules;
using ZediduGUIFramework::Basics::ColourPicker;
using ZediduGUIFramework::Basics::ToggleButton;

namespace {

// Shared by the colour picker and the template thumbnails, so that a new or cleared form shows one
// colour throughout.
const wxColour kDefaultColour(Rules::kDefaultRed, Rules::kDefaultGreen, Rules::kDefaultBlue);

wxStaticText* WhiteLabel(wxWindow* parent, const wxString& text, wxWindowID id = wxID_ANY) {
  auto* label = new wxStaticText(parent, id, text);
  label->SetForegroundColour(*wxWHITE);
  return label;
}

}  // namespace

// --- the form ----------------------------------------------------------------------------------

wxImplantEditBase::wxImplantEditBase(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel") {
  SetBackgroundColour(*wxBLACK);
  auto* column = new wxBoxSizer(wxVERTICAL);
  m_hint = WhiteLabel(this, _("Please fill all the fields."), ID_HINT);
  m_hint->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Tahoma"));
  column->Add(m_hint, 0, wxALL, 5);
  column->Add(WhiteLabel(this, _("Favorite")), 0, wxALL, 5);
  m_favoriteToggle = new ToggleButton(this, ID_FAVORITE, _("Favorite"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator, "check");
  // Either icon may be missing from the art provider; the button then keeps the bitmaps it already
  // has for those states.
  const wxBitmap released = wxArtProvider::GetBitmap("wxART_FAVORITEN", "wxART_OTHER_C");
  const wxBitmap pressed = wxArtProvider::GetBitmap("wxART_FAVORITES", "wxART_OTHER_C");
  if (released.IsOk())
    m_favoriteToggle->m_bitmapNormal = m_favoriteToggle->m_bitmapHover =
        m_favoriteToggle->m_bitmapDisabled = released;
  if (pressed.IsOk()) m_favoriteToggle->m_bitmapSelected = pressed;
  // The bitmaps were replaced after construction, so a best size cached from the old ones has to
  // be dropped before the sizer asks for it.
  m_favoriteToggle->InvalidateBestSize();
  column->Add(m_favoriteToggle, 0, wxALL, 5);

  // Adds a title and a full-width text field to the column, and stores both in the members passed
  // by reference, which the later checks use to mark them.
  auto identity = [&](const wxString& title, int id, wxStaticText*& label, wxTextCtrl*& field) {
    label = WhiteLabel(this, title);
    column->Add(label, 0, wxALL, 5);
    field = new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                           wxDefaultValidator, "text");
    column->Add(field, 0, wxALL | wxEXPAND, 5);
  };
  identity(_("Manufacturer"), ID_MANUFACTURER, m_manufacturerLabel, m_manufacturer);
  identity(_("Brand"), ID_BRAND, m_brandLabel, m_brand);
  identity(_("Reference"), ID_REFERENCE, m_referenceLabel, m_reference);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* grid = new wxGridBagSizer(0, 0);
  // Each dimension takes one grid column, with the title in row 0 and the field with its unit in
  // row 1. Length therefore sits at (0,0) and (1,0), and Diameter at (0,2) and (1,2).
  auto dimension = [&](const wxString& title, int col, wxStaticText*& label, wxTextCtrl*& field) {
    label = WhiteLabel(this, title);
    grid->Add(label, wxGBPosition(0, col), wxGBSpan(1, 1), wxALL, 5);
    auto* cell = new wxBoxSizer(wxHORIZONTAL);
    field = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(50, -1),
                           wxTE_RIGHT, wxDefaultValidator, "text");
    cell->Add(field, 1, wxALL, 2);
    cell->Add(WhiteLabel(this, _("mm")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    grid->Add(cell, wxGBPosition(1, col), wxGBSpan(1, 1), wxEXPAND, 0);
  };
  dimension(_("Length"), 0, m_lengthLabel, m_length);
  dimension(_("ApicalDiameter"), 1, m_apicalLabel, m_apical);
  dimension(_("Diameter"), 2, m_diameterLabel, m_diameter);
  for (int i = 0; i < 3; ++i) grid->AddGrowableCol(i);
  grid->AddGrowableRow(0);
  grid->AddGrowableRow(1);
  row->Add(grid, 1, wxEXPAND, 0);
  m_colour = new ColourPicker(this, wxSize(24, 24), 0, "ColourPicker");
  row->Add(m_colour, 0, wxALL | wxALIGN_BOTTOM, 5);
  column->Add(row, 0, wxEXPAND, 0);

  m_headList = new ModelerList(ID_HEAD, this, wxHORIZONTAL, wxSize(-1, 60), _("Head"));
  m_headList->SetMinSize(wxSize(200, 60));
  column->Add(m_headList, 0, wxALL | wxEXPAND, 5);
  m_bodyList = new ModelerList(ID_BODY, this, wxHORIZONTAL, wxSize(-1, 60), _("Body"));
  m_bodyList->SetMinSize(wxSize(200, 60));
  column->Add(m_bodyList, 0, wxALL | wxEXPAND, 5);

  m_previewArea = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  m_previewArea->SetBackgroundColour(wxColour(38, 38, 38));
  // The form column and the preview area have the same proportion of 1, so they share any extra
  // width equally.
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  top->Add(column, 1, wxEXPAND, 0);
  top->Add(m_previewArea, 1, wxEXPAND, 0);
  SetSizer(top);
  top->Fit(this);

  // The handlers are bound to the controls themselves, after all of them exist, and lead to the
  // virtual hooks. A derived class changes the reaction by overriding a hook and binds nothing
  // itself.
  for (wxTextCtrl* field : {m_length, m_apical, m_diameter})
    field->Bind(wxEVT_TEXT, &wxImplantEditBase::DimensionText, this);
  for (wxTextCtrl* field : {m_manufacturer, m_brand, m_reference})
    field->Bind(wxEVT_TEXT, &wxImplantEditBase::IdentityText, this);
  m_headList->Bind(wxEVT_LIST_ITEM_SELECTED, &wxImplantEditBase::HeadSelected, this);
  m_bodyList->Bind(wxEVT_LIST_ITEM_SELECTED, &wxImplantEditBase::BodySelected, this);
  m_colour->Bind(wxEVT_COLOURPICKER_CHANGED, &wxImplantEditBase::ColourChanged, this);
}

// The child controls outlive this destructor body, since wxWidgets destroys them later in the base
// destructors. Unbinding first keeps a late event from reaching a form whose derived parts are
// already gone. Each Unbind must name the same event, method and object as its Bind, or it finds
// nothing to remove.
wxImplantEditBase::~wxImplantEditBase() {
  for (wxTextCtrl* field : {m_length, m_apical, m_diameter})
    field->Unbind(wxEVT_TEXT, &wxImplantEditBase::DimensionText, this);
  for (wxTextCtrl* field : {m_manufacturer, m_brand, m_reference})
    field->Unbind(wxEVT_TEXT, &wxImplantEditBase::IdentityText, this);
  m_headList->Unbind(wxEVT_LIST_ITEM_SELECTED, &wxImplantEditBase::HeadSelected, this);
  m_bodyList->Unbind(wxEVT_LIST_ITEM_SELECTED, &wxImplantEditBase::BodySelected, this);
  m_colour->Unbind(wxEVT_COLOURPICKER_CHANGED, &wxImplantEditBase::ColourChanged, this);
}

void wxImplantEditBase::OnHeadSelected(wxListEvent& event) { event.Skip(); }
void wxImplantEditBase::OnBodySelected(wxListEvent& event) { event.Skip(); }
void wxImplantEditBase::OnColourChanged(wxColourPickerEvent& event) { event.Skip(); }

void wxImplantEditBase::SetManager(InterfaceManager* manager) {
  m_headList->SetManager(manager);
  m_bodyList->SetManager(manager);
}

// --- the logic ---------------------------------------------------------------------------------

wxImplantEditPanel::wxImplantEditPanel(wxWindow* parent) : wxImplantEditBase(parent) {
  // Each control keeps a clone of its validator, and the clone holds the address of a member of
  // this panel. The three doubles must therefore stay members that live as long as the controls
  // may use them.
  m_length->SetValidator(wxILDecimalValidator(&m_lengthValue, Rules::kMinLength, Rules::kMaxLength));
  m_diameter->SetValidator(
      wxILDecimalValidator(&m_diameterValue, Rules::kMinDiameter, Rules::kMaxDiameter));
  m_apical->SetValidator(
      wxILDecimalValidator(&m_apicalValue, Rules::kMinDiameter, Rules::kMaxDiameter));
  m_colour->SetColour(kDefaultColour);
  ApplyLabels();
}

void wxImplantEditPanel::SetManager(InterfaceManager* manager) {
  m_manager = manager;
  wxImplantEditBase::SetManager(manager);
}

// Puts titles, colours and tooltips back to the unmarked state. The marking methods read the
// label's colour to tell whether a field is already marked, so title and colour have to be reset
// together: a white label still reading "Length!" would keep its mark while its value is good.
void wxImplantEditPanel::ApplyLabels() {
  const struct {
    wxStaticText* label;
    const char* name;
  } kLabels[6] = {{m_manufacturerLabel, "Manufacturer"}, {m_brandLabel, "Brand"},
                  {m_referenceLabel, "Reference"},       {m_lengthLabel, "Length"},
                  {m_apicalLabel, "ApicalDiameter"},    {m_diameterLabel, "Diameter"}};
  for (const auto& entry : kLabels) {
    // The names are plain literals in the table, so they are translated here at run time and must
    // match the keys used with _() in CheckFields.
    entry.label->SetLabel(wxGetTranslation(entry.name));
    entry.label->SetToolTip(wxString());
    entry.label->SetForegroundColour(*wxWHITE);
  }
  for (wxTextCtrl* field : {m_manufacturer, m_brand, m_reference, m_length, m_apical, m_diameter}) {
    field->SetForegroundColour(*wxBLACK);
    field->SetToolTip(wxString());
  }
  Refresh();
}

// When editing, manufacturer and brand are locked because UpdateEditedImplant reads them back from
// the fields to find the stored implant. Only a new implant can choose them, and only then is the
// hint shown from the start.
void wxImplantEditPanel::SetEditMode(bool editExisting) {
  m_editExisting = editExisting;
  m_manufacturer->Enable(!editExisting);
  m_brand->Enable(!editExisting);
  m_hint->Show(!editExisting);
  Layout();
}

bool wxImplantEditPanel::FillFromRow(ImplantModelDataRow* row) {
  if (!row || !m_manager) return false;
  ImplantDataSet* data = m_manager->GetImplantDataSet();
  if (!data) return false;
  ImplantBrandDataRow* brand = nullptr;
  ImplantManufacturerDataRow* manufacturer = nullptr;
  // Both lookups come before the first change to the form, so a row without a brand or
  // manufacturer returns false and leaves the fields and m_row as they were.
  if (!data->GetBrandOfModel(row, brand) || !data->GetManufacturerOfBrand(brand, manufacturer))
    return false;
  m_row = row;
  // ChangeValue sends no text event, so the checks do not run on a form that is only half filled.
  m_manufacturer->ChangeValue(ToWxString(manufacturer->name.GetValue()));
  m_brand->ChangeValue(ToWxString(brand->name.GetValue()));
  m_reference->ChangeValue(ToWxString(row->name.GetValue()));
  // Only the doubles are set here; the dimension fields show them once the validators'
  // TransferToWindow runs.
  m_lengthValue = row->length.GetValue();
  m_apicalValue = row->lowerDiameter.GetValue();
  m_diameterValue = row->upperDiameter.GetValue();
  wxString head, body;
  // The row stores head and body as one combined name. It is split here so that each list can
  // select its own part, and MakeTemplate joins the parts again for saving.
  m_manager->SplitTemplateName(head, body, ToWxString(row->model.GetValue()), wxString(),
                               m_libraryFolder);
  m_headList->SelectTemplate(head);
  m_bodyList->SelectTemplate(body);
  m_colour->SetColour(wxColour(row->red.GetValue(), row->green.GetValue(), row->blue.GetValue()));
  // The favourite mark is not a column of the row but part of the attached custom model. A row
  // with no such object counts as not favourite.
  auto* custom = dynamic_cast<ImplantLibraryCustom::CustomModel*>(row->GetAttachedObject());
  m_favorite = custom && custom->favorite;
  m_favoriteToggle->SetValue(m_favorite);
  return true;
}

bool wxImplantEditPanel::IsUnique() {
  const wxString manufacturer = m_manufacturer->GetValue(), brand = m_brand->GetValue(),
                 reference = m_reference->GetValue();
  // An identity not fully typed yet matches no implant: the hint asks for the missing fields,
  // and the duplicate warning is kept for a real duplicate.
  if (manufacturer.empty() || brand.empty() || reference.empty()) return true;
  // An implant being edited would find itself in the library, so an unchanged reference passes
  // without a search. With "A12" loaded, "A12" returns true at once, while "B7" is looked up like
  // a new name.
  if (m_editExisting && (!m_row || reference == ToWxString(m_row->name.GetValue()))) return true;
  // Without a manager uniqueness cannot be shown, so the answer is false and the OK button stays
  // disabled.
  if (!m_manager) return false;
  sImplantFilter filter(true);
  // All three parts take part in the search and must match exactly, so the same reference under
  // another brand is no duplicate.
  filter.ignoreManufacturer = filter.ignoreBrand = filter.ignoreModel = false;
  filter.exactManufacturer = filter.exactBrand = filter.exactModel = true;
  filter.manufacturerName = ToStdString(manufacturer);
  filter.brandName = ToStdString(brand);
  filter.modelName = ToStdString(reference);
  return m_manager->CountImplants(filter) == 0;
}

void wxImplantEditPanel::MarkIdentityField(wxStaticText* label, wxTextCtrl* field, bool ok,
                                           const wxString& name) {
  const wxString message =
      ok ? wxString() : _("Implant already exists in the library, it will not be added twice.");
  label->SetToolTip(message);
  field->SetToolTip(message);
  const wxColour labelColour = ok ? *wxWHITE : *wxRED, fieldColour = ok ? *wxBLACK : *wxRED;
  // The label's present colour serves as the memory of the last state. Title and colours are
  // touched only when the state flips, which avoids a repaint on every keystroke and keeps "!" in
  // step with red.
  if (label->GetForegroundColour() != labelColour) {
    label->SetForegroundColour(labelColour);
    label->SetLabel(ok ? name : name + "!");
    label->Refresh();
    field->SetForegroundColour(fieldColour);
    field->Refresh();
  }
}

// Works like MarkIdentityField, but the tooltip names the allowed range. With a name of "Length",
// limits of 2 and 20 would read "Length must be comprised between 2.0 mm and 20.0 mm". One decimal
// is shown, so a finer limit would appear rounded.
void wxImplantEditPanel::MarkRangeField(wxStaticText* label, bool ok, const wxString& name,
                                        wxTextCtrl* field, double min, double max) {
  const wxString message =
      ok ? wxString()
         : wxString::Format(_("%s must be comprised between %.1f %s and %.1f %s\n"), name, min,
                            _("mm"), max, _("mm"));
  label->SetToolTip(message);
  field->SetToolTip(message);
  const wxColour labelColour = ok ? *wxWHITE : *wxRED, fieldColour = ok ? *wxBLACK : *wxRED;
  if (label->GetForegroundColour() != labelColour) {
    label->SetForegroundColour(labelColour);
    label->SetLabel(ok ? name : name + "!");
    label->Refresh();
    field->SetForegroundColour(fieldColour);
    field->Refresh();
  }
}

bool wxImplantEditPanel::AllFieldsFilled() const {
  for (wxTextCtrl* field : {m_manufacturer, m_brand, m_reference, m_length, m_apical, m_diameter})
    if (field->GetValue().empty()) return false;
  return true;
}

void wxImplantEditPanel::EnableOkButton(bool enable) {
  // The OK button belongs to the host panel, not to this form. Under any other parent the cast
  // gives null and the call does nothing.
  if (auto* host = dynamic_cast<wxImplantPanel*>(GetParent())) host->EnableOkButton(enable);
}

// Runs every check before deciding, so that all wrong fields are marked at once and not just the
// first. The result is true whatever the checks find: it does not mean that the entries are good.
// That verdict goes to the OK button, and RefreshPreview validates again for itself.
bool wxImplantEditPanel::CheckFields() {
  const bool unique = IsUnique();
  // The identity is unique or not as a whole, so its three fields are always marked and cleared
  // together.
  MarkIdentityField(m_manufacturerLabel, m_manufacturer, unique, _("Manufacturer"));
  MarkIdentityField(m_brandLabel, m_brand, unique, _("Brand"));
  MarkIdentityField(m_referenceLabel, m_reference, unique, _("Reference"));
  // The range checks read the text of the fields, because the bound doubles still hold the values
  // of the last transfer.
  const bool length = Rules::IsValueInRange(m_length->GetValue(), Rules::kMinLength, Rules::kMaxLength);
  const bool diameter =
      Rules::IsValueInRange(m_diameter->GetValue(), Rules::kMinDiameter, Rules::kMaxDiameter);
  const bool apical =
      Rules::IsValueInRange(m_apical->GetValue(), Rules::kMinDiameter, Rules::kMaxDiameter);
  MarkRangeField(m_lengthLabel, length, _("Length"), m_length, Rules::kMinLength, Rules::kMaxLength);
  MarkRangeField(m_diameterLabel, diameter, _("Diameter"), m_diameter, Rules::kMinDiameter,
                 Rules::kMaxDiameter);
  MarkRangeField(m_apicalLabel, apical, _("ApicalDiameter"), m_apical, Rules::kMinDiameter,
                 Rules::kMaxDiameter);
  m_hint->Show(!AllFieldsFilled());
  EnableOkButton(unique && length && diameter && apical);
  return true;
}

void wxImplantEditPanel::OnIdentityText(wxCommandEvent&) { CheckFields(); }

// Joins the selections of the two lists into the single name the library stores. Without a manager
// there is nothing to build it with, and the result is empty.
wxString wxImplantEditPanel::MakeTemplate() {
  if (!m_manager) return wxString();
  wxString head, body;
  m_headList->GetSelectedTemplate(head);
  m_bodyList->GetSelectedTemplate(body);
  return m_manager->MakeTemplateName(head, body, wxString());
}

// Takes the dimensions and the favourite mark from the members, not from the controls, so Save
// must have transferred them first. The texts, the colour and the templates are read from the
// controls directly.
bool wxImplantEditPanel::AddNewImplant() {
  if (!m_manager) return false;
  sImplant implant;
  implant.modelName = ToStdString(m_reference->GetValue());
  implant.manufacturerName = ToStdString(m_manufacturer->GetValue());
  implant.brandName = ToStdString(m_brand->GetValue());
  implant.length = m_lengthValue;
  implant.apicalDiameter = m_apicalValue;
  implant.diameter = m_diameterValue;
  implant.favorite = m_favorite;
  const wxColour colour = m_colour->GetColour();
  implant.red = colour.Red();
  implant.green = colour.Green();
  implant.blue = colour.Blue();
  implant.templateName = ToStdString(MakeTemplate());
  return m_manager->AddImplant(implant);
}

bool wxImplantEditPanel::UpdateEditedImplant() {
  if (!m_manager || !m_row) return false;
  sImplant old;
  old.manufacturerName = ToStdString(m_manufacturer->GetValue());
  old.brandName = ToStdString(m_brand->GetValue());
  // The old name comes from the row because the reference field may already hold a new one.
  // Renaming "A12" to "A13" gives old.modelName "A12" and edited.modelName "A13"; taking both from
  // the field would search for an implant that does not exist yet.
  old.modelName = m_row->name.GetValue();
  sImplant edited;
  edited.modelName = ToStdString(m_reference->GetValue());
  edited.templateName = ToStdString(MakeTemplate());
  edited.length = m_lengthValue;
  edited.apicalDiameter = m_apicalValue;
  edited.diameter = m_diameterValue;
  edited.favorite = m_favorite;
  const wxColour colour = m_colour->GetColour();
  edited.red = colour.Red();
  edited.green = colour.Green();
  edited.blue = colour.Blue();
  return m_manager->UpdateImplant(old, edited);
}

void wxImplantEditPanel::TellSaveFailure() {
  wxString text = _("The implant could not be saved.");
  // The general sentence stands alone when there is no manager or it reports no particular
  // problem.
  if (m_manager) {
    const wxString problem = m_manager->GetLibraryProblem();
    if (!problem.empty()) text += "\n" + problem;
  }
  ZenaraDental::ShowMessageBox(text, _("Implant"), wxOK | wxICON_EXCLAMATION | wxCENTRE);
}

bool wxImplantEditPanel::SaveImplant() {
  if (m_editExisting) {
    const bool ok = UpdateEditedImplant();
    wxLogError(ok ? "Success in edit implant" : "Error in edit implant");
    if (!ok) TellSaveFailure();
    return ok;
  }
  const bool ok = AddNewImplant();
  wxLogError(ok ? "Success in add implant" : "Error in add implant");
  if (!ok) TellSaveFailure();
  return ok;
}

// Saves in a fixed order: validate, move the texts into the doubles, read the favourite toggle,
// store, leave the form. Any failure returns false before BackToList, so the user stays on the
// form with the entries intact and can correct them.
bool wxImplantEditPanel::Save() {
  // wxNullColour drops the colour set by earlier marking and returns the field to its default.
  for (wxTextCtrl* field : {m_length, m_apical, m_diameter})
    field->SetForegroundColour(wxNullColour);
  if (!Validate() || !TransferDataFromWindow()) return false;
  // The toggle has no handler in this form, so its state is picked up only here, just before
  // storing.
  m_favorite = m_favoriteToggle->GetValue();
  if (!SaveImplant()) return false;
  BackToList();
  return true;
}

void wxImplantEditPanel::BackToList() {
  // The row belongs to the data set, not to this form, and the pointer must not be kept once
  // editing has ended.
  m_row = nullptr;
  if (auto* host = dynamic_cast<wxImplantPanel*>(GetParent())) host->SetMode(wxImplantPanel::kList);
}

// Empties the controls for a fresh entry. The edit mode and m_row are left alone, so the caller
// sets the mode separately through SetEditMode.
void wxImplantEditPanel::ClearForm() {
  m_favorite = false;
  m_favoriteToggle->SetValue(false);
  for (wxTextCtrl* field : {m_manufacturer, m_brand, m_reference, m_length, m_apical, m_diameter})
    field->ChangeValue(wxString());
  m_colour->SetColour(kDefaultColour);
  m_headList->SetRowsColour(kDefaultColour);
  m_bodyList->SetRowsColour(kDefaultColour);
  m_headList->SelectTemplate(wxString());
  m_bodyList->SelectTemplate(wxString());
  ApplyLabels();
}

// Offers the shape files of one template folder as thumbnails drawn with the given sample
// dimensions. A missing folder returns false before the list is touched; an existing but empty one
// returns true and leaves just the blank entry.
bool wxImplantEditPanel::FillTemplateList(ModelerList* list, const wxString& folderName,
                                          double length, double apicalDiameter, double diameter) {
  const wxString folder = m_libraryFolder + wxFILE_SEP_PATH + "Implant Template" +
                          wxFILE_SEP_PATH + folderName;
  if (!wxDir::Exists(folder)) return false;
  // The entry with the empty name comes first and stands for no template; selecting wxString()
  // refers to it.
  list->AddTemplate(wxString(), kDefaultColour, length, apicalDiameter, diameter);
  wxDir dir(folder);
  wxString file;
  // A folder that exists but cannot be opened skips the loop. The extension is cut off for the
  // list, so "Cone.impl" is added as "Cone".
  for (bool more = dir.IsOpened() && dir.GetFirst(&file, "*.impl", wxDIR_FILES); more;
       more = dir.GetNext(&file))
    list->AddTemplate(wxFileName(file).GetName(), kDefaultColour, length, apicalDiameter, diameter);
  return true;
}

bool wxImplantEditPanel::FillTemplateLists() {
  // The numbers are length, apical diameter and diameter: heads are drawn short and wide, bodies
  // long and narrow. Both calls run before the results are combined, so a missing Head folder does
  // not stop the bodies from loading.
  const bool head = FillTemplateList(m_headList, "Head", 5.0, 10.0, 10.0);
  const bool body = FillTemplateList(m_bodyList, "Body", 10.0, 5.0, 5.0);
  m_headList->SelectTemplate(wxString());
  m_bodyList->SelectTemplate(wxString());
  Layout();
  return head && body;
}

// --- with the preview ----------------------------------------------------------------------------

wxImplantEditPanelEx::wxImplantEditPanelEx(wxWindow* parent) : wxImplantEditPanel(parent) {
  // A virtual call inside a constructor reaches this class's version, so an override in a further
  // derived class would not run here.
  CreatePreview();
}

void wxImplantEditPanelEx::CreatePreview() {
  m_preview = new wxImplantRenderGDI3d(m_previewArea, wxDefaultSize, "panel");
  m_preview->SetColour(Rules::kDefaultRed, Rules::kDefaultGreen, Rules::kDefaultBlue);
  // The manager is still null while the form is being constructed; SetManager passes the real one
  // on later.
  m_preview->SetManager(m_manager);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_preview, 1, wxALL | wxEXPAND, 1);
  m_previewArea->SetSizer(sizer);
  sizer->SetSizeHints(m_previewArea);
  m_previewArea->SetMinSize(wxSize(200, 200));
  Layout();
}

void wxImplantEditPanelEx::SetManager(InterfaceManager* manager) {
  wxImplantEditPanel::SetManager(manager);
  if (m_preview) m_preview->SetManager(manager);
}

void wxImplantEditPanelEx::SetEditMode(bool editExisting) {
  wxImplantEditPanel::SetEditMode(editExisting);
  // Only a new implant starts with an empty preview. When editing, FillFromRow supplies the model.
  if (!editExisting && m_preview) m_preview->Clear();
}

bool wxImplantEditPanelEx::FillFromRow(ImplantModelDataRow* row) {
  if (!row) return false;
  if (m_preview) {
    ImplantModelValues values;
    // The row's upper diameter is the implant's diameter and its lower diameter the apical one;
    // swapping them would turn the shape upside down.
    values.diameter = row->upperDiameter.GetValue();
    values.apicalDiameter = row->lowerDiameter.GetValue();
    values.length = row->length.GetValue();
    values.red = row->red.GetValue();
    values.green = row->green.GetValue();
    values.blue = row->blue.GetValue();
    m_preview->SetModel(values);
    m_preview->SetTemplate(ToWxString(row->model.GetValue()));
    const wxColour colour(row->red.GetValue(), row->green.GetValue(), row->blue.GetValue());
    m_headList->SetRowsColour(colour);
    m_bodyList->SetRowsColour(colour);
    m_preview->UpdateModel();
  }
  // The base call decides the result. It runs after the preview has been set, so a false return
  // leaves the preview showing the row while the fields keep their former contents.
  return wxImplantEditPanel::FillFromRow(row);
}

// Redraws the implant from what the form holds now. The thumbnails take the colour first, even if
// a dimension is unusable. The preview itself changes only when all fields validate, so while a
// number is half typed it goes on showing the last good shape.
void wxImplantEditPanelEx::RefreshPreview() {
  const wxColour colour = m_colour->GetColour();
  m_headList->SetRowsColour(colour);
  m_bodyList->SetRowsColour(colour);
  if (!m_preview || !m_length || !m_apical || !m_diameter) return;
  // The transfer also updates the bound doubles, which are then read below; without it the preview
  // would lag behind the typed text.
  if (!Validate() || !TransferDataFromWindow()) return;
  ImplantModelValues values;
  values.diameter = m_diameterValue;
  values.apicalDiameter = m_apicalValue;
  values.length = m_lengthValue;
  values.red = colour.Red();
  values.green = colour.Green();
  values.blue = colour.Blue();
  m_preview->SetModel(values);
  m_preview->SetTemplate(MakeTemplate());
  // UpdateModel follows both setters, so that values and template are applied together.
  m_preview->UpdateModel();
  m_previewArea->Refresh();
}

void wxImplantEditPanelEx::OnDimensionText(wxCommandEvent&) {
  // The marks and the OK button are brought up to date before the preview, which may stop early on
  // a bad value.
  if (CheckFields()) RefreshPreview();
}
// Any change of shape or colour redraws the whole preview. The event is not skipped, so its
// handling ends here.
void wxImplantEditPanelEx::OnHeadSelected(wxListEvent&) { RefreshPreview(); }
void wxImplantEditPanelEx::OnBodySelected(wxListEvent&) { RefreshPreview(); }
void wxImplantEditPanelEx::OnColourChanged(wxColourPickerEvent&) { RefreshPreview(); }
