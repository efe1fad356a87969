// The edit form's dimension validator: a number with at most two decimals (point or comma),
// checked at every keystroke, written with two decimals and read in the user's locale.
#pragma once

#include "widgets/lists/wxNumericValidator.h"

class wxILDecimalValidator : public wxNumericValidator {
 public:
  wxILDecimalValidator();
  wxILDecimalValidator(double* value, double minimum, double maximum);
  wxILDecimalValidator(const wxILDecimalValidator& other);
  wxObject* Clone() const override { return new wxILDecimalValidator(*this); }

  bool TransferToWindow() override;
  virtual bool IsValidNext(const wxString& typed);
  virtual void OnChar(wxKeyEvent& event);

  const wxString& GetPattern() const { return m_pattern; }

 private:
  double* m_bound = nullptr;
  wxString m_pattern;
  wxDECLARE_DYNAMIC_CLASS(wxILDecimalValidator);
  wxDECLARE_EVENT_TABLE();
};
