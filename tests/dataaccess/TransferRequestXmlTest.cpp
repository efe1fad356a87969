// Transfer requests as XML: the request entry (transfer, patient chain, instance references and
// destination) written and read back, the update-in-place of the transfer element, and the
// request store that keeps one file per request, with a real CT series queued, checked by
// Python's XML parser, rewritten and deleted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "DataAccessTestSupport.h"
#include "FillTestSupport.h"
#include "TestData.h"
#include "common/XmlText.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/adapters/DataCommand.h"
#include "dataaccess/xmlcodec/RowXml.h"
#include "dataaccess/xmlcodec/TransferSimpleXmlDataAdapter.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"
#include "datamodel/TransferDataSet.h"
#include "datamodel/TransferRecords.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::XmlCodecModule;
using ZenaraDental::DataModule::DataAdapterModule::XmlServicesModule::TransferFilePath;

// A queue holding one request for a series of `instances` images to a destination.
class Queue {
 public:
  // Builds the rows inside the one set and lets AddTransferRequest link them at the end, so the
  // tests can navigate from the transfer to its series, patient and destination. The fixed values
  // set here are the ones the tests later search for in the XML. The add is checked with EXPECT
  // because gtest's fatal assertions cannot be used in a constructor.
  Queue(int32_t destinationType, int instances) {
    const auto sopClass = SOPClass::CTImageStorage;
    patient = set.NewPatientRow();
    patient->patientID.SetValue("ID-7");
    patient->patientName.Component(PersonNameComponent::FamilyName).SetValue("O'Brien");
    patient->patientSex.SetCode("F");
    study = set.NewStudyRow();
    study->studyInstanceUID.Assign("1.2.3.4");
    series = set.NewSeriesRow(sopClass);
    series->seriesInstanceUID.Assign("1.2.3.5");
    series->modality.SetCode("CT");
    equipment = set.NewEquipmentRow(sopClass);
    equipment->manufacturer.SetValue("Maker");
    DataCollection<InstanceDataRow*> images;
    // Numbers start at 1: two instances get the UIDs 1.2.3.6.1 and 1.2.3.6.2 and the paths
    // /data/ct/I1 and /data/ct/I2. With zero instances the collection stays empty and the request
    // is still added, a case the update test depends on.
    for (int i = 0; i < instances; ++i) {
      InstanceDataRow* image = set.NewInstanceRow(sopClass);
      image->sopInstanceUID.Assign("1.2.3.6." + std::to_string(i + 1));
      image->sopClass = sopClass;
      image->fileMetaInformation.transferSyntax = TransferSyntax::ExplicitVRLittleEndian;
      image->filePath.Assign("/data/ct/I" + std::to_string(i + 1));
      image->transferStatus = TransferStatus::New;
      images.Add(image);
    }
    destination = set.NewDestinationRow(destinationType);
    // The row arrives as the common destination type, so its dynamic type decides which fields get
    // filled.
    if (auto* server = dynamic_cast<DicomServerDataRow*>(destination)) {
      server->GetServer().calledAeTitle.Assign("PACS");
      server->GetServer().calledPortNumber = 104;
    } else if (auto* repository = dynamic_cast<FileRepositoryDataRow*>(destination)) {
      repository->GetRepository().location.Assign("/mnt/share");
    }
    transfer = set.NewTransferRow();
    transfer->userID.SetValue("dr.k");
    // The count is stored as plain data beside the images; it has to agree with the loop above
    // because a read takes it from the XML, not from the rows.
    transfer->count = instances;
    transfer->code = 0;
    EXPECT_TRUE(set.AddTransferRequest(patient, study, series, equipment, images, transfer,
                                       destination));
  }

  // The pointers below refer to rows handed out by this set, and Queue never deletes them. A
  // copied Queue would still point at the rows of the original, so pass it by reference.
  TransferDataSet set;
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  DestinationDataRow* destination = nullptr;
  TransferDataRow* transfer = nullptr;
};

