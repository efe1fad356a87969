// Binds a text control to a double with an optional inclusive range: refuses characters that
// cannot belong to a number, transfers the value both ways and checks text and range.
#pragma once

#include <wx/valtext.h>

class wxNumericValidator : public wxTextValidator
{
public:
    wxNumericValidator();
    wxNumericValidator(double* value, double minimum, double maximum);
    wxNumericValidator(const wxNumericValidator& other);

    bool Copy(const wxNumericValidator& other);
    wxObject* Clone() const override;

    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // Reads the control's text as a number in the C library's current locale, accepting "." or
    // "," as decimal separator; stores the value of the longest numeric prefix in every case and
    // answers whether the whole text was a number in range.
    bool ReadValue(double* out);
    // True when no range is set (minimum = maximum) or the value lies inside it.
    bool IsInRange(const double* value) const;

    const wxString& GetErrorMessage() const { return m_errorMessage; }

    static bool IsNumericChar(wxChar c);

    void OnChar(wxKeyEvent& event);

private:
    double* m_value = nullptr;
    double m_minimum = 0;
    double m_maximum = 0;
    wxString m_errorMessage;

    wxDECLARE_DYNAMIC_CLASS(wxNumericValidator);
    wxDECLARE_EVENT_TABLE();
};
