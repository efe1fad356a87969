// The implant catalogue as an XML document (adapter kind 8): a manufacturer's catalogue is read
// into the catalogue data set, the manufacturers alone are read to decide on updates, and the
// user-made implants are written out for export.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataaccess/adapters/DataAdapter.h"

class TiXmlDocument;
class TiXmlElement;

namespace ZenaraDental {
namespace DataModule {

class ImplantBrandDataRow;
class ImplantCatalogueDataSet;
class ImplantManufacturerDataRow;
class ImplantModelDataRow;

namespace DataAdapterModule {
namespace XmlCodecModule {

// The most a catalogue file may hold (a catalogue is a few megabytes): as much as one server text
// may hold. Every catalogue the implant library reads, from a file or an archive, is bounded by
// it; a file past it is refused by its size, unread.
constexpr uint64_t kMaxCatalogueFileBytes = 16ull << 20;

class ImplantXmlDataAdapter : public DataAdapter {
 public:
  // The source is a whole XML document or the path of a file; for writing, the file to write.
  explicit ImplantXmlDataAdapter(std::string source);
  ~ImplantXmlDataAdapter() override;

  static DataAdapter* Make(const std::string& source);

  // Reads the whole catalogue into a catalogue data set. On failure the data set is emptied.
  bool Fill(DataSet& dataSet) override;
  using DataAdapter::Fill;
  // Reads only the manufacturers, each added once.
  bool FillManufacturers(DataSet& dataSet);
  // Writes the data set's user-made implants, with their brands and manufacturers, to a new
  // document saved at the source path.
  bool Update(DataSet& dataSet) override;
  // Writes one user-made implant with its brand and manufacturer to a new document saved at
  // the source path; a system implant is not written (true).
  bool UpdateModifiedRow(DataRow* row) override;
  virtual void CloseDocument();

  const std::string& GetSource() const { return m_source; }
  bool IsSystem() const { return m_system; }

 private:
  enum class OpenMode { Open = 0, Create = 1 };

  bool OpenDocument(OpenMode mode);
  bool SaveDocument(OpenMode mode);
  bool AcceptRoot(TiXmlElement* root);

  void ReadManufacturer(const TiXmlElement& element, ImplantManufacturerDataRow& row) const;
  void ReadBrand(const TiXmlElement& element, ImplantBrandDataRow& row) const;
  void ReadImplant(const TiXmlElement& element, ImplantModelDataRow& row) const;
  bool AddImplantRows(ImplantCatalogueDataSet& dataSet, ImplantManufacturerDataRow* manufacturer,
                      ImplantBrandDataRow* brand, ImplantModelDataRow* model);

  bool WriteManufacturer(const ImplantManufacturerDataRow& row);
  bool WriteBrand(const ImplantBrandDataRow& row);
  bool WriteImplant(const ImplantModelDataRow& row);

  std::string m_source;
  std::unique_ptr<TiXmlDocument> m_document;
  // Into the document, not owned.
  TiXmlElement* m_root = nullptr;
  TiXmlElement* m_implant = nullptr;
  TiXmlElement* m_brand = nullptr;
  TiXmlElement* m_manufacturer = nullptr;
  // Set by an open whose root has a positive "issystem"; never cleared by a later open.
  bool m_system = false;
};

}  // namespace XmlCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
