// The about box of the skin: the program's logo, name and version, copyright and description
// over the black-panel frame, closed with one OK button.
#pragma once

#include "widgets/advanced/ModalDialog.h"

class wxAboutDialogInfo;

namespace ZediduGUIFramework {
namespace Advanced {

class AboutBox : public ModalDialog
{
public:
    AboutBox() = default;
    explicit AboutBox(const wxAboutDialogInfo& info);

    // Shows the box modally and destroys it; returns the modal result.
    static int Run(const wxAboutDialogInfo& info);

private:
    wxDECLARE_DYNAMIC_CLASS(AboutBox);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
