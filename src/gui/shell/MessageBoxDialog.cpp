#include "gui/shell/MessageBoxDialog.h"

#include <wx/arrstr.h>
#include <wx/display.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appcore/messages/MessageBoxHook.h"

#include <algorithm>
#include <vector>

namespace Voruzo {

namespace {
// The window manager's icon and its minimise, maximise and close buttons beside the caption, with
// the gaps about them: openbox draws each in about 20 pixels.
constexpr int kTitleBarDecorations = 4 * 24 + 16;
// The desktop's own box wraps its text at about this width; the toolkit's dialog writes each line
// of the text unwrapped, which ran a long warning past the screen's edge.
constexpr int kTextWidth = 540;
// What a box leaves free of the screen's width: the window manager's frame and a little room.
constexpr int kScreenMargin = 40;

// As wxMessageBox has it: an icon unless none is asked for.
long WithIcon(long style) {
  if (!(style & wxICON_NONE) && !(style & wxICON_MASK))
    style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
  return style;
}

int ButtonOf(int answer) {
  switch (answer) {
    case wxCANCEL: return wxID_CANCEL;
    case wxNO: return wxID_NO;
    default: return wxID_OK;
  }
}

// `text` broken into lines no wider than `width` pixels as `window` writes them: at spaces, and
// inside a word (a long path) only where that word alone is wider. Its own line breaks stay.
wxString WrapText(const wxString& text, const wxWindow* window, int width) {
  const auto fits = [&](const wxString& part) { return window->GetTextExtent(part).x <= width; };
  wxString wrapped;
  const wxArrayString paragraphs = wxSplit(text, '\n', '\0');
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    if (p) wrapped += '\n';
    wxString line;
    for (wxString word : wxSplit(paragraphs[p], ' ', '\0')) {
      const wxString longer = line.empty() ? word : line + ' ' + word;
      if (fits(longer)) {
        line = longer;
        continue;
      }
      if (!line.empty()) wrapped += line + '\n';
      // A word wider than the whole line is cut where the line is full (the longest head of it
      // that fits, found by halving; at least one character).
      while (word.length() > 1 && !fits(word)) {
        size_t fitting = 1, over = word.length();
        while (over - fitting > 1) {
          const size_t middle = (fitting + over) / 2;
          (fits(word.Left(middle)) ? fitting : over) = middle;
        }
        wrapped += word.Left(fitting) + '\n';
        word = word.Mid(fitting);
      }
      line = word;
    }
    wrapped += line;
  }
  return wrapped;
}
}  // namespace

MessageBoxDialog::MessageBoxDialog(wxWindow* parent, const wxString& text, const wxString& caption,
                                   long style)
    : wxGenericMessageDialog(parent, text, caption, WithIcon(style)) {
  // The toolkit's dialog answers Escape, and the title bar's close, with Cancel and, in a box
  // without Cancel, with its affirmative button: Yes in a Yes/No box. The box's safe answer
  // serves instead, as the desktop's own box gives it.
  SetEscapeId(ButtonOf(ZenaraDental::ClosedBoxAnswer(style)));
}

int MessageBoxDialog::CaptionWidth(const wxString& caption, const wxWindow* window) {
  wxFont bold = window->GetFont();
  bold.MakeBold();
  int width = 0;
  window->GetTextExtent(caption, &width, nullptr, nullptr, nullptr, &bold);
  return width + kTitleBarDecorations;
}

void MessageBoxDialog::AddMessageDialogDetails(wxSizer* sizer) {
  // The dialog has made one text control per line of the message, each as wide as its line:
  // each is wrapped to the width of the desktop's box, or to what the screen leaves beside the
  // icon and the borders when that is less.
  std::vector<wxStaticText*> lines;
  int widest = 0;
  for (wxWindow* child : GetChildren())
    if (auto* line = dynamic_cast<wxStaticText*>(child)) {
      lines.push_back(line);
      widest = std::max(widest, line->GetBestSize().x);
    }
  const int besideText = sizer->GetMinSize().x - widest;
  const wxWindow* parent = GetParent();
  const wxRect screen = parent ? wxDisplay(parent).GetClientArea() : wxDisplay().GetClientArea();
  const int room = screen.width - FromDIP(kScreenMargin);
  const int textWidth = std::max(FromDIP(100), std::min(FromDIP(kTextWidth), room - besideText));
  for (wxStaticText* line : lines)
    if (line->GetBestSize().x > textWidth) {
      line->SetLabelText(WrapText(line->GetLabelText(), line, textWidth));
      line->InvalidateBestSize();
    }
  // The dialog's client area, a border narrower than its frame: at least the title bar's need,
  // within the screen.
  sizer->Add(std::min(CaptionWidth(GetTitle(), this), room), 0);
  // The box is made just before this with the toolkit's plain dialog style: a box asked to stay
  // above other programs' windows (a second start's refusal) keeps that.
  if (GetMessageDialogStyle() & wxSTAY_ON_TOP) SetWindowStyleFlag(GetWindowStyleFlag() | wxSTAY_ON_TOP);
}

int MessageBoxDialog::ShowAndAnswer() {
  switch (ShowModal()) {
    case wxID_OK: return wxOK;
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_HELP: return wxHELP;
    // Closed without a button (Cancel where the box has one).
    default: return ZenaraDental::ClosedBoxAnswer(GetMessageDialogStyle());
  }
}

}  // namespace Voruzo