std::string Printed(ZediduTiXmlDocument& document) {
  std::string text;
  document.ToString(text);
  return text;
}

// Each piece found after the one before it.
void ExpectInOrder(const std::string& text, std::initializer_list<const char*> pieces) {
  // Position from which the next piece is searched; it moves forward and never back.
  std::size_t at = 0;
  for (const char* piece : pieces) {
    const std::size_t found = text.find(piece, at);
    // A fatal assertion leaves just this helper, so the calling test runs on after a failure here.
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\n" << text;
    // Moving one character past the start of the match means a piece listed twice must occur
    // twice: the second "<instance status=\"New\">" in a list can be met only by a second
    // instance.
    at = found + 1;
  }
}

// Asks with Unknown, which here matches a transfer whatever its status: the entries read back
// carry New and are still found. Gives null for none as well as for several, so callers check for
// null before going on.
TransferDataRow* OnlyTransfer(TransferDataSet& set) {
  DataCollection<TransferDataRow*> transfers;
  set.GetTransfersWithStatus(transfers, TransferStatus::Unknown);
  return transfers.Count() == 1 ? *transfers.begin() : nullptr;
}

// The entry is written into an element tree and read back from that same tree without a parse in
// between, so a failure here lies in the entry codec and not in files or adapters.
TEST(TransferEntryXml, WrittenInOrderAndReadBackWithItsLinks) {
  Queue queue(DestinationType::FileRepository, 2);
  ZediduTiXmlDocument document(3);
  ZediduTiXmlElement root(document.Root());
  // The last argument chooses the mode: false writes the whole entry, true replaces the transfer
  // element of an entry that already exists.
  ASSERT_TRUE(WriteTransferEntryXml(queue.transfer, queue.destination, &root, false));
  const std::string text = Printed(document);
  // The UID piece stops at "1.2.3.6." and the file piece at "/data/ct/I", before the instance
  // number, so the check holds whichever of the two instances is written first.
  ExpectInOrder(text, {"<transfer>", "<string key=\"guid\"", "<string key=\"userid\" value=\"dr.k\"",
                       "<datetime key=\"submissiondate\"", "<string key=\"status\" value=\"New\" />",
                       "<string key=\"code\" value=\"0\" />", "<number key=\"count\" value=\"2\" />",
                       "</transfer>", "<patient>", "<study>", "<series>", "<equipment>",
                       "<instances>", "<instance status=\"New\">",
                       "<string key=\"uid\" value=\"1.2.3.6.", "<string key=\"class\" value=\"",
                       "<string key=\"syntax\" value=\"1.2.840.10008.1.2.1\" />",
                       "<string key=\"file\" value=\"/data/ct/I", "<instance status=\"New\">",
                       "</instances>", "<filerepository version=\"1.0\">",
                       "<string key=\"location\" value=\"/mnt/share\" />"});
  // The reference form carries no meanings and no full-form keys.
  const std::size_t instances = text.find("<instances>");
  // Cuts out the text from the opening tag up to the closing one, so that a match elsewhere in the
  // entry does not count.
  const std::string references = text.substr(instances, text.find("</instances>") - instances);
  EXPECT_EQ(references.find("meaning"), std::string::npos) << references;
  EXPECT_EQ(references.find("transfersyntax"), std::string::npos) << references;

  // The same entry is read twice, in full and then with its first instance alone. Each pass has
  // its own set, so rows linked in one pass cannot satisfy the checks of the other.
  for (const bool firstOnly : {false, true}) {
    TransferDataSet read;
    TransferDataRow* transfer = read.NewTransferRow();
    DestinationDataRow* destination = read.NewDestinationRow(DestinationType::FileRepository);
    // The caller creates the transfer and destination rows and the read fills them. The
    // destination row must already be of the kind the entry holds, as the last check of this test
    // shows.
    ASSERT_TRUE(ReadTransferEntryXml(&root, read, transfer, destination, firstOnly));
    EXPECT_EQ(transfer->identifier.GetValue(), queue.transfer->identifier.GetValue());
    EXPECT_EQ(transfer->userID.GetEncodedValue(1), "dr.k");
    EXPECT_EQ(transfer->status.GetValue(), TransferStatus::New);
    EXPECT_EQ(transfer->submissionDate.Format(DateTimeKind::DateTime),
              queue.transfer->submissionDate.Format(DateTimeKind::DateTime));
    // Stays 2 even when one instance is read, because it is the stored number and not a count of
    // the rows.
    EXPECT_EQ(transfer->count.GetValue(), 2);
    // No message was set on the queued transfer, and its absence must come back as unset rather
    // than as an empty text.
    EXPECT_TRUE(transfer->message.IsUnset());
    EXPECT_EQ(static_cast<FileRepositoryDataRow*>(destination)->GetRepository().location.GetValue(),
              "/mnt/share");
    // Two instances make a series transfer again; the first alone an instance transfer.
    EXPECT_EQ(IsSeriesTransferRow(transfer), !firstOnly);
    // The two kinds of transfer hang on different rows: a series transfer reaches its series
    // directly, an instance transfer goes through its instance first.
    SeriesDataRow* series = firstOnly ? GetSeriesOfInstanceRow(GetInstanceOfTransferRow(transfer))
                                      : GetSeriesOfTransferRow(transfer);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->seriesInstanceUID.GetValue(), "1.2.3.5");
    PatientDataRow* patient = GetPatientOfStudyRow(GetStudyOfSeriesRow(series));
    ASSERT_NE(patient, nullptr);
    EXPECT_EQ(patient->patientName.Component(PersonNameComponent::FamilyName).GetEncodedValue(1),
              "O'Brien");
    DataCollection<InstanceDataRow*> images;
    ASSERT_TRUE(GetInstancesOfSeriesRow(series, images));
    ASSERT_EQ(images.Count(), firstOnly ? 1u : 2u);
    for (InstanceDataRow* image : images) {
      EXPECT_EQ(image->sopClass.GetValue(), SOPClass::CTImageStorage);
      EXPECT_EQ(image->fileMetaInformation.transferSyntax.GetValue(),
                TransferSyntax::ExplicitVRLittleEndian);
      EXPECT_EQ(image->transferStatus.GetValue(), TransferStatus::New);
      // Compares the ten characters of "/data/ct/I" and leaves out the number, since the order of
      // the rows is not fixed here.
      EXPECT_EQ(image->filePath.GetValue().substr(0, 10), "/data/ct/I");
    }
    // Compares pointers: the transfer must be linked to the very row passed in, not to a copy.
    EXPECT_EQ(GetDestinationOfTransferRow(transfer), destination);
  }

  // A destination element of the other kind fails the read.
  TransferDataSet other;
  EXPECT_FALSE(ReadTransferEntryXml(&root, other, other.NewTransferRow(),
                                    other.NewDestinationRow(DestinationType::DicomServer), false));
}

