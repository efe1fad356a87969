// libFuzzer target of the 3D rendering preset readers: any text is read as a colour set and as
// a rendering preset document, and as the rendering parameters are read through wx's XML reader
// behind its guard. The same text also checks the XML guard's walk against TinyXML itself: on a
// text the walk lets through, TinyXML must build no deeper tree and read no more attributes into
// an element than the walk counted, and exactly as many when it parses the text without an
// error.
#include <tinyxml.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/WxXmlText.h"
#include "common/XmlText.h"
#include "presets/Containers.h"
#include "presets/PresetXml.h"

namespace {

void CheckWalk(const std::string& text) {
  using namespace ZenaraDental;
  const std::string padded = text + std::string(kXmlTextPadding, '\0');
  for (const TiXmlEncoding encoding :
       {TIXML_ENCODING_UNKNOWN, TIXML_ENCODING_UTF8, TIXML_ENCODING_LEGACY}) {
    const XmlTextShape walk =
        MeasureXmlText(padded.data(), text.size(), static_cast<XmlTextEncoding>(encoding),
                       TiXmlBase::IsWhiteSpaceCondensed(), kMaxXmlNesting, kMaxXmlAttributes);
    if (walk.overLimit) continue;
    TiXmlDocument document;
    document.Parse(padded.c_str(), nullptr, encoding);
    const XmlTextShape tree = XmlTreeShape(document);
    const bool agrees = document.Error()
                            ? tree.depth <= walk.depth && tree.attributes <= walk.attributes
                            : tree.depth == walk.depth && tree.attributes == walk.attributes;
    if (!agrees) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckWalk(text);
  R3D::Container::ColorSet colorSet;
  R3D::ColorSetFromXml(text, colorSet);
  R3D::Container::Rendering rendering;
  R3D::RenderingFromXml(text, rendering);
  wxLogNull quiet;
  wxXmlDocument document;
  ZenaraDental::LoadWxXmlText(document, text);
  return 0;
}
