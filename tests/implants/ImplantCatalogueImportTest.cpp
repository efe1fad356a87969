// The in-memory implant catalogue and the import of catalogue files into the database.
#include <gtest/gtest.h>
#include <wx/log.h>

#include <fstream>
#include <memory>

#include "ImplantTestSupport.h"
#include "TestData.h"
#include "dataaccess/xmlcodec/ImplantXmlDataAdapter.h"
#include "implants/DataBaseManager.h"
#include "implants/ImplantDataSet.h"
#include "implants/database/ImplantLibraryDataBase.h"

namespace {

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;
using ImplantLibraryCustom::CustomModel;

using zdtest::kTestDatabaseKey;

// Fills a row with fixed values except for the names, the length and the optional custom object,
// so two calls with the same names can differ by length alone. Returns what AddImplant returns:
// false for a row the set refuses.
bool Add(ImplantDataSet& set, const std::string& manufacturer, const std::string& brand,
         const std::string& model, double length = 10, std::unique_ptr<CustomModel> custom = {}) {
  return set.AddImplant(WStringDataType(manufacturer), WStringDataType(brand),
                        WStringDataType(model), WStringDataType("t"), true, length, 4, 3, 1, 2, 3,
                        std::move(custom));
}

TEST(ImplantDataSet, RowsAreSharedByNameAndModelsRefusedTwice) {
  ImplantDataSet set;
  ASSERT_TRUE(set.IsReady());
  EXPECT_TRUE(Add(set, "Acme", "Fix", "A1"));
  EXPECT_TRUE(Add(set, "Acme", "Fix", "A2"));
  // The duplicate carries a CustomModel, handed over by move, so the refusal is also exercised
  // with an object attached.
  EXPECT_FALSE(Add(set, "Acme", "Fix", "A2", 10, std::make_unique<CustomModel>()));
  EXPECT_TRUE(Add(set, "Beta", "Fix", "A1"));
  // Acme and Beta make two manufacturers; A1 and A2 under Acme plus A1 under Beta make three
  // models, the refused A2 not being counted.
  EXPECT_EQ(set.ManufacturerCount(), 2u);
  EXPECT_EQ(set.ModelCount(), 3u);
  // Two brands "Fix" under different manufacturers; empty model names compare by dimensions.
  EXPECT_TRUE(Add(set, "Acme", "Fix", "", 8));
  EXPECT_FALSE(Add(set, "Acme", "Fix", "", 8));
  EXPECT_TRUE(Add(set, "Acme", "Fix", "", 9));

  ImplantManufacturerCollection manufacturers;
  ASSERT_TRUE(set.GetManufacturers(manufacturers));
  for (ImplantManufacturerDataRow* manufacturer : manufacturers) {
    ImplantBrandCollection brands;
    ASSERT_TRUE(set.GetBrands(manufacturer, brands));
    ASSERT_EQ(brands.Count(), 1u);
    ImplantManufacturerDataRow* parent = nullptr;
    ASSERT_TRUE(set.GetManufacturerOfBrand(brands.First(), parent));
    EXPECT_EQ(parent, manufacturer);
    ImplantModelCollection models;
    ASSERT_TRUE(set.GetModels(brands.First(), models));
    ImplantBrandCollection none;
    // A model row passed off as a manufacturer row has to be turned down, leaving the output
    // collection empty.
    EXPECT_FALSE(set.GetBrands(reinterpret_cast<ImplantManufacturerDataRow*>(models.First()),
                               none));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(set.HasUserModels(manufacturer));
  }
  // A row made by NewBrandRow alone is linked to no manufacturer, so looking one up fails.
  ImplantBrandDataRow* loose = set.NewBrandRow();
  ImplantManufacturerDataRow* parent = nullptr;
  EXPECT_FALSE(set.GetManufacturerOfBrand(loose, parent));
}

TEST(ImplantDataSet, RemovingABrandTakesItsModels) {
  ImplantDataSet set;
  ASSERT_TRUE(Add(set, "Acme", "Fix", "A1"));
  ASSERT_TRUE(Add(set, "Acme", "Fix", "A2"));
  ImplantManufacturerCollection manufacturers;
  set.GetManufacturers(manufacturers);
  ImplantBrandCollection brands;
  set.GetBrands(manufacturers.First(), brands);
  ImplantBrandDataRow* brand = brands.First();
  ASSERT_TRUE(set.RemoveRow(brand));
  // RemoveRow takes the pointer by reference and nulls it, so the caller is not left with a
  // pointer to a removed row.
  EXPECT_EQ(brand, nullptr);
  EXPECT_EQ(set.ModelCount(), 0u);
  // DeleteTables empties the set but leaves it usable: the same A1 can be added again afterwards.
  set.DeleteTables();
  EXPECT_EQ(set.ManufacturerCount(), 0u);
  EXPECT_TRUE(Add(set, "Acme", "Fix", "A1"));
}

// Imports catalogue files through the manager into a database in a temporary folder. The manager
// is given a pointer to m_db, so m_db is declared before it and outlives it. Messages are
// collected from before the connection until TearDown.
class ImplantImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_capture = std::make_unique<zdtest::ImplantLogCapture>();
    m_folder = zdtest::MakeTempDir();
    ASSERT_TRUE(m_db.Connect(m_folder + "/implantLibrary.db", "anonymous", "", kTestDatabaseKey));
    m_manager.SetDataBase(&m_db);
  }
  void TearDown() override { m_capture.reset(); }
  bool Import(const std::string& text) {
    const std::string path = m_folder + "/catalogue.xml";
    // The temporary stream closes at the end of this statement, so the whole text is written
    // before the manager reads the file. Each call overwrites the file of the call before.
    std::ofstream(path) << text;
    return m_manager.ReadCatalogueFile(path);
  }
  std::string Installed(const std::string& manufacturer) {
    // The start value tells a manufacturer that is not found from one whose stored version is
    // empty.
    std::string version = "<none>";
    m_db.GetManufacturerCustomData(manufacturer, version);
    return version;
  }
  int Logged(const std::string& line) const {
    // Counts lines equal to the whole text, not lines that merely contain it.
    return static_cast<int>(std::count(m_capture->lines.begin(), m_capture->lines.end(), line));
  }

  std::string m_folder;
  CImplantLibraryDataBase m_db;
  CDataBaseManager m_manager;
  std::unique_ptr<zdtest::ImplantLogCapture> m_capture;
};

