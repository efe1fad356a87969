/*
 * Builds the program's XML documents, either new with a header chosen by type number or loaded
 * from a file, and prints them as text. The header's comment, type name and version come from one
 * row of a constant table, so they agree with each other. The document owns the nodes linked into
 * it and deletes them with itself.
 */
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"

#include <iterator>

#include "common/XmlText.h"
#include "dataaccess/xmlcodec/XmlNames.h"
#include "datamodel/StringUtils.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {

namespace {

struct DocumentType {
  const char* description;
  const char* name;
  const char* version;
};

// In the order of the document type numbers.
const DocumentType kDocumentTypes[] = {
    {"Unknown Zedidu XML document type", "Unknown", "0.0"},
    {"Acquisition SDK", "Acquisition", "1.0"},
    {"DICOM Store Request", "DicomStore", "1.0"},
    {"File Copy Request", "FileCopy", "1.0"},
    {"DICOM Server database", "DicomServers", "1.0"},
    {"File Repository database", "FileRepositories", "1.0"},
    {"Procedure Acquisition Mapping configuration file", "ProcedureAcquisitionMapping", "1.0"},
    {"Simple annotations associated to an image", "StandardAnnotations", "1.0"},
    {"2D image processings to be applied to an image", "Processings2D", "1.0"},
    {"Configuration of the Image Quality Control Software", "ImageQualityControl", "1.0"},
};

// Falls back to row 0 for a negative or too large number, so -1 and 10 both give the "Unknown"
// type with version "0.0".
const DocumentType& TypeRow(int32_t type) {
  return type >= 0 && type < static_cast<int32_t>(std::size(kDocumentTypes)) ? kDocumentTypes[type]
                                                                             : kDocumentTypes[0];
}

}  // namespace

std::string GetXmlDocumentTypeDescription(int32_t type) {
  return TypeRow(type).description;
}
std::string GetXmlDocumentTypeName(int32_t type) {
  return ToLower(TypeRow(type).name);
}
std::string GetXmlDocumentTypeVersion(int32_t type) {
  return TypeRow(type).version;
}

ZediduTiXmlDocument::ZediduTiXmlDocument(int32_t type) {
  // The declaration has to come first, as XML allows nothing before it. Root() still finds the
  // root element, because the declaration and the comment are not elements.
  LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
  LinkEndChild(new TiXmlComment(GetXmlDocumentTypeDescription(type).c_str()));
  auto* root = new TiXmlElement(XmlCodecModule::XmlTagName(XmlCodecModule::XmlTag::Zedidu));
  LinkEndChild(root);
  // Attribute ids 1 and 2 are "type" and "version": document type 2 gives a root with
  // type="dicomstore" and version="1.0".
  root->SetAttribute(XmlCodecModule::XmlAttributeName(1), GetXmlDocumentTypeName(type));
  root->SetAttribute(XmlCodecModule::XmlAttributeName(2), GetXmlDocumentTypeVersion(type));
}

ZediduTiXmlDocument::ZediduTiXmlDocument(const std::string& path, std::string* refusal)
    : TiXmlDocument(path) {
  // The parser leaves what it built before an error: a cut or damaged file would read as a
  // shorter good one. Such a document keeps its error flag and nothing else.
  if (!LoadXmlFile(*this, path, kMaxProgramXmlBytes, TIXML_DEFAULT_ENCODING, refusal)) Clear();
}

void ZediduTiXmlDocument::ToString(std::string& out) const {
  PrintXmlText(*this, out, "    ", "\n");
}

}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
