/*
 * Moves an implant catalogue between an XML document and the rows of an ImplantCatalogueDataSet.
 * Reading goes through OpenDocument, which parses the source and checks the root, then walks
 * manufacturer, brand and implant elements in nested ForEachChild calls; a false from one level
 * ends the walk and empties the data set. Writing builds a new document in memory, where each
 * Write method hangs its element under the one left in m_root, m_manufacturer or m_brand, so the
 * order must be manufacturer, brand, implant. The file is written only in SaveDocument, as the
 * last step.
 */
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/RegularFile.h"
#include "common/XmlText.h"
#include "dataaccess/storefiles/StoreFiles.h"
#include "dataaccess/xmlcodec/ImplantCatalogueDataSet.h"
#include "dataaccess/xmlcodec/XmlNumbers.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace XmlCodecModule {

namespace {

const char kRootName[] = "zedidu";
const char kLegacyRootName[] = "implantfile";
const char kRootType[] = "implantlibrary";
const char kRootVersion[] = "1.0";
const char kSystemAttribute[] = "issystem";
const char kManufacturerElement[] = "manufacturer";
const char kBrand[] = "brand";
const char kImplant[] = "implant";

bool IsNamed(const TiXmlElement& element, const char* name) {
  return std::strcmp(element.Value(), name) == 0;
}

// The children of `parent` named `name`, in document order.
template <typename Visit>
bool ForEachChild(const TiXmlElement& parent, const char* name, Visit&& visit) {
  for (const TiXmlElement* child = parent.FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    // A false from visit stops the walk at once and becomes the result, which is how a failure
    // deep in nested walks reaches Fill. A parent without a matching child gives true.
    if (IsNamed(*child, name) && !visit(*child)) return false;
  }
  return true;
}

// An absent attribute leaves the value and its presence flag as they were. An attribute that is
// there but empty counts as present.
void ReadText(const TiXmlElement& element, const char* name, WStringDataType& value) {
  const char* text = element.Attribute(name);
  if (text == nullptr) return;
  value.SetValue(text);
  value.SetPresent(true);
}

// Unlike ReadText, this marks the value present either way, so a row has a version and a status
// even when the file names none.
void ReadTextOr(const TiXmlElement& element, const char* name, const char* fallback,
                WStringDataType& value) {
  const char* text = element.Attribute(name);
  value.SetValue(text != nullptr ? text : fallback);
  value.SetPresent(true);
}

void ReadUid(const TiXmlElement& element, UIDDataType& value) {
  const char* text = element.Attribute("id");
  if (text == nullptr) return;
  value.Assign(text);
  value.SetPresent(true);
}

// Only an attribute that reads as an integer sets the value, reduced to its low 8 bits.
void ReadColour(const TiXmlElement& element, const char* name, CoreDataType<unsigned char>& value) {
  int number = 0;
  if (element.QueryIntAttribute(name, &number) != TIXML_SUCCESS) return;
  // Numbers outside 0 to 255 wrap and are not refused: 300 (0x12C) gives 44 (0x2C), and -1 gives
  // 255.
  value = static_cast<unsigned char>(static_cast<unsigned int>(number) & 0xFFu);
  value.SetPresent(true);
}

// Minus one, the default, stands for "no dimension": an explicit -1 counts as absent too.
void ReadDimension(const TiXmlElement& element, const char* name, NumberDataType<double>& value) {
  const double number = GetDoubleAttribute(&element, name, -1.0);
  // Only exactly -1 is dropped; 0 or another negative number is stored and marked present.
  if (number == -1.0) return;
  value = number;
  value.SetPresent(true);
}

void ReadScale(const TiXmlElement& element, const char* name, NumberDataType<double>& value) {
  // A missing scale is stored as 0 and marked present, where a missing dimension stays absent, so
  // a user of the row cannot tell a missing scale from a written 0.
  value = GetDoubleAttribute(&element, name, 0.0);
  value.SetPresent(true);
}

std::string Utf8(const WStringDataType& value) {
  return value.GetEncodedValue(TextEncoding::Utf8);
}

void SetColour(TiXmlElement& element, const char* name, const CoreDataType<unsigned char>& value) {
  element.SetAttribute(name, static_cast<int>(value.GetValue()));
}

// Rows come out of the data set's collections in no stable order; files are written sorted by
// name, then identifier, so that the same catalogue always gives the same file.
template <typename Row>
std::vector<Row*> SortedRows(const DataCollection<Row*>& rows) {
  // The pointers are copied, so sorting leaves the data set's own collection in its order.
  std::vector<Row*> sorted(rows.begin(), rows.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Row* a, const Row* b) {
    // Names compare byte by byte in UTF-8, with no language rules: "Z" (0x5A) comes before "a"
    // (0x61). Rows equal in name and identifier keep the collection's order, as the sort is
    // stable.
    const std::string nameA = Utf8(a->name);
    const std::string nameB = Utf8(b->name);
    if (nameA != nameB) return nameA < nameB;
    return a->identifier.GetValue() < b->identifier.GetValue();
  });
  return sorted;
}

