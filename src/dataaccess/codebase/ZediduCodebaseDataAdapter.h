// The legacy patient cards (adapter kind 12): the table PATIENTS of a folder read into the
// patient rows of a patient data set, and added, modified and deleted patient rows applied back
// to it.
#pragma once

#include <string>

#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/codebase/ZediduCodebaseDataConnection.h"

namespace ZenaraDental {
namespace DataModule {

class PatientDataRow;

namespace DataAdapterModule {
namespace CodebaseCodecModule {

class ZediduCodebaseDataAdapter : public DataAdapter {
 public:
  // The source is the folder that holds the table.
  explicit ZediduCodebaseDataAdapter(const std::string& folder);
  ~ZediduCodebaseDataAdapter() override;

  static DataAdapter* Make(const std::string& folder) {
    return new ZediduCodebaseDataAdapter(folder);
  }

  // Replaces the data set's content by the cards, in last-name, first-name order.
  bool Fill(DataSet& dataSet) override;
  using DataAdapter::Fill;
  // Inserts, updates or deletes the card of one patient row by its state.
  bool UpdateRow(DataRow* row) override;
  // Every patient row of a patient data set through UpdateRow, stopping at the first failure.
  bool Update(DataSet& dataSet) override;

  ZediduCodebaseDataConnection& GetCardConnection() { return m_cards; }

 private:
  bool Insert(PatientDataRow& row);
  bool Modify(PatientDataRow& row);
  bool Delete(PatientDataRow& row);

  ZediduCodebaseDataConnection m_cards;
  bool m_clearBeforeFill = true;
};

}  // namespace CodebaseCodecModule
}  // namespace DataAdapterModule
}  // namespace DataModule
}  // namespace ZenaraDental
