/*
 * Filters keys as they are typed, and converts between the control's text and a double that the
 * caller owns. TransferToWindow writes the double into the control, while TransferFromWindow and
 * Validate both read the text through ReadValue. Validate works on a local number, so checking a
 * text leaves the caller's double alone. Each of the three needs the validator to be attached to a
 * wxTextCtrl and answers false otherwise.
 */
#include "widgets/lists/wxNumericValidator.h"

#include <wx/intl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cerrno>
#include <cstdio>
#include <cwchar>

wxIMPLEMENT_DYNAMIC_CLASS(wxNumericValidator, wxTextValidator);

wxBEGIN_EVENT_TABLE(wxNumericValidator, wxTextValidator)
    EVT_CHAR(wxNumericValidator::OnChar)
wxEND_EVENT_TABLE()

// The toolkit's own character filter stays off (it would refuse letters beyond the numeric set
// that this validator lets through); this class filters keys itself.
wxNumericValidator::wxNumericValidator() : wxTextValidator(wxFILTER_NONE, nullptr)
{
}

wxNumericValidator::wxNumericValidator(double* value, double minimum, double maximum)
    : wxTextValidator(wxFILTER_NONE, nullptr), m_value(value), m_minimum(minimum), m_maximum(maximum)
{
}

wxNumericValidator::wxNumericValidator(const wxNumericValidator& other)
    : wxTextValidator(0, nullptr)
{
    Copy(other);
}

bool wxNumericValidator::Copy(const wxNumericValidator& other)
{
    if (!wxTextValidator::Copy(other))
        return false;
    // Only the pointer is copied, so clones read and write the same double, which must outlive
    // them all.
    m_value = other.m_value;
    m_minimum = other.m_minimum;
    m_maximum = other.m_maximum;
    return true;
}

wxObject* wxNumericValidator::Clone() const
{
    return new wxNumericValidator(*this);
}

bool wxNumericValidator::IsNumericChar(wxChar c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.' || c == 'E' ||
           c == 'e';
}

bool wxNumericValidator::IsInRange(const double* value) const
{
    // Equal bounds switch the check off, so a range of 5 to 5 accepts every value and even a null
    // pointer. Once the bounds differ, null is refused.
    if (m_minimum == m_maximum)
        return true;
    return value && m_minimum <= *value && *value <= m_maximum;
}

void wxNumericValidator::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Only printable keys are filtered: codes below 32, such as Backspace and Tab, 127 (Delete),
    // and the toolkit's special keys above 300, such as the arrows, must pass or the text could
    // not be edited. Returning without Skip drops the key.
    if (m_validatorWindow && key >= 32 && key != 127 && key <= 300 &&
        !IsNumericChar(static_cast<wxChar>(key))) {
        if (!wxValidator::IsSilent())
            wxBell();
        return;
    }
    event.Skip();
}

bool wxNumericValidator::ReadValue(double* out)
{
    auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow);
    if (!text || !out)
        return false;
    wxString value = text->GetValue();
    // Use the decimal separator of the C library's current locale.
    char probe[16];
    // Printing 1.1 shows which separator wcstod will expect. Where it prints "1.1", a typed "2,5"
    // becomes "2.5"; in a comma locale "2.5" becomes "2,5".
    std::snprintf(probe, sizeof(probe), "%g", 1.1);
    if (std::string(probe) == "1.1")
        value.Replace(",", ".");
    else
        value.Replace(".", ",");
    const std::wstring wide = value.ToStdWstring();
    wchar_t* end = nullptr;
    // Cleared first because wcstod sets errno on a range error but does not reset it on success.
    errno = 0;
    const double converted = std::wcstod(wide.c_str(), &end);
    const bool rangeError = errno == ERANGE;
    *out = converted;
    // The whole text must be used up: "12e" stores 12 but answers false, since the conversion
    // stops at the "e". An empty text stores 0 and answers false.
    return !wide.empty() && end && *end == L'\0' && !rangeError;
}

bool wxNumericValidator::TransferToWindow()
{
    auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow);
    if (!text)
        return false;
    if (!m_value)
        return true;
    if (m_minimum != m_maximum && (*m_value < m_minimum || *m_value > m_maximum))
        return false;
    // ChangeValue, unlike SetValue, raises no text event. The format keeps six decimals, so
    // 0.0000004 is shown as zero.
    text->ChangeValue(wxString::Format("%f", *m_value));
    return true;
}

bool wxNumericValidator::TransferFromWindow()
{
    auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow);
    if (!text)
        return false;
    if (m_value)
        ReadValue(m_value);
    return true;
}

bool wxNumericValidator::Validate(wxWindow*)
{
    auto* text = dynamic_cast<wxTextCtrl*>(m_validatorWindow);
    if (!text)
        return false;
    if (!text->IsEnabled())
        return true;
    const wxString value = text->GetValue();
    bool result = true;
    for (wxChar c : value) {
        if (!IsNumericChar(c)) {
            result = false;
            m_errorMessage = wxString::Format(_("'%s' should be numeric."), value);
            break;
        }
    }
    double number = 0;
    ReadValue(&number);
    // A text that fails both checks ends with the range message: "1a" with a range of 5 to 10
    // reads as 1 and replaces the message set in the loop.
    if (m_minimum != m_maximum && (number < m_minimum || number > m_maximum)) {
        result = false;
        m_errorMessage = wxString::Format(_("'%s' must be comprise within the range of %f to %f."),
                                          value, m_minimum, m_maximum);
    }
    return result;
}
