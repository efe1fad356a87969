/*
 * Holds the catalogue as three linked tables and keeps equal rows from being added twice. An add
 * first searches for an equal row, then puts the new one in its table and links it to its parent;
 * AddImplant does this for a whole manufacturer, brand and model path. Equality goes by identifier
 * when the searched row has one, otherwise by name, and for models with an empty name by
 * dimensions. A per-brand index speeds up the model search and must follow adds, removals and
 * clearing. While m_ready is false, the searches, adds and getters refuse.
 */
#include "implants/ImplantDataSet.h"

namespace ZenaraDental {
namespace DataModule {

namespace {

// The searched row alone decides how to compare. Once it has an identifier, its name is not looked
// at, even when the identifiers differ. With neither set it matches nothing.
template <typename Row>
bool SameRow(const Row& row, const Row& candidate) {
  if (!row.identifier.IsUnset()) return row.identifier.GetValue() == candidate.identifier.GetValue();
  if (!row.name.IsUnset()) return row.name.GetValue() == candidate.name.GetValue();
  return false;
}

// An unset name matches nothing, while a name that is set but empty falls back to the dimensions.
// Two unnamed models of length 10 and diameters 4 and 3 are therefore the same model.
bool SameModel(const ImplantModelDataRow& row, const ImplantModelDataRow& candidate) {
  if (!row.identifier.IsUnset()) return row.identifier.GetValue() == candidate.identifier.GetValue();
  if (row.name.IsUnset()) return false;
  if (!row.name.GetValue().empty()) return row.name.GetValue() == candidate.name.GetValue();
  return ImplantDataSet::SameDimensions(row, candidate);
}

}  // namespace

ImplantDataSet::ImplantDataSet() {
  m_manufacturers = new DataTableInterface<ImplantManufacturerDataRow>("Manufacturers");
  m_brands = new DataTableInterface<ImplantBrandDataRow>("Brands");
  m_models = new DataTableInterface<ImplantModelDataRow>("Models");
  bool ready = AddTable(m_manufacturers);
  // The call stands left of && so that this table is still added after an earlier one failed; the
  // other order would skip it.
  ready = AddTable(m_brands) && ready;
  ready = AddTable(m_models) && ready;
  m_manufacturerBrands = new OneToManyDataRelation(m_manufacturers, m_brands);
  m_brandModels = new OneToManyDataRelation(m_brands, m_models);
  ready = AddRelation(m_manufacturerBrands) && ready;
  ready = AddRelation(m_brandModels) && ready;
  // Set last, so a single failed table or relation leaves the whole set refusing work.
  m_ready = ready;
}

ImplantDataSet::~ImplantDataSet() = default;

ImplantManufacturerDataRow* ImplantDataSet::NewManufacturerRow() {
  return m_ready ? m_manufacturers->NewRow() : nullptr;
}
ImplantBrandDataRow* ImplantDataSet::NewBrandRow() { return m_ready ? m_brands->NewRow() : nullptr; }
ImplantModelDataRow* ImplantDataSet::NewModelRow() { return m_ready ? m_models->NewRow() : nullptr; }

// `found` is written only on success, so callers set it to null beforehand. The same holds for
// FindBrand and FindModel.
bool ImplantDataSet::FindManufacturer(ImplantManufacturerDataRow* row,
                                      ImplantManufacturerDataRow*& found) {
  if (!m_ready || row == nullptr) return false;
  for (DataRow* candidate : m_manufacturers->GetRows()) {
    auto* manufacturer = static_cast<ImplantManufacturerDataRow*>(candidate);
    if (SameRow(*row, *manufacturer)) {
      found = manufacturer;
      return true;
    }
  }
  return false;
}

// Only the brands linked to this manufacturer are searched, so two manufacturers may each have a
// brand of the same name.
bool ImplantDataSet::FindBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row,
                               ImplantBrandDataRow*& found) {
  if (!m_ready || row == nullptr) return false;
  ImplantBrandCollection brands;
  if (!m_manufacturerBrands->GetChildRows(manufacturer, brands)) return false;
  for (ImplantBrandDataRow* candidate : brands) {
    if (SameRow(*row, *candidate)) {
      found = candidate;
      return true;
    }
  }
  return false;
}

// RemoveRow marks the index stale, and the next search rebuilds it here from the relation for all
// brands at once. Between removals, AddModel keeps it current.
const std::vector<ImplantModelDataRow*>& ImplantDataSet::ModelsOf(ImplantBrandDataRow* brand) {
  if (!m_modelIndexValid) {
    m_modelIndex.clear();
    for (DataRow* candidate : m_brands->GetRows()) {
      ImplantModelCollection models;
      m_brandModels->GetChildRows(candidate, models);
      auto& list = m_modelIndex[candidate];
      list.assign(models.begin(), models.end());
    }
    m_modelIndexValid = true;
  }
  // A brand added after the last rebuild has no entry yet; operator[] gives it an empty list,
  // which is right for a brand without models.
  return m_modelIndex[brand];
}

bool ImplantDataSet::FindModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row,
                               ImplantModelDataRow*& found) {
  if (!m_ready || row == nullptr || brand == nullptr || !m_brands->Contains(brand)) return false;
  for (ImplantModelDataRow* candidate : ModelsOf(brand)) {
    // An indexed row counts only while the table still holds it.
    if (!m_models->Contains(candidate)) continue;
    if (SameModel(*row, *candidate)) {
      found = candidate;
      return true;
    }
  }
  return false;
}