TEST(TransferEntryXml, UpdateReplacesOnlyTheTransferAndFailuresStopTheEntry) {
  Queue queue(DestinationType::DicomServer, 1);
  ZediduTiXmlDocument document(2);
  ZediduTiXmlElement root(document.Root());
  ASSERT_TRUE(WriteTransferEntryXml(queue.transfer, queue.destination, &root, false));
  EXPECT_FALSE(IsSeriesTransferRow(queue.transfer));  // one instance: an instance transfer
  const std::string before = Printed(document);
  EXPECT_NE(before.find("<dicomserver version=\"1.0\">"), std::string::npos) << before;
  EXPECT_NE(before.find("<number key=\"calledportnumber\" value=\"104\" />"), std::string::npos);

  queue.transfer->status = TransferStatus::Success;
  queue.transfer->message.SetValue("sent");
  // Changed in memory on purpose. An update that also rewrote the patient element would bring
  // CHANGED into the text, while the correct one leaves ID-7 standing.
  queue.patient->patientID.SetValue("CHANGED");
  ASSERT_TRUE(WriteTransferEntryXml(queue.transfer, queue.destination, &root, true));
  const std::string after = Printed(document);
  ExpectInOrder(after, {"<transfer>", "value=\"Success\"", "<string key=\"message\" value=\"sent\"",
                        "</transfer>", "<patient>", "value=\"ID-7\"", "<instances>"});
  EXPECT_EQ(after.find("CHANGED"), std::string::npos);

  // Update mode on a target without a transfer element: unchanged, and false.
  ZediduTiXmlDocument bare(2);
  ZediduTiXmlElement bareRoot(bare.Root());
  const std::string bareBefore = Printed(bare);
  EXPECT_FALSE(WriteTransferEntryXml(queue.transfer, queue.destination, &bareRoot, true));
  EXPECT_EQ(Printed(bare), bareBefore);

  // A series transfer whose series holds no instance writes nothing after the equipment.
  Queue empty(DestinationType::DicomServer, 0);
  // The kind follows from the number of instances: one makes an instance transfer, while none or
  // several make a series transfer.
  ASSERT_TRUE(IsSeriesTransferRow(empty.transfer));
  ZediduTiXmlDocument partial(2);
  ZediduTiXmlElement partialRoot(partial.Root());
  // A failed write is not rolled back. The target keeps what came before the failing step, here
  // the entry up to the equipment, so a caller must not use the element after false.
  EXPECT_FALSE(WriteTransferEntryXml(empty.transfer, empty.destination, &partialRoot, false));
  const std::string text = Printed(partial);
  EXPECT_NE(text.find("<equipment>"), std::string::npos);
  EXPECT_EQ(text.find("<instances"), std::string::npos) << text;
  EXPECT_EQ(text.find("<dicomserver"), std::string::npos) << text;
}

