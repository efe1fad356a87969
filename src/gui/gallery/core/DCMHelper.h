// The DICOM side of a gallery load: the values of an image file that the thumbnail needs (size,
// spacing, frames, orientation of each frame) and each frame decoded as a display image.
#pragma once

#include <memory>
#include <string>

#include "gui/gallery/core/Thumbnail.h"

class wxImage;

namespace Gallery {
namespace Core {

class DCMHelper {
 public:
  // Reads the file's values; headers are read one file at a time in the process. A file that
  // cannot be read leaves the information empty (no frames).
  explicit DCMHelper(const std::string& fileName);

  const DicomInfo& GetInfo() const { return m_info; }
  // Whether the values came from a CT or X-Ray 3D image (the kinds whose geometry is known).
  bool HasGeometry() const { return m_hasGeometry; }
  // Decodes one frame with its rescale and window applied (or, when that fails, as stored).
  // Safe on any thread: the result is an image, not a bitmap.
  bool GetFrame(int index, std::shared_ptr<wxImage>& out) const;

 private:
  std::string m_fileName;
  DicomInfo m_info;
  bool m_hasGeometry = false;
};

}  // namespace Core
}  // namespace Gallery
