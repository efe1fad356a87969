/*
 * Keeps the implant database and the rows shown from it in step. Records travel both ways as
 * sImplant: a selection fills m_dataSet through ImplantDataSetDest, and FillRecord turns a model
 * row and its parents back into a record for the database. ImportCatalogue writes a whole
 * catalogue in one transaction and changes the shown rows only after the commit. Several methods
 * call one another while holding the lock, so it must let the same thread in again.
 */
#include "implants/DataBaseManager.h"

#include <utility>
#include <vector>

#include "appcore/text/StringHelpers.h"
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "implants/ImplantDataSet.h"
#include "implants/ImplantLog.h"
#include "implants/database/ImplantLibraryDataBase.h"

namespace ZenaraDental {

using namespace DataModule;
using ImplantLibraryCustom::CustomModel;

namespace {

std::wstring Widen(const std::string& text) { return ToWxString(text).ToStdWstring(); }

std::string Text(const WStringDataType& value) { return value.GetValue(); }

// Keeps the low byte of each colour, so 300 is stored as 44. Ownership of the custom part passes
// to the set, and the result is false when the set refuses the implant.
bool AddToDataSet(ImplantDataSet& dataSet, const sImplant& implant) {
  auto custom = std::make_unique<CustomModel>(implant.favorite, Widen(implant.insertTime),
                                              Widen(implant.updateTime));
  return dataSet.AddImplant(
      WStringDataType(implant.manufacturerName), WStringDataType(implant.brandName),
      WStringDataType(implant.modelName), WStringDataType(implant.templateName), implant.isSystem,
      implant.length, implant.diameter, implant.apicalDiameter,
      static_cast<unsigned char>(implant.red & 0xff),
      static_cast<unsigned char>(implant.green & 0xff),
      static_cast<unsigned char>(implant.blue & 0xff), std::move(custom));
}

// Passing true makes a filter that ignores its fields, as SelectAllImplants uses it. Switching
// isSystem back on with the value false leaves just the implants that are not system ones.
sImplantFilter PersonalFilter() {
  sImplantFilter filter(true);
  filter.ignoreIsSystem = false;
  filter.isSystem = false;
  return filter;
}

// Needs all three levels because a model row does not hold the names above it. upperDiameter
// becomes the diameter and lowerDiameter the apical one, a mapping that CopyImplantIntoRow
// reverses.
void FillRecord(const ImplantManufacturerDataRow& manufacturer, const ImplantBrandDataRow& brand,
                const ImplantModelDataRow& model, sImplant& implant) {
  implant.manufacturerName = Text(manufacturer.name);
  implant.manufacturerCustomData = Text(manufacturer.version);
  if (implant.manufacturerCustomData.empty()) implant.manufacturerCustomData = "0";
  implant.brandName = Text(brand.name);
  implant.modelName = Text(model.name);
  implant.templateName = Text(model.model);
  implant.version = Text(model.version);
  implant.length = model.length.GetValue();
  implant.diameter = model.upperDiameter.GetValue();
  implant.apicalDiameter = model.lowerDiameter.GetValue();
  implant.red = model.red.GetValue();
  implant.green = model.green.GetValue();
  implant.blue = model.blue.GetValue();
  implant.isSystem = model.isSystem.GetValue();
  // Not read from the row, but reset so that a record used before carries nothing over.
  implant.favorite = false;
  implant.insertTime.clear();
  implant.updateTime.clear();
}

}  // namespace

bool CDataBaseManager::ImplantDataSetDest::Add(const sImplant& implant) {
  return m_dataSet != nullptr && AddToDataSet(*m_dataSet, implant);
}

void CDataBaseManager::ImplantDataSetDest::Clear() {
  if (m_dataSet != nullptr) m_dataSet->DeleteTables();
}

CDataBaseManager::CDataBaseManager() : m_dataSet(std::make_unique<ImplantDataSet>()) {}

CDataBaseManager::~CDataBaseManager() = default;

// The pointer is stored without ownership, so the database must outlive its use here or be
// replaced by null, which the other methods test for. Rows already in m_dataSet stay as they are.
void CDataBaseManager::SetDataBase(InterfaceDataBase* database) {
  Lock lock = LockDatabase();
  m_database = database;
}

uint64_t CDataBaseManager::CountImplants(const sImplantFilter& filter) {
  Lock lock = LockDatabase();
  return m_database != nullptr ? m_database->CountImplants(filter) : 0u;
}

uint64_t CDataBaseManager::CountImplantsInRange(const sImplantFilter& lower,
                                                const sImplantFilter& upper) {
  Lock lock = LockDatabase();
  return m_database != nullptr ? m_database->CountImplantsInRange(lower, upper) : 0u;
}

// Climbs from the model to its brand and then to its manufacturer in the set that holds the row. A
// missing link gives false before anything is written to implant.
bool CDataBaseManager::ImplantFromRow(ImplantModelDataRow* row, sImplant& implant) {
  ImplantCatalogueDataSet* dataSet = ImplantCatalogueDataSet::GetDataSetOfRow(row);
  ImplantBrandDataRow* brand = nullptr;
  ImplantManufacturerDataRow* manufacturer = nullptr;
  if (dataSet == nullptr || !dataSet->GetBrandOfModel(row, brand) ||
      !dataSet->GetManufacturerOfBrand(brand, manufacturer))
    return false;
  FillRecord(*manufacturer, *brand, *row, implant);
  return true;
}

// Parses into a local set before ImportCatalogue takes the lock, so a file that cannot be read
// changes nothing.
bool CDataBaseManager::ReadCatalogueFile(const std::string& path) {
  ImplantDataSet catalogue;
  DataAdapterModule::XmlCodecModule::ImplantXmlDataAdapter adapter(path);
  if (!adapter.Fill(catalogue)) {
    const std::string& why = adapter.GetError().GetText();
    ZD_IMPLANT_ERROR("DATABASEMANAGER::cannot read implant xml catalog" +
                     (why.empty() ? std::string() : ": " + why));
    return false;
  }
  return ImportCatalogue(catalogue);
}

// Writes each model by its status, collects the changes the database accepted and applies them to
// the shown rows at the end. It returns false when a statement is refused, a level of the
// catalogue cannot be read or the commit fails. The refusal is reset first and filled only when a
// statement was refused, so after other failures it stays blank.
bool CDataBaseManager::ImportCatalogue(ImplantDataSet& catalogue, sRefusal* refusal) {
  Lock lock = LockDatabase();
  if (refusal != nullptr) *refusal = sRefusal();
  if (m_database == nullptr) {
    ZD_IMPLANT_ERROR("DATABASEMANAGER::cannot find a database");
    return false;
  }
  // The catalogue goes in whole or not at all: at the first statement the file cannot take
  // (the disk full) the import stops and is undone; SQLite may already have undone the
  // transaction, and whatever ran after it would be kept statement by statement.
  const uint64_t refusedBefore = m_database->CountRefusedStatements();
  // Compares with the count from before the transaction, so earlier refusals do not matter: 7
  // before and 7 now means none, 8 means one was refused here.
  const auto refused = [&] { return m_database->CountRefusedStatements() != refusedBefore; };
  // The implants shown follow the file: their rows change only once the file took the catalogue.
  enum class Change { Add, Remove, Copy };
  std::vector<std::pair<Change, sImplant>> changes;
  // If the transaction does not start, the manufacturers are not even read and the loop has
  // nothing to write.
  bool result = m_database->BeginTransaction();
  try {
    ImplantManufacturerCollection manufacturers;
    result = result && catalogue.GetManufacturers(manufacturers);
    for (ImplantManufacturerDataRow* manufacturer : manufacturers) {
      if (!result) break;
      ImplantBrandCollection brands;
      result = catalogue.GetBrands(manufacturer, brands);
      for (ImplantBrandDataRow* brand : brands) {
        if (!result) break;
        ImplantModelCollection models;
        result = catalogue.GetModels(brand, models);
        for (ImplantModelDataRow* model : models) {
          sImplant implant;
          FillRecord(*manufacturer, *brand, *model, implant);
          // Any status other than delete and update, an empty one included, is taken as an add.
          const std::string status = Text(model->status);
          if (status == "delete") {
            if (m_database->DeleteImplant(implant, true)) changes.emplace_back(Change::Remove, implant);
          } else if (status == "update") {
            if (m_database->UpdateImplant(implant))
              changes.emplace_back(Change::Copy, implant);
            else
              ZD_IMPLANT_ERROR("DATABASEMANAGER::cannot update implant in data base");
          } else if (m_database->AddImplant(implant)) {
            changes.emplace_back(Change::Add, implant);
          } else {
            ZD_IMPLANT_ERROR("DATABASEMANAGER::cannot add implant in data base");
          }
          // A false return above does not stop the import by itself; a refused statement does. The
          // break leaves this loop, and the tests of result end the outer two.
          if (refused()) {
            result = false;
            break;
          }
        }
      }
      // A catalogue that deleted the manufacturer's last model leaves no version to record.
      std::string installed;
      if (result &&
          !m_database->SetManufacturerCustomData(Text(manufacturer->name),
                                                 Text(manufacturer->version)) &&
          m_database->GetManufacturerCustomData(Text(manufacturer->name), installed))
        result = false;
      if (refused()) result = false;
    }
  } catch (...) {
    // A failure thrown half-way undoes the catalogue: the connection is not left inside a
    // transaction that nothing would ever end.
    m_database->RollbackTransaction();
    throw;
  }
  // The tests run from left to right, so the commit is tried only when nothing has failed, and a
  // commit that fails is rolled back too.
  if (!result || refused() || !m_database->EndTransaction()) {
    m_database->RollbackTransaction();
    if (refused()) {
      const sRefusal why = m_database->GetLastRefusal();
      ZD_IMPLANT_ERROR("DATABASEMANAGER::the catalogue was not imported: " + why.message);
      if (refusal != nullptr) *refusal = why;
    }
    return false;
  }
  // Replays the accepted changes in order. A removed or updated model that is not among the shown
  // rows is passed over, and finding a row also proves that m_dataSet exists.
  for (const auto& [change, implant] : changes) {
    if (change == Change::Add) {
      // A model already shown (the catalogue imported before) is not added twice.
      if (m_dataSet == nullptr || !AddToDataSet(*m_dataSet, implant))
        ZD_IMPLANT_ERROR("DATABASEMANAGER::cannot add implant in data base");
    } else if (ImplantModelDataRow* row = FindModelRow(implant)) {
      if (change == Change::Remove)
        m_dataSet->RemoveRow(row);
      else
        CopyImplantIntoRow(row, implant);
    }
  }
  return true;
}

// The database goes first, so an implant it refuses is not shown.
bool CDataBaseManager::AddImplant(const sImplant& implant) {
  Lock lock = LockDatabase();
  if (m_database == nullptr || !m_database->AddImplant(implant)) return false;
  return m_dataSet != nullptr && AddToDataSet(*m_dataSet, implant);
}

// Walks down by name and stops at the first manufacturer and brand that match, so names are taken
// as unique within their parent. A model of the same name under another brand is not considered.
// The row returned still belongs to m_dataSet.
ImplantModelDataRow* CDataBaseManager::FindModelRow(const sImplant& implant) {
  Lock lock = LockDatabase();
  if (!m_dataSet) return nullptr;
  ImplantManufacturerCollection manufacturers;
  m_dataSet->GetManufacturers(manufacturers);
  for (ImplantManufacturerDataRow* manufacturer : manufacturers) {
    if (Text(manufacturer->name) != implant.manufacturerName) continue;
    ImplantBrandCollection brands;
    m_dataSet->GetBrands(manufacturer, brands);
    for (ImplantBrandDataRow* brand : brands) {
      if (Text(brand->name) != implant.brandName) continue;
      ImplantModelCollection models;
      m_dataSet->GetModels(brand, models);
      for (ImplantModelDataRow* model : models)
        if (Text(model->name) == implant.modelName) return model;
      return nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

void CDataBaseManager::CopyImplantIntoRow(ImplantModelDataRow* row, const sImplant& implant) {
  if (row == nullptr) return;
  Lock lock = LockDatabase();
  row->name.SetValue(implant.modelName);
  row->red = static_cast<unsigned char>(implant.red & 0xff);
  row->green = static_cast<unsigned char>(implant.green & 0xff);
  row->blue = static_cast<unsigned char>(implant.blue & 0xff);
  row->length = implant.length;
  row->lowerDiameter = implant.apicalDiameter;
  row->upperDiameter = implant.diameter;
  row->model.SetValue(implant.templateName);
  row->isSystem = implant.isSystem;
  row->version.SetValue(implant.version);
  // A CustomModel is updated in place, a row without an attached object gets a new one, and an
  // object of another type is left untouched.
  DataRowAttachedObject* attached = row->GetAttachedObject();
  if (auto* custom = dynamic_cast<CustomModel*>(attached)) {
    custom->favorite = implant.favorite;
    custom->insertTime = Widen(implant.insertTime);
    custom->updateTime = Widen(implant.updateTime);
  } else if (attached == nullptr) {
    row->SetAttachedObject(std::make_unique<CustomModel>(
        implant.favorite, Widen(implant.insertTime), Widen(implant.updateTime)));
  }
}

// Asks only the database to delete; the row itself stays in its set.
bool CDataBaseManager::DeleteImplantRow(ImplantModelDataRow* row) {
  Lock lock = LockDatabase();
  sImplant implant;
  if (m_database == nullptr || !ImplantFromRow(row, implant)) return false;
  return m_database->DeleteImplant(implant, false);
}

bool CDataBaseManager::SetFavorite(ImplantModelDataRow* row, bool favorite) {
  Lock lock = LockDatabase();
  sImplant implant;
  if (m_database == nullptr || !ImplantFromRow(row, implant)) return false;
  // Has to follow ImplantFromRow, which resets the flag to false through FillRecord.
  implant.favorite = favorite;
  return m_database->SetFavorite(implant);
}

// Loads into a temporary set, so the shown rows are not disturbed. Without a database that set
// stays empty and the answer is false.
bool CDataBaseManager::HasPersonalImplants() {
  ImplantDataSet personal;
  LoadPersonalImplants(personal);
  return personal.ManufacturerCount() > 0;
}

bool CDataBaseManager::LoadPersonalImplants(ImplantDataSet& dataSet) {
  Lock lock = LockDatabase();
  if (m_database == nullptr) return false;
  ImplantDataSetDest destination(&dataSet);
  return m_database->SelectImplantsInto(PersonalFilter(), destination, -1, -1);
}

ImplantDataSet* CDataBaseManager::SelectAllImplants(int64_t offset, int64_t limit) {
  return SelectImplants(sImplantFilter(true), offset, limit);
}

// Returns the one set the manager owns, so callers must not delete it, and pointers from earlier
// selections refer to the same set. Without a database it comes back with its present content.
ImplantDataSet* CDataBaseManager::SelectImplants(const sImplantFilter& filter, int64_t offset,
                                                 int64_t limit) {
  Lock lock = LockDatabase();
  if (!m_dataSet) return nullptr;
  if (m_database == nullptr) return m_dataSet.get();
  ImplantDataSetDest destination(m_dataSet.get());
  m_database->SelectImplantsInto(filter, destination, offset, limit);
  return m_dataSet.get();
}

// Follows the same rules as SelectImplants for ownership and for a database that is not set.
ImplantDataSet* CDataBaseManager::SelectImplantsInRange(const sImplantFilter& lower,
                                                        const sImplantFilter& upper,
                                                        int64_t offset, int64_t limit) {
  Lock lock = LockDatabase();
  if (!m_dataSet) return nullptr;
  if (m_database == nullptr) return m_dataSet.get();
  ImplantDataSetDest destination(m_dataSet.get());
  m_database->SelectImplantsInRangeInto(lower, upper, destination, offset, limit);
  return m_dataSet.get();
}

}  // namespace ZenaraDental
