// The art provider of the skin: hands out every embedded skin image and icon by its art id.
#pragma once

#include <wx/artprov.h>

namespace ZediduGUIFramework {
namespace Managers {

// Answers the 197 "wxART_..." ids of the skin. Ids are compared exactly (case-sensitive).
// Client "wxART_TOOLBAR_C" always yields 32 x 32; an explicit size rescales with high quality;
// the default size gives the natural size. Unknown ids yield an invalid bitmap.
class ArtProvider : public wxArtProvider
{
public:
    ArtProvider() = default;

protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;

private:
    wxDECLARE_DYNAMIC_CLASS(ArtProvider);
};

}  // namespace Managers
}  // namespace ZediduGUIFramework
