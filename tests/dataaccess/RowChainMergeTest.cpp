/*
 * Exercises MergeRowChain, which takes one patient, study, series, equipment and instance row and
 * files them in a PatientDataSet, either as new rows or under rows already held there. NewChain
 * creates the five rows through the data set without linking them, Merge hands them over with the
 * options, and the tests then check the return value, the parent links, the row counts and the
 * collection of reported instances. Which rows count as already held depends on the comparer, so
 * it has to be set before the first merge. A repeated instance is accepted only when it brings a
 * buffer or icon that the options ask for and the held image lacks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "dataaccess/merge/RowChainMerge.h"
#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental::DataModule;
using ZenaraDental::DataModule::DataAdapterModule::MergeRowChain;

namespace {

// The identifying texts of one file read by an adapter.
struct FileIds {
  std::string patientID;
  std::string patientName;
  std::string studyUID;
  std::string seriesUID;
  std::string instanceUID;
  // The two classes are separate so that a test can pair an instance with a series of another
  // class. An initialiser with only the five texts gives CT for both.
  SOPClass::Enum seriesClass = SOPClass::CTImageStorage;
  SOPClass::Enum instanceClass = SOPClass::CTImageStorage;
};

// The base identity: tests copy it and change only the levels that should differ, so the unchanged
// levels match the held rows.
const FileIds kSlice1{"P1", "Doe^Jane", "1.2.1", "1.2.2", "1.2.3.1"};

// Plain pointers to rows that the data set created and frees; a Chain must not be used after its
// data set is gone.
struct Chain {
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  InstanceDataRow* instance = nullptr;
};

// The rows come back unlinked and are not yet counted as held. The links checked by the tests are
// therefore the work of the merge, not of this helper.
Chain NewChain(PatientDataSet& dataSet, const FileIds& ids) {
  Chain chain;
  chain.patient = dataSet.NewPatientRow();
  chain.patient->patientID.SetValue(ids.patientID);
  chain.patient->patientName.SetDicomValue(MultiCharSetDataType(), ids.patientName);
  chain.study = dataSet.NewStudyRow();
  chain.study->studyInstanceUID = ids.studyUID;
  chain.series = dataSet.NewSeriesRow(ids.seriesClass);
  chain.series->seriesInstanceUID = ids.seriesUID;
  chain.equipment = dataSet.NewEquipmentRow(ids.seriesClass);
  chain.instance = dataSet.NewInstanceRow(ids.instanceClass);
  chain.instance->sopInstanceUID = ids.instanceUID;
  return chain;
}

// The options pointer is passed on as it is, so a test can tell null options from options that are
// zero.
bool Merge(PatientDataSet& dataSet, DataCollection<DataRow*>& out, const Chain& chain,
           const int32_t* options) {
  return MergeRowChain(dataSet, out, chain.patient, chain.study, chain.series, chain.equipment,
                       chain.instance, options);
}

// Gives null for a row that is no image, so callers may dereference the result only for image
// classes such as the default CT.
ImageDataRow* AsImage(InstanceDataRow* row) {
  return dynamic_cast<ImageDataRow*>(row);
}

// A buffer of `size` bytes of `fill`, owned by the value.
void SetBytes(PointerDataType& value, uint32_t size, unsigned char fill) {
  auto* bytes = new unsigned char[size];
  std::memset(bytes, fill, size);
  // The value takes over the array here, so the caller must neither delete it nor hand it to a
  // second value.
  value.SetBufferWithSize(bytes, size);
}

// The field order matters, since tests write expectations as bare lists: {1, 1, 2, 2, 1} means one
// patient, one study, two series, two equipments and one instance.
struct HeldCounts {
  std::size_t patients, studies, series, equipments, instances;
};

HeldCounts Held(const PatientDataSet& dataSet) {
  return {dataSet.GetPatientsTable()->GetRowCount(false),
          dataSet.GetStudiesTable()->GetRowCount(false),
          dataSet.GetSeriesTable()->GetRowCount(false),
          dataSet.GetEquipmentsTable()->GetRowCount(false),
          dataSet.GetInstancesTable()->GetRowCount(false)};
}

// Each level has its own check, so a failure shows which table is off.
void ExpectHeld(const PatientDataSet& dataSet, HeldCounts expected) {
  const HeldCounts held = Held(dataSet);
  EXPECT_EQ(held.patients, expected.patients);
  EXPECT_EQ(held.studies, expected.studies);
  EXPECT_EQ(held.series, expected.series);
  EXPECT_EQ(held.equipments, expected.equipments);
  EXPECT_EQ(held.instances, expected.instances);
}

// The loose comparer matches patients on their ID alone, the basic one also on the name.
std::unique_ptr<DataSetComparer> MakeComparer(bool loose) {
  if (loose) return std::make_unique<LoosyPatientDataSetComparer>(false);
  return std::make_unique<BasicPatientDataSetComparer>(false);
}

// The data set starts without a comparer, and one test relies on that. A test that expects matches
// calls UseComparer before it merges.
class RowChainMerge : public ::testing::Test {
 protected:
  void UseComparer(bool loose) { dataSet.SetComparer(MakeComparer(loose)); }

  PatientDataSet dataSet;
  DataCollection<DataRow*> out;
};

}  // namespace

TEST_F(RowChainMerge, SameChainTwiceAddsOnceAndRefusesTheDuplicate) {
  for (bool loose : {false, true}) {
    SCOPED_TRACE(loose ? "loose comparer" : "basic comparer");
    // Each comparer gets a data set and collection of its own; otherwise the second pass would
    // find the first pass's rows already held.
    PatientDataSet local;
    local.SetComparer(MakeComparer(loose));
    DataCollection<DataRow*> collected;
    const int32_t none = 0;

    const Chain first = NewChain(local, kSlice1);
    ASSERT_TRUE(Merge(local, collected, first, &none));
    ExpectHeld(local, {1, 1, 1, 1, 1});
    EXPECT_TRUE(collected.Contains(first.instance));
    EXPECT_EQ(GetSeriesOfInstanceRow(first.instance), first.series);
    EXPECT_EQ(GetEquipmentOfSeriesRow(first.series), first.equipment);
    EXPECT_EQ(GetPatientOfStudyRow(GetStudyOfSeriesRow(first.series)), first.patient);

    // All five levels match, and zero options ask for nothing to be attached, so this merge has
    // nothing to do and returns false.
    const Chain second = NewChain(local, kSlice1);
    EXPECT_FALSE(Merge(local, collected, second, &none));
    ExpectHeld(local, {1, 1, 1, 1, 1});
    EXPECT_EQ(collected.Count(), 1u);
    EXPECT_FALSE(collected.Contains(second.instance));
    // The matched rows stay with their tables as new rows; the data set frees them.
    EXPECT_EQ(local.GetInstancesTable()->GetRowCount(true), 1u);
    EXPECT_EQ(local.GetPatientsTable()->GetRowCount(true), 1u);
  }
}

TEST_F(RowChainMerge, NewRowsGoUnderTheHeldLevelsTheyMatch) {
  UseComparer(false);
  const int32_t none = 0;
  const Chain first = NewChain(dataSet, kSlice1);
  ASSERT_TRUE(Merge(dataSet, out, first, &none));

  // Same series, next slice: only the instance is added, under the held series.
  FileIds slice2 = kSlice1;
  slice2.instanceUID = "1.2.3.2";
  // The new chain also carries a patient, study, series and equipment of its own, but these match
  // held levels and are left out of the counts.
  const Chain second = NewChain(dataSet, slice2);
  ASSERT_TRUE(Merge(dataSet, out, second, &none));
  EXPECT_EQ(GetSeriesOfInstanceRow(second.instance), first.series);

  // A new series of the same study.
  FileIds otherSeries = kSlice1;
  otherSeries.seriesUID = "1.2.9";
  otherSeries.instanceUID = "1.2.9.1";
  const Chain third = NewChain(dataSet, otherSeries);
  ASSERT_TRUE(Merge(dataSet, out, third, &none));
  EXPECT_EQ(GetStudyOfSeriesRow(third.series), first.study);
  EXPECT_EQ(GetEquipmentOfSeriesRow(third.series), third.equipment);

  // Another patient brings its own study, series, equipment and instance.
  const Chain fourth = NewChain(dataSet, {"P2", "Roe^Ann", "2.1", "2.2", "2.3"});
  ASSERT_TRUE(Merge(dataSet, out, fourth, &none));
  EXPECT_EQ(GetPatientOfStudyRow(fourth.study), fourth.patient);
  EXPECT_EQ(GetStudyOfSeriesRow(fourth.series), fourth.study);
  EXPECT_EQ(GetEquipmentOfSeriesRow(fourth.series), fourth.equipment);
  EXPECT_EQ(GetSeriesOfInstanceRow(fourth.instance), fourth.series);

  // Patients P1 and P2 have one study each; the series are 1.2.2, 1.2.9 and 2.2, each with its
  // equipment; the fourth instance comes from the second slice in 1.2.2.
  ExpectHeld(dataSet, {2, 2, 3, 3, 4});
  EXPECT_EQ(out.Count(), 4u);
}

TEST_F(RowChainMerge, ComparerDecidesWhetherAPatientMatches) {
  // Same patient ID, a different name: the same patient only for the loose comparer.
  FileIds renamed = kSlice1;
  renamed.patientName = "Doe^Janet";
  // The UIDs below the patient are new as well, so the merge succeeds with both comparers and only
  // the patient level can differ.
  renamed.studyUID = "1.2.7";
  renamed.seriesUID = "1.2.8";
  renamed.instanceUID = "1.2.8.1";
  for (bool loose : {false, true}) {
    SCOPED_TRACE(loose ? "loose comparer" : "basic comparer");
    PatientDataSet local;
    local.SetComparer(MakeComparer(loose));
    DataCollection<DataRow*> collected;
    const Chain first = NewChain(local, kSlice1);
    ASSERT_TRUE(Merge(local, collected, first, nullptr));
    const Chain second = NewChain(local, renamed);
    ASSERT_TRUE(Merge(local, collected, second, nullptr));
    EXPECT_EQ(local.GetPatientsTable()->GetRowCount(false), loose ? 1u : 2u);
    EXPECT_EQ(GetPatientOfStudyRow(second.study), loose ? first.patient : second.patient);
  }
}

TEST_F(RowChainMerge, WithoutComparerEveryChainIsAddedAnew) {
  // No comparer is set, so even identical IDs and UIDs match nothing and each level is held twice.
  const Chain first = NewChain(dataSet, kSlice1);
  const Chain second = NewChain(dataSet, kSlice1);
  ASSERT_TRUE(Merge(dataSet, out, first, nullptr));
  ASSERT_TRUE(Merge(dataSet, out, second, nullptr));
  ExpectHeld(dataSet, {2, 2, 2, 2, 2});
}

TEST_F(RowChainMerge, HeldImageTakesTheMainBufferOnce) {
  UseComparer(false);
  const int32_t none = 0;
  const int32_t rawFrame = 0x02;
  const Chain held = NewChain(dataSet, kSlice1);
  ASSERT_TRUE(Merge(dataSet, out, held, &none));

  const Chain withPixels = NewChain(dataSet, kSlice1);
  SetBytes(AsImage(withPixels.instance)->imagePixel.pixelData, 16, 0xAB);
  // The first merge already reported the held instance; without this the Contains check below
  // would pass whatever the second merge did.
  out.Clear();
  ASSERT_TRUE(Merge(dataSet, out, withPixels, &rawFrame));
  EXPECT_TRUE(out.Contains(held.instance));
  const PointerDataType& shared = AsImage(held.instance)->imagePixel.pixelData;
  // The same address on both sides proves that the held image shares the buffer that was read
  // instead of copying it.
  EXPECT_EQ(shared.GetData(), AsImage(withPixels.instance)->imagePixel.pixelData.GetData());
  EXPECT_EQ(shared.GetSize(), 16u);

  // The held image now has 16 bytes of 0xAB, so the 8 bytes offered here are refused and both size
  // and content must stay.
  const Chain again = NewChain(dataSet, kSlice1);
  SetBytes(AsImage(again.instance)->imagePixel.pixelData, 8, 0xCD);
  EXPECT_FALSE(Merge(dataSet, out, again, &rawFrame));
  EXPECT_EQ(AsImage(held.instance)->imagePixel.pixelData.GetSize(), 16u);
  EXPECT_EQ(AsImage(held.instance)->imagePixel.pixelData.GetData()[0], 0xAB);
  ExpectHeld(dataSet, {1, 1, 1, 1, 1});
}

TEST_F(RowChainMerge, HeldImageTakesTheIconOnce) {
  UseComparer(false);
  const int32_t none = 0;
  const Chain held = NewChain(dataSet, kSlice1);
  ASSERT_TRUE(Merge(dataSet, out, held, &none));

  for (int32_t iconOption : {0x01, 0x10}) {
    SCOPED_TRACE(iconOption);
    // The pass for 0x01 leaves an icon behind; unless it is cleared, the pass for 0x10 would be
    // refused at its first merge.
    AsImage(held.instance)->iconImage.Clear();
    const Chain withIcon = NewChain(dataSet, kSlice1);
    ImageDataRow* read = AsImage(withIcon.instance);
    // Setting a row count beside the bytes shows that the icon's description is taken over along
    // with its buffer.
    read->iconImage.rows = 64;
    SetBytes(read->iconImage.pixelData, 64 * 64, 0x11);
    ASSERT_TRUE(Merge(dataSet, out, withIcon, &iconOption));
    const ImagePixelDataType& icon = AsImage(held.instance)->iconImage;
    EXPECT_FALSE(icon.HasNoPixelData());
    EXPECT_EQ(icon.rows.GetValue(), 64);
    EXPECT_EQ(icon.pixelData.GetSize(), 64u * 64u);

    const Chain again = NewChain(dataSet, kSlice1);
    SetBytes(AsImage(again.instance)->iconImage.pixelData, 4, 0x22);
    EXPECT_FALSE(Merge(dataSet, out, again, &iconOption));
    EXPECT_EQ(AsImage(held.instance)->iconImage.pixelData.GetSize(), 64u * 64u);
  }
}

TEST_F(RowChainMerge, RefusedAttachLeavesTheHeldImageAsItWas) {
  UseComparer(false);
  const int32_t icon = 0x10;
  // 0x12 is 0x02 | 0x10, so it asks for the main buffer and the icon in one merge.
  const int32_t rawFrameAndIcon = 0x12;
  const Chain held = NewChain(dataSet, kSlice1);
  // The icon is set before the chain is added, so the held image has an icon but no main buffer.
  SetBytes(AsImage(held.instance)->iconImage.pixelData, 4, 0x33);
  ASSERT_TRUE(Merge(dataSet, out, held, &icon));

  // The icon is held already: the buffer asked for beside it must not be taken either.
  const Chain both = NewChain(dataSet, kSlice1);
  SetBytes(AsImage(both.instance)->imagePixel.pixelData, 8, 0x44);
  SetBytes(AsImage(both.instance)->iconImage.pixelData, 4, 0x55);
  out.Clear();
  EXPECT_FALSE(Merge(dataSet, out, both, &rawFrameAndIcon));
  EXPECT_TRUE(AsImage(held.instance)->imagePixel.pixelData.IsNull());
  EXPECT_EQ(AsImage(held.instance)->iconImage.pixelData.GetData()[0], 0x33);
  EXPECT_TRUE(out.IsEmpty());

  // Options that ask for neither buffer nor icon refuse an instance already held; only the
  // low byte of the options counts (0x0100, a selected frame, is not one of them).
  const int32_t selectedFrame = 0x0100;
  const Chain plain = NewChain(dataSet, kSlice1);
  EXPECT_FALSE(Merge(dataSet, out, plain, &selectedFrame));
}

TEST_F(RowChainMerge, RefusalsEndTheMergeAndKeepWhatWasAdded) {
  UseComparer(false);
  const int32_t rawFrame = 0x02;

  // A held instance that is no image takes nothing.
  FileIds report = {"P1", "Doe^Jane", "1.2.1", "3.2", "3.3", SOPClass::EncapsulatedPDFStorage,
                    SOPClass::EncapsulatedPDFStorage};
  // A new instance is added whatever the options ask for; only the repeat below has to find
  // something to attach, and a PDF instance has no image to take it.
  ASSERT_TRUE(Merge(dataSet, out, NewChain(dataSet, report), &rawFrame));
  const Chain reportAgain = NewChain(dataSet, report);
  EXPECT_FALSE(Merge(dataSet, out, reportAgain, &rawFrame));

  // An instance of another class than its new CT series is refused after the series and its
  // equipment were added.
  FileIds mixed = {"P1", "Doe^Jane", "1.2.1", "4.2", "4.3", SOPClass::CTImageStorage,
                   SOPClass::DigitalXRayImageStorage_ForPresentation};
  const Chain refused = NewChain(dataSet, mixed);
  EXPECT_FALSE(Merge(dataSet, out, refused, nullptr));
  EXPECT_TRUE(dataSet.GetSeriesTable()->Contains(refused.series));
  EXPECT_EQ(GetEquipmentOfSeriesRow(refused.series), refused.equipment);
  EXPECT_FALSE(dataSet.GetInstancesTable()->Contains(refused.instance));
  // The series are 3.2 and 4.2, each with its equipment. The only instance is the report, since
  // the refusal does not undo the levels added before it.
  ExpectHeld(dataSet, {1, 1, 2, 2, 1});
  EXPECT_EQ(out.Count(), 1u);
}
