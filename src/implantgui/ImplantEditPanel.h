// The implant edit form: creates a personal implant or edits one of the user's own (identity,
// dimensions, head and body shape templates, colour, favourite mark), checks the entries while
// they are typed, shows the implant in a 3D preview, and saves through the implant manager.
#pragma once

#include <wx/panel.h>

class wxColourPickerEvent;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;
class ModelerList;
class wxImplantRenderGDI3d;
namespace ZediduGUIFramework {
namespace Basics {
class ColourPicker;
class ToggleButton;
}  // namespace Basics
}  // namespace ZediduGUIFramework
namespace ZenaraDental {
class InterfaceManager;
namespace DataModule {
class ImplantModelDataRow;
}
}  // namespace ZenaraDental

// The bare form: creates the controls, owns their layout and turns their events into virtual
// hooks, without any knowledge of validity or saving. The controls are children of the panel, so
// wxWidgets deletes them and the pointers here own nothing.
class wxImplantEditBase : public wxPanel {
 public:
  explicit wxImplantEditBase(wxWindow* parent);
  ~wxImplantEditBase() override;

  // Window ids of the controls that have a fixed one. The three dimension fields are created with
  // wxID_ANY and can be reached only through their getters.
  enum {
    ID_MANUFACTURER = 1000,
    ID_BRAND = 1001,
    ID_REFERENCE = 1002,
    ID_HEAD = 1006,
    ID_HINT = 1008,
    ID_FAVORITE = 1009,
    ID_BODY = 1010
  };

  virtual void SetManager(ZenaraDental::InterfaceManager* manager);

  wxTextCtrl* GetManufacturerField() const { return m_manufacturer; }
  wxTextCtrl* GetBrandField() const { return m_brand; }
  wxTextCtrl* GetReferenceField() const { return m_reference; }
  wxTextCtrl* GetLengthField() const { return m_length; }
  wxTextCtrl* GetApicalField() const { return m_apical; }
  wxTextCtrl* GetDiameterField() const { return m_diameter; }
  wxStaticText* GetHint() const { return m_hint; }
  ModelerList* GetHeadList() const { return m_headList; }
  ModelerList* GetBodyList() const { return m_bodyList; }
  ZediduGUIFramework::Basics::ColourPicker* GetColourPicker() const { return m_colour; }
  ZediduGUIFramework::Basics::ToggleButton* GetFavoriteToggle() const { return m_favoriteToggle; }
  wxStaticText* GetLengthLabel() const { return m_lengthLabel; }
  wxStaticText* GetReferenceLabel() const { return m_referenceLabel; }
  wxStaticText* GetManufacturerLabel() const { return m_manufacturerLabel; }

 protected:
  // The default hooks skip the event, so it travels on as if the form had not handled it.
  virtual void OnDimensionText(wxCommandEvent& event) { event.Skip(); }
  virtual void OnIdentityText(wxCommandEvent& event) { event.Skip(); }
  virtual void OnHeadSelected(wxListEvent& event);
  virtual void OnBodySelected(wxListEvent& event);
  virtual void OnColourChanged(wxColourPickerEvent& event);

  wxStaticText* m_hint = nullptr;
  ZediduGUIFramework::Basics::ToggleButton* m_favoriteToggle = nullptr;
  wxStaticText* m_manufacturerLabel = nullptr;
  wxStaticText* m_brandLabel = nullptr;
  wxStaticText* m_referenceLabel = nullptr;
  wxStaticText* m_lengthLabel = nullptr;
  wxStaticText* m_apicalLabel = nullptr;
  wxStaticText* m_diameterLabel = nullptr;
  wxTextCtrl* m_manufacturer = nullptr;
  wxTextCtrl* m_brand = nullptr;
  wxTextCtrl* m_reference = nullptr;
  wxTextCtrl* m_length = nullptr;
  wxTextCtrl* m_apical = nullptr;
  wxTextCtrl* m_diameter = nullptr;
  ZediduGUIFramework::Basics::ColourPicker* m_colour = nullptr;
  ModelerList* m_headList = nullptr;
  ModelerList* m_bodyList = nullptr;
  // An empty placeholder in this class; wxImplantEditPanelEx puts the preview window into it.
  wxPanel* m_previewArea = nullptr;

