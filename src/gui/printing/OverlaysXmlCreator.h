// The overlay side-car file written beside an exported DICOM image: the 2D annotations of each
// frame, kept out of the pixels, as one annotation document per frame under the frame's UID
// (the instance's SOP Instance UID, a point and the frame index). The gallery reads it back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace VoruzoCore {

class OverlaysXmlCreator {
 public:
  virtual ~OverlaysXmlCreator() = default;

  // One frame's UID and annotation text (an annotation XML document; empty for none).
  bool AddOverlay(const std::string& frameUid, const std::string& annotation);
  // Writes the side-car (UTF-8, "overlays" root naming the DICOM file); false when it could
  // not be written.
  bool Save(const std::string& dicomPath, const std::string& sideCarPath) const;

  const std::vector<std::pair<std::string, std::string>>& GetOverlays() const { return m_overlays; }

 private:
  std::vector<std::pair<std::string, std::string>> m_overlays;
};

// The frame UIDs of a CT, enhanced CT or X-ray 3D craniofacial file with exactly one image;
// empty for any other file.
std::vector<std::string> BuildFrameUids(const std::string& dicomPath);
// The side-car of the file from one annotation text per frame (from the first; fewer texts
// cover the first frames only). False, and nothing written, when the file has no frame UIDs.
bool CreateOverlaysXml(const std::string& dicomPath, const std::string& sideCarPath,
                       const std::vector<std::string>& annotations);

}  // namespace VoruzoCore
