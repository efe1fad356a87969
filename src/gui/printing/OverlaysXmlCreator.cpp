/*
 * Builds the XML side-car that pairs the frames of a DICOM file with their annotation texts.
 * CreateOverlaysXml runs the whole path: BuildFrameUids reads the file and numbers its frames,
 * AddOverlay collects one pair per frame, and Save turns the pairs into one XML tree and writes
 * it. Pairs are written in the order they were added, so texts must be given in frame order.
 */
#include "gui/printing/OverlaysXmlCreator.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <memory>

#include "appcore/medical/loading/DicomVolumeReader.h"
#include "common/WxXmlText.h"
#include "datamodel/InstanceRows.h"

namespace VoruzoCore {

bool OverlaysXmlCreator::AddOverlay(const std::string& frameUid, const std::string& annotation) {
  m_overlays.emplace_back(frameUid, annotation);
  return true;
}

bool OverlaysXmlCreator::Save(const std::string& dicomPath, const std::string& sideCarPath) const {
  wxXmlDocument document;
  document.SetVersion("1.0");
  document.SetFileEncoding("UTF-8");
  auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "overlays");
  root->AddAttribute("version", "1.0");
  root->AddAttribute("sourcepath", wxFileName(wxString::FromUTF8(dicomPath)).GetFullName());
  wxXmlNode* last = nullptr;
  for (const auto& overlay : m_overlays) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, "overlay");
    node->AddAttribute("uid", wxString::FromUTF8(overlay.first));
    if (!overlay.second.empty()) {
      // A text that is not an XML document leaves the frame without annotations.
      wxLogNull quiet;
      wxXmlDocument annotation;
      // The root is copied with its children because the parsed document frees its own tree at the
      // end of this block, while the new node belongs to the side-car.
      if (ZenaraDental::LoadWxXmlText(annotation, overlay.second) && annotation.GetRoot())
        node->AddChild(new wxXmlNode(*annotation.GetRoot()));
    }
    // Appended in order without walking the list each time.
    if (last)
      root->InsertChildAfter(node, last);
    else
      root->AddChild(node);
    last = node;
  }
  // From here the document owns the whole tree and frees it, whether or not the save succeeds.
  document.SetRoot(root);
  return ZenaraDental::SaveWxXmlFile(document, wxString::FromUTF8(sideCarPath));
}

std::vector<std::string> BuildFrameUids(const std::string& dicomPath) {
  std::vector<std::string> uids;
  VoruzoSimpleVolumeDataSetHelper reader(dicomPath, nullptr);
  const int32_t frames = reader.ReadFirstInstance(dicomPath);
  const auto* image = reader.GetInstanceRow();
  if (frames <= 0 || !image) return uids;
  const std::string uid = image->sopInstanceUID.GetValue();
  if (uid.empty()) return uids;
  for (int32_t frame = 0; frame < frames; ++frame) uids.push_back(uid + "." + std::to_string(frame));
  return uids;
}

bool CreateOverlaysXml(const std::string& dicomPath, const std::string& sideCarPath,
                       const std::vector<std::string>& annotations) {
  const std::vector<std::string> uids = BuildFrameUids(dicomPath);
  if (uids.empty()) return false;
  OverlaysXmlCreator creator;
  // One text per frame at most: texts beyond the frames have no frame to belong to.
  for (size_t k = 0; k < annotations.size() && k < uids.size(); ++k)
    creator.AddOverlay(uids[k], annotations[k]);
  return creator.Save(dicomPath, sideCarPath);
}

}  // namespace VoruzoCore