 private:
  // Non-virtual targets for Bind and Unbind, so that both name the same method whatever a derived
  // class overrides.
  void DimensionText(wxCommandEvent& event) { OnDimensionText(event); }
  void IdentityText(wxCommandEvent& event) { OnIdentityText(event); }
  void HeadSelected(wxListEvent& event) { OnHeadSelected(event); }
  void BodySelected(wxListEvent& event) { OnBodySelected(event); }
  void ColourChanged(wxColourPickerEvent& event) { OnColourChanged(event); }
};

// Adds the rules to the form: loading a row, marking wrong entries, switching the host's OK button
// and storing the result. It works without a preview, which the class below supplies.
class wxImplantEditPanel : public wxImplantEditBase {
 public:
  explicit wxImplantEditPanel(wxWindow* parent);

  void SetManager(ZenaraDental::InterfaceManager* manager) override;
  virtual void SetEditMode(bool editExisting);
  // Loads an existing implant. Returns false for a null row, a missing manager or data set, or a
  // row whose brand or manufacturer is not found.
  virtual bool FillFromRow(ZenaraDental::DataModule::ImplantModelDataRow* row);
  virtual bool CheckFields();

  // Returns true only after the manager has accepted the implant and the form has asked its host
  // for the list.
  bool Save();
  void BackToList();
  void ClearForm();
  // Needs the library folder. True only if both the head and the body folder exist.
  bool FillTemplateLists();
  // Must come before FillTemplateLists and FillFromRow, which both use the folder.
  void SetLibraryFolder(const wxString& folder) { m_libraryFolder = folder; }
  bool IsEditingExisting() const { return m_editExisting; }
  // True also while part of the identity is still empty.
  bool IsUnique();

 protected:
  void OnIdentityText(wxCommandEvent& event) override;
  void ApplyLabels();
  wxString MakeTemplate();

  // Targets of the dimension validators, in millimetres. They are current only after a transfer
  // from the window or a loaded row.
  double m_lengthValue = 0.0, m_apicalValue = 0.0, m_diameterValue = 0.0;
  wxString m_headName, m_bodyName, m_manufacturerName, m_brandName, m_referenceName;
  wxString m_libraryFolder;
  bool m_favorite = false;
  // Decides whether saving updates m_row's implant or adds a new one.
  bool m_editExisting = false;
  // The row being edited, not owned; null before a row is loaded and after BackToList. An update
  // without it fails.
  ZenaraDental::DataModule::ImplantModelDataRow* m_row = nullptr;
  // Not owned; null until SetManager is called, and the methods that need it then fail or return
  // an empty result.
  ZenaraDental::InterfaceManager* m_manager = nullptr;

 private:
  bool FillTemplateList(ModelerList* list, const wxString& folderName, double length,
                        double apicalDiameter, double diameter);
  void MarkIdentityField(wxStaticText* label, wxTextCtrl* field, bool ok, const wxString& name);
  void MarkRangeField(wxStaticText* label, bool ok, const wxString& name, wxTextCtrl* field,
                      double min, double max);
  bool AllFieldsFilled() const;
  void EnableOkButton(bool enable);
  bool SaveImplant();
  // Says in a message box that the implant was not saved, and why when the manager knows.
  void TellSaveFailure();
  bool AddNewImplant();
  // Finds the stored implant by the name in m_row and replaces its values with those of the form.
  bool UpdateEditedImplant();
};

// The form with a live 3D preview. It overrides the event hooks so that each change of dimension,
// shape or colour is redrawn, and extends loading and mode changes to keep the preview in step
// with the fields.
class wxImplantEditPanelEx : public wxImplantEditPanel {
 public:
  explicit wxImplantEditPanelEx(wxWindow* parent);

  void SetManager(ZenaraDental::InterfaceManager* manager) override;
  void SetEditMode(bool editExisting) override;
  bool FillFromRow(ZenaraDental::DataModule::ImplantModelDataRow* row) override;
  // Called once from the constructor; a second call would add another preview window to the same
  // area.
  virtual void CreatePreview();

  wxImplantRenderGDI3d* GetPreview() const { return m_preview; }
  void RefreshPreview();

 protected:
  void OnDimensionText(wxCommandEvent& event) override;
  void OnHeadSelected(wxListEvent& event) override;
  void OnBodySelected(wxListEvent& event) override;
  void OnColourChanged(wxColourPickerEvent& event) override;

 private:
  // Child of the preview area, which deletes it. The methods here test it for null before use.
  wxImplantRenderGDI3d* m_preview = nullptr;
};
