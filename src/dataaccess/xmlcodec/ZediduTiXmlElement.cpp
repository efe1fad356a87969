/*
 * Wraps TinyXML nodes behind the element interface, so that callers can build, link, walk and
 * change a tree without touching TinyXML. Wrappers returned by a call belong to the wrapper that
 * was asked and die with it, while the nodes belong to their tree once linked. A new element is
 * therefore created, then linked, and until then its own wrapper must free it.
 */
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"

#include <tinyxml.h>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

using XmlCodecModule::IXmlElement;

ZediduTiXmlElement::ZediduTiXmlElement(const std::string& name)
    : m_node(new TiXmlElement(name)), m_ownsNode(true) {}

ZediduTiXmlElement::ZediduTiXmlElement(TiXmlNode* node) : m_node(node) {}

ZediduTiXmlElement::~ZediduTiXmlElement() {
  while (!m_wrappers.empty()) m_wrappers.pop_back();
  // A free element that never joined a tree has no other owner.
  if (m_ownsNode && m_node != nullptr && m_node->Parent() == nullptr) delete m_node;
}

// Works on any parentless node, whether or not this wrapper created it. Wrappers handed out for
// its children must not be used afterwards, since their nodes are deleted too.
void ZediduTiXmlElement::DeleteElement() {
  if (m_node == nullptr || m_node->Parent() != nullptr) return;
  m_node->Clear();
  delete m_node;
  m_node = nullptr;
  m_ownsNode = false;
}

// Each call adds a wrapper, even for a node wrapped before, so walking 200 children leaves 200 of
// them until this object is destroyed. The pointers stay valid as the deque grows, because it
// holds unique_ptrs.
IXmlElement* ZediduTiXmlElement::Keep(TiXmlNode* node) {
  if (node == nullptr) return nullptr;
  m_wrappers.push_back(std::make_unique<ZediduTiXmlElement>(node));
  return m_wrappers.back().get();
}

IXmlElement* ZediduTiXmlElement::CreateElement(const std::string& name) {
  if (m_node == nullptr) return nullptr;
  m_wrappers.push_back(std::make_unique<ZediduTiXmlElement>(name));
  return m_wrappers.back().get();
}

bool ZediduTiXmlElement::SetAttribute(const std::string& name, int32_t value) {
  TiXmlElement* element = m_node != nullptr ? m_node->ToElement() : nullptr;
  if (element == nullptr) return false;
  element->SetAttribute(name, value);
  return true;
}

bool ZediduTiXmlElement::SetAttribute(const std::string& name, const std::string& value) {
  TiXmlElement* element = m_node != nullptr ? m_node->ToElement() : nullptr;
  if (element == nullptr) return false;
  element->SetAttribute(name, value);
  return true;
}

// A node that already has a parent is refused, as it would otherwise end up with two owners.
bool ZediduTiXmlElement::LinkEndChild(IXmlElement* child) {
  auto* wrapper = dynamic_cast<ZediduTiXmlElement*>(child);
  if (m_node == nullptr || wrapper == nullptr || wrapper->m_node == nullptr ||
      wrapper->m_node->Parent() != nullptr)
    return false;
  if (m_node->LinkEndChild(wrapper->m_node) == nullptr) return false;
  // The tree now deletes the node; the child's wrapper stays usable for adding attributes or
  // children.
  wrapper->m_ownsNode = false;
  return true;
}

IXmlElement* ZediduTiXmlElement::IterateChildren(IXmlElement* previous) {
  if (m_node == nullptr) return nullptr;
  auto* wrapper = dynamic_cast<ZediduTiXmlElement*>(previous);
  // An unusable previous wrapper ends the walk. Passed on as null it would start again at the
  // first child, and a caller's loop might never finish.
  if (previous != nullptr && (wrapper == nullptr || wrapper->m_node == nullptr)) return nullptr;
  return Keep(m_node->IterateChildren(wrapper != nullptr ? wrapper->m_node : nullptr));
}

IXmlElement* ZediduTiXmlElement::FirstChild(const std::string& name) {
  if (m_node == nullptr) return nullptr;
  // The comparison is by exact letter case and looks at direct children of every node type, not
  // just elements.
  for (TiXmlNode* child = m_node->FirstChild(); child != nullptr; child = child->NextSibling())
    if (child->ValueStr() == name) return Keep(child);
  return nullptr;
}

std::string ZediduTiXmlElement::GetName() const {
  return m_node != nullptr ? m_node->ValueStr() : std::string();
}

bool ZediduTiXmlElement::HasAttribute(const std::string& name, int32_t flag) const {
  const TiXmlElement* element = m_node != nullptr ? m_node->ToElement() : nullptr;
  // A flag of 0 gives false even when the attribute is present.
  return flag != 0 && element != nullptr && element->Attribute(name.c_str()) != nullptr;
}

bool ZediduTiXmlElement::GetAttribute(const std::string& name, std::string& value) const {
  value.clear();
  const TiXmlElement* element = m_node != nullptr ? m_node->ToElement() : nullptr;
  const char* text = element != nullptr ? element->Attribute(name.c_str()) : nullptr;
  if (text == nullptr) return false;
  value = text;
  return true;
}

// TinyXML puts a copy of the replacement into the tree and deletes the old child. The
// replacement's wrapper keeps its own node, so later changes through it do not reach the tree, and
// wrappers of the old child must no longer be used.
bool ZediduTiXmlElement::ReplaceChild(const std::string& name, IXmlElement* replacement) {
  auto* wrapper = dynamic_cast<ZediduTiXmlElement*>(replacement);
  if (m_node == nullptr || wrapper == nullptr || wrapper->m_node == nullptr) return false;
  for (TiXmlNode* child = m_node->FirstChild(); child != nullptr; child = child->NextSibling())
    if (child->ValueStr() == name) return m_node->ReplaceChild(child, *wrapper->m_node) != nullptr;
  return false;
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
