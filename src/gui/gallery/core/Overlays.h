// The overlays of the gallery's DICOM thumbnails: the side-car XML beside an exported DICOM
// file read into one annotation document per frame, and a frame's document drawn over its
// thumbnail with the annotation renderer.
#pragma once

#include <map>
#include <memory>
#include <string>

class wxBitmap;

namespace Gallery {
namespace Core {

class OverlaysHelper {
 public:
  // Reads the side-car of the image file when there is one.
  explicit OverlaysHelper(const std::string& imageFileName);
  virtual ~OverlaysHelper() = default;

  // Frame index in decimal -> that frame's annotation document (UTF-8 XML).
  std::map<std::string, std::string> GetOverlays() const { return m_overlays; }

  // The side-car's path: the image's name with the extension "xml".
  static std::string SideCarPath(const std::string& imageFileName);

 private:
  std::map<std::string, std::string> m_overlays;
};

// The frame's annotation document, empty when it has none.
std::string GetOverlayText(const std::map<std::string, std::string>& overlays, int frameIndex);

// Draws the document over a thumbnail bitmap of a frame of `columns` x `rows` image pixels
// reduced to the bitmap's size. The orientation says how the frame was
// mirrored (0 vertically, 1 both ways, 2 not, 3 horizontally). The bitmap gets pixels of its
// own first, so a frame it shared is never drawn on. GUI thread only.
bool DrawOverlays(const std::shared_ptr<wxBitmap>& bitmap,
                  const std::string& text, int columns, int rows, double spacingX,
                  double spacingY, int orientation);

}  // namespace Core
}  // namespace Gallery