TEST_F(ImplantImportTest, AddUpdateAndDeleteStatuses) {
  ASSERT_TRUE(Import(zdtest::CatalogueText(
      "Acme", "2", "Fix",
      {"name=\"A1\" upperdiameter=\"4\" lowerdiameter=\"3\" lenght=\"10\" version=\"1\"",
       "name=\"A2\" upperdiameter=\"4\" lowerdiameter=\"3\" lenght=\"12\" version=\"1\""})));
  EXPECT_EQ(m_db.CountImplants(sImplantFilter(true)), 2u);
  EXPECT_EQ(Installed("Acme"), "2");
  EXPECT_EQ(m_manager.GetDataSet()->ModelCount(), 2u);

  // Same catalogue again: nothing changes in the database, the rows are already shown.
  ASSERT_TRUE(Import(zdtest::CatalogueText(
      "Acme", "2", "Fix",
      {"name=\"A1\" upperdiameter=\"4\" lowerdiameter=\"3\" lenght=\"10\" version=\"1\"",
       "name=\"A2\" upperdiameter=\"4\" lowerdiameter=\"3\" lenght=\"12\" version=\"1\""})));
  EXPECT_EQ(Logged("DATABASEMANAGER::cannot add implant in data base"), 2);
  EXPECT_EQ(m_db.CountImplants(sImplantFilter(true)), 2u);

  // Cleared so that the next count covers the third import alone.
  m_capture->lines.clear();
  ASSERT_TRUE(Import(zdtest::CatalogueText(
      "Acme", "3", "Fix",
      {"name=\"A1\" upperdiameter=\"5\" lowerdiameter=\"3\" lenght=\"11\" status=\"update\"",
       "name=\"A2\" status=\"delete\"", "name=\"A9\" lenght=\"1\" status=\"update\""})));
  // A9 is not in the database, so its update fails. The import still succeeds as a whole: A1 is
  // changed, A2 is deleted and the version moves to 3.
  EXPECT_EQ(Logged("DATABASEMANAGER::cannot update implant in data base"), 1);
  ImplantVector implants;
  m_db.SelectImplants(sImplantFilter(true), implants, -1, -1);
  ASSERT_EQ(implants.size(), 1u);
  EXPECT_EQ(implants[0].length, 11.0);
  EXPECT_EQ(implants[0].diameter, 5.0);
  EXPECT_EQ(Installed("Acme"), "3");
  EXPECT_EQ(m_manager.GetDataSet()->ModelCount(), 1u);
  ImplantModelDataRow* row = m_manager.FindModelRow(implants[0]);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->length.GetValue(), 11.0);

  // Deleting the last model takes brand and manufacturer with it.
  ASSERT_TRUE(Import(zdtest::CatalogueText("Acme", "4", "Fix", {"name=\"A1\" status=\"delete\""})));
  std::map<std::string, std::string> manufacturers;
  EXPECT_FALSE(m_db.GetManufacturers(manufacturers));
}

