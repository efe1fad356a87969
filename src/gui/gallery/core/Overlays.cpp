#include "gui/gallery/core/Overlays.h"

#include "common/XmlText.h"

#include <tinyxml.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <mutex>

#include "appcore/text/StringHelpers.h"
#include "common/WxXmlText.h"
#include "visu/annotations/AnnotationRenderer.h"

namespace Gallery {
namespace Core {

namespace {

// Side-car files are read one at a time in the process.
std::mutex& OverlayLock() {
  static std::mutex lock;
  return lock;
}

// The node and its descendants (not its following siblings) as a document of its own.
std::string NodeAsDocument(const wxXmlNode& node) {
  wxXmlDocument document;
  document.SetVersion("1.0");
  document.SetFileEncoding("UTF-8");
  auto* copy = new wxXmlNode(node);
  copy->SetNext(nullptr);
  document.SetRoot(copy);
  wxStringOutputStream stream(nullptr, wxConvUTF8);
  if (!ZenaraDental::SaveWxXmlStream(document, stream)) return std::string();
  return ZenaraDental::ToStdString(stream.GetString());
}

// The overlay drawing's orientation codes as the renderer's mirror modes.
int MirrorModeOf(int orientation) {
  switch (orientation) {
    case 0: return 2;  // vertically
    case 1: return 3;  // both ways
    case 3: return 1;  // horizontally
    default: return 0;
  }
}

}  // namespace

std::string OverlaysHelper::SideCarPath(const std::string& imageFileName) {
  wxFileName name(ZenaraDental::ToWxString(imageFileName));
  name.SetExt("xml");
  return ZenaraDental::ToStdString(name.GetFullPath());
}

OverlaysHelper::OverlaysHelper(const std::string& imageFileName) {
  const std::string path = SideCarPath(imageFileName);
  const wxString wxPath = ZenaraDental::ToWxString(path);
  if (path.empty() || !wxFileName::FileExists(wxPath)) return;
  std::lock_guard<std::mutex> lock(OverlayLock());
  wxXmlDocument document;
  // A side-car that does not parse simply has no overlays: no message box from a worker.
  wxLogNull quiet;
  if (!ZenaraDental::LoadWxXmlFile(document, wxPath) || !document.GetRoot()) return;
  for (const wxXmlNode* child = document.GetRoot()->GetChildren(); child;
       child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    // The first element child: whitespace between elements is not an annotation document.
    const wxXmlNode* content = child->GetChildren();
    while (content && content->GetType() != wxXML_ELEMENT_NODE) content = content->GetNext();
    if (!content) continue;
    const wxString uid = child->GetAttribute("uid", wxString());
    const int dot = uid.Find('.', true);
    const wxString key = dot == wxNOT_FOUND ? uid : uid.Mid(dot + 1);
    const std::string text = NodeAsDocument(*content);
    if (text.empty()) continue;
    m_overlays.emplace(ZenaraDental::ToStdString(key), text);
  }
}

std::string GetOverlayText(const std::map<std::string, std::string>& overlays, int frameIndex) {
  const auto it = overlays.find(std::to_string(frameIndex));
  return it == overlays.end() ? std::string() : it->second;
}

bool DrawOverlays(const std::shared_ptr<wxBitmap>& bitmap,
                  const std::string& text, int columns, int rows, double spacingX,
                  double spacingY, int orientation) {
  if (text.empty() || columns <= 0 || rows <= 0 || !bitmap || !bitmap->IsOk()) return false;
  // The frame was reduced to the bitmap's size (keeping the proportions of what it shows, also
  // with non-square pixels): the overlay follows it on each axis.
  const double scaleX = static_cast<double>(bitmap->GetWidth()) / columns;
  const double scaleY = static_cast<double>(bitmap->GetHeight()) / rows;
  AnnotationDrawingInfos infos;
  infos.scaleX = static_cast<float>(scaleX);
  infos.scaleY = static_cast<float>(scaleY);
  infos.width = columns;
  infos.height = rows;
  infos.pixelSizeX = static_cast<float>(spacingX);
  infos.pixelSizeY = static_cast<float>(spacingY);
  infos.orientation = MirrorModeOf(orientation);
  wxRenderer renderer(infos);
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, text, TIXML_ENCODING_UTF8);
  if (document.Error() || !document.RootElement()) return false;
  renderer.Load(document.RootElement());
  // The bitmap shared its pixels with the stored frame until now.
  *bitmap = bitmap->GetSubBitmap(wxRect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
  wxMemoryDC dc(*bitmap);
  if (!dc.IsOk()) return false;
  dc.SetUserScale(scaleX, scaleY);
  renderer.Draw(dc);
  dc.SelectObject(wxNullBitmap);
  return true;
}

}  // namespace Core
}  // namespace Gallery