// Checks the kind first and the class second; null tells the callers to refuse the data set
// without changing it.
ImplantCatalogueDataSet* AsCatalogue(DataSet& dataSet) {
  if (dataSet.GetKind() != DataSetKind::ImplantCatalogue) return nullptr;
  return dynamic_cast<ImplantCatalogueDataSet*>(&dataSet);
}

// Tells document text from a file path by the first character after an optional UTF-8 byte order
// mark and white space: "  <zedidu" is a document, "data/a.xml" is a path. Text with nothing but
// blanks counts as a path.
bool LooksLikeXmlText(const std::string& text) {
  std::size_t at = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
  at = text.find_first_not_of(" \t\r\n", at);
  return at != std::string::npos && text[at] == '<';
}

}  // namespace

ImplantXmlDataAdapter::ImplantXmlDataAdapter(std::string source) : m_source(std::move(source)) {}

// Defined here and not in the header, where TiXmlDocument is only declared: unique_ptr needs the
// complete type to delete the document.
ImplantXmlDataAdapter::~ImplantXmlDataAdapter() = default;

DataAdapter* ImplantXmlDataAdapter::Make(const std::string& source) {
  return new ImplantXmlDataAdapter(source);
}

// The element pointers lead into the document, so they are cleared together with it. OpenDocument
// calls this first, so no pointer into an earlier document is left to write through.
void ImplantXmlDataAdapter::CloseDocument() {
  m_document.reset();
  m_root = m_implant = m_brand = m_manufacturer = nullptr;
}

// Takes null, so OpenDocument can pass a lookup result straight in. An issystem that is missing,
// not an integer, zero or negative does not change m_system.
bool ImplantXmlDataAdapter::AcceptRoot(TiXmlElement* root) {
  if (root == nullptr) return false;
  m_root = root;
  int system = 0;
  if (root->QueryIntAttribute(kSystemAttribute, &system) == TIXML_SUCCESS && system > 0)
    m_system = true;
  return true;
}

// On success m_root points at the root that the reading and writing steps start from. Create only
// builds a declaration and an empty root in memory, so a path that cannot be written shows up
// first in SaveDocument.
bool ImplantXmlDataAdapter::OpenDocument(OpenMode mode) {
  CloseDocument();
  m_error.Reset();
  m_document = std::make_unique<TiXmlDocument>();
  if (mode == OpenMode::Create) {
    m_document->SetValue(m_source);
    // LinkEndChild hands the node over to the document, which deletes it in the end.
    m_document->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", "yes"));
    auto* root = new TiXmlElement(kRootName);
    root->SetAttribute("type", kRootType);
    root->SetAttribute("version", kRootVersion);
    m_root = root;
    m_document->LinkEndChild(root);
    return true;
  }
  // A whole document is parsed; any other text names a file.
  if (LooksLikeXmlText(m_source)) {
    ParseXmlText(*m_document, m_source, TIXML_ENCODING_UTF8);
  } else {
    std::string bytes;
    const WholeFileRead read = ReadRegularFile(m_source, bytes, kMaxCatalogueFileBytes);
    // Only the size limit sets m_error here. When nothing is read, nothing is parsed either: the
    // document stays empty, the root lookups below find nothing and the open fails.
    if (read.TooLarge())
      m_error.Set(DataAdapterErrorCode::FillRefused, 0,
                  m_source + " holds " + std::to_string(read.size) + " bytes, more than the " +
                      std::to_string(kMaxCatalogueFileBytes) +
                      " bytes a catalogue may hold: it is not read");
    if (read) ParseXmlText(*m_document, bytes, TIXML_ENCODING_UTF8);
  }
  if (m_document->Error()) return false;
  // The legacy root is tried first and skips the type and version checks. AcceptRoot answers false
  // for null, so a document without one goes on to the current root name.
  if (AcceptRoot(m_document->FirstChildElement(kLegacyRootName))) return true;
  TiXmlElement* root = m_document->FirstChildElement(kRootName);
  if (root == nullptr) return false;
  const char* type = root->Attribute("type");
  const char* version = root->Attribute("version");
  // Both attributes must be there and match as text: "1.0" is accepted, "1" is not. The null tests
  // have to come before strcmp, which cannot take null.
  if (type == nullptr || version == nullptr || std::strcmp(type, kRootType) != 0 ||
      std::strcmp(version, kRootVersion) != 0)
    return false;
  return AcceptRoot(root);
}