TEST(TransferEntryXml, InstanceListsAreReadLeniently) {
  TiXmlDocument document;
  // Puts several irregularities into one list: a comment, a status in lower case, an element name
  // and a key in upper case, an unknown key, a foreign element and an instance with nothing in it.
  document.Parse(
      "<instances><!-- note --><instance status=\"error\"><STRING key=\"UID\" value=\"9.9\"/>"
      "<string key=\"unknown\" value=\"x\"/></instance><other/><instance/></instances>");
  // The node belongs to the TiXmlDocument, which therefore has to outlive the wrapper and the
  // reads through it.
  ZediduTiXmlElement element(document.FirstChildElement());
  TransferDataSet set;
  DataCollection<InstanceDataRow*> instances;
  ASSERT_TRUE(ReadInstancesXml(&element, set, instances, false));
  // The comment and the foreign element are passed over, but the empty instance still makes a row,
  // so two rows come from the five nodes and keys of interest here.
  ASSERT_EQ(instances.Count(), 2u);
  int withUid = 0;
  for (InstanceDataRow* row : instances) {
    // The row of the empty instance has no UID and is told apart by that, not by its position.
    if (row->sopInstanceUID.IsUnset()) continue;
    ++withUid;
    EXPECT_EQ(row->sopInstanceUID.GetValue(), "9.9");
    EXPECT_EQ(row->transferStatus.GetValue(), TransferStatus::Error);
  }
  EXPECT_EQ(withUid, 1);
  // Reads into the collection that already holds two rows. The count of one shows that the read
  // replaces its contents; appending would give three.
  ASSERT_TRUE(ReadInstancesXml(&element, set, instances, true));
  EXPECT_EQ(instances.Count(), 1u);
}

