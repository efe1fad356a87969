/*
 * Holds a layout type and one entry of format, step and thickness per view kind, and converts them
 * to and from XML text through TinyXML. ToXml builds the document from m_entries; FromXml reads
 * one back and merges it into what is already held, so a plain reload needs Clear first. The
 * getters return defaults for a kind without an entry, and the setters add no entry for such
 * default values. CopyCommonContextInfo works on two XML texts and touches no object.
 */
#include "visu/pipelines/ContextLayout.h"

#include "common/XmlText.h"

#include <sstream>

#include <tinyxml.h>

#include "visu/pipelines/LayoutXmlReader.h"
#include "visu/pipelines/VisuTypes.h"

namespace {

std::string Print(const TiXmlDocument& document) {
  std::ostringstream out;
  out << document;
  return out.str();
}

const char* Attribute(const TiXmlElement* e, const char* name) {
  const char* value = e->Attribute(name);
  return value ? value : "";
}

}  // namespace

bool CContextLayout::ToXml(std::string& out) const {
  TiXmlDocument document;
  // LinkEndChild hands a node to its parent, which deletes it, so nothing made with new here is
  // freed by hand. The declaration goes first because XML allows it nowhere else.
  document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
  auto* root = new TiXmlElement("LayoutContext");
  root->SetAttribute("version", WriteLayoutDouble(1.01).c_str());
  document.LinkEndChild(root);
  auto* type = new TiXmlElement("LayoutType");
  type->SetAttribute("type", LayoutTypeToString(m_layoutType).c_str());
  root->LinkEndChild(type);
  auto* info = new TiXmlElement("PipelineLayoutInfo");
  root->LinkEndChild(info);
  for (const auto& [kind, entry] : m_entries) {
    auto* pl = new TiXmlElement("PLInfo");
    pl->SetAttribute("pipeline", PipelineTypeToString(kind).c_str());
    pl->SetAttribute("format", LayoutFormatToString(entry.format).c_str());
    pl->SetAttribute("step", entry.step);
    pl->SetAttribute("thickness", entry.thickness);
    info->LinkEndChild(pl);
  }
  out = Print(document);
  return true;
}

bool CContextLayout::FromXml(const std::string& text) {
  if (text.empty()) return false;
  TiXmlDocument document;
  ZenaraDental::ParseXmlText(document, text);
  if (document.Error()) return false;
  const TiXmlElement* root = document.FirstChildElement("LayoutContext");
  if (!root) return false;
  // Without a type the present m_layoutType stays. A missing PipelineLayoutInfo is accepted too,
  // and the result is still true.
  if (const TiXmlElement* type = root->FirstChildElement("LayoutType"))
    if (const char* t = type->Attribute("type")) m_layoutType = LayoutTypeFromString(t);
  const TiXmlElement* info = root->FirstChildElement("PipelineLayoutInfo");
  for (const TiXmlElement* pl = info ? info->FirstChildElement("PLInfo") : nullptr; pl;
       pl = pl->NextSiblingElement("PLInfo")) {
    // A "PLInfo" without "pipeline" names no kind and is skipped.
    const int kind = PipelineTypeFromString(Attribute(pl, "pipeline"));
    if (kind == 0) continue;
    Entry entry;
    entry.format = LayoutFormatFromString(Attribute(pl, "format"));
    int value;
    // A step or thickness that is missing or no integer becomes 1, as in GetStep and GetThickness
    // without an entry.
    entry.step = pl->QueryIntAttribute("step", &value) == TIXML_SUCCESS ? value : 1;
    entry.thickness = pl->QueryIntAttribute("thickness", &value) == TIXML_SUCCESS ? value : 1;
    // Replaces the whole entry, so of two elements with the same kind the later one wins.
    m_entries[kind] = entry;
  }
  return true;
}

void CContextLayout::Clear() {
  m_layoutType = 0;
  m_entries.clear();
}

// Without an entry the format is 0, yet an entry made by SetStep or SetThickness starts with
// format 1: after SetStep(kind, 3) on a new kind this returns 1.
int CContextLayout::GetFormat(int kind) const {
  auto it = m_entries.find(kind);
  return it == m_entries.end() ? 0 : it->second.format;
}

int CContextLayout::GetStep(int kind) const {
  auto it = m_entries.find(kind);
  return it == m_entries.end() ? 1 : it->second.step;
}

int CContextLayout::GetThickness(int kind) const {
  auto it = m_entries.find(kind);
  return it == m_entries.end() ? 1 : it->second.thickness;
}

// An existing entry takes any value, but 0 and 1 create none, so SetFormat(kind, 1) on a new kind
// leaves GetFormat at 0.
void CContextLayout::SetFormat(int kind, int format) {
  auto it = m_entries.find(kind);
  if (it != m_entries.end()) it->second.format = format;
  else if (format != 0 && format != 1) m_entries[kind] = Entry{format, 1, 1};
}

void CContextLayout::SetStep(int kind, int step) {
  auto it = m_entries.find(kind);
  if (it != m_entries.end()) it->second.step = step;
  else if (step > 1) m_entries[kind] = Entry{1, step, 1};
}

// The cast turns a negative thickness into a large number: without an entry, -1 is stored, while 0
// and 1 are not.
void CContextLayout::SetThickness(int kind, int thickness) {
  auto it = m_entries.find(kind);
  if (it != m_entries.end()) it->second.thickness = thickness;
  else if (static_cast<unsigned>(thickness) > 1) m_entries[kind] = Entry{1, 1, thickness};
}

bool CContextLayout::CopyCommonContextInfo(const std::string& source, std::string& target) {
  if (source.empty() || target.empty()) return false;
  TiXmlDocument from, to;
  ZenaraDental::ParseXmlText(from, source);
  ZenaraDental::ParseXmlText(to, target);
  if (from.Error() || to.Error()) return false;
  const TiXmlElement* fromRoot = from.FirstChildElement("LayoutContext");
  TiXmlElement* toRoot = to.FirstChildElement("LayoutContext");
  if (!fromRoot || !toRoot) return false;
  const TiXmlElement* fromInfo = fromRoot->FirstChildElement("PipelineLayoutInfo");
  TiXmlElement* toInfo = toRoot->FirstChildElement("PipelineLayoutInfo");
  if (!fromInfo || !toInfo) return false;
  bool matched = false;
  for (const TiXmlElement* s = fromInfo->FirstChildElement("PLInfo"); s;
       s = s->NextSiblingElement("PLInfo")) {
    const char* pipeline = s->Attribute("pipeline");
    if (!pipeline || !*pipeline) continue;
    for (TiXmlElement* t = toInfo->FirstChildElement("PLInfo"); t;
         t = t->NextSiblingElement("PLInfo")) {
      const char* other = t->Attribute("pipeline");
      // Compares the text, not the pointers. The loop runs on after a match, so repeated targets
      // with this pipeline are updated as well.
      if (!other || std::string(other) != pipeline) continue;
      matched = true;
      // A source attribute that is missing leaves the target's value as it was.
      for (const char* name : {"format", "step", "thickness"})
        if (const char* value = s->Attribute(name)) t->SetAttribute(name, value);
    }
  }
  if (!matched) return false;
  target = Print(to);
  return true;
}
