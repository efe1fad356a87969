// The patient package (adapter kind 16): a zip file holding one instance with its patient,
// study, series and equipment, each as a small XML document, and for a grayscale presentation
// state its custom-data items as further entries.
#pragma once

#include <string>
#include <vector>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/zip/PackageMap.h"

namespace ZenaraDental {
namespace DataModule {
namespace DataAdapterModule {
namespace ZipModule {

class ZipDataAdapter : public DataAdapter {
 public:
  explicit ZipDataAdapter(const std::string& packagePath);
  ~ZipDataAdapter() override;

  static DataAdapter* Make(const std::string& packagePath);

  // Reads the package into the data set; `sopClass` not 0 is imposed, else the package's.
  bool Fill(DataSet& dataSet, DataRowCollection& rows, const int32_t* optionA,
            const int32_t* optionB, const int32_t* optionC, const int32_t* optionD,
            const int32_t* sopClass) override;
  // Writes the instance with its parent rows into the package at `target` (the entries the
  // adapter already holds stay unless replaced).
  bool WriteRow(DataRow* row, const std::string& target, const TransferSyntax::Enum* syntax,
                const std::vector<int32_t>* attributeIds) override;

  bool ReadCustomData(DataRow*, const std::string&) override { return false; }
  bool SelectChangedRows(DataSet&, DataRowCollection&) override { return false; }
  bool UpdateRow(DataRow*) override { return false; }
  bool UpdateModifiedRow(DataRow*) override { return false; }
  bool CreateDirectory(const int32_t&) override { return false; }
  bool WriteImage(DataRow*, const TransferSyntax::Enum*, const int32_t&) override { return false; }
  bool WriteRows(DataRowCollection&) override { return false; }

  const PackageMap& GetPackage() const { return m_package; }

 private:
  std::string m_path;
  ZipMap m_package;
};

}  // namespace ZipModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