TEST(TransferRequestStore, RealSeriesQueuedWrittenReadRewrittenAndDeleted) {
  ZD_REQUIRE_TESTDATA();
  const std::vector<std::string> files =
      zdtest::DicomFilesIn(zdtest::TestDataDir() + "/ct-head-phantom-28");
  // Fatal, because the loop below indexes the first three files.
  ASSERT_GE(files.size(), 3u);

  // Three real slices read by the own reader, queued as one series to a DICOM server.
  PatientDataSet source;
  DataCollection<InstanceDataRow*> slices;
  for (std::size_t i = 0; i < 3; ++i) {
    auto* slice = dynamic_cast<InstanceDataRow*>(zdtest::FillFile(source, files[i], {}));
    ASSERT_NE(slice, nullptr) << files[i];
    // The path is assigned here so that the comparison after reading back has a known value for
    // each slice.
    slice->filePath.Assign(files[i]);
    slices.Add(slice);
  }
  // Patient, study, series and equipment are taken from the first slice on behalf of all three, so
  // the files used must belong to one series.
  InstanceDataRow* first = *slices.begin();
  SeriesDataRow* sourceSeries = GetSeriesOfInstanceRow(first);
  StudyDataRow* sourceStudy = GetStudyOfSeriesRow(sourceSeries);
  PatientDataRow* sourcePatient = GetPatientOfStudyRow(sourceStudy);
  ASSERT_NE(sourcePatient, nullptr);

  TransferDataSet queue;
  DataCollection<InstanceDataRow*> copies;
  // The queue gets rows of its own, made from the source rows. The originals stay unchanged in
  // their set and serve as the reference when the file is read back.
  for (InstanceDataRow* slice : slices) copies.Add(queue.NewInstanceRowFrom(slice));
  auto* server = static_cast<DicomServerDataRow*>(queue.NewDestinationRow(DestinationType::DicomServer));
  server->GetServer().calledAeTitle.Assign("ARCHIVE");
  TransferDataRow* transfer = queue.NewTransferRow();
  ASSERT_TRUE(queue.AddTransferRequest(
      queue.NewPatientRowFrom(sourcePatient), queue.NewStudyRowFrom(sourceStudy),
      queue.NewSeriesRowFrom(sourceSeries),
      queue.NewEquipmentRowFrom(GetEquipmentOfSeriesRow(sourceSeries)), copies, transfer, server));
  // Update goes by the row state: Added and Modified are written, Deleted removes the file, and
  // Accepted counts as nothing to do.
  ASSERT_EQ(transfer->GetState(), DataRowState::Added);

  const std::string path = zdtest::MakeTempDir() + "/request.xml";
  // The file path belongs to the transfer row. The writer is created with an empty path and takes
  // the place of the request from here.
  TransferFilePath(*transfer).Assign(path);
  std::unique_ptr<DataAdapter> writer(DataAdapter::Create(9, std::string()));
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->Update(queue)) << writer->GetError().GetCode();
  // A successful write accepts the row, so another Update without a new state would find nothing
  // to write.
  EXPECT_EQ(transfer->GetState(), DataRowState::Accepted);
  EXPECT_EQ(DetectFileAdapterKind(path), 9);

  // An independent parser sees the document type and the entry in order.
  const std::string parsed = zdtest::Shell(
      "python3 -c \"import sys,xml.etree.ElementTree as E; r=E.parse(sys.argv[1]).getroot(); "
      "print(r.tag, r.get('type'), ' '.join(c.tag for c in r), "
      "len(r.find('instances')), r.find('dicomserver').get('version'))\" " +
      path);
  EXPECT_EQ(parsed,
            "zedidu dicomstore transfer patient study series equipment instances dicomserver 3 "
            "1.0\n");

  // Read back by content detection into a fresh queue.
  {
    // The adapter kind is chosen from the content of the file, with no kind passed in. The block
    // ends the life of the reader and its set before the file is rewritten and deleted.
    std::unique_ptr<DataAdapter> reader(DataAdapter::CreateForFile(path));
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->GetKind(), 9);
    TransferDataSet read;
    ASSERT_TRUE(reader->Fill(read)) << reader->GetError().GetCode();
    TransferDataRow* back = OnlyTransfer(read);
    ASSERT_NE(back, nullptr);
    // Fill notes on the transfer which file it came from, the same field that Update uses to find
    // the file to write.
    EXPECT_EQ(TransferFilePath(*back).GetValue(), path);
    EXPECT_EQ(back->identifier.GetValue(), transfer->identifier.GetValue());
    ASSERT_TRUE(IsSeriesTransferRow(back));
    SeriesDataRow* series = GetSeriesOfTransferRow(back);
    EXPECT_EQ(series->seriesInstanceUID.GetValue(), sourceSeries->seriesInstanceUID.GetValue());
    PatientDataRow* patient = GetPatientOfStudyRow(GetStudyOfSeriesRow(series));
    EXPECT_EQ(patient->patientID.GetEncodedValue(1), sourcePatient->patientID.GetEncodedValue(1));
    DataCollection<InstanceDataRow*> images;
    ASSERT_TRUE(GetInstancesOfSeriesRow(series, images));
    ASSERT_EQ(images.Count(), 3u);
    // Pairs images and slices by SOP instance UID, as the order is not relied on. The flag catches
    // an image that belongs to none of the slices, which the inner loop alone would pass silently.
    for (InstanceDataRow* image : images) {
      bool matched = false;
      for (InstanceDataRow* slice : slices)
        if (slice->sopInstanceUID.GetValue() == image->sopInstanceUID.GetValue()) {
          matched = true;
          EXPECT_EQ(image->filePath.GetValue(), slice->filePath.GetValue());
          EXPECT_EQ(image->sopClass.GetValue(), slice->sopClass.GetValue());
        }
      EXPECT_TRUE(matched) << image->sopInstanceUID.GetValue();
    }
    auto* destination = dynamic_cast<DicomServerDataRow*>(GetDestinationOfTransferRow(back));
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->GetServer().calledAeTitle.GetValue(), "ARCHIVE");
  }

  // A modified request rewrites its file; a deleted one removes it.
  transfer->status = TransferStatus::Warning;
  transfer->warningCount = 1;
  // The state is set by hand after the values, since it is what makes Update take up the row that
  // the first write left Accepted.
  transfer->SetState(DataRowState::Modified);
  ASSERT_TRUE(writer->Update(queue));
  EXPECT_NE(zdtest::ReadFileBytes(path).find("value=\"Warning\""), std::string::npos);
  transfer->SetState(DataRowState::Deleted);
  ASSERT_TRUE(writer->Update(queue));
  EXPECT_FALSE(zdtest::PathExists(path));
  // A deleted request ends as Removed, not as Accepted like a written one.
  EXPECT_EQ(transfer->GetState(), DataRowState::Removed);
}

