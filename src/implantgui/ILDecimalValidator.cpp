/*
 * Filters the keystrokes of a decimal text field and writes the bound number into it: a character
 * key is tested against the text it would produce, then either passed on to the control or
 * swallowed with a beep.
 */
#include "implantgui/ILDecimalValidator.h"

#include <wx/textctrl.h>
#include <wx/utils.h>

#include "implantgui/ImplantLibraryRules.h"

wxIMPLEMENT_DYNAMIC_CLASS(wxILDecimalValidator, wxNumericValidator);

wxBEGIN_EVENT_TABLE(wxILDecimalValidator, wxNumericValidator)
    EVT_CHAR(wxILDecimalValidator::OnChar)
wxEND_EVENT_TABLE()

namespace {
const char kPattern[] = "^[0-9]*$|^[0-9]*[\\.|,]$|^[0-9]*[\\.|,][0-9]{1,2}$";
}

wxILDecimalValidator::wxILDecimalValidator() : m_pattern(kPattern) {}

wxILDecimalValidator::wxILDecimalValidator(double* value, double minimum, double maximum)
    : wxNumericValidator(value, minimum, maximum),
      m_bound(value),
      m_pattern(kPattern) {}

// wxWindow::SetValidator stores a Clone, so the copy must point at the same double as the
// original.
wxILDecimalValidator::wxILDecimalValidator(const wxILDecimalValidator& other)
    : wxNumericValidator(other),
      m_bound(other.m_bound),
      m_pattern(other.m_pattern) {}

bool wxILDecimalValidator::TransferToWindow() {
  auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
  if (!field || !m_bound) return false;
  if (!IsInRange(m_bound)) return false;
  // ChangeValue, unlike SetValue, raises no wxEVT_TEXT, so writing the number does not set off the
  // form's checks.
  field->ChangeValue(wxString::Format("%.2f", *m_bound));
  return true;
}

bool wxILDecimalValidator::IsValidNext(const wxString& typed) {
  auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
  if (!field) return true;
  long from = 0, to = 0;
  field->GetSelection(&from, &to);
  // With nothing selected both ends become the caret, so the typed text is inserted and replaces
  // nothing.
  if (from == to) from = to = field->GetInsertionPoint();
  return ZenaraDental::ImplantLibraryRules::IsValidNextText(field->GetValue(), from, to, typed);
}

void wxILDecimalValidator::OnChar(wxKeyEvent& event) {
  if (!GetWindow()) {
    event.Skip();
    return;
  }
  const int key = event.GetKeyCode();
  // Control characters, Delete and codes above 300, such as the arrow keys, edit or navigate and
  // go to the control untested.
  if (key < WXK_SPACE || key == WXK_DELETE || key > 300) {
    event.Skip();
    return;
  }
  const wxChar c = static_cast<wxChar>(event.GetUnicodeKey() != WXK_NONE ? event.GetUnicodeKey() : key);
  const bool numeric = wxIsdigit(c) || c == '+' || c == ',' || c == '-' || c == '.' || c == 'e' ||
                       c == 'E';
  if (!numeric || !IsValidNext(wxString(c))) {
    // Returning without Skip keeps the character out of the field.
    if (!wxValidator::IsSilent()) wxBell();
    return;
  }
  event.Skip();
}
