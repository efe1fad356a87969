// Rows, tables, collections, relations, data sets and row events.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "datamodel/DataCollection.h"
#include "datamodel/DataRelation.h"
#include "datamodel/DataRow.h"
#include "datamodel/DataRowEvent.h"
#include "datamodel/DataSet.h"
#include "datamodel/DataSetComparer.h"
#include "datamodel/DataTable.h"

using namespace ZenaraDental::DataModule;
using ZenaraDental::EventHandler;

namespace {

// Raised by each TestRow destructor, also in tests without the fixture, so it means something only
// after the fixture has set it back to zero.
int g_rowsDestroyed = 0;

class TestRow : public PatientDataSetDataRow {
 public:
  explicit TestRow(int32_t kind = DataRowKind::Unknown) { SetRowKind(kind); }
  ~TestRow() override { ++g_rowsDestroyed; }
};

// Gives each kind a class of its own with a default constructor. The tables can then create rows
// without arguments, and typed collections can tell a patient row from a study row.
template <int32_t Kind>
class KindRow : public TestRow {
 public:
  KindRow() : TestRow(Kind) {}
};

using PatientRow = KindRow<DataRowKind::Patient>;
using StudyRow = KindRow<DataRowKind::Study>;
using SeriesRow = KindRow<DataRowKind::Series>;
using EquipmentRow = KindRow<DataRowKind::Equipment>;

class CountedObject : public DataRowAttachedObject {
 public:
  // Keeps a reference, so the counter must be declared before whatever owns the object and outlive
  // it.
  explicit CountedObject(int& destroyed) : destroyed_(destroyed) {}
  ~CountedObject() override { ++destroyed_; }