TEST(TransferRequestStore, RefusalsAndErrorCodes) {
  const std::string dir = zdtest::MakeTempDir();
  // Fill reads from this path, but Update does not fall back on it: the transfer without a path
  // further down is refused although the adapter has one.
  std::unique_ptr<DataAdapter> adapter(DataAdapter::Create(9, dir + "/r.xml"));
  ASSERT_NE(adapter, nullptr);

  // Nothing to write: no transfer at all, or none changed.
  TransferDataSet none;
  EXPECT_FALSE(adapter->Update(none));
  EXPECT_EQ(adapter->GetError().GetCode(), 4);
  Queue queue(DestinationType::FileRepository, 1);
  // A freshly queued transfer is Added and would be written, so it is set to Accepted to stand for
  // an unchanged one.
  queue.transfer->SetState(DataRowState::Accepted);
  EXPECT_FALSE(adapter->Update(queue.set));
  EXPECT_EQ(adapter->GetError().GetCode(), 4);

  // A changed transfer without a file path: code 3, nothing written.
  queue.transfer->SetState(DataRowState::Modified);
  EXPECT_FALSE(adapter->Update(queue.set));
  EXPECT_EQ(adapter->GetError().GetCode(), 3);
  EXPECT_FALSE(zdtest::PathExists(dir + "/r.xml"));

  // A path in a missing folder, or without a folder, is refused by the connection.
  for (const std::string& refused : {dir + "/missing/r.xml", std::string("morvantis-bare-r.xml")}) {
    // The transfer is still Modified after a refused Update. That is why neither this loop nor the
    // successful write after it sets the state again.
    TransferFilePath(*queue.transfer).Assign(refused);
    EXPECT_FALSE(adapter->Update(queue.set)) << refused;
    EXPECT_EQ(adapter->GetError().GetCode(), 77) << refused;
  }
  // The bare name would resolve against the working directory, so this makes sure nothing was left
  // there.
  EXPECT_FALSE(zdtest::PathExists("morvantis-bare-r.xml"));

  // The file repository request is a "filecopy" document read back as a file repository.
  TransferFilePath(*queue.transfer).Assign(dir + "/r.xml");
  ASSERT_TRUE(adapter->Update(queue.set)) << adapter->GetError().GetCode();
  const std::string text = zdtest::ReadFileBytes(dir + "/r.xml");
  EXPECT_NE(text.find("<!--File Copy Request-->"), std::string::npos) << text;
  EXPECT_NE(text.find("<zedidu type=\"filecopy\""), std::string::npos) << text;
  TransferDataSet read;
  // The same adapter now reads its own path, which is the file just written because the transfer
  // was given the same one.
  ASSERT_TRUE(adapter->Fill(read));
  ASSERT_NE(OnlyTransfer(read), nullptr);
  EXPECT_NE(dynamic_cast<FileRepositoryDataRow*>(GetDestinationOfTransferRow(OnlyTransfer(read))),
            nullptr);

  // A parameter on the select makes it refuse to run.
  DataCommand* select = adapter->GetCommand(DataCommandType::Select);
  TransferDataSet withParameter;
  // With a data set bound and the connection supplied, the parameter is left as the reason for the
  // refusal.
  select->BindDataSet(&withParameter);
  ASSERT_TRUE(select->AddParameter(select->CreateParameter("transfer", "guid")));
  EXPECT_FALSE(select->Execute(adapter->GetConnection()));

  // Documents of another type, a cut file, a file past the bound of XML files (sparse), a
  // missing file and an empty path are refused; a file that does not read says why.
  zdtest::WriteFileBytes(dir + "/cut.xml", text.substr(0, text.size() - 40));
  // Forty characters take away at least the closing root tag, so the document can no longer be
  // well formed.
  zdtest::WriteFileBytes(dir + "/large.xml", text);
  // Grows the file to one byte past the bound. It still begins with a complete document, so its
  // size is what must refuse it.
  std::filesystem::resize_file(dir + "/large.xml", ZenaraDental::kMaxProgramXmlBytes + 1);
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before it is read. The document contains a transfer element, which leaves its type as the
  // reason for the refusal.
  std::ofstream(dir + "/servers.xml")
      << "<?xml version=\"1.0\" ?><zedidu type=\"DicomServers\" version=\"1.0\"><transfer/></zedidu>";
  struct Case {
    std::string source;
    int32_t code;  // the adapter's error code after the failing Fill (1: none)
    const char* text;  // in the error's text
  };
  for (const Case& c :
       {Case{dir + "/servers.xml", 1, ""}, Case{dir + "/cut.xml", 83, "cut.xml does not read as XML"},
        Case{dir + "/large.xml", 83, "large.xml is larger than 8 MB"},
        Case{dir + "/absent.xml", 77, ""}, Case{std::string(), 8, ""}}) {
    // The adapter is created even for an absent file or an empty path; the refusal comes from
    // Fill.
    std::unique_ptr<DataAdapter> reader(DataAdapter::Create(9, c.source));
    TransferDataSet target;
    EXPECT_FALSE(reader->Fill(target)) << c.source;
    EXPECT_EQ(reader->GetError().GetCode(), c.code) << c.source;
    // An empty expected text is found in any string, so those cases check the code alone.
    EXPECT_NE(reader->GetError().GetText().find(c.text), std::string::npos)
        << reader->GetError().GetText();
    // A refused Fill must leave no half-read transfer behind, whatever its status.
    EXPECT_EQ(target.CountTransfers(TransferStatus::Unknown), 0) << c.source;
  }
}

