// The half-transparent black veil that dims a window while a modal dialog of the skin is up.
#pragma once

#include <wx/dialog.h>

namespace ZediduGUIFramework {
namespace Advanced {

class TransparentCover : public wxDialog
{
public:
    TransparentCover() = default;

    // Created hidden, black, at transparency 128.
    bool Create(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                const wxString& name);

    // Whether a cover can be shown at all: it needs a compositing window manager.
    static bool IsSupported();

private:
    // An answer that replaces the display's (1 yes, 0 no, -1 ask the display); the tests of a
    // display without compositing set it.
    static int s_forcedSupport;
    friend struct TransparentCoverTestAccess;
    wxDECLARE_DYNAMIC_CLASS(TransparentCover);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