 private:
  int& destroyed_;
};

// Rows in the order the collections promise: by address.
std::vector<DataRow*> ByAddress(std::vector<DataRow*> rows) {
  // std::less orders pointers to unrelated objects consistently, which the plain < operator does
  // not guarantee.
  std::sort(rows.begin(), rows.end(), std::less<DataRow*>());
  return rows;
}

// Converts the typed pointers to DataRow*, so that collections of different row classes can be
// compared with the same kind of vector.
template <typename T>
std::vector<DataRow*> Elements(const DataCollection<T*>& collection) {
  return std::vector<DataRow*>(collection.begin(), collection.end());
}

// The position of the walk is kept in the table, not here, so calling this in the middle of
// another walk over the same table would disturb that walk.
std::vector<DataRow*> WalkTable(DataTable& table) {
  std::vector<DataRow*> rows;
  for (DataRow* row = table.FirstRow(); row != nullptr; row = table.NextRow()) rows.push_back(row);
  return rows;
}

class DataSetTest : public ::testing::Test {
 protected:
  // Runs before each fixture test, so the counts expected in a test cover its own rows alone.
  void SetUp() override { g_rowsDestroyed = 0; }
};

// ---------------------------------------------------------------------------------------------
// Rows

TEST(DataSetRowTest, FamilyOfEveryKind) {
  // A sample of kinds with the family expected for each. Neighbouring kinds can share a family, as
  // 3, 4, 8 and 9 share family 3, while -1, 0 and 32 have no family and give 0.
  const struct {
    int32_t kind;
    int32_t family;
  } cases[] = {
      {-1, 0},  {0, 0},   {32, 0},  {1, 1},   {2, 2},   {3, 3},   {4, 3},   {8, 3},
      {9, 3},   {10, 4},  {12, 4},  {13, 5},  {14, 6},  {20, 6},  {21, 6},  {22, 7},
      {23, 7},  {24, 8},  {25, 8},  {26, 9},  {27, 10}, {28, 10}, {29, 11}, {30, 12},
      {31, 13},
  };
  for (const auto& c : cases) {
    TestRow row(c.kind);
    EXPECT_EQ(row.GetRowFamily(), c.family) << "kind " << c.kind;
    EXPECT_TRUE(row.IsOfFamily(c.family)) << "kind " << c.kind;
  }
  EXPECT_FALSE(TestRow(DataRowKind::Instance).IsOfFamily(DataRowFamily::Image));
}

TEST(DataSetRowTest, AcceptChangesCommitsOnlyPendingStates) {
  // Added and Modified become Accepted, and Deleted becomes Removed. Removed reports true although
  // it stays as it is; the other states report false and do not change.
  const struct {
    int32_t before;
    bool result;
    int32_t after;
  } cases[] = {
      {DataRowState::Unregistered, false, DataRowState::Unregistered},
      {DataRowState::New, false, DataRowState::New},
      {DataRowState::Added, true, DataRowState::Accepted},
      {DataRowState::Removed, true, DataRowState::Removed},
      {DataRowState::Accepted, false, DataRowState::Accepted},
      {DataRowState::Modified, true, DataRowState::Accepted},
      {DataRowState::Deleted, true, DataRowState::Removed},
  };
  for (const auto& c : cases) {
    TestRow row;
    // Sets the state directly, so each case starts there without a table taking the row through
    // its earlier states.
    row.SetState(c.before);
    EXPECT_EQ(row.AcceptChanges(), c.result) << "state " << c.before;
    EXPECT_EQ(row.GetState(), c.after) << "state " << c.before;
  }
}

TEST(DataSetRowTest, FreshRowIsUnregisteredOutsideAnyTable) {
  TestRow row(DataRowKind::Patient);
  EXPECT_EQ(row.GetState(), DataRowState::Unregistered);
  EXPECT_EQ(row.GetIndex(), -1);
  EXPECT_EQ(row.GetTable(), nullptr);
  EXPECT_EQ(row.GetDataSet(), nullptr);
}

TEST(DataSetRowTest, AttachedObjectIsOwnedByTheRow) {
  int destroyed = 0;
  {
    TestRow row;
    row.SetAttachedObject(std::make_unique<CountedObject>(destroyed));
    // The second object replaces the first, which is deleted at once: one destroyed, one still
    // attached.
    row.SetAttachedObject(std::make_unique<CountedObject>(destroyed));
    EXPECT_EQ(destroyed, 1) << "replacing deletes the previous object";
    EXPECT_NE(row.GetAttachedObject(), nullptr);

    row.ReleaseAttachedObject();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(row.GetAttachedObject(), nullptr);

    // A derived level disposing with false keeps its base's members; with true the chain
    // reaches the row base, which releases the object.
    row.SetAttachedObject(std::make_unique<CountedObject>(destroyed));
    // The qualified name bypasses virtual dispatch, so the call starts at this level of the class
    // chain. The object survives, and the count stays at 2.
    row.PatientDataSetDataRow::Dispose(false);
    EXPECT_EQ(destroyed, 2);
    row.Dispose(true);
    EXPECT_EQ(destroyed, 3);

    // Left attached on purpose: the end of the block must delete it and bring the count to 4.
    row.SetAttachedObject(std::make_unique<CountedObject>(destroyed));
  }
  EXPECT_EQ(destroyed, 4) << "destroying the row deletes what is attached";
}

// ---------------------------------------------------------------------------------------------
// Tables

TEST_F(DataSetTest, RowLifeInATable) {
  DataTableInterface<PatientRow> table("Patients");
  EXPECT_EQ(table.GetName(), "Patients");

  // A new row already counts among the table's rows that are not added, yet GetTable stays null
  // until AddRow succeeds.
  PatientRow* row = table.NewRow();
  EXPECT_EQ(row->GetState(), DataRowState::New);
  EXPECT_EQ(row->GetTable(), nullptr);
  EXPECT_FALSE(table.Contains(row));
  EXPECT_EQ(table.GetRowCount(true), 1u);
  EXPECT_EQ(table.GetRowCount(false), 0u);

  ASSERT_TRUE(table.AddRow(row, false));
  EXPECT_EQ(row->GetState(), DataRowState::Added);
  EXPECT_EQ(row->GetTable(), &table);
  EXPECT_TRUE(table.Contains(row));
  EXPECT_EQ(table.GetRowCount(true), 0u);
  EXPECT_EQ(table.GetRowCount(false), 1u);

  // Any index other than -1 will do here; it makes visible that RemoveRow sets the index back.
  row->SetIndex(7);
  ASSERT_TRUE(table.RemoveRow(row));
  EXPECT_FALSE(table.Contains(row));
  // A removed row goes back to the count of rows not added, so GetRowCount(true) covers both new
  // and removed rows.
  EXPECT_EQ(table.GetRowCount(true), 1u);
  EXPECT_EQ(table.GetRowCount(false), 0u);
  EXPECT_EQ(row->GetTable(), nullptr);
  EXPECT_EQ(row->GetState(), DataRowState::Removed);
  EXPECT_EQ(row->GetIndex(), -1);
  EXPECT_FALSE(table.RemoveRow(row));

  // The second argument of AddRow decides the state: true gives Accepted at once, false gave Added
  // above.
  PatientRow* accepted = table.NewRow();
  ASSERT_TRUE(table.AddRow(accepted, true));
  EXPECT_EQ(accepted->GetState(), DataRowState::Accepted);
  // Removing a row does not delete it, which is why its state and index could still be read above.
  EXPECT_EQ(g_rowsDestroyed, 0);
}

TEST_F(DataSetTest, AddRowRefusesRowsThatAreNotNewRowsOfTheTable) {
  DataTableInterface<PatientRow> table("Patients");
  DataTableInterface<PatientRow> other("Other");
  // The rows prepared from here on each break one condition of AddRow: wrong table, already added,
  // removed, no longer New, or not created by a table.
  PatientRow* ofOther = other.NewRow();
  PatientRow* added = table.NewRow();
  ASSERT_TRUE(table.AddRow(added, false));
  PatientRow* removed = table.NewRow();
  ASSERT_TRUE(table.AddRow(removed, false));
  ASSERT_TRUE(table.RemoveRow(removed));
  PatientRow* notNew = table.NewRow();
  notNew->SetState(DataRowState::Accepted);
  PatientRow unregistered;

  const struct {
    const char* what;
    DataRow* row;
  } cases[] = {
      {"null", nullptr},          {"row of another table", ofOther},
      {"already added", added},   {"removed", removed},
      {"state not new", notNew},  {"never registered", &unregistered},
  };
  for (const auto& c : cases) {
    // The state is noted before the calls to prove that a refused row is left untouched. The null
    // case has no state, so 0 merely fills the place.
    const int32_t state = c.row != nullptr ? c.row->GetState() : 0;
    EXPECT_FALSE(table.AddRow(c.row, false)) << c.what;
    EXPECT_FALSE(table.AddRow(c.row, true)) << c.what;
    if (c.row != nullptr) {
      EXPECT_EQ(c.row->GetState(), state) << c.what;
    }
  }
  EXPECT_EQ(table.GetRowCount(false), 1u);
  // The two rows not added are the removed one and the one whose state was changed; the refused
  // calls moved neither.
  EXPECT_EQ(table.GetRowCount(true), 2u);
  EXPECT_EQ(other.GetRowCount(true), 1u);
  EXPECT_FALSE(table.RemoveRow(ofOther));
  EXPECT_FALSE(table.RemoveRow(nullptr));
}

TEST_F(DataSetTest, TableDeletesEveryRowItCreated) {
  {
    DataTableInterface<PatientRow> table("Patients");
    // Sets up one row in each stage: this one stays new, the next is added, and the last is added
    // and then removed.
    table.NewRow();
    ASSERT_TRUE(table.AddRow(table.NewRow(), false));
    PatientRow* removed = table.NewRow();
    ASSERT_TRUE(table.AddRow(removed, true));
    ASSERT_TRUE(table.RemoveRow(removed));

    // Dispose deletes all three rows but leaves the table usable, as the next two rows show. The
    // pointer to the removed row dangles from here on.
    table.Dispose();
    EXPECT_EQ(g_rowsDestroyed, 3);
    EXPECT_EQ(table.GetRowCount(true) + table.GetRowCount(false), 0u);

    ASSERT_TRUE(table.AddRow(table.NewRow(), false));
    table.NewRow();
  }
  // Three rows went with Dispose and two more with the table itself: one added, one still new.
  EXPECT_EQ(g_rowsDestroyed, 5);
}

TEST_F(DataSetTest, TableWalkFollowsAddressOrderAndSurvivesRemoval) {
  DataTableInterface<PatientRow> table("Patients");
  EXPECT_EQ(table.FirstRow(), nullptr);
  std::vector<DataRow*> rows;
  for (int i = 0; i < 16; ++i) {
    PatientRow* row = table.NewRow();
    ASSERT_TRUE(table.AddRow(row, false));
    rows.push_back(row);
  }
  EXPECT_EQ(WalkTable(table), ByAddress(rows));
  // Once a walk has ended, asking for another row keeps giving null.
  EXPECT_EQ(table.NextRow(), nullptr);

  // A walk that removes rows as it goes (a cascade delete may) sees neither a removed row nor a
  // broken cursor: here each visit removes itself and the row the cursor waits on.
  const std::vector<DataRow*> sorted = ByAddress(rows);
  std::vector<DataRow*> visited;
  for (DataRow* row = table.FirstRow(); row != nullptr; row = table.NextRow()) {
    visited.push_back(row);
    // The search runs in the sorted copy, not in the table, so the iterator stays valid while rows
    // are removed.
    const auto next = std::find(sorted.begin(), sorted.end(), row) + 1;
    ASSERT_TRUE(table.RemoveRow(row));
    if (next != sorted.end()) {
      ASSERT_TRUE(table.RemoveRow(*next));
    }
  }
  std::vector<DataRow*> everyOther;
  // With 16 rows the walk visits positions 0, 2, 4 and so on up to 14. Each visit removes its own
  // row and the following one, so eight visits empty the table.
  for (std::size_t i = 0; i < sorted.size(); i += 2) everyOther.push_back(sorted[i]);
  EXPECT_EQ(visited, everyOther);
  EXPECT_EQ(table.GetRowCount(false), 0u);
}

// ---------------------------------------------------------------------------------------------
// Collections

TEST_F(DataSetTest, CollectionHoldsEachElementOnceWithoutOwningIt) {
  // The test owns the rows here, because the collection merely refers to them.
  std::vector<std::unique_ptr<TestRow>> owned;
  std::vector<DataRow*> rows;
  for (int i = 0; i < 5; ++i) {
    owned.push_back(std::make_unique<TestRow>());
    rows.push_back(owned.back().get());
  }
  DataCollection<DataRow*> collection;
  EXPECT_EQ(collection.First(), nullptr);
  EXPECT_EQ(collection.Next(), nullptr);
  for (DataRow* row : rows) EXPECT_TRUE(collection.Add(row));
  // Refusing a duplicate or a null leaves the count at 5.
  EXPECT_FALSE(collection.Add(rows[2]));
  EXPECT_FALSE(collection.Add(nullptr));
  EXPECT_EQ(collection.Count(), 5u);

  std::vector<DataRow*> walked;
  for (DataRow* row = collection.First(); row != nullptr; row = collection.Next()) {
    walked.push_back(row);
  }
  // The rows come back by address, whatever the order in which they were added; First and Next
  // agree with the iterators on this.
  EXPECT_EQ(walked, ByAddress(rows));
  EXPECT_EQ(Elements(collection), ByAddress(rows));

  EXPECT_TRUE(collection.Contains(rows[1]));
  EXPECT_TRUE(collection.Remove(rows[1]));
  EXPECT_FALSE(collection.Remove(rows[1]));
  EXPECT_FALSE(collection.Contains(rows[1]));
  EXPECT_EQ(collection.Count(), 4u);

  collection.Clear();
  EXPECT_TRUE(collection.IsEmpty());
  EXPECT_EQ(collection.Next(), nullptr);
  EXPECT_EQ(g_rowsDestroyed, 0) << "Clear forgets, it does not delete";
}

TEST_F(DataSetTest, CollectionDeleteAllDeletesItsElements) {
  DataCollection<DataRow*> collection;
  // These rows must come from new, since DeleteAll deletes them; a row on the stack must not be
  // put in a collection used this way.
  for (int i = 0; i < 3; ++i) collection.Add(new TestRow());
  collection.DeleteAll();
  EXPECT_EQ(g_rowsDestroyed, 3);
  EXPECT_TRUE(collection.IsEmpty());
}

TEST_F(DataSetTest, TypedCollectionTakesOnlyRowsOfItsClass) {
  PatientRow first;
  PatientRow second;
  StudyRow study;
  DataCollection<DataRow*> rows;
  rows.Add(&first);
  rows.Add(&second);

  DataCollection<PatientRow*> patients;
  // Assign goes from the general row type to the specific one, which works here because both rows
  // are patient rows.
  ASSERT_TRUE(patients.Assign(rows));
  EXPECT_EQ(Elements(patients), ByAddress({&first, &second}));

  rows.Add(&study);
  // A single row of another class fails the whole call. The target ends up empty: it keeps neither
  // its earlier two rows nor the part that would fit.
  EXPECT_FALSE(patients.Assign(rows));
  EXPECT_TRUE(patients.IsEmpty());

  DataCollection<DataRow*> back;
  patients.Add(&first);
  // The other direction goes from a specific row class to its base. The failed call above left the
  // collection empty, so one row is expected.
  ASSERT_TRUE(back.Assign(patients));
  EXPECT_EQ(back.Count(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Relations

// Two tables of added rows and a relation between them.
template <typename Relation>
class RelationFixture {
 public:
  RelationFixture() : relation(&parents, &children) {}

  DataRow* Parent() { return Add(parents); }
  DataRow* Child() { return Add(children); }

  // The tables are declared before the relation because members are built in this order and
  // destroyed in reverse. The relation therefore gets finished tables and is gone before they are.
  DataTableInterface<PatientRow> parents{"Patients"};
  DataTableInterface<StudyRow> children{"Studies"};
  Relation relation;

 private:
  template <typename Table>
  DataRow* Add(Table& table) {
    auto* row = table.NewRow();
    // False leaves the row in state Added; a relation accepts rows its tables hold, and a merely
    // created row is not held yet.
    table.AddRow(row, false);
    return row;
  }
};

std::vector<DataRow*> ChildrenOf(const DataRelation& relation, DataRow* parent) {
  DataCollection<DataRow*> children;
  // A refused query counts as a test failure, so this helper is meant for rows that are in the
  // parent table. A parent without children still succeeds and gives an empty list.
  EXPECT_TRUE(relation.GetChildRows(parent, children));
  return Elements(children);
}

DataRow* ParentOf(const DataRelation& relation, DataRow* child) {
  DataCollection<DataRow*> parents;
  EXPECT_TRUE(relation.GetParentRows(child, parents));
  // In both kinds of relation a child has at most one parent. Without a parent the collection is
  // empty and First returns null.
  EXPECT_LE(parents.Count(), 1u);
  return parents.First();
}

TEST_F(DataSetTest, OneToManyLinksManyChildrenToOneParent) {
  RelationFixture<OneToManyDataRelation> f;
  DataRow* a = f.Parent();
  DataRow* b = f.Parent();
  std::vector<DataRow*> kids = {f.Child(), f.Child(), f.Child()};
  for (DataRow* kid : kids) EXPECT_TRUE(f.relation.Link(a, kid));
  EXPECT_FALSE(f.relation.Link(b, kids[0])) << "a child has one parent";
  // Linking the same pair again is refused too, not treated as a success without effect.
  EXPECT_FALSE(f.relation.Link(a, kids[0]));

  EXPECT_EQ(ChildrenOf(f.relation, a), ByAddress(kids));
  EXPECT_TRUE(ChildrenOf(f.relation, b).empty());
  for (DataRow* kid : kids) EXPECT_EQ(ParentOf(f.relation, kid), a);

  // The wrong side, or a row outside the tables, is refused and the collection still emptied.
  DataCollection<DataRow*> collection;
  // The collection gets a row first, so that the emptiness checked after the refused query proves
  // something.
  collection.Add(a);
  EXPECT_FALSE(f.relation.GetChildRows(kids[0], collection));
  EXPECT_TRUE(collection.IsEmpty());
  collection.Add(a);
  EXPECT_FALSE(f.relation.GetParentRows(a, collection));
  EXPECT_TRUE(collection.IsEmpty());
  StudyRow loose;
  EXPECT_FALSE(f.relation.Link(a, &loose));
  EXPECT_FALSE(f.relation.Link(a, nullptr));
  // Both rows are children, so the first is not in the parent table and cannot serve as a parent.
  EXPECT_FALSE(f.relation.Link(kids[1], kids[2]));

  // Unlink goes by the child, whatever parent it is given.
  EXPECT_TRUE(f.relation.Unlink(b, kids[1]));
  // The call before has already cut the link, so even the true former parent finds nothing to
  // unlink.
  EXPECT_FALSE(f.relation.Unlink(a, kids[1]));
  EXPECT_EQ(ParentOf(f.relation, kids[1]), nullptr);
  EXPECT_TRUE(f.relation.Link(b, kids[1]));

  EXPECT_TRUE(f.relation.RemoveChild(kids[1]));
  EXPECT_FALSE(f.relation.RemoveChild(kids[1]));
  // Drops the links of the two children a still has, kids[0] and kids[2]. The row stays in its
  // table, so asking for its children still succeeds and gives none.
  EXPECT_TRUE(f.relation.RemoveParent(a));
  EXPECT_FALSE(f.relation.RemoveParent(a));
  EXPECT_TRUE(ChildrenOf(f.relation, a).empty());
  EXPECT_EQ(ParentOf(f.relation, kids[0]), nullptr);

  // Possible because removing the parent freed kids[2]; a child still linked would be refused.
  EXPECT_TRUE(f.relation.Link(b, kids[2]));
  f.relation.Clear();
  EXPECT_TRUE(ChildrenOf(f.relation, b).empty());
  // Clear has cut the link to b, so the child can take another parent.
  EXPECT_TRUE(f.relation.Link(a, kids[2]));
}

TEST_F(DataSetTest, OneToOneRefusesASecondPartnerOnEitherSide) {
  RelationFixture<OneToOneDataRelation> f;
  DataRow* a = f.Parent();
  DataRow* b = f.Parent();
  DataRow* x = f.Child();
  DataRow* y = f.Child();
  ASSERT_TRUE(f.relation.Link(a, x));
  EXPECT_FALSE(f.relation.Link(a, y)) << "the parent already has a child";
  EXPECT_FALSE(f.relation.Link(b, x)) << "the child already has a parent";
  // The refused calls must leave no half of a link behind: b has no child and y has no parent.
  EXPECT_TRUE(ChildrenOf(f.relation, b).empty());
  EXPECT_EQ(ParentOf(f.relation, y), nullptr);
  EXPECT_EQ(ChildrenOf(f.relation, a), std::vector<DataRow*>{x});
  EXPECT_EQ(ParentOf(f.relation, x), a);

  // As in the one-to-many relation, the child alone decides, so b works here although a is the
  // parent of x.
  EXPECT_TRUE(f.relation.Unlink(b, x));
  EXPECT_TRUE(ChildrenOf(f.relation, a).empty());
  ASSERT_TRUE(f.relation.Link(b, y));
  EXPECT_TRUE(f.relation.RemoveParent(b));
  EXPECT_FALSE(f.relation.RemoveParent(b));
  EXPECT_EQ(ParentOf(f.relation, y), nullptr);
  // Both sides are free again: a since its child was unlinked, y since its parent was removed.
  EXPECT_TRUE(f.relation.Link(a, y));
}

TEST_F(DataSetTest, RelationQueriesFillTypedCollections) {
  RelationFixture<OneToManyDataRelation> f;
  DataRow* parent = f.Parent();
  DataRow* first = f.Child();
  DataRow* second = f.Child();
  f.relation.Link(parent, first);
  f.relation.Link(parent, second);

  DataCollection<StudyRow*> studies;
  ASSERT_TRUE(f.relation.GetChildRows(parent, studies));
  EXPECT_EQ(Elements(studies), ByAddress({first, second}));
  DataCollection<PatientRow*> patients;
  ASSERT_TRUE(f.relation.GetParentRows(first, patients));
  // The typed result is the very row that was linked, seen through its own class.
  EXPECT_EQ(patients.First(), parent);

  // A row of another class held by the child table makes the typed query fail.
  auto* odd = static_cast<SeriesRow*>(f.children.RegisterNewRow(new SeriesRow()));
  // RegisterNewRow made the row a new row of the child table although its class differs, so AddRow
  // takes it like any other.
  ASSERT_TRUE(f.children.AddRow(odd, false));
  ASSERT_TRUE(f.relation.Link(parent, odd));
  EXPECT_FALSE(f.relation.GetChildRows(parent, studies));
  // The collection still held two studies from the earlier query; a failed one empties it and does
  // not return the rows that fit.
  EXPECT_TRUE(studies.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Data sets

// A patient / study / series hierarchy with one equipment per series.
class HierarchyDataSet : public DataSet {
 public:
  // Builds the tables first, since the relations need pointers to them. Everything made with new
  // here is handed to the data set, which deletes it, so this class needs no destructor.
  HierarchyDataSet() : DataSet(DataSetKind::PatientData) {
    patients = new DataTableInterface<PatientRow>("Patients");
    studies = new DataTableInterface<StudyRow>("Studies");
    series = new DataTableInterface<SeriesRow>("Series");
    equipments = new DataTableInterface<EquipmentRow>("Equipments");
    // The casts give the list one element type; pointers to different table classes would not let
    // the compiler deduce one.
    for (DataTable* table : {static_cast<DataTable*>(patients), static_cast<DataTable*>(studies),
                             static_cast<DataTable*>(series),
                             static_cast<DataTable*>(equipments)}) {
      AddTable(table);
    }
    patientStudy = new OneToManyDataRelation(patients, studies);
    studySeries = new OneToManyDataRelation(studies, series);
    // One-to-one: a series takes at most one equipment row, and a second link would be refused.
    seriesEquipment = new OneToOneDataRelation(series, equipments);
    AddRelation(patientStudy);
    AddRelation(studySeries);
    AddRelation(seriesEquipment);
  }

  // Creates a row, adds it in the state the data set's accept setting asks for, and links it if a
  // relation is given. The parent must already be in the relation's parent table, otherwise the
  // link fails and so does the test.
  template <typename Row>
  Row* Add(DataTableInterface<Row>* table, DataRelation* relation = nullptr,
           DataRow* parent = nullptr) {
    Row* row = table->NewRow();
    EXPECT_TRUE(table->AddRow(row, GetAcceptOnAdd()));
    if (relation != nullptr) {
      EXPECT_TRUE(relation->Link(parent, row));
    }
    return row;
  }

  // Plain pointers for direct access to what the data set owns; they are valid as long as the set
  // lives.
  DataTableInterface<PatientRow>* patients;
  DataTableInterface<StudyRow>* studies;
  DataTableInterface<SeriesRow>* series;
  DataTableInterface<EquipmentRow>* equipments;
  DataRelation* patientStudy;
  DataRelation* studySeries;
  DataRelation* seriesEquipment;
};

class CountedComparer : public DataSetComparer {
 public:
  explicit CountedComparer(int& destroyed) : destroyed_(destroyed) {}
  ~CountedComparer() override { ++destroyed_; }
  // The result does not matter, because the tests check who deletes the comparer and not how it
  // compares.
  bool Equals(const DataRow*, const DataRow*) const override { return false; }

 private:
  int& destroyed_;
};

TEST_F(DataSetTest, DataSetOwnsItsTablesRelationsAndComparer) {
  // Declared outside the block, so it can still be read after the set and its last comparer are
  // gone.
  int comparersDestroyed = 0;
  {
    HierarchyDataSet set;
    EXPECT_EQ(set.GetKind(), 1);
    EXPECT_EQ(set.GetTables().Count(), 4u);
    EXPECT_EQ(set.patients->GetDataSet(), &set);
    EXPECT_FALSE(set.GetAcceptOnAdd());

    EXPECT_FALSE(set.AddTable(nullptr));
    EXPECT_FALSE(set.AddTable(set.patients)) << "already owned";
    HierarchyDataSet other;
    // A table has one owner. Were it taken by a second data set, both would delete it.
    EXPECT_FALSE(other.AddTable(set.studies)) << "owned by another data set";
    EXPECT_EQ(set.studies->GetDataSet(), &set);

    EXPECT_FALSE(set.AddRelation(nullptr));
    EXPECT_FALSE(set.AddRelation(set.patientStudy));
    EXPECT_EQ(set.GetRelations().Count(), 3u);

    EXPECT_EQ(set.GetComparer(), nullptr);
    EXPECT_TRUE(set.SetComparer(std::make_unique<CountedComparer>(comparersDestroyed)));
    // The second comparer replaces the first, which is deleted at once.
    EXPECT_TRUE(set.SetComparer(std::make_unique<CountedComparer>(comparersDestroyed)));
    EXPECT_EQ(comparersDestroyed, 1);
    // Passing null deletes the current comparer and leaves none; the false result says that no
    // comparer is set, not that nothing happened.
    EXPECT_FALSE(set.SetComparer(nullptr));
    EXPECT_EQ(comparersDestroyed, 2);
    EXPECT_EQ(set.GetComparer(), nullptr);
    EXPECT_TRUE(set.SetComparer(std::make_unique<CountedComparer>(comparersDestroyed)));

    PatientRow* patient = set.Add(set.patients);
    EXPECT_EQ(patient->GetDataSet(), &set);
    set.SetAcceptOnAdd(true);
    // The helper passes the changed setting to AddRow, so this patient starts as Accepted while
    // the one before it was Added.
    EXPECT_EQ(set.Add(set.patients)->GetState(), DataRowState::Accepted);
    set.studies->NewRow();
  }
  EXPECT_EQ(comparersDestroyed, 3);
  // Two patients were added and one study was created without being added; the set deletes them
  // all.
  EXPECT_EQ(g_rowsDestroyed, 3);
}

TEST_F(DataSetTest, ForEachRelationStopsAtTheFirstRefusal) {
  HierarchyDataSet set;
  int visits = 0;
  EXPECT_FALSE(set.ForEachRelation([&](DataSet& dataSet, DataRelation&) {
    EXPECT_EQ(&dataSet, &set);
    // Of the three relations the first visit returns true (1 < 2) and the second false (2 < 2), so
    // the third is not visited.
    return ++visits < 2;
  }));
  EXPECT_EQ(visits, 2);

  DataSet empty(DataSetKind::Transfers);
  // Without relations the callback is not called, so its refusal has no effect and the result is
  // true.
  EXPECT_TRUE(empty.ForEachRelation([](DataSet&, DataRelation&) { return false; }));
}

TEST_F(DataSetTest, DeleteRowCascadesThroughEveryRelation) {
  HierarchyDataSet set;
  PatientRow* patient = set.Add(set.patients);
  PatientRow* otherPatient = set.Add(set.patients);
  StudyRow* study1 = set.Add(set.studies, set.patientStudy, patient);
  StudyRow* study2 = set.Add(set.studies, set.patientStudy, patient);
  StudyRow* otherStudy = set.Add(set.studies, set.patientStudy, otherPatient);
  SeriesRow* series1 = set.Add(set.series, set.studySeries, study1);
  SeriesRow* series2 = set.Add(set.series, set.studySeries, study2);
  SeriesRow* otherSeries = set.Add(set.series, set.studySeries, otherStudy);
  // Only one branch of the first patient gets equipment, so the cascade meets both a series with a
  // child and a series without one.
  EquipmentRow* equipment = set.Add(set.equipments, set.seriesEquipment, series2);
  set.Add(set.equipments, set.seriesEquipment, otherSeries);

  // A study alone leaves its patient and takes its series and equipment along.
  ASSERT_TRUE(set.DeleteRow(study2));
  for (DataRow* row : std::vector<DataRow*>{study2, series2, equipment}) {
    EXPECT_EQ(row->GetState(), DataRowState::Removed);
    EXPECT_EQ(row->GetTable(), nullptr);
  }
  // The link from the patient to study2 must go as well; otherwise the patient would still list a
  // removed row.
  EXPECT_EQ(ChildrenOf(*set.patientStudy, patient), std::vector<DataRow*>{study1});

  ASSERT_TRUE(set.DeleteRow(patient));
  for (DataRow* row : std::vector<DataRow*>{patient, study1, series1}) {
    EXPECT_EQ(row->GetState(), DataRowState::Removed);
  }
  // What is left in each table is the one row that belongs to the other patient, with its links
  // intact.
  EXPECT_EQ(set.patients->GetRowCount(false), 1u);
  EXPECT_EQ(set.studies->GetRowCount(false), 1u);
  EXPECT_EQ(set.series->GetRowCount(false), 1u);
  EXPECT_EQ(set.equipments->GetRowCount(false), 1u);
  EXPECT_EQ(ChildrenOf(*set.patientStudy, otherPatient), std::vector<DataRow*>{otherStudy});
  EXPECT_EQ(ChildrenOf(*set.studySeries, otherStudy), std::vector<DataRow*>{otherSeries});
  EXPECT_EQ(g_rowsDestroyed, 0) << "removed rows stay owned by their tables";

  // A removed row cannot be deleted again, nor can a row that was never added.
  EXPECT_FALSE(set.DeleteRow(patient));
  EXPECT_FALSE(set.DeleteRow(nullptr));
  // The row exists in the table's store but was not added, which is not enough for deleting it.
  EXPECT_FALSE(set.DeleteRow(set.studies->NewRow()));
}

TEST_F(DataSetTest, DeleteRowRefusesAChildWithoutParentLink) {
  HierarchyDataSet set;
  StudyRow* orphan = set.Add(set.studies);
  // The study table is the child side of a relation, so a study without a patient link is refused,
  // and nothing is removed.
  EXPECT_FALSE(set.DeleteRow(orphan));
  EXPECT_TRUE(set.studies->Contains(orphan));

  // A leaf parent (no children) passes its relation.
  PatientRow* patient = set.Add(set.patients);
  // The patient table is a parent side only, so no parent link is asked for, and having no
  // children is no obstacle.
  EXPECT_TRUE(set.DeleteRow(patient));
}

TEST_F(DataSetTest, DeleteRowsEmptiesTablesAndRelationsButKeepsThem) {
  int comparersDestroyed = 0;
  HierarchyDataSet set;
  set.SetComparer(std::make_unique<CountedComparer>(comparersDestroyed));
  PatientRow* patient = set.Add(set.patients);
  set.Add(set.studies, set.patientStudy, patient);
  // Created but not added, to show that DeleteRows takes such rows too.
  set.studies->NewRow();

  set.DeleteRows();
  // The patient, the added study and the new study are deleted for good, so the patient pointer
  // must not be used after this.
  EXPECT_EQ(g_rowsDestroyed, 3);
  EXPECT_EQ(set.GetTables().Count(), 4u);
  EXPECT_EQ(set.GetRelations().Count(), 3u);
  EXPECT_NE(set.GetComparer(), nullptr);
  EXPECT_EQ(comparersDestroyed, 0);

  // The relation must have forgotten the deleted rows, or old entries could clash with new rows,
  // which may get the same addresses.
  PatientRow* again = set.Add(set.patients);
  StudyRow* study = set.Add(set.studies, set.patientStudy, again);
  EXPECT_EQ(ChildrenOf(*set.patientStudy, again), std::vector<DataRow*>{study});
}

TEST_F(DataSetTest, DiscardNewRowsKeepsOnlyAddedRows) {
  HierarchyDataSet set;
  PatientRow* kept = set.Add(set.patients);
  PatientRow* removed = set.Add(set.patients);
  // The deleted patient stays in its table's store as a removed row, which is what the discard has
  // to pick up.
  ASSERT_TRUE(set.DeleteRow(removed));
  set.patients->NewRow();
  set.studies->NewRow();

  set.DiscardNewRows();
  // One removed patient, one new patient and one new study are deleted. The pointer to the removed
  // patient is invalid from here on.
  EXPECT_EQ(g_rowsDestroyed, 3);
  EXPECT_EQ(set.patients->GetRowCount(true), 0u);
  EXPECT_EQ(WalkTable(*set.patients), std::vector<DataRow*>{kept});
}

// ---------------------------------------------------------------------------------------------
// Row events

using PatientAdded = DataRowEventArgs<PatientRow>;

class RecordingHandler : public EventHandler<PatientAdded> {
 public:
  // The list and the counter are held by reference and shared by all handlers of the test, so both
  // must outlive the event that owns the handlers.
  RecordingHandler(std::vector<const RecordingHandler*>& calls, int& destroyed)
      : calls_(calls), destroyed_(destroyed) {}
  ~RecordingHandler() override { ++destroyed_; }
  void Invoke(PatientAdded* args) override {
    // The arguments are built from a row alone, which must leave the extra value at 0.
    EXPECT_EQ(args->extra, 0);
    lastRow = args->row;
    calls_.push_back(this);
  }
  PatientRow* lastRow = nullptr;

 private:
  std::vector<const RecordingHandler*>& calls_;
  int& destroyed_;
};

TEST(DataSetEventTest, RaiseCallsEveryHandlerOnceAndTheEventDeletesThem) {
  std::vector<const RecordingHandler*> calls;
  int destroyed = 0;
  PatientRow row;
  {
    ZenaraDental::event<PatientAdded> added;
    EXPECT_TRUE(added.IsEmpty());
    EXPECT_FALSE(added.Add(nullptr));

    std::vector<const RecordingHandler*> handlers;
    for (int i = 0; i < 3; ++i) {
      auto handler = std::make_unique<RecordingHandler>(calls, destroyed);
      // The plain pointer is taken before the handler is moved into the event, since the
      // unique_ptr is empty afterwards.
      handlers.push_back(handler.get());
      ASSERT_TRUE(added.Add(std::move(handler)));
    }
    EXPECT_EQ(added.Count(), 3u);

    PatientAdded args(&row);
    added.Raise(&args);
    // The handlers were noted in the order of adding, but the event calls them by address, and
    // heap addresses need not rise from one allocation to the next.
    std::sort(handlers.begin(), handlers.end(), std::less<const RecordingHandler*>());
    EXPECT_EQ(calls, handlers) << "each handler once, in address order";
    // Read inside the block, because the handlers are deleted together with the event.
    for (const RecordingHandler* handler : handlers) EXPECT_EQ(handler->lastRow, &row);
  }
  EXPECT_EQ(destroyed, 3);
}

}  // namespace
