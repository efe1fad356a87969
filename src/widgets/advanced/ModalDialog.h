// The base of every dialog of the skin: a borderless, shaped window painted with the black-panel
// frame, centred on its parent and shown over a dimming cover unless the caller opts out.
#pragma once

#include "widgets/interfaces/IBackgoundProvider.h"
#include "widgets/utils/BackgroundImage.h"

#include <wx/dialog.h>

namespace ZediduGUIFramework {
namespace Advanced {

class TransparentCover;

// The only style bit Create reads; the window itself is always borderless and shaped.
enum { MODALDIALOG_NO_COVER = 4 };

class ModalDialog : public wxDialog, public Interfaces::IBackgoundProvider
{
public:
    ModalDialog() = default;
    ModalDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = "ModalDialog");
    ~ModalDialog() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = "ModalDialog");

    void SetBackgroundImage(const Utils::BackgroundImage& image);
    const Utils::BackgroundImage& GetBackgroundImage() const { return m_background; }
    bool HasBackgroundImage() const { return m_hasBackground; }
    TransparentCover* GetCover() const { return m_cover; }

    bool Show(bool show = true) override;
    bool Destroy() override;

    void DrawBackground(wxDC& dc, const wxRect& screenRect) override;

    // Paints the dialog's frame into dc as its paint handler does.
    void PaintBackground(wxDC& dc);

protected:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnCharHook(wxKeyEvent& event);

private:
    bool m_hasBackground = false;
    Utils::BackgroundImage m_background;
    TransparentCover* m_cover = nullptr;

    wxDECLARE_DYNAMIC_CLASS(ModalDialog);
};

}  // namespace Advanced
}  // namespace ZediduGUIFramework