// Only a document opened for Create may be saved. The text is printed in full before the file is
// replaced, so a failed print leaves the file as it was.
bool ImplantXmlDataAdapter::SaveDocument(OpenMode mode) {
  if (mode != OpenMode::Create || !m_document) return false;
  std::string text;
  return PrintXmlText(*m_document, text, "  ") && WriteFileReplacing(m_source, text);
}

void ImplantXmlDataAdapter::ReadManufacturer(const TiXmlElement& element,
                                             ImplantManufacturerDataRow& row) const {
  // Runs before the attributes are read, because ReadUid and ReadText do not touch a value whose
  // attribute is missing.
  row.Dispose(true);
  ReadUid(element, row.identifier);
  ReadText(element, "name", row.name);
  ReadText(element, "version", row.version);
}

void ImplantXmlDataAdapter::ReadBrand(const TiXmlElement& element, ImplantBrandDataRow& row) const {
  row.Dispose(true);
  ReadUid(element, row.identifier);
  ReadText(element, "name", row.name);
  // Each colour part is read by itself, so a row can end up with red present and green or blue
  // absent.
  ReadColour(element, "r", row.red);
  ReadColour(element, "g", row.green);
  ReadColour(element, "b", row.blue);
  ReadText(element, "model", row.model);
}

void ImplantXmlDataAdapter::ReadImplant(const TiXmlElement& element,
                                        ImplantModelDataRow& row) const {
  row.Dispose(true);
  ReadUid(element, row.identifier);
  ReadText(element, "name", row.name);
  ReadDimension(element, "upperdiameter", row.upperDiameter);
  ReadDimension(element, "lowerdiameter", row.lowerDiameter);
  // WriteImplant spells the attribute the same way. The two must stay equal, or lengths in
  // existing files would no longer be found.
  ReadDimension(element, "lenght", row.length);
  ReadColour(element, "r", row.red);
  ReadColour(element, "g", row.green);
  ReadColour(element, "b", row.blue);
  ReadText(element, "model", row.model);
  ReadScale(element, "sx", row.scaleX);
  ReadScale(element, "sy", row.scaleY);
  ReadScale(element, "sz", row.scaleZ);
  // The flag comes from the root, not from the implant element, and WriteImplant later skips the
  // rows that carry it.
  row.isSystem = m_system;
  row.isSystem.SetPresent(true);
  ReadTextOr(element, "version", "0", row.version);
  ReadTextOr(element, "status", "new", row.status);
}