// The row goes into the table first and is then linked. If linking fails it is taken out again, so
// no row stays behind that cannot be reached from a parent.
template <typename Row>
bool ImplantDataSet::AddLinked(DataTableInterface<Row>& table, DataRelation& relation,
                               DataRow* parent, Row* row) {
  if (!table.AddRow(row, GetAcceptOnAdd())) return false;
  if (relation.Link(parent, row)) return true;
  table.RemoveRow(row);
  return false;
}

bool ImplantDataSet::AddManufacturer(ImplantManufacturerDataRow* row) {
  ImplantManufacturerDataRow* found = nullptr;
  if (!m_ready || row == nullptr || FindManufacturer(row, found)) return false;
  return m_manufacturers->AddRow(row, GetAcceptOnAdd());
}

bool ImplantDataSet::AddBrand(ImplantManufacturerDataRow* manufacturer, ImplantBrandDataRow* row) {
  ImplantBrandDataRow* found = nullptr;
  if (!m_ready || row == nullptr || FindBrand(manufacturer, row, found)) return false;
  // The parent must already be in this set's table; a brand under a manufacturer row that was only
  // created, not added, is refused.
  if (manufacturer == nullptr || !m_manufacturers->Contains(manufacturer)) return false;
  return AddLinked(*m_brands, *m_manufacturerBrands, manufacturer, row);
}

bool ImplantDataSet::AddModel(ImplantBrandDataRow* brand, ImplantModelDataRow* row) {
  ImplantModelDataRow* found = nullptr;
  if (!m_ready || row == nullptr || FindModel(brand, row, found)) return false;
  if (brand == nullptr || !m_brands->Contains(brand)) return false;
  if (!AddLinked(*m_models, *m_brandModels, brand, row)) return false;
  // Done after linking succeeded, so the index does not list a refused row. A stale index is left
  // alone, because its rebuild will pick the row up from the relation.
  if (m_modelIndexValid) m_modelIndex[brand].push_back(row);
  return true;
}

bool ImplantDataSet::AddImplant(const WStringDataType& manufacturerName,
                                const WStringDataType& brandName,
                                const WStringDataType& modelName,
                                const WStringDataType& templateName, bool isSystem,
                                double length, double diameter, double apicalDiameter,
                                unsigned char red, unsigned char green, unsigned char blue,
                                std::unique_ptr<ImplantLibraryCustom::CustomModel> custom) {
  if (!m_ready) return false;
  // Manufacturer and brand are found by name: the new rows' own identifiers are set aside.
  ImplantManufacturerDataRow* manufacturer = m_manufacturers->NewRow();
  manufacturer->name = manufacturerName;
  const UIDDataType manufacturerUid = manufacturer->identifier;
  // With the identifier still set, SameRow would compare that and not get as far as the name.
  manufacturer->identifier.Reset();
  ImplantManufacturerDataRow* found = nullptr;
  if (FindManufacturer(manufacturer, found)) {
    manufacturer->Dispose(true);
    manufacturer = found;
  } else {
    // The identifier goes back before the add, so the stored row carries it.
    manufacturer->identifier = manufacturerUid;
    if (!AddManufacturer(manufacturer)) return false;
  }

  ImplantBrandDataRow* brand = m_brands->NewRow();
  brand->name = brandName;
  const UIDDataType brandUid = brand->identifier;
  brand->identifier.Reset();
  ImplantBrandDataRow* foundBrand = nullptr;
  if (FindBrand(manufacturer, brand, foundBrand)) {
    brand->Dispose(true);
    brand = foundBrand;
  } else {
    brand->identifier = brandUid;
    if (!AddBrand(manufacturer, brand)) return false;
  }

  ImplantModelDataRow* model = m_models->NewRow();
  model->name = modelName;
  model->model = templateName;
  model->isSystem = isSystem;
  model->length = length;
  model->upperDiameter = diameter;
  model->lowerDiameter = apicalDiameter;
  model->red = red;
  model->green = green;
  model->blue = blue;
  if (custom) model->SetAttachedObject(std::move(custom));
  const UIDDataType modelUid = model->identifier;
  model->identifier.Reset();
  ImplantModelDataRow* foundModel = nullptr;
  // An equal model under this brand stays as it is, and false tells the caller that nothing was
  // added. Adding the same implant twice gives one row.
  if (FindModel(brand, model, foundModel)) {
    model->Dispose(true);
    model->ReleaseAttachedObject();
    return false;
  }
  model->identifier = modelUid;
  return AddModel(brand, model);
}

