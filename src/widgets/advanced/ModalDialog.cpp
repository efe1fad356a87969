/*
 * Implements a borderless dialog that paints its own nine-part black panel, is shaped to that
 * panel, and can lie on a half-transparent cover. Create makes the cover first because it becomes
 * the dialog's parent; Show and Destroy then treat the two as a pair. The background image is
 * resized, and the window shape taken from it, whenever the dialog changes size. Painting and
 * DrawBackground both use that same image.
 */
#include "widgets/advanced/ModalDialog.h"

#include "widgets/advanced/TransparentCover.h"
#include "widgets/basics/SkinnedControl.h"

#include "widgets/utils/BitmapUtils.h"

#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/display.h>

#include <vector>

namespace ZediduGUIFramework {
namespace Advanced {

wxIMPLEMENT_DYNAMIC_CLASS(ModalDialog, wxDialog);

namespace {

// Row by row, so the index is row * 3 + column: bottom right is 2 * 3 + 2 = 8. The middle, index
// 4, has no art name and its bitmap stays empty.
const char* const kBlackPanelParts[9] = {
    "wxART_BLACKPANELTOPLEFT",    "wxART_BLACKPANELTOPMIDDLE",    "wxART_BLACKPANELTOPRIGHT",
    "wxART_BLACKPANELMIDDLELEFT", nullptr,                        "wxART_BLACKPANELMIDDLERIGHT",
    "wxART_BLACKPANELBOTTOMLEFT", "wxART_BLACKPANELBOTTOMMIDDLE", "wxART_BLACKPANELBOTTOMRIGHT",
};

}  // namespace

ModalDialog::ModalDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
{
    Create(parent, id, title, pos, size, style, name);
}

ModalDialog::~ModalDialog()
{
    // These mirror the Bind calls in Create. For a dialog that was never created, Unbind finds
    // nothing and just returns false.
    Unbind(wxEVT_SIZE, &ModalDialog::OnSize, this);
    Unbind(wxEVT_PAINT, &ModalDialog::OnPaint, this);
    Unbind(wxEVT_CHAR_HOOK, &ModalDialog::OnCharHook, this);
}

bool ModalDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name)
{
    m_hasBackground = false;
    // Without a compositing manager the veil cannot be half transparent: no cover then.
    if (!(style & MODALDIALOG_NO_COVER) && TransparentCover::IsSupported()) {
        m_cover = new TransparentCover();
        bool made = false;
        if (parent) {
            made = m_cover->Create(parent, wxString(), parent->GetPosition(), parent->GetSize(),
                                   "ModalDialog");
        } else {
            const wxRect area = wxGetClientDisplayRect();
            made = m_cover->Create(nullptr, wxString(), area.GetPosition(), area.GetSize(),
                                   "ModalDialog");
        }
        // A cover that could not be created is dropped, and the dialog falls back to the caller's
        // parent.
        if (!made) {
            m_cover->Destroy();
            m_cover = nullptr;
        }
    }
    // Nothing shows until the caller shows the dialog (the window itself starts hidden).
    if (m_cover)
        m_cover->Show(false);

    // The toolkit does not erase the background in this style, so PaintBackground has to fill the
    // whole area itself. The caller's style below decides only about the cover; the window is
    // always borderless and shaped.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const bool result = wxDialog::Create(m_cover ? m_cover : parent, id, title, pos, size,
                                         wxBORDER_NONE | wxFRAME_SHAPED, name);

    std::vector<wxBitmap> parts(9);
    for (int i = 0; i < 9; ++i) {
        if (kBlackPanelParts[i])
            parts[i] = wxArtProvider::GetBitmap(kBlackPanelParts[i], wxART_OTHER, wxDefaultSize);
    }
    Utils::BackgroundImage image;
    image.SetParts(parts, *wxBLACK);
    if (result)
        SetBackgroundImage(image);

    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    if (result)
        Centre(wxBOTH);
    // Bound last, so size events sent during creation do not reach OnSize before the background is
    // set.
    Bind(wxEVT_SIZE, &ModalDialog::OnSize, this);
    Bind(wxEVT_PAINT, &ModalDialog::OnPaint, this);
    Bind(wxEVT_CHAR_HOOK, &ModalDialog::OnCharHook, this);
    return result;
}

