// The program's XML documents: a TinyXML document born with the program's header (declaration,
// a comment naming the document type, and the root element "zedidu" with its type and version).
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <string>

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

// Document types 0 to 9; any other number reads as 0.
std::string GetXmlDocumentTypeDescription(int32_t type);
// In small letters, as written into documents.
std::string GetXmlDocumentTypeName(int32_t type);
std::string GetXmlDocumentTypeVersion(int32_t type);

class ZediduTiXmlDocument : public TiXmlDocument {
 public:
  // A new document of that type with the program's header.
  explicit ZediduTiXmlDocument(int32_t type);
  // The file at the path, loaded at once within the bound of the program's own documents
  // (kMaxProgramXmlBytes); a file that cannot be read or parsed leaves no children and the error
  // flag set, and says why in `refusal` when given (TinyXML's error text cannot tell a file too
  // large from one that is not there).
  explicit ZediduTiXmlDocument(const std::string& path, std::string* refusal = nullptr);
  ~ZediduTiXmlDocument() override = default;

  // The whole document, four spaces of indent per level and "\n" after each line.
  void ToString(std::string& out) const;
  TiXmlElement* Root() { return FirstChildElement(); }
};

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