// Runs once for each implant, with the same manufacturer and brand rows for all implants of one
// brand element: the first call adds them, later calls find them. A row already in the data set
// takes the place of the one just read, so elements that stand for the same manufacturer are
// joined. During Fill, a manufacturer or brand without implants is not added, as nothing calls
// this for it.
bool ImplantXmlDataAdapter::AddImplantRows(ImplantCatalogueDataSet& dataSet,
                                           ImplantManufacturerDataRow* manufacturer,
                                           ImplantBrandDataRow* brand, ImplantModelDataRow* model) {
  ImplantManufacturerDataRow* usedManufacturer = nullptr;
  if (!dataSet.FindManufacturer(manufacturer, usedManufacturer)) {
    if (!dataSet.AddManufacturer(manufacturer)) return false;
    usedManufacturer = manufacturer;
  }
  ImplantBrandDataRow* usedBrand = nullptr;
  if (!dataSet.FindBrand(usedManufacturer, brand, usedBrand)) {
    if (!dataSet.AddBrand(usedManufacturer, brand)) return false;
    usedBrand = brand;
  }
  // The same implant twice under one brand spoils the whole catalogue.
  ImplantModelDataRow* existing = nullptr;
  if (dataSet.FindModel(usedBrand, model, existing)) return false;
  return dataSet.AddModel(usedBrand, model);
}

bool ImplantXmlDataAdapter::Fill(DataSet& dataSet) {
  // A data set of another kind is refused untouched: its rows are not the catalogue's to drop.
  ImplantCatalogueDataSet* catalogue = AsCatalogue(dataSet);
  if (catalogue == nullptr) return false;
  bool ok = OpenDocument(OpenMode::Open);
  if (ok) {
    ok = ForEachChild(*m_root, kManufacturerElement, [&](const TiXmlElement& manufacturerElement) {
      ImplantManufacturerDataRow* manufacturer = catalogue->NewManufacturerRow();
      if (manufacturer == nullptr) return false;
      ReadManufacturer(manufacturerElement, *manufacturer);
      return ForEachChild(manufacturerElement, kBrand, [&](const TiXmlElement& brandElement) {
        ImplantBrandDataRow* brand = catalogue->NewBrandRow();
        if (brand == nullptr) return false;
        ReadBrand(brandElement, *brand);
        return ForEachChild(brandElement, kImplant, [&](const TiXmlElement& implantElement) {
          ImplantModelDataRow* model = catalogue->NewModelRow();
          if (model == nullptr) return false;
          ReadImplant(implantElement, *model);
          return AddImplantRows(*catalogue, manufacturer, brand, model);
        });
      });
    });
  }
  // This also drops the implants added before the failing element, so the caller gets the whole
  // catalogue or nothing.
  if (!ok) catalogue->DeleteRows();
  return ok;
}

bool ImplantXmlDataAdapter::FillManufacturers(DataSet& dataSet) {
  ImplantCatalogueDataSet* catalogue = AsCatalogue(dataSet);
  if (catalogue == nullptr) return false;
  bool ok = OpenDocument(OpenMode::Open);
  if (ok) {
    ok = ForEachChild(*m_root, kManufacturerElement, [&](const TiXmlElement& element) {
      ImplantManufacturerDataRow* manufacturer = catalogue->NewManufacturerRow();
      if (manufacturer == nullptr) return false;
      ReadManufacturer(element, *manufacturer);
      ImplantManufacturerDataRow* existing = nullptr;
      // A repeat is skipped with true, which keeps the walk going; false would end it and empty
      // the data set.
      if (catalogue->FindManufacturer(manufacturer, existing)) return true;
      return catalogue->AddManufacturer(manufacturer);
    });
  }
  if (!ok) catalogue->DeleteRows();
  return ok;
}

// The new element becomes the parent for the WriteBrand calls that follow. m_brand still points at
// the previous manufacturer's last brand, so WriteBrand must run before the next WriteImplant.
bool ImplantXmlDataAdapter::WriteManufacturer(const ImplantManufacturerDataRow& row) {
  if (m_root == nullptr) return false;
  auto* element = new TiXmlElement(kManufacturerElement);
  element->SetAttribute("id", row.identifier.GetValue());
  element->SetAttribute("name", Utf8(row.name));
  element->SetAttribute("version", Utf8(row.version));
  m_root->LinkEndChild(element);
  m_manufacturer = element;
  return true;
}

