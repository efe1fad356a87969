/*
 * Checks a data set that keeps patients, studies, series, equipment and instances as linked rows
 * in tables. A row is first made by the data set, then filled, then added below a parent that must
 * already be held, so levels go in from the top down. The comparer set on the data set decides
 * whether a lookup finds a held row to reuse; with none set, nothing matches. The tests build
 * hierarchies through two helpers, one merging file by file and one preparing the levels above a
 * volume, and then navigate, refuse, delete and read back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/PatientDataSet.h"

using namespace ZenaraDental;
using namespace ZenaraDental::DataModule;

namespace {

// What one DICOM file gives the adapters: a row of each level, identified by its texts.
struct FileRows {
  std::string patientID;
  std::string patientName;
  std::string studyUID;
  std::string seriesUID;
  std::string instanceUID;
  // The default lets the tests list just the five texts in braces and still get CT rows.
  SOPClass::Enum sopClass = SOPClass::CTImageStorage;
};

// Counts the events that carry a row and have extra equal to 0; others are ignored. The counter is
// held by reference and belongs to the test, so it must outlive any event that is still to be
// raised.
template <class Args>
class CountingHandler : public EventHandler<Args> {
 public:
  explicit CountingHandler(int& count) : count_(count) {}
  void Invoke(Args* args) override {
    if (args->row != nullptr && args->extra == 0) ++count_;
  }

 private:
  int& count_;
};

// The merge step of the file adapters: each level is looked up before a new row is added.
bool MergeFile(PatientDataSet& dataSet, const FileRows& file, InstanceDataRow** instanceOut) {
  // A row is made for each level up front, because the lookups need a filled candidate to compare.
  // The SOP class goes to the series, equipment and instance calls, where it selects the kind of
  // row.
  PatientDataRow* patient = dataSet.NewPatientRow();
  patient->patientID.SetValue(file.patientID);
  patient->patientName.SetDicomValue(MultiCharSetDataType(), file.patientName);
  StudyDataRow* study = dataSet.NewStudyRow();
  // An empty text leaves the UID unset, and unset UIDs never match each other.
  if (!file.studyUID.empty()) study->studyInstanceUID = file.studyUID;
  SeriesDataRow* series = dataSet.NewSeriesRow(file.sopClass);
  if (!file.seriesUID.empty()) series->seriesInstanceUID = file.seriesUID;
  EquipmentDataRow* equipment = dataSet.NewEquipmentRow(file.sopClass);
  InstanceDataRow* instance = dataSet.NewInstanceRow(file.sopClass);
  instance->sopInstanceUID = file.instanceUID;

  // From here on the held row is either the match or the new row just added. Lower levels must be
  // looked up and added under the held row: after a match the new one is not in the hierarchy, and
  // linking to it would fail.
  PatientDataRow* heldPatient = nullptr;
  if (!dataSet.FindMatchingPatient(patient, heldPatient)) {
    if (!dataSet.AddPatient(patient, true)) return false;
    heldPatient = patient;
  }
  StudyDataRow* heldStudy = nullptr;
  if (!dataSet.FindMatchingStudy(heldPatient, study, heldStudy)) {
    if (!dataSet.AddStudy(heldPatient, study, true)) return false;
    heldStudy = study;
  }
  SeriesDataRow* heldSeries = nullptr;
  if (!dataSet.FindMatchingSeries(heldStudy, series, heldSeries)) {
    if (!dataSet.AddSeries(heldStudy, series, true)) return false;
    heldSeries = series;
  }
  EquipmentDataRow* heldEquipment = nullptr;
  // A series takes one equipment row, so a new one is added only when the lookup finds none. The
  // && keeps AddEquipment from running, and failing, on a series that already has its equipment.
  if (!dataSet.FindEquipmentOfSeries(heldSeries, heldEquipment) &&
      !dataSet.AddEquipment(heldSeries, equipment, false))
    return false;
  InstanceDataRow* heldInstance = nullptr;
  // The lookup is made within the held series, so it comes after the series has been settled.
  if (!dataSet.FindMatchingInstance(heldSeries, instance, heldInstance)) {
    if (!dataSet.AddInstance(heldSeries, instance, true)) return false;
    heldInstance = instance;
  }
  // This is the matched row or the new one, and it is written only when every level succeeded.
  if (instanceOut != nullptr) *instanceOut = heldInstance;
  dataSet.DiscardNewRows();  // the rows a match made unnecessary
  return true;
}

// Counts the rows that were added to the table. Passing true instead counts the new rows that are
// still waiting, as the loader test does for spare rows.
std::size_t Held(const DataTable* table) {
  return table->GetRowCount(false);
}

// A data set whose tables could not be made.
class UnreadyDataSet : public PatientDataSet {
 public:
  UnreadyDataSet() : PatientDataSet(DataSetKind::PatientData, false) {}
};

}  // namespace

TEST(PatientDataSet, BuildsTheHierarchyAndNavigatesBothWays) {
  PatientDataSet dataSet;
  ASSERT_TRUE(dataSet.IsReady());
  int patientsAdded = 0;
  int instancesAdded = 0;
  // The handlers move into the events, while the test keeps the counters they write to.
  dataSet.PatientAdded().Add(
      std::make_unique<CountingHandler<DataRowEventArgs<PatientDataRow>>>(patientsAdded));
  dataSet.InstanceAdded().Add(
      std::make_unique<CountingHandler<DataRowEventArgs<InstanceDataRow>>>(instancesAdded));

  InstanceDataRow* first = nullptr;
  InstanceDataRow* second = nullptr;
  // Both files name the same patient, study and series and differ only in the instance UID, so any
  // merging would show up in the counts below.
  ASSERT_TRUE(MergeFile(dataSet, {"P1", "Doe^Jane", "1.2.1", "1.2.2", "1.2.3.1"}, &first));
  ASSERT_TRUE(MergeFile(dataSet, {"P1", "Doe^Jane", "1.2.1", "1.2.2", "1.2.3.2"}, &second));
  // Without a comparer nothing is merged.
  EXPECT_EQ(Held(dataSet.GetPatientsTable()), 2u);
  EXPECT_EQ(patientsAdded, 2);
  EXPECT_EQ(instancesAdded, 2);

  SeriesDataRow* series = GetSeriesOfInstanceRow(first);
  ASSERT_NE(series, nullptr);
  // The kind follows from the SOP class given to NewSeriesRow, here the CT default of FileRows.
  EXPECT_EQ(series->GetRowKind(), DataRowKind::CtSeries);
  EquipmentDataRow* equipment = GetEquipmentOfInstanceRow(first);
  ASSERT_NE(equipment, nullptr);
  EXPECT_EQ(equipment, GetEquipmentOfSeriesRow(series));
  StudyDataRow* study = GetStudyOfSeriesRow(series);
  ASSERT_NE(study, nullptr);
  PatientDataRow* patient = GetPatientOfStudyRow(study);
  ASSERT_NE(patient, nullptr);

  // These calls skip levels and must end at the same rows as the step-by-step climb above.
  PatientDataRow* viaInstance = nullptr;
  StudyDataRow* studyViaInstance = nullptr;
  EXPECT_TRUE(dataSet.GetPatientOfInstance(first, viaInstance));
  EXPECT_TRUE(dataSet.GetStudyOfInstance(first, studyViaInstance));
  EXPECT_EQ(viaInstance, patient);
  EXPECT_EQ(studyViaInstance, study);

  DataCollection<StudyDataRow*> studies;
  DataCollection<SeriesDataRow*> seriesOfStudy;
  DataCollection<InstanceDataRow*> instances;
  EXPECT_TRUE(dataSet.GetStudiesOfPatient(patient, studies));
  EXPECT_TRUE(studies.Contains(study));
  EXPECT_TRUE(dataSet.GetSeriesOfStudy(study, seriesOfStudy));
  // The second file made its own patient, study and series, so this study has one series and that
  // series one instance, although the data set holds two instances.
  EXPECT_EQ(seriesOfStudy.Count(), 1u);
  EXPECT_TRUE(GetInstancesOfSeriesRow(series, instances));
  EXPECT_EQ(instances.Count(), 1u);
  EXPECT_TRUE(dataSet.GetInstances(instances));
  EXPECT_EQ(instances.Count(), 2u);
  DataCollection<PatientDataRow*> patients;
  EXPECT_TRUE(dataSet.GetPatients(patients));
  EXPECT_EQ(patients.Count(), 2u);

  // Rows that are not held answer nothing.
  StudyDataRow* loose = dataSet.NewStudyRow();
  PatientDataRow* none = nullptr;
  EXPECT_FALSE(dataSet.GetPatientOfStudy(loose, none));
  // A failed call also empties the collection, which still held a study from the lookup above.
  EXPECT_FALSE(dataSet.GetStudiesOfPatient(nullptr, studies));
  EXPECT_TRUE(studies.IsEmpty());
  EXPECT_EQ(GetPatientOfStudyRow(loose), nullptr);
  // A row made by the data set but not yet added does not count as belonging to it.
  EXPECT_EQ(GetPatientDataSetOfRow(loose), nullptr);
  EXPECT_EQ(GetPatientDataSetOfRow(first), &dataSet);

  // This row is held, but by a plain DataSet of another kind, so asking for its patient data set
  // gives null.
  DataSet catalogue(DataSetKind::ImplantCatalogue);
  auto* table = new DataTableInterface<PatientDataRow>("Other");
  ASSERT_TRUE(catalogue.AddTable(table));
  PatientDataRow* elsewhere = table->NewRow();
  ASSERT_TRUE(table->AddRow(elsewhere, false));
  EXPECT_EQ(GetPatientDataSetOfRow(elsewhere), nullptr);
}

TEST(PatientDataSet, AddsRefuseWhatTheHierarchyCannotHold) {
  PatientDataSet dataSet;
  PatientDataRow* patient = dataSet.NewPatientRow();
  ASSERT_TRUE(dataSet.AddPatient(patient, true));

  // A study under a patient that is not held is taken out again after the failed link.
  PatientDataRow* stranger = dataSet.NewPatientRow();
  StudyDataRow* orphan = dataSet.NewStudyRow();
  // The stranger was made by this data set but never added, so it cannot serve as a parent.
  EXPECT_FALSE(dataSet.AddStudy(stranger, orphan, true));
  EXPECT_EQ(orphan->GetState(), DataRowState::Removed);
  // After the failed link the study is back among the new rows, though its state is Removed and
  // not New.
  EXPECT_TRUE(dataSet.GetStudiesTable()->GetNewRows().Contains(orphan));
  EXPECT_FALSE(dataSet.GetStudiesTable()->Contains(orphan));

  StudyDataRow* study = dataSet.NewStudyRow();
  ASSERT_TRUE(dataSet.AddStudy(patient, study, true));
  // This series was never added, so it has no study to find.
  SeriesDataRow* unlinked = dataSet.NewSeriesRow(SOPClass::CTImageStorage);
  StudyDataRow* noStudy = nullptr;
  EXPECT_FALSE(dataSet.GetStudyOfSeries(unlinked, noStudy));

  // Equipment: one per series, of the series' SOP class unless both rows are plain.
  SeriesDataRow* ct = dataSet.NewSeriesRow(SOPClass::CTImageStorage);
  ASSERT_TRUE(dataSet.AddSeries(study, ct, true));
  // The kinds clash here: a CT series does not take digital X-ray equipment.
  EXPECT_FALSE(dataSet.AddEquipment(
      ct, dataSet.NewEquipmentRow(SOPClass::DigitalXRayImageStorage_ForPresentation), false));
  EXPECT_TRUE(dataSet.AddEquipment(ct, dataSet.NewEquipmentRow(SOPClass::CTImageStorage), false));
  // Kind and SOP class fit this time; it is refused because the series already has its equipment.
  EXPECT_FALSE(dataSet.AddEquipment(ct, dataSet.NewEquipmentRow(SOPClass::CTImageStorage), false));

  SeriesDataRow* plainSeries = dataSet.NewSeriesRow(SOPClass::MRImageStorage);
  ASSERT_TRUE(dataSet.AddSeries(study, plainSeries, true));
  // Both rows are plain, so MR and ultrasound may be combined although their SOP classes differ.
  EXPECT_TRUE(dataSet.AddEquipment(
      plainSeries, dataSet.NewEquipmentRow(SOPClass::UltrasoundMultiFrameImageStorage), false));

  // Instances: plain series take plain instances and images of any SOP class.
  InstanceDataRow* image = dataSet.NewInstanceRow(SOPClass::UltrasoundMultiFrameImageStorage);
  // Ultrasound has no row kind of its own here and gets the general Image kind, which a plain
  // series accepts.
  EXPECT_EQ(image->GetRowKind(), DataRowKind::Image);
  EXPECT_TRUE(dataSet.AddInstance(plainSeries, image, true));
  InstanceDataRow* dx = dataSet.NewInstanceRow(SOPClass::DigitalXRayImageStorage_ForPresentation);
  EXPECT_EQ(dx->GetRowKind(), DataRowKind::DxImage);
  // Even with its SOP class cleared, the digital X-ray row is refused by the plain series.
  dx->sopClass.Reset();
  EXPECT_FALSE(dataSet.AddInstance(plainSeries, dx, true));
  // A CT series is stricter than a plain one: it refuses the MR instance and takes the CT one.
  EXPECT_FALSE(dataSet.AddInstance(ct, dataSet.NewInstanceRow(SOPClass::MRImageStorage), true));
  EXPECT_TRUE(dataSet.AddInstance(ct, dataSet.NewInstanceRow(SOPClass::CTImageStorage), true));
}

TEST(PatientDataSet, LoosyComparerOfTheVolumeLoaderMergesAllButInstances) {
  PatientDataSet dataSet;
  // The true argument keeps instances from ever matching, so loading one file twice gives two
  // instances under a single series.
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  const FileRows file{"P1", "Doe^Jane", "1.2.1", "1.2.2", "1.2.3.1"};
  InstanceDataRow* first = nullptr;
  InstanceDataRow* second = nullptr;
  ASSERT_TRUE(MergeFile(dataSet, file, &first));
  ASSERT_TRUE(MergeFile(dataSet, file, &second));
  EXPECT_NE(first, second);
  EXPECT_EQ(Held(dataSet.GetPatientsTable()), 1u);
  EXPECT_EQ(Held(dataSet.GetStudiesTable()), 1u);
  EXPECT_EQ(Held(dataSet.GetSeriesTable()), 1u);
  EXPECT_EQ(Held(dataSet.GetEquipmentsTable()), 1u);
  EXPECT_EQ(Held(dataSet.GetInstancesTable()), 2u);
  EXPECT_EQ(dataSet.GetSeriesTable()->GetRowCount(true), 0u);  // the spare rows are gone

  // A different name does not keep the same ID apart; a blank ID never merges.
  ASSERT_TRUE(MergeFile(dataSet, {"P1", "Roe^John", "1.2.9", "1.2.8", "1.2.7"}, nullptr));
  EXPECT_EQ(Held(dataSet.GetPatientsTable()), 1u);
  ASSERT_TRUE(MergeFile(dataSet, {"  ", "A^B", "1.3.1", "1.3.2", "1.3.3"}, nullptr));
  ASSERT_TRUE(MergeFile(dataSet, {"  ", "C^D", "1.4.1", "1.4.2", "1.4.3"}, nullptr));
  // One patient from before plus two with blank IDs makes three.
  EXPECT_EQ(Held(dataSet.GetPatientsTable()), 3u);
}

TEST(PatientDataSet, BasicComparerMatchesOnlyCompletePatientsAndEqualUids) {
  struct Case {
    const char* candidateID;
    const char* candidateName;
    const char* existingID;
    const char* existingName;
    bool basic;
    bool loosy;
  };
  // The basic comparer needs equal IDs and equal, complete names; the loosy one needs only equal
  // IDs. With ABC on both sides, Jane against John is false for basic and true for loosy. ABC
  // against abc is false for both, since IDs are compared by case.
  const Case cases[] = {
      {"ABC", "Doe^Jane", "ABC", "Doe^Jane", true, true},
      {"ABC", "Doe^Jane", "abc", "Doe^Jane", false, false},
      {"ABC", "Doe^ ", "ABC", "Doe^ ", false, true},  // blank given name
      {"ABC", "Doe", "ABC", "Doe", false, true},      // no given name at all
      {"ABC", "Doe^Jane", "ABC", "Doe^John", false, true},
      {"", "Doe^Jane", "", "Doe^Jane", false, false},  // blank IDs never merge
      {" \t", "Doe^Jane", " \t", "Doe^Jane", false, false},
  };
  BasicPatientDataSetComparer basic(false);
  LoosyPatientDataSetComparer loosy(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.candidateID) + "/" + c.candidateName);
    // The comparers work on rows that belong to no table, so plain local rows are enough.
    PatientDataRow candidate;
    PatientDataRow existing;
    candidate.patientID.SetValue(c.candidateID);
    candidate.patientName.SetDicomValue(MultiCharSetDataType(), c.candidateName);
    existing.patientID.SetValue(c.existingID);
    existing.patientName.SetDicomValue(MultiCharSetDataType(), c.existingName);
    EXPECT_EQ(basic.Equals(&candidate, &existing), c.basic);
    EXPECT_EQ(loosy.Equals(&candidate, &existing), c.loosy);
  }

  // Rows of different families, and equipment rows, never match.
  StudyDataRow study;
  StudyDataRow sameStudy;
  SeriesDataRow series;
  study.studyInstanceUID = "1.2";
  sameStudy.studyInstanceUID = "1.2";
  EXPECT_TRUE(basic.Equals(&study, &sameStudy));
  EXPECT_FALSE(basic.Equals(&study, &series));
  EquipmentDataRow equipment;
  // Even a row compared with itself gives false, so equipment has to be found through its series
  // and not by matching.
  EXPECT_FALSE(basic.Equals(&equipment, &equipment));
  StudyDataRow unsetStudy;
  EXPECT_FALSE(basic.Equals(&unsetStudy, &unsetStudy));  // unset UIDs are never equal

  // Series and instances of different kinds are different things even with one UID.
  CtSeriesDataRow ct;
  ct.seriesInstanceUID = "1.5";
  series.seriesInstanceUID = "1.5";
  // The UIDs are equal, so only the difference between the CT kind and the plain kind can make
  // this false.
  EXPECT_FALSE(basic.Equals(&ct, &series));
  InstanceDataRow instance;
  ImageDataRow image;
  instance.sopInstanceUID = "1.6";
  image.sopInstanceUID = "1.6";
  ImageDataRow sameImage;
  sameImage.sopInstanceUID = "1.6";
  EXPECT_FALSE(basic.Equals(&instance, &image));
  EXPECT_TRUE(basic.Equals(&image, &sameImage));
  // The same two images matched one line earlier; the true flag alone turns instance matching off.
  EXPECT_FALSE(BasicPatientDataSetComparer(true).Equals(&image, &sameImage));
}

TEST(PatientDataSet, DeletingAPatientTakesOutEverythingBelowIt) {
  PatientDataSet dataSet;
  // With false, instances may match by UID. The first two files still give two instances, since
  // their UIDs end in 1 and 2.
  dataSet.SetComparer(std::make_unique<BasicPatientDataSetComparer>(false));
  ASSERT_TRUE(MergeFile(dataSet, {"P1", "Doe^Jane", "1.2.1", "1.2.2", "1.2.3.1"}, nullptr));
  ASSERT_TRUE(MergeFile(dataSet, {"P1", "Doe^Jane", "1.2.1", "1.2.2", "1.2.3.2"}, nullptr));
  ASSERT_TRUE(MergeFile(dataSet, {"P2", "Roe^John", "1.5.1", "1.5.2", "1.5.3.1"}, nullptr));
  ASSERT_EQ(Held(dataSet.GetInstancesTable()), 3u);

  PatientDataRow* jane = nullptr;
  // The candidate only carries the values to search for and is never added. The basic comparer
  // needs its full name as well as its ID.
  PatientDataRow candidate;
  candidate.patientID.SetValue("P1");
  candidate.patientName.SetDicomValue(MultiCharSetDataType(), "Doe^Jane");
  ASSERT_TRUE(dataSet.FindMatchingPatient(&candidate, jane));
  // Deletion runs down through studies, series, equipment and instances. The row object stays
  // readable afterwards, which the state check on the next line relies on.
  EXPECT_TRUE(dataSet.DeleteRow(jane));
  EXPECT_EQ(jane->GetState(), DataRowState::Removed);
  EXPECT_EQ(Held(dataSet.GetPatientsTable()), 1u);
  EXPECT_EQ(Held(dataSet.GetStudiesTable()), 1u);
  EXPECT_EQ(Held(dataSet.GetSeriesTable()), 1u);
  EXPECT_EQ(Held(dataSet.GetEquipmentsTable()), 1u);
  // Jane's two instances went with her, leaving one of three.
  EXPECT_EQ(Held(dataSet.GetInstancesTable()), 1u);

  // What is left is John's, whatever the order the collections hold it in.
  DataCollection<InstanceDataRow*> left;
  ASSERT_TRUE(dataSet.GetInstances(left));
  std::vector<std::string> uids;
  for (InstanceDataRow* row : left) uids.push_back(row->sopInstanceUID.GetValue());
  std::sort(uids.begin(), uids.end());
  EXPECT_EQ(uids, std::vector<std::string>{"1.5.3.1"});
}

TEST(PatientDataSet, AnUnreadyDataSetAnswersNothing) {
  UnreadyDataSet dataSet;
  EXPECT_FALSE(dataSet.IsReady());
  // On a data set that is not ready the New calls return null and the add and find calls return
  // false, so callers must check the pointer before filling a row.
  EXPECT_EQ(dataSet.NewPatientRow(), nullptr);
  EXPECT_EQ(dataSet.NewSeriesRow(SOPClass::CTImageStorage), nullptr);
  EXPECT_EQ(dataSet.NewInstanceRowFrom(nullptr), nullptr);
  PatientDataRow patient;
  EXPECT_FALSE(dataSet.AddPatient(&patient, false));
  DataCollection<PatientDataRow*> patients;
  EXPECT_FALSE(dataSet.GetPatients(patients));
  PatientDataRow* match = nullptr;
  EXPECT_FALSE(dataSet.FindMatchingPatient(&patient, match));
}

TEST(PatientDataSet, CopiedRowsKeepTheirValues) {
  PatientDataSet dataSet;
  PatientDataRow source;
  source.patientID.SetValue("P9");
  // The source is a local row outside the data set. The copy takes over its values but starts out
  // as New and still has to be added.
  PatientDataRow* copy = dataSet.NewPatientRowFrom(&source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->patientID.GetEncodedValue(1), "P9");
  EXPECT_EQ(copy->GetState(), DataRowState::New);
  StudyDataRow study;
  study.studyID.SetValue("S1");
  EXPECT_EQ(dataSet.NewStudyRowFrom(&study)->studyID.GetEncodedValue(1), "S1");
  SeriesDataRow* series = dataSet.NewSeriesRow(SOPClass::CTImageStorage);
  series->seriesNumber = 2;
  // A row that is itself still new can also serve as the source.
  EXPECT_EQ(dataSet.NewSeriesRowFrom(series)->seriesNumber.GetValue(), 2);
  EquipmentDataRow* equipment = dataSet.NewEquipmentRow(SOPClass::SecondaryCaptureImageStorage);
  equipment->stationName.SetValue("WS");
  // The copy keeps the specific kind, ScEquipment, and not just the values shared by all equipment
  // rows.
  EXPECT_EQ(dataSet.NewEquipmentRowFrom(equipment)->GetRowKind(), DataRowKind::ScEquipment);
}

namespace {

// One frame of 16-bit samples, each the frame's index plus the sample's position.
void FillFrames(ImagePixelDataType& pixel, uint32_t rows, uint32_t columns, uint32_t frameCount,
                uint32_t firstValue) {
  // The size and bit depth are set twice, on the pixel attributes here and on the frame container
  // below. Nothing in this helper compares the two, so change them together.
  pixel.rows = static_cast<int>(rows);
  pixel.columns = static_cast<int>(columns);
  pixel.samplesPerPixel = 1;
  pixel.bitsAllocated = 16;
  pixel.bitsStored = 12;
  // Bits are numbered from 0, so twelve stored bits end at bit 11. In DICOM, pixel representation
  // 0 means unsigned samples.
  pixel.highBit = 11;
  pixel.pixelRepresentation.SetNumber(0);
  pixel.photometricInterpretation.SetCode("MONOCHROME2");
  FrameContainerDataType& frames = pixel.frames;
  frames.GetRows() = rows;
  frames.GetColumns() = columns;
  // The stride is in bytes: three columns of 16-bit samples give 6.
  frames.GetRowStride() = static_cast<int>(columns * 2);
  frames.GetBitsAllocated() = 16u;
  frames.GetBitsStored() = 12u;
  frames.GetSamplesPerPixel() = 1u;
  frames.GetInterlacing() = Interlacing::Interleaved;
  for (uint32_t f = 0; f < frameCount; ++f) {
    const uint32_t size = rows * columns * 2;
    // The array is not freed here; it is handed over to the frame below.
    auto* bytes = new unsigned char[size];
    for (uint32_t i = 0; i < rows * columns; ++i) {
      // With firstValue 1000, frame 2 and position 3 the sample is 1005. The values must stay
      // below 4096 to fit the twelve stored bits.
      const uint16_t sample = static_cast<uint16_t>(firstValue + f + i);
      // The low byte goes first: 1005 is 0x03ED and is stored as ED, 03. FirstSample puts the
      // bytes together in the same order.
      bytes[2 * i] = static_cast<unsigned char>(sample & 0xff);
      bytes[2 * i + 1] = static_cast<unsigned char>(sample >> 8);
    }
    FrameDataType* frame = frames.AddFrame(f);
    // A failed ASSERT leaves only this function, not the calling test, and it needs a void return
    // type. Callers therefore check the frames again themselves.
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->SetFramePixelItem(bytes, size, 0, true));
  }
}

// Reads the first two bytes of item 0, so the frame must already hold at least one sample.
uint16_t FirstSample(const FrameDataType& frame) {
  const unsigned char* bytes = frame.GetFramePixelItem(0);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The upper levels the volume loader reads its volumes under.
SeriesDataRow* AddUpperLevels(PatientDataSet& dataSet, SOPClass::Enum sopClass) {
  PatientDataRow* patient = dataSet.NewPatientRow();
  patient->patientID.SetValue("VOL-1");
  StudyDataRow* study = dataSet.NewStudyRow();
  study->studyInstanceUID.AssignDefault();
  SeriesDataRow* series = dataSet.NewSeriesRow(sopClass);
  series->seriesInstanceUID.AssignDefault();
  EquipmentDataRow* equipment = dataSet.NewEquipmentRow(sopClass);
  equipment->manufacturer.SetValue("Maker");
  // The || chain adds from the top down and stops at the first failure, so no row is offered to a
  // parent that is not held. Callers recognise a failure by the null series.
  if (!dataSet.AddPatient(patient, true) || !dataSet.AddStudy(patient, study, true) ||
      !dataSet.AddSeries(study, series, true) || !dataSet.AddEquipment(series, equipment, true))
    return nullptr;
  return series;
}

}  // namespace

TEST(PatientDataSet, CtVolumeAssembledByHandReadsBackAsTheVolumeLoaderTakesIt) {
  PatientDataSet dataSet;
  dataSet.SetComparer(std::make_unique<LoosyPatientDataSetComparer>(true));
  SeriesDataRow* series = AddUpperLevels(dataSet, SOPClass::CTImageStorage);
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->GetRowKind(), DataRowKind::CtSeries);

  // Slices added out of order; the loader sorts them by their position.
  const double positions[] = {2.0, 0.0, 1.0};
  for (int i = 0; i < 3; ++i) {
    // NewInstanceRow returns the base type, and the SOP class decides what is really made. The
    // cast gives null if CT no longer leads to a CtImageDataRow.
    auto* slice = dynamic_cast<CtImageDataRow*>(dataSet.NewInstanceRow(SOPClass::CTImageStorage));
    ASSERT_NE(slice, nullptr);
    slice->sopInstanceUID.AssignDefault();
    // DICOM gives the spacing between rows first and between columns second, so the horizontal
    // spacing checked below is 0.5.
    slice->pixelSpacing.SetCode("0.25\\0.5");
    // Image rows run along X and columns along Y, so the slices stack along Z and sorting by Z
    // alone is enough.
    slice->imageOrientationPatient.SetCode("1\\0\\0\\0\\1\\0");
    slice->imagePositionPatient[PositionCoordinates::X] = 0.0;
    slice->imagePositionPatient[PositionCoordinates::Y] = 0.0;
    slice->imagePositionPatient[PositionCoordinates::Z] = positions[i];
    slice->imagePixel.modalityLut.rescale.rescaleIntercept = -1024.0;
    slice->imagePixel.modalityLut.rescale.rescaleSlope = 1.0;
    // Each slice starts with 100 times its position, so 2.0 gives 200. That ties the pixels to the
    // position after sorting.
    FillFrames(slice->imagePixel, 4, 3, 1, static_cast<uint32_t>(100 * positions[i]));
    ASSERT_TRUE(dataSet.AddInstance(series, slice, true));
  }

  DataCollection<InstanceDataRow*> instances;
  ASSERT_TRUE(dataSet.GetInstancesOfSeries(series, instances));
  std::vector<CtImageDataRow*> slices;
  for (InstanceDataRow* row : instances) slices.push_back(dynamic_cast<CtImageDataRow*>(row));
  ASSERT_EQ(slices.size(), 3u);
  // The test sorts for itself and so does not depend on the order in which the collection returns
  // the slices.
  std::sort(slices.begin(), slices.end(), [](CtImageDataRow* a, CtImageDataRow* b) {
    return a->imagePositionPatient.Get(PositionCoordinates::Z).GetValue() <
           b->imagePositionPatient.Get(PositionCoordinates::Z).GetValue();
  });
  for (std::size_t i = 0; i < slices.size(); ++i) {
    const CtImageDataRow& slice = *slices[i];
    ASSERT_FALSE(slice.imagePixel.HasNoPixelData());
    ASSERT_FALSE(slice.imagePixel.frames.IsIncomplete());
    EXPECT_EQ(slice.pixelSpacing.Get(PixelAxes::Horizontal).GetValue(), 0.5);
    EXPECT_FALSE(slice.imagePixel.modalityLut.rescale.IsEmpty());
    const FrameDataType* frame = slice.imagePixel.frames.GetFrame(0);
    // Four rows of three samples at two bytes each make 24 bytes.
    EXPECT_EQ(frame->GetFramePixelSize(), 4u * 3u * 2u);
    // The sorted positions are 0, 1 and 2, so the index equals the position and the first samples
    // are 0, 100 and 200.
    EXPECT_EQ(FirstSample(*frame), 100 * i);
    // The equipment was added once for the series, and each slice reaches it through that series.
    EXPECT_NE(GetEquipmentOfInstanceRow(slices[i]), nullptr);
  }
}

TEST(PatientDataSet, XRay3DVolumeAssembledByHandCarriesItsFramesAndVoxelSize) {
  PatientDataSet dataSet;
  SeriesDataRow* series = AddUpperLevels(dataSet, SOPClass::XRay3DCraniofacialImageStorage);
  ASSERT_NE(series, nullptr);
  auto* volume = dynamic_cast<XRay3DCraniofacialImageDataRow*>(
      dataSet.NewInstanceRow(SOPClass::XRay3DCraniofacialImageStorage));
  ASSERT_NE(volume, nullptr);
  // This number is set apart from the frames themselves and has to agree with the count given to
  // FillFrames.
  volume->numberOfFrames = 5;
  FillFrames(volume->imagePixel, 8, 8, 5, 1000);
  // No item was added beforehand: indexing gives a writable group, and the rescale below goes into
  // that same group. In DICOM, shared groups hold for all frames of the image.
  PixelMeasuresDataType& measures = volume->sharedFunctionalGroups[0].pixelMeasures[0];
  measures.pixelSpacing.SetCode("0.2\\0.3");
  RescaleDataType& rescale = volume->sharedFunctionalGroups[0].pixelValueTransformation[0];
  rescale.rescaleIntercept = -1000.0;
  rescale.rescaleSlope = 1.0;
  ASSERT_TRUE(dataSet.AddInstance(series, volume, true));

  EXPECT_FALSE(GetSeriesOfInstanceRow(volume) == nullptr);

  DataCollection<InstanceDataRow*> instances;
  ASSERT_TRUE(GetInstancesOfSeriesRow(series, instances));
  ASSERT_EQ(instances.Count(), 1u);
  // Reading through a pointer to const uses the const accessors, so the checks below cannot alter
  // the row they inspect.
  const auto* held = dynamic_cast<XRay3DCraniofacialImageDataRow*>(*instances.begin());
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->sharedFunctionalGroups[0].IsShared());
  EXPECT_FALSE(held->sharedFunctionalGroups[0].pixelValueTransformation[0].IsEmpty());
  const FrameContainerDataType& frames = held->imagePixel.frames;
  // An incomplete container stops the test here, before the loop reads bytes from its frames.
  ASSERT_FALSE(frames.IsIncomplete());
  ASSERT_EQ(frames.GetFrameCount(), 5u);
  // Each frame starts one higher than the one before, from 1000 to 1004, so swapped or repeated
  // frames would be noticed.
  for (uint32_t f = 0; f < frames.GetFrameCount(); ++f)
    EXPECT_EQ(FirstSample(*frames.GetFrame(f)), 1000 + f);
}
