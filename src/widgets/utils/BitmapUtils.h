// Bitmap functions shared by the skinned controls: decoding embedded images, tiling, screen
// blending, mirroring, colour replacement and the background colour a control stands on.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include <cstddef>

class wxDC;
class wxWindow;

namespace ZediduGUIFramework {

// Decodes an image stream of any registered format into a bitmap of screen depth; an
// undecodable stream gives an invalid bitmap.
wxBitmap BitmapFromMemory(const void* data, size_t length);

// Tiles the bitmap over the rectangle, columns outer; the last column and row are not clipped.
void DrawBitmapTiled(wxDC& dc, const wxRect& rect, const wxBitmap& bitmap);

// The icon drawn over a copy of the background, centred, each pixel mixed in proportion to the
// icon's alpha times `opacity` (the application's button art; the controls' own icons use the
// screen rule of ScreenBlend). The result keeps the larger of the two alphas.
wxBitmap AlphaComposeCentred(const wxBitmap& background, const wxBitmap& icon, double opacity = 1.0);

// Blends the overlay onto the base with the "screen" rule weighted by the overlay's alpha (times
// `opacity`).
void ScreenBlend(wxBitmap& base, const wxBitmap& overlay, float opacity = 1.0f);

// How much of its icon a disabled button shows: faint, so that it does not look pressable.
constexpr float kDisabledIconOpacity = 0.35f;

// Replaces the bitmap by its left-right mirror image.
void MirrorBitmap(wxBitmap& bitmap);

// Gives every pixel whose red, green and blue equal the old colour those of the new colour.
void ReplaceColour(const wxColour& newColour, wxBitmap& bitmap, const wxColour& oldColour);

// The background colour of the nearest window, from the given one up through its parents, whose
// background colour was set explicitly; red (255, 0, 0) when none was.
wxColour FindParentBackgroundColour(const wxWindow* window);

// Paints, into dc, what lies behind the control: its parent's skin when the parent is a
// background provider, otherwise a rectangle of `fallback` over the control's client area.
// Returns whether the parent provided the background.
bool DrawParentBackground(wxWindow* control, wxDC& dc, const wxColour& fallback);

// Draws the part of `background` under a rectangle (in the background's coordinates) at dc's
// origin, as drawing the whole background at (-x, -y) would, copying only that part.
void DrawBackgroundPart(wxDC& dc, const wxBitmap& background, const wxRect& rect);

// Whether the mouse pointer is over the window now.
bool IsPointerOver(const wxWindow* window);

// Paints the dotted focus frame, seen on any background.
void DrawInvertedFocusRect(wxDC& dc, const wxRect& rect);

}  // namespace ZediduGUIFramework
