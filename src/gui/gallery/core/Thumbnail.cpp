/*
 * Holds one file's frames, overlays and DICOM values behind a single mutex, turns a stored frame
 * into a display bitmap, and rescales images into the thumbnail box. A loader takes the load
 * number first and passes it with each write; a reset moves the number on, so late writes are
 * refused. Readers get copies and do their slow work, such as mirroring and drawing, outside the
 * lock.
 */
#include "gui/gallery/core/Thumbnail.h"

#include <cmath>

#include <wx/bitmap.h>
#include <wx/image.h>

#include "gui/gallery/core/Overlays.h"

namespace Gallery {
namespace Core {

Thumbnail::Thumbnail(const std::string& fileName, int kind) : m_fileName(fileName), m_kind(kind) {}

void Thumbnail::Reset() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_frames.clear();
  m_overlays.clear();
  m_info.Reset();
  // Never AnyLoad, which every write accepts.
  m_load = m_load + 1 == AnyLoad ? 0 : m_load + 1;
}

unsigned Thumbnail::GetLoad() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_load;
}

bool Thumbnail::AppendFrame(std::shared_ptr<const wxImage> frame, unsigned load) {
  std::lock_guard<std::mutex> lock(m_lock);
  // The number is compared under the same lock as the write, so no reset can fall between the
  // check and the change.
  if (load != AnyLoad && load != m_load) return false;
  m_frames.push_back(std::move(frame));
  return true;
}

size_t Thumbnail::GetFrameCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_frames.size();
}

// The copy holds pointers, not pixels: it is cheap, and its frames stay alive after a reset.
std::vector<std::shared_ptr<const wxImage>> Thumbnail::GetFrames() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_frames;
}

bool Thumbnail::SetOverlays(const OverlayMap& overlays, unsigned load) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (load != AnyLoad && load != m_load) return false;
  m_overlays = overlays;
  return true;
}

OverlayMap Thumbnail::GetOverlays() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_overlays;
}

bool Thumbnail::SetInfo(const DicomInfo& info, unsigned load) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (load != AnyLoad && load != m_load) return false;
  m_info = info;
  return true;
}

DicomInfo Thumbnail::GetInfo() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_info;
}

bool Thumbnail::GetFrameBitmap(const Thumbnail& thumbnail, std::shared_ptr<wxBitmap>& out,
                               unsigned index, bool showOverlays, bool frontToBack,
                               bool headToFeet) {
  const std::vector<std::shared_ptr<const wxImage>> frames = thumbnail.GetFrames();
  if (index >= frames.size() || !frames[index] || !frames[index]->IsOk()) return false;
  const DicomInfo info = thumbnail.GetInfo();
  // A copy that shares the stored frame's pixels until it is changed.
  auto image = std::make_shared<wxImage>(*frames[index]);
  int flags = ImageOrientation::MirrorNone;
  // A frame with no known orientation is shown as stored, and its overlay is then placed for an
  // unmirrored frame.
  if (index < info.orientations.size()) {
    flags = ImageOrientation::ImageOrientationProcessor(frontToBack, headToFeet)
                .GetFlags(info.orientations[index]);
    ImageOrientation::ApplyMirrorFlags(image, flags);
  }
  out = std::make_shared<wxBitmap>(*image);
  if (showOverlays) {
    const OverlayMap overlays = thumbnail.GetOverlays();
    // The result is not looked at: a frame without overlay text, or with text that does not parse,
    // still gives its plain bitmap.
    DrawOverlays(out,
                 GetOverlayText(overlays, static_cast<int>(index)), info.columns, info.rows,
                 info.pixelSpacingX, info.pixelSpacingY,
                 ImageOrientation::OverlayOrientation(flags));
  }
  return true;
}

// A 512 x 256 image in a 128 x 128 box becomes 128 x 64. With a pixelAspect of 2 its height counts
// as 512, so it fills the box at 128 x 128. An unusable aspect counts as 1.
void Reduce::ReducedSize(int targetWidth, int targetHeight, bool keepAspect, int width, int height,
                         int* newWidth, int* newHeight, double pixelAspect) {
  *newWidth = targetWidth;
  *newHeight = targetHeight;
  if (!keepAspect || width <= 0 || height <= 0) return;
  const double aspect = pixelAspect > 0.0 && std::isfinite(pixelAspect) ? pixelAspect : 1.0;
  const double shownHeight = height * aspect;  // in column widths
  if (width > shownHeight)
    *newHeight = static_cast<int>(static_cast<double>(targetWidth) * shownHeight / width + 0.5);
  else
    *newWidth = static_cast<int>(static_cast<double>(targetHeight) * width / shownHeight + 0.5);
}

bool Reduce::Process(std::shared_ptr<wxImage>& image) {
  if (!image || !image->IsOk()) return false;
  int w = 0, h = 0;
  ReducedSize(m_width, m_height, m_keepAspect, image->GetWidth(), image->GetHeight(), &w, &h,
              m_pixelAspect);
  // A side that rounds to nothing cannot be rescaled: it keeps one pixel.
  if (w < 1) w = 1;
  // For example 1000 x 3 in a 128 x 128 box gives a height of 0.384, which rounds to 0 and is
  // raised to 1.
  if (h < 1) h = 1;
  // Only the caller's pointer moves to the new image; other holders of the old one keep it
  // unchanged.
  image = std::make_shared<wxImage>(image->Scale(w, h, wxIMAGE_QUALITY_NORMAL));
  return image->IsOk();
}

}  // namespace Core
}  // namespace Gallery
