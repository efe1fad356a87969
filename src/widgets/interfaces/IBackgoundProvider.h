// The contract by which a skinned container paints the part of its background that lies behind
// a child control (the interface name is spelled so throughout the program).
#pragma once

class wxDC;
class wxRect;

namespace ZediduGUIFramework {
namespace Interfaces {

class IBackgoundProvider
{
public:
    virtual ~IBackgoundProvider() = default;

    // Paints into dc the background behind `screenRect` (the control's rectangle in screen
    // coordinates), so that dc's origin shows the pixel behind the control's top-left corner.
    virtual void DrawBackground(wxDC& dc, const wxRect& screenRect) = 0;
};

}  // namespace Interfaces
}  // namespace ZediduGUIFramework
