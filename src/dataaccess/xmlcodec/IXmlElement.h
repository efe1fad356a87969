// The element interface through which the row writers and readers build and walk XML without
// touching the XML library: names and texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace XmlCodecModule {

class IXmlElement {
 public:
  virtual ~IXmlElement() = default;
  // A new element, in no tree yet; the returned object belongs to this one.
  virtual IXmlElement* CreateElement(const std::string& name) = 0;
  virtual bool SetAttribute(const std::string& name, int32_t value) = 0;
  // An attribute already there keeps its place and takes the new value.
  virtual bool SetAttribute(const std::string& name, const std::string& value) = 0;
  // Appends the child's element; the tree owns it from then on.
  virtual bool LinkEndChild(IXmlElement* child) = 0;
  // The child node after `previous` (the first one for null); null at the end. Nodes of every
  // kind (elements, comments, text) are returned; the returned object belongs to this one.
  virtual IXmlElement* IterateChildren(IXmlElement* previous) = 0;
  // The first child node of exactly that name (letter case counts), or null.
  virtual IXmlElement* FirstChild(const std::string& name) = 0;
  virtual std::string GetName() const = 0;
  // False when `flag` is zero, whatever the element holds.
  virtual bool HasAttribute(const std::string& name, int32_t flag) const = 0;
  // Empties `value` first; false when the attribute is missing.
  virtual bool GetAttribute(const std::string& name, std::string& value) const = 0;
  // Puts a deep copy of the replacement in the place of the first child of that name.
  virtual bool ReplaceChild(const std::string& name, IXmlElement* replacement) = 0;
};

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