void ModalDialog::SetBackgroundImage(const Utils::BackgroundImage& image)
{
    m_background = image;
    m_hasBackground = true;
    m_background.SetSize(wxSize(-1, -1));
    m_background.SetSize(GetSize());
    // The region is read after SetSize so that the outline matches the window's current size.
    SetShape(m_background.GetShapeRegion());
    Refresh(true);
    for (wxWindow* child : GetChildren())
        child->Refresh(false);
}

bool ModalDialog::Show(bool show)
{
    bool result = true;
    if (show) {
        // The cover goes up before the dialog, which then appears above it, and comes down after
        // it. Each Show call stands left of the &&, so it runs even if the other window's call
        // returned false.
        if (m_cover)
            result = m_cover->Show(true);
        result = wxDialog::Show(true) && result;
    } else {
        result = wxDialog::Show(false);
        if (m_cover)
            result = m_cover->Show(false) && result;
    }
    return result;
}

bool ModalDialog::Destroy()
{
    if (m_cover) {
        TransparentCover* cover = m_cover;
        // Destroying the cover takes the dialog, its child, along. Clearing the pointer first
        // sends a repeated Destroy to wxDialog instead of to the cover again.
        m_cover = nullptr;
        return cover->Destroy();
    }
    return wxDialog::Destroy();
}

void ModalDialog::OnSize(wxSizeEvent& event)
{
    m_background.SetSize(event.GetSize());
    SetShape(m_background.GetShapeRegion());
    Centre(wxBOTH);
    Refresh(false);
    for (wxWindow* child : GetChildren())
        child->Refresh(false);
    // Skip lets the toolkit's own size handling, such as the sizer layout, run as well.
    event.Skip();
}

void ModalDialog::PaintBackground(wxDC& dc)
{
    // The black fill also covers what the bitmap leaves bare, and it is the whole background while
    // no image is set.
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    if (!m_hasBackground)
        return;
    m_background.SetSize(GetClientSize());
    if (m_background.GetBitmap().IsOk())
        dc.DrawBitmap(m_background.GetBitmap(), 0, 0, true);
}

void ModalDialog::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    PaintBackground(dc);
}

void ModalDialog::DrawBackground(wxDC& dc, const wxRect& screenRect)
{
    if (!m_hasBackground) {
        dc.Clear();
        return;
    }
    // The bitmap starts at the client origin, so the screen position is converted first: with that
    // origin at (100, 50), a rectangle at (130, 90) takes the part at (30, 40).
    const wxPoint origin = ScreenToClient(screenRect.GetTopLeft());
    DrawBackgroundPart(dc, m_background.GetBitmap(), wxRect(origin, screenRect.GetSize()));
}

void ModalDialog::OnCharHook(wxKeyEvent& event)
{
    // Escape clicks the skinned Cancel button, as the toolkit does for its native buttons.
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
        // The cast gives null both when there is no Cancel control and when it is not a skinned
        // one. The key then goes on to the toolkit, as in AboutBox, which adds only an OK button.
        auto* cancel = dynamic_cast<Basics::SkinnedControl*>(FindWindow(wxID_CANCEL));
        if (cancel && cancel->IsEnabled() && cancel->IsShown()) {
            wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
            click.SetEventObject(cancel);
            cancel->HandleWindowEvent(click);
            // Returning without Skip uses up the key, so Escape is not handled a second time.
            return;
        }
    }
    event.Skip();
}

}  // namespace Advanced
}  // namespace ZediduGUIFramework
