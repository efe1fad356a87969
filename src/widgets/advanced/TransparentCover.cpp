#include "widgets/advanced/TransparentCover.h"

namespace ZediduGUIFramework {
namespace Advanced {

wxIMPLEMENT_DYNAMIC_CLASS(TransparentCover, wxDialog);

int TransparentCover::s_forcedSupport = -1;

bool TransparentCover::Create(wxWindow* parent, const wxString& title, const wxPoint& pos,
                              const wxSize& size, const wxString& name)
{
    // A new top-level window starts hidden.
    if (!wxDialog::Create(parent, wxID_ANY, title, pos, size, 0, name))
        return false;
    SetBackgroundColour(*wxBLACK);
    SetTransparent(128);
    return true;
}

bool TransparentCover::IsSupported()
{
    if (s_forcedSupport >= 0)
        return s_forcedSupport != 0;
    // Ask a throw-away top-level window: transparency needs a compositing manager.
    static int answer = -1;
    if (answer < 0) {
        wxDialog probe;
        answer = probe.Create(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(1, 1), 0) &&
                 probe.CanSetTransparent() ? 1 : 0;
        probe.Destroy();
    }
    return answer != 0;
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
