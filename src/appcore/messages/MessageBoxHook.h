// Modal message boxes asked for by library code go through one replaceable hook: the GUI
// installs one that shows a box on the GUI thread; without it (no GUI, tests) the text goes to
// the log and the call never blocks.
#pragma once

#include <wx/string.h>

#include <functional>

namespace ZenaraDental {

// (text, caption, style) -> the button chosen (wxOK, wxYES, ...).
using MessageBoxHook = std::function<int(const wxString&, const wxString&, long)>;

// Installs the hook (empty: back to the log) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);
int ShowMessageBox(const wxString& text, const wxString& caption, long style);

// What a box of `style` answers when it is left without a choice (Escape, the title bar's close,
// no box shown at all): Cancel where it has one, else No where it asks Yes or No, else OK. Never
// Yes: a question that would lose work ("This will delete previous panoramic line") is never
// taken as accepted.
int ClosedBoxAnswer(long style);

}  // namespace ZenaraDental