bool ImplantXmlDataAdapter::WriteBrand(const ImplantBrandDataRow& row) {
  if (m_manufacturer == nullptr) return false;
  auto* element = new TiXmlElement(kBrand);
  element->SetAttribute("id", row.identifier.GetValue());
  element->SetAttribute("name", Utf8(row.name));
  SetColour(*element, "r", row.red);
  SetColour(*element, "g", row.green);
  SetColour(*element, "b", row.blue);
  element->SetAttribute("model", Utf8(row.model));
  m_manufacturer->LinkEndChild(element);
  m_brand = element;
  return true;
}

bool ImplantXmlDataAdapter::WriteImplant(const ImplantModelDataRow& row) {
  // Tested before m_brand: a system implant is skipped as a success, so it does not stop the
  // export of the others.
  if (row.isSystem.GetValue()) return true;
  if (m_brand == nullptr) return false;
  auto* element = new TiXmlElement(kImplant);
  element->SetAttribute("id", row.identifier.GetValue());
  element->SetAttribute("name", Utf8(row.name));
  SetDoubleAttribute(element, "upperdiameter", row.upperDiameter.GetValue());
  SetDoubleAttribute(element, "lowerdiameter", row.lowerDiameter.GetValue());
  SetDoubleAttribute(element, "lenght", row.length.GetValue());
  SetColour(*element, "r", row.red);
  SetColour(*element, "g", row.green);
  SetColour(*element, "b", row.blue);
  element->SetAttribute("model", Utf8(row.model));
  SetDoubleAttribute(element, "sx", row.scaleX.GetValue());
  SetDoubleAttribute(element, "sy", row.scaleY.GetValue());
  SetDoubleAttribute(element, "sz", row.scaleZ.GetValue());
  element->SetAttribute("version", Utf8(row.version));
  element->SetAttribute("status", Utf8(row.status));
  m_brand->LinkEndChild(element);
  m_implant = element;
  return true;
}

bool ImplantXmlDataAdapter::Update(DataSet& dataSet) {
  ImplantCatalogueDataSet* catalogue = AsCatalogue(dataSet);
  if (catalogue == nullptr || !OpenDocument(OpenMode::Create)) return false;
  ImplantManufacturerCollection manufacturers;
  if (!catalogue->GetManufacturers(manufacturers)) return false;
  for (ImplantManufacturerDataRow* manufacturer : SortedRows(manufacturers)) {
    // Without this test a manufacturer that has only system implants would be written with no
    // implant under it.
    if (!catalogue->ManufacturerHasUserImplants(manufacturer)) continue;
    ImplantBrandCollection brands;
    if (!catalogue->GetBrands(manufacturer, brands) || !WriteManufacturer(*manufacturer))
      return false;
    for (ImplantBrandDataRow* brand : SortedRows(brands)) {
      ImplantModelCollection models;
      if (!catalogue->GetModels(brand, models) || !WriteBrand(*brand)) return false;
      for (ImplantModelDataRow* model : SortedRows(models))
        if (!WriteImplant(*model)) return false;
    }
  }
  // Everything up to here was built in memory, so a false above leaves the file at the source path
  // unchanged.
  return SaveDocument(OpenMode::Create);
}

bool ImplantXmlDataAdapter::UpdateModifiedRow(DataRow* row) {
  auto* model = dynamic_cast<ImplantModelDataRow*>(row);
  if (model == nullptr) return false;
  // Answered before OpenDocument, so a system row neither builds a document nor replaces the file.
  if (model->isSystem.GetValue()) return true;
  if (!OpenDocument(OpenMode::Create)) return false;
  ImplantCatalogueDataSet* catalogue = ImplantCatalogueDataSet::GetDataSetOfRow(model);
  if (catalogue == nullptr) return false;
  ImplantBrandDataRow* brand = nullptr;
  ImplantManufacturerDataRow* manufacturer = nullptr;
  // Both parents must be found before anything is written, since the implant element can only hang
  // under a brand and the brand under a manufacturer.
  if (!catalogue->GetBrandOfModel(model, brand) ||
      !catalogue->GetManufacturerOfBrand(brand, manufacturer))
    return false;
  if (!WriteManufacturer(*manufacturer) || !WriteBrand(*brand) || !WriteImplant(*model))
    return false;
  return SaveDocument(OpenMode::Create);
}

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