// The peak of this process's resident memory, in KB (0 where the system does not say).
long PeakResidentKb() {
  // VmHWM is the highest resident size so far, given in kB by Linux. The conversion skips the
  // blanks after the six characters of the label and stops at the unit. Where the file is absent,
  // both readings of a caller are 0 and their difference says nothing about memory.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The stores' files are the program's own small documents, read within a bound that keeps
// TinyXML's tree small: 32 MB of empty elements, which took 1.9 GB to read (and 250 MB ran out
// of memory in the reader), is refused by its size in each store, unread: the process's peak of
// memory stays where it was.
TEST(StoreFileBounds, ThirtyTwoMegabytesOfEmptyElementsAreRefusedUnreadInEveryStore) {
  const std::string dir = zdtest::MakeTempDir();
  struct Case {
    int32_t kind;
    const char* type;
    // Makes the data set that fits the adapter kind, since the three stores fill different types.
    std::function<std::unique_ptr<DataSet>()> target;
  };
  const Case cases[] = {
      {9, "dicomstore", [] { return std::unique_ptr<DataSet>(new TransferDataSet()); }},
      {10, "dicomservers", [] { return std::unique_ptr<DataSet>(new DicomServerDataSet()); }},
      {11, "filerepositories", [] { return std::unique_ptr<DataSet>(new FileRepositoryDataSet()); }},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.type + ".xml";
    {
      // The text lives in this block and is freed before the first memory reading, so that
      // building it is already part of the earlier peak.
      std::string text = std::string("<?xml version=\"1.0\" ?><zedidu type=\"") + c.type +
                         "\" version=\"1.0\"><" + c.type + ">";
      // Reserves the 33,554,432 bytes and room for the closing tags at once. Growing step by step
      // would hold an old and a new buffer together and lift the peak before the measurement.
      text.reserve(text.size() + (std::size_t(32) << 20) + 64);
      while (text.size() < (std::size_t(32) << 20)) text += "<a/>";
      // Closes the document properly, so that broken XML cannot be the cause of the refusal.
      text += std::string("</") + c.type + "></zedidu>\n";
      zdtest::WriteFileBytes(path, text);
    }
    std::unique_ptr<DataAdapter> reader(DataAdapter::Create(c.kind, path));
    ASSERT_NE(reader, nullptr) << c.type;
    std::unique_ptr<DataSet> target = c.target();
    const long before = PeakResidentKb();
    EXPECT_FALSE(reader->Fill(*target)) << c.type;
    // The limit is 65,536 KB, or 64 MB: wide enough for ordinary allocations, yet far below what a
    // tree of some eight million elements needs.
    EXPECT_LT(PeakResidentKb() - before, 64 * 1024) << c.type << ": KB more at the peak";
    EXPECT_EQ(reader->GetError().GetCode(), 83) << c.type;
    // Code 83 also stands for a file that does not read as XML, so the full text is compared to
    // prove that the size was the reason.
    EXPECT_EQ(reader->GetError().GetText(),
              path + " is larger than 8 MB, more than any document of its kind holds")
        << c.type;
    // Removes the 32 MB file before the next store writes its own.
    std::remove(path.c_str());
  }
}

}  // namespace
