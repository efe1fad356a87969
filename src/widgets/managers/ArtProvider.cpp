/*
 * Looks up embedded images by art id and turns them into bitmaps. CreateBitmap asks FindEntry for
 * the entry, decodes its PNG data or else its XPM, and passes the result through Rescaled when the
 * client or the requested size calls for it. The id table is built on the first lookup and shared
 * by all later ones.
 */
#include "widgets/managers/ArtProvider.h"

#include "widgets/art/ArtData.h"
#include "widgets/utils/BitmapUtils.h"

#include <wx/image.h>

#include <string>
#include <unordered_map>

namespace ZediduGUIFramework {
namespace Managers {

wxIMPLEMENT_DYNAMIC_CLASS(ArtProvider, wxArtProvider);

namespace {

const ArtData::Entry* FindEntry(const wxString& id)
{
    // Holds pointers into the array that ArtData::Entries returns, so that array must outlive the
    // table. With duplicate ids emplace keeps the first entry.
    static const std::unordered_map<std::string, const ArtData::Entry*> table = [] {
        std::unordered_map<std::string, const ArtData::Entry*> map;
        size_t count = 0;
        const ArtData::Entry* entries = ArtData::Entries(&count);
        for (size_t i = 0; i < count; ++i)
            map.emplace(entries[i].id, &entries[i]);
        return map;
    }();
    const auto it = table.find(std::string(id.utf8_str()));
    return it == table.end() ? nullptr : it->second;
}

wxBitmap Rescaled(const wxBitmap& bitmap, int width, int height, wxImageResizeQuality quality)
{
    wxImage image = bitmap.ConvertToImage();
    image.Rescale(width, height, quality);
    return wxBitmap(image, -1);
}

}  // namespace

wxBitmap ArtProvider::CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size)
{
    wxBitmap bitmap;
    if (const ArtData::Entry* entry = FindEntry(id)) {
        if (entry->png)
            bitmap = BitmapFromMemory(entry->png, entry->pngSize);
        else if (entry->xpm)
            bitmap = wxBitmap(entry->xpm);
    }
    if (!bitmap.IsOk())
        return bitmap;
    // Tested before the size, so a toolbar request ignores an explicit size.
    if (client == wxART_TOOLBAR)
        return Rescaled(bitmap, 32, 32, wxIMAGE_QUALITY_NORMAL);
    if (size == wxDefaultSize || size == bitmap.GetSize())
        return bitmap;
    // A size with only one dimension set, such as (16, -1), gives the natural size.
    if (size.x <= 0 || size.y <= 0)
        return bitmap;
    return Rescaled(bitmap, size.x, size.y, wxIMAGE_QUALITY_HIGH);
}

}  // namespace Managers
}  // namespace ZediduGUIFramework
