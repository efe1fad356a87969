// One image file of the gallery as loaded: its frames reduced to the thumbnail size, the
// overlays stored beside a DICOM file, and the DICOM values the overlays and the orientation
// need. A loader thread fills it while the GUI thread reads it, so every member is reached
// through a copy taken under the thumbnail's own lock.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/gallery/core/ImageOrientation.h"

class wxBitmap;
class wxImage;

namespace Gallery {
namespace Core {

// Thumbnail kinds: what loads a file.
enum ThumbnailKind : int { KindImage = 0, KindDicom = 1, KindOther = 2 };

struct DicomInfo {
  virtual ~DicomInfo() = default;
  void Reset() { *this = DicomInfo(); }

  int columns = 0;
  int rows = 0;
  double pixelSpacingX = 0;  // between columns
  double pixelSpacingY = 0;  // between rows
  std::string sopInstanceUid;
  int numberOfFrames = 0;
  // One per frame when known; may be shorter than the frames, or empty.
  std::vector<ImageOrientation::OrientationVector> orientations;
  // What the read of the file left out, for the user (records of a DICOMDIR); empty when
  // nothing was.
  std::string readWarning;
};

using OverlayMap = std::map<std::string, std::string>;

class Thumbnail {
 public:
  Thumbnail(const std::string& fileName, int kind);

  const std::string& GetFileName() const { return m_fileName; }
  int GetKind() const { return m_kind; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

  // Empties the frames, the overlays and the information, and starts a new load: what a load
  // begun before writes afterwards is refused.
  void Reset();

  // The load the thumbnail is at: a loader takes it when it starts and hands it to each write,
  // so that a loader still finishing a step after a reset cannot mix its frames into the new
  // load. AnyLoad writes whatever load the thumbnail is at.
  static constexpr unsigned AnyLoad = ~0u;
  unsigned GetLoad() const;

  // Frames are images, not bitmaps: they are made on loader threads, where no bitmap may be.
  // Each write is false, and changes nothing, when the thumbnail has been reset since `load`.
  bool AppendFrame(std::shared_ptr<const wxImage> frame, unsigned load = AnyLoad);
  size_t GetFrameCount() const;
  std::vector<std::shared_ptr<const wxImage>> GetFrames() const;
  bool SetOverlays(const OverlayMap& overlays, unsigned load = AnyLoad);
  OverlayMap GetOverlays() const;
  bool SetInfo(const DicomInfo& info, unsigned load = AnyLoad);
  DicomInfo GetInfo() const;

  // The bitmap of one frame as the gallery shows it: mirrored into the display orientation and,
  // when asked, with the frame's overlays drawn over it. The stored frame never changes. False
  // for an index past the frames. GUI thread only.
  static bool GetFrameBitmap(const Thumbnail& thumbnail, std::shared_ptr<wxBitmap>& out,
                             unsigned index, bool showOverlays, bool frontToBack,
                             bool headToFeet);

 private:
  const std::string m_fileName;
  const int m_kind;
  const int m_width = 128;
  const int m_height = 128;
  mutable std::mutex m_lock;
  std::vector<std::shared_ptr<const wxImage>> m_frames;
  OverlayMap m_overlays;
  DicomInfo m_info;
  unsigned m_load = 0;
};

// Replaces an image by a processed one.
class IThumbnailProcessing {
 public:
  virtual bool Process(std::shared_ptr<wxImage>& image) = 0;
  virtual ~IThumbnailProcessing() = default;
};

// Rescales an image into a box, keeping its aspect when asked: the longer side takes the
// box's side.
class Reduce : public IThumbnailProcessing {
 public:
  // pixelAspect: the distance between rows over the distance between columns, so that an image
  // of non-square pixels keeps the proportions of what it shows.
  Reduce(int width, int height, bool keepAspect, double pixelAspect = 1.0)
      : m_width(width), m_height(height), m_keepAspect(keepAspect), m_pixelAspect(pixelAspect) {}
  bool Process(std::shared_ptr<wxImage>& image) override;
  // The size an image of the given size is reduced to.
  static void ReducedSize(int targetWidth, int targetHeight, bool keepAspect, int width,
                          int height, int* newWidth, int* newHeight, double pixelAspect = 1.0);

 private:
  int m_width;
  int m_height;
  bool m_keepAspect;
  double m_pixelAspect;
};

}  // namespace Core
}  // namespace Gallery
