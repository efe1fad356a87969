// The base of the tool and information panels: shows a nine-part frame, one tiled bitmap or
// nothing of its own, and lends its skin to the skinned controls placed on it.
#pragma once

#include "widgets/interfaces/IBackgoundProvider.h"
#include "widgets/utils/BackgroundImage.h"

#include <wx/panel.h>

namespace ZediduGUIFramework {
namespace Basics {

class Panel : public wxPanel, public Interfaces::IBackgoundProvider
{
public:
    enum { BGMODE_IMAGE = 0, BGMODE_TILED = 1, BGMODE_NONE = 2 };

    Panel() = default;
    Panel(wxWindow* parent, long style = wxTAB_TRAVERSAL, const wxString& name = "Panel");
    ~Panel() override;

    bool Create(wxWindow* parent, long style = wxTAB_TRAVERSAL, const wxString& name = "Panel");

    // Frame skin: copies the image in and selects BGMODE_IMAGE; tiled skin: sets the tile and
    // selects BGMODE_TILED. Either takes effect at once for the current size.
    void SetBackgroundImage(const Utils::BackgroundImage& image);
    void SetTileBitmap(const wxBitmap& tile);
    void SetBackgroundMode(int mode) { m_bgMode = mode; }
    int GetBackgroundMode() const { return m_bgMode; }

    void DrawBackground(wxDC& dc, const wxRect& screenRect) override;

    // The panel's own background as its paint draws it.
    void PaintBackground(wxDC& dc);

protected:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void RebuildTiled(const wxSize& size);
    void RefreshWithChildren();

    int m_bgMode = BGMODE_NONE;
    Utils::BackgroundImage m_backgroundImage;
    wxBitmap m_tile;
    wxBitmap m_tiled;

private:
    wxDECLARE_DYNAMIC_CLASS(Panel);
};

}  // namespace Basics
}  // namespace ZediduGUIFramework