bool ImplantDataSet::GetManufacturers(ImplantManufacturerCollection& rows) {
  rows.Clear();
  if (!m_ready) return false;
  return rows.Assign(m_manufacturers->GetRows());
}

bool ImplantDataSet::GetBrands(ImplantManufacturerDataRow* manufacturer,
                               ImplantBrandCollection& rows) {
  rows.Clear();
  return m_ready && m_manufacturerBrands->GetChildRows(manufacturer, rows);
}

bool ImplantDataSet::GetModels(ImplantBrandDataRow* brand, ImplantModelCollection& rows) {
  rows.Clear();
  return m_ready && m_brandModels->GetChildRows(brand, rows);
}

// Succeeds only with exactly one parent; with none or several, `brand` keeps the value the caller
// gave it.
bool ImplantDataSet::GetBrandOfModel(ImplantModelDataRow* model, ImplantBrandDataRow*& brand) {
  ImplantBrandCollection parents;
  if (!m_ready || !m_brandModels->GetParentRows(model, parents) || parents.Count() != 1)
    return false;
  brand = parents.First();
  return true;
}

bool ImplantDataSet::GetManufacturerOfBrand(ImplantBrandDataRow* brand,
                                            ImplantManufacturerDataRow*& manufacturer) {
  ImplantManufacturerCollection parents;
  if (!m_ready || !m_manufacturerBrands->GetParentRows(brand, parents) || parents.Count() != 1)
    return false;
  manufacturer = parents.First();
  return true;
}

// One model not marked as a system model is enough. A brand whose models cannot be read counts as
// having none.
bool ImplantDataSet::HasUserModels(ImplantBrandDataRow* brand) {
  ImplantModelCollection models;
  if (!GetModels(brand, models)) return false;
  for (ImplantModelDataRow* model : models)
    if (!model->isSystem.GetValue()) return true;
  return false;
}

bool ImplantDataSet::ManufacturerHasUserImplants(ImplantManufacturerDataRow* manufacturer) {
  ImplantBrandCollection brands;
  if (!GetBrands(manufacturer, brands)) return false;
  for (ImplantBrandDataRow* brand : brands)
    if (HasUserModels(brand)) return true;
  return false;
}

std::size_t ImplantDataSet::ManufacturerCount() const {
  return m_ready ? m_manufacturers->GetRowCount(false) : 0;
}

std::size_t ImplantDataSet::ModelCount() const {
  return m_ready ? m_models->GetRowCount(false) : 0;
}

// The comparison is exact, without tolerance: lengths 10 and 10.01 differ. One unset dimension on
// either side makes the models different, even when both lack the same one.
bool ImplantDataSet::SameDimensions(const ImplantModelDataRow& a, const ImplantModelDataRow& b) {
  if (a.length.IsUnset() || a.upperDiameter.IsUnset() || a.lowerDiameter.IsUnset() ||
      b.length.IsUnset() || b.upperDiameter.IsUnset() || b.lowerDiameter.IsUnset())
    return false;
  return a.length.GetValue() == b.length.GetValue() &&
         a.upperDiameter.GetValue() == b.upperDiameter.GetValue() &&
         a.lowerDiameter.GetValue() == b.lowerDiameter.GetValue();
}

// Rows created but not added are not covered by DeleteRows, so they are discarded in a second
// step.
void ImplantDataSet::DeleteTables() {
  if (!m_ready) return;
  DeleteRows();
  DiscardNewRows();
}

// The emptied index is marked valid, not stale, because no brands remain for a rebuild to collect.
// It is cleared before the rows go, so it keeps no pointers to them.
void ImplantDataSet::DeleteRows() {
  m_modelIndex.clear();
  m_modelIndexValid = true;
  ImplantCatalogueDataSet::DeleteRows();
}

}  // namespace DataModule
}  // namespace ZenaraDental
