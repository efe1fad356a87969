// The element interface over a TinyXML node. The wrapper never deletes a node that is in a
// tree; an element it created and that was never linked is deleted with it.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "dataaccess/xmlcodec/IXmlElement.h"

class TiXmlNode;

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

class ZediduTiXmlElement : public XmlCodecModule::IXmlElement {
 public:
  // A new free element of that name.
  explicit ZediduTiXmlElement(const std::string& name);
  // Holds a node of a document (not owned); null makes every operation fail.
  explicit ZediduTiXmlElement(TiXmlNode* node);
  ~ZediduTiXmlElement() override;
  ZediduTiXmlElement(const ZediduTiXmlElement&) = delete;
  ZediduTiXmlElement& operator=(const ZediduTiXmlElement&) = delete;

  IXmlElement* CreateElement(const std::string& name) override;
  bool SetAttribute(const std::string& name, int32_t value) override;
  bool SetAttribute(const std::string& name, const std::string& value) override;
  bool LinkEndChild(IXmlElement* child) override;
  IXmlElement* IterateChildren(IXmlElement* previous) override;
  IXmlElement* FirstChild(const std::string& name) override;
  std::string GetName() const override;
  bool HasAttribute(const std::string& name, int32_t flag) const override;
  bool GetAttribute(const std::string& name, std::string& value) const override;
  bool ReplaceChild(const std::string& name, IXmlElement* replacement) override;

  TiXmlNode* GetNode() const { return m_node; }
  // Deletes a free element with its children; the wrapper then holds nothing.
  void DeleteElement();

 private:
  XmlCodecModule::IXmlElement* Keep(TiXmlNode* node);

  TiXmlNode* m_node = nullptr;
  bool m_ownsNode = false;
  std::deque<std::unique_ptr<ZediduTiXmlElement>> m_wrappers;
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
