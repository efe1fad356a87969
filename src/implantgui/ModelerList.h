// The picker of implant shape templates: a list of rows, each a live 3D thumbnail of one
// template built by the implant manager, with a two-way map between template names and rows;
// and the validator that binds a text to the list's selection.
#pragma once

#include <wx/validate.h>

#include <string>

#include "common/TwoWayMaps.h"

#include "widgets/advanced/PanelList.h"
#include "widgets/advanced/PanelListItem.h"

class wxImplantRenderGDI3d;
namespace ZenaraDental {
class InterfaceManager;
}

// One row of the picker. It forwards values to its preview, and new dimensions or a new template
// show only after UpdatePreview.
class ModelerListItem : public ZediduGUIFramework::Advanced::PanelListItem {
 public:
  ModelerListItem(wxWindow* parent, const wxSize& size, bool listVertical,
                  const wxString& name = "ListItem");
  ~ModelerListItem() override;

  virtual void OnPreviewDoubleClick(wxCommandEvent& event);
  virtual void OnPreviewLeftUp(wxCommandEvent& event);
  virtual void OnPreviewLeftDown(wxCommandEvent& event);
  virtual void SetColour(const wxColour& colour);
  virtual void SetDimensions(double length, double apicalDiameter, double diameter);
  virtual void SetTemplateName(const wxString& name);
  virtual void GetTemplateName(wxString& out);
  virtual void UpdatePreview();
  virtual void SetManager(ZenaraDental::InterfaceManager* manager);
  virtual bool IsTemplateRow() { return true; }

  wxImplantRenderGDI3d* GetPreview() const { return m_preview; }

 private:
  void PostMouse(wxEventType type);
  // A child window, so wx destroys it with the row.
  wxImplantRenderGDI3d* m_preview = nullptr;
};

class ModelerList : public ZediduGUIFramework::Advanced::PanelList {
 public:
  ModelerList(wxWindowID id, wxWindow* parent, int orientation, const wxSize& size,
              const wxString& name);
  ~ModelerList() override;

  virtual bool AddTemplate(const wxString& name, const wxColour& colour, double length,
                           double apicalDiameter, double diameter);
  // Uses the public colour and size members below as they are at the time of the call; changing
  // them later leaves existing rows alone.
  virtual bool AddTemplateWithDefaults(const wxString& name);
  virtual bool GetSelectedTemplate(wxString& out);
  virtual bool SelectTemplate(const wxString& name);

  void SetRowsColour(const wxColour& colour);
  void SetManager(ZenaraDental::InterfaceManager* manager);
  int GetOrientation() const { return m_orientation; }

  wxColour m_colour = *wxRED;
  double m_defaultLength = 5.0;
  double m_defaultDiameter = 5.0;
  double m_defaultApicalDiameter = 5.0;

 private:
  ZenaraDental::InterfaceManager* m_manager = nullptr;
  // The size given at construction, from which the side of each new row is taken; it does not
  // follow later resizing.
  wxSize m_rowSize;
  // Either wxVERTICAL or wxHORIZONTAL; the constructor turns any other value into wxHORIZONTAL.
  int m_orientation;
  // Holds row indexes, not row pointers, so an entry is right only while its row keeps its place
  // in the list.
  ZenaraDental::bimap<std::wstring, int> m_names;
};

class wxModelerValidator : public wxValidator {
 public:
  // The default argument also gives wx's dynamic class macros the constructor without arguments
  // they need.
  explicit wxModelerValidator(wxString* value = nullptr) : m_value(value) {}
  wxModelerValidator(const wxModelerValidator& other) : wxValidator(other), m_value(other.m_value) {}
  // wx keeps a clone of the validator it is given. The clone shares the string pointer, so both
  // write to the same text.
  wxObject* Clone() const override { return new wxModelerValidator(*this); }
  bool Validate(wxWindow* parent) override;
  bool TransferToWindow() override;
  bool TransferFromWindow() override;

 private:
  // Not owned; the string has to outlive the window that uses the validator. Null is allowed.
  wxString* m_value;
  wxDECLARE_DYNAMIC_CLASS(wxModelerValidator);
};