TEST_F(ImplantImportTest, UnversionedManufacturerEndsWithEmptyVersionAndBadFilesTouchNothing) {
  ASSERT_TRUE(Import(zdtest::CatalogueText("Acme", "", "Fix", {"name=\"A1\" lenght=\"10\""})));
  EXPECT_EQ(Installed("Acme"), "");
  EXPECT_FALSE(Import("<not a catalogue"));
  EXPECT_EQ(Logged("DATABASEMANAGER::cannot read implant xml catalog"), 1);
  EXPECT_EQ(m_db.CountImplants(sImplantFilter(true)), 1u);
}

TEST_F(ImplantImportTest, PersonalImplantsFavouritesAndQueriesThroughTheDataSet) {
  ASSERT_TRUE(Import(zdtest::CatalogueText("Acme", "1", "Fix", {"name=\"A1\" lenght=\"10\""})));
  EXPECT_FALSE(m_manager.HasPersonalImplants());
  ASSERT_TRUE(m_manager.AddImplant(zdtest::Implant("Me", "Mine", "U1", 9, 4, 4, false)));
  EXPECT_TRUE(m_manager.HasPersonalImplants());

  ImplantDataSet* page = m_manager.SelectAllImplants(0, 50);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ModelCount(), 2u);
  ImplantModelDataRow* catalogueRow = m_manager.FindModelRow(zdtest::Implant("Acme", "Fix", "A1"));
  ImplantModelDataRow* userRow = m_manager.FindModelRow(zdtest::Implant("Me", "Mine", "U1"));
  ASSERT_TRUE(catalogueRow && userRow);
  // A1 came from a catalogue, so deleting it by its row is refused; the user's own U1 can be
  // deleted this way further down.
  EXPECT_FALSE(m_manager.DeleteImplantRow(catalogueRow));
  ASSERT_TRUE(m_manager.SetFavorite(catalogueRow, true));
  sImplantFilter favourites(true);
  favourites.favorite = true;
  page = m_manager.SelectImplants(favourites, 0, 50);
  ASSERT_EQ(page->ModelCount(), 1u);
  // Selecting refills the manager's data set, so the row is looked up again instead of reusing
  // catalogueRow.
  ImplantModelDataRow* favouriteRow = m_manager.FindModelRow(zdtest::Implant("Acme", "Fix", "A1"));
  ASSERT_NE(favouriteRow, nullptr);
  auto* attached = dynamic_cast<CustomModel*>(favouriteRow->GetAttachedObject());
  ASSERT_NE(attached, nullptr);
  EXPECT_TRUE(attached->favorite);
  EXPECT_FALSE(attached->insertTime.empty());

  sImplantFilter none(false);
  none.manufacturerName = "nobody";
  EXPECT_EQ(m_manager.SelectImplants(none, 0, 50)->ModelCount(), 0u);

  // The query before left the data set empty, so U1 has to be selected again before its row can be
  // found.
  m_manager.SelectAllImplants(0, 50);
  ASSERT_TRUE(m_manager.DeleteImplantRow(m_manager.FindModelRow(zdtest::Implant("Me", "Mine", "U1"))));
  EXPECT_FALSE(m_manager.HasPersonalImplants());
}

TEST(ImplantDataBaseManager, WithoutDatabase) {
  CDataBaseManager manager;
  EXPECT_EQ(manager.CountImplants(sImplantFilter(true)), 0u);
  EXPECT_EQ(manager.SelectAllImplants(0, 10), manager.GetDataSet());
  ImplantDataSet catalogue;
  // The import is meant to fail here. Logging is switched off around it and back on at once,
  // because the switch also affects code outside this test.
  wxLog::EnableLogging(false);
  EXPECT_FALSE(manager.ImportCatalogue(catalogue));
  wxLog::EnableLogging(true);
}

}  // namespace
