// Rows as XML elements, and the patient zip package that stores one instance with its parents
// as such documents: exact element form, lenient reading, round trips through real zip files
// checked by Python's zipfile module, backups, damaged and oversized packages.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <tinyxml.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <vector>
#include <memory>
#include <string>

#include "DataAccessTestSupport.h"
#include "SmallFileSystem.h"
#include "TestData.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/xmlcodec/RowXml.h"
#include "dataaccess/xmlcodec/ZediduTiXmlDocument.h"
#include "dataaccess/xmlcodec/ZediduTiXmlElement.h"
#include "dataaccess/zip/PackageMap.h"
#include "dataaccess/zip/ZipDataAdapter.h"
#include "datamodel/EquipmentRows.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/ModalityImageRows.h"
#include "datamodel/PatientDataSet.h"
#include "datamodel/PatientRows.h"
#include "datamodel/SeriesRows.h"

namespace {

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::XmlCodecModule;

// One instance of one patient in a data set of its own.
class PackageChain {
 public:
  // EXPECT is used for the checks because the ASSERT macros return from the enclosing function
  // with a value, which a constructor cannot do. A failed AddPatient is therefore recorded, but
  // the test using the chain carries on.
  explicit PackageChain(SOPClass::Enum sopClass) {
    patient = set.NewPatientRow();
    patient->patientID.SetValue("ID-7");
    patient->patientName.Component(PersonNameComponent::FamilyName).SetValue("O'Brien");
    // The apostrophe in the family name and the non-ASCII letter here have to come through XML
    // unchanged. The round trip test compares this given name after reading it back.
    patient->patientName.Component(PersonNameComponent::GivenName).SetValue("Zoë");
    patient->patientSex.SetCode("F");
    patient->patientBirthDate.SetDateTimeText("19700102");
    patient->otherPatientIDs[0].SetValue("A1");
    patient->otherPatientIDs[1].SetValue("B2");
    study = set.NewStudyRow();
    study->studyInstanceUID.Assign("1.2.3.4");
    // The study ID holds the characters XML reserves: angle brackets, an ampersand and double
    // quotes. Written without escaping, it would break the value attribute it is stored in; the
    // round trip test expects it back as it stands here.
    study->studyID.SetValue("S<1>&\"2\"");
    study->studyDate.SetDateTimeText("20240305101112");
    series = set.NewSeriesRow(sopClass);
    series->seriesInstanceUID.Assign("1.2.3.5");
    series->seriesNumber = 3;
    series->modality.SetCode("CT");
    equipment = set.NewEquipmentRow(sopClass);
    equipment->manufacturer.SetValue("Maker");
    equipment->stationName.SetValue("Room 2");
    instance = set.NewInstanceRow(sopClass);
    instance->sopInstanceUID.Assign("1.2.3.6");
    instance->sopClass = sopClass;
    instance->instanceNumber = 9;
    // The rows are linked from the top down, each parent being in the set before its child is
    // added. Equipment and instance both hang from the series, so the instance reaches its patient
    // by way of series and study.
    EXPECT_TRUE(set.AddPatient(patient, false));
    EXPECT_TRUE(set.AddStudy(patient, study, false));
    EXPECT_TRUE(set.AddSeries(study, series, false));
    EXPECT_TRUE(set.AddEquipment(series, equipment, false));
    EXPECT_TRUE(set.AddInstance(series, instance, false));
  }

  // The set makes the rows below and the tests never delete them. The pointers are for use while
  // this object lives, so a test keeps the chain in scope for as long as it touches a row.
  PatientDataSet set;
  PatientDataRow* patient = nullptr;
  StudyDataRow* study = nullptr;
  SeriesDataRow* series = nullptr;
  EquipmentDataRow* equipment = nullptr;
  InstanceDataRow* instance = nullptr;
};

// The printed children of a document root after `write` filled it.
template <class Write>
std::string Printed(Write write) {
  // The document brings its root element with it; the callback only adds children to that root.
  // What it returns is checked here, so callers compare just the text.
  ZediduTiXmlDocument document(0);
  ZediduTiXmlElement root(document.Root());
  EXPECT_TRUE(write(&root));
  std::string text;
  document.ToString(text);
  // The cut starts after the line break that ends the root's start tag and stops at the last
  // closing root tag. The XML declaration and the root's own attributes thus stay out of the
  // comparison, while the indentation of the children stays in.
  const std::size_t start = text.find("<zedidu");
  const std::size_t open = text.find('\n', start) + 1;
  return text.substr(open, text.rfind("</zedidu>") - open);
}

// A row element parsed from text, for the readers.
struct Parsed {
  // The element can be wrapped only after Parse has built the tree, so it is held by pointer and
  // made in the body rather than in an initializer.
  explicit Parsed(const std::string& xml) {
    document.Parse(xml.c_str());
    element = std::make_unique<ZediduTiXmlElement>(document.FirstChildElement());
  }
  // TinyXML's document owns its nodes, and the element refers to one of them. Declared first, the
  // document is destroyed last, so the element never outlives its node.
  TiXmlDocument document;
  std::unique_ptr<ZediduTiXmlElement> element;
};

TEST(RowXml, RowsWrittenInTheirExactForm) {
  PackageChain chain(SOPClass::CTImageStorage);
  // Only the family name of group 1 is set, while group 0 holds both a family and a given name.
  // The expected line has this family name with an empty given name: the writer takes group 1 as a
  // whole and does not fill its gaps from group 0.
  chain.patient->patientName.GetGroup(1)[PersonNameComponent::FamilyName].SetValue("山田");
  // The cast relies on the chain's SOP class: NewInstanceRow makes a CT row for CT Image Storage.
  // With another class in the line above it would be undefined behaviour.
  auto* image = static_cast<CtImageDataRow*>(chain.instance);
  image->imagePixel.rows = 2;
  image->imagePixel.columns = 3;
  image->kvp = 70.0;
  // A reset value is not left out of the XML here: the exposure time is expected as
  // 0.00000000E+00. The kvp of 70.0 shows the same format with a value, 7.00000000E+01.
  image->exposureTime.Reset();

  // The birth date was set without a time, so its time attributes are written as 00. Each further
  // patient ID gets an element of its own with the same key, in the order of the array; a reader
  // has to collect the repeats.
  EXPECT_EQ(Printed([&](IXmlElement* root) { return WritePatientXml(*chain.patient, root); }),
            "    <patient>\n"
            "        <name key=\"name\" family=\"山田\" given=\"\" middle=\"\" prefix=\"\" "
            "suffix=\"\" />\n"
            "        <string key=\"id\" value=\"ID-7\" />\n"
            "        <datetime key=\"birthdate\" year=\"1970\" month=\"01\" day=\"02\" "
            "hour=\"00\" minute=\"00\" second=\"00\" />\n"
            "        <string key=\"sex\" value=\"F\" meaning=\"Female\" />\n"
            "        <string key=\"otherid\" value=\"A1\" />\n"
            "        <string key=\"otherid\" value=\"B2\" />\n"
            "    </patient>\n");
  // The order of the elements is the writer's, not that of the assignments: columns come before
  // rows although rows was set first. Software comparing or searching these documents may depend
  // on this exact text, so a change in order or spacing fails here.
  EXPECT_EQ(Printed([&](IXmlElement* root) { return WriteInstanceXml(*image, root); }),
            "    <instance>\n"
            "        <string key=\"uid\" value=\"1.2.3.6\" />\n"
            "        <string key=\"class\" value=\"1.2.840.10008.5.1.4.1.1.2\" "
            "meaning=\"CT Image Storage\" />\n"
            "        <number key=\"number\" value=\"9\" />\n"
            "        <image>\n"
            "            <number key=\"columns\" value=\"3\" />\n"
            "            <number key=\"rows\" value=\"2\" />\n"
            "            <teeth />\n"
            "            <number key=\"kvp\" value=\"7.00000000E+01\" meaning=\"Peak kilo "
            "voltage output of the x-ray generator used\" />\n"
            "            <number key=\"exposuretime\" value=\"0.00000000E+00\" "
            "meaning=\"Time of X-Ray exposure in milliseconds (ms)\" />\n"
            "        </image>\n"
            "    </instance>\n");
  // Only patient, study, series, equipment and instance rows have an element.
  ZediduTiXmlDocument document(0);
  ZediduTiXmlElement root(document.Root());
  // A missing row and a missing target element are both answered with false instead of a crash.
  EXPECT_FALSE(WriteRowXml(nullptr, &root));
  EXPECT_TRUE(WriteRowXml(chain.equipment, &root));
  EXPECT_FALSE(WritePatientXml(*chain.patient, nullptr));
}

TEST(RowXml, ReadersAreLenientAndResetTheRow) {
  PackageChain chain(SOPClass::CTImageStorage);
  // Keys in any letter case; keys of another row, unknown keys and text nodes passed over; a
  // date without its time; numbers read up to the first character that is no digit.
  Parsed patient(
      "<patient><name key='NAME' family='Doe' given='Jane'/>"
      "<string key='uid' value='passed over'/>comment text<string key='BirthDate' "
      "value='x'/><date key='birthdate' year='1999' month='12' day='31'/>"
      "<string key='otherid' value='X'/><string key='otherid' value='Y'/></patient>");
  ASSERT_TRUE(ReadPatientXml(patient.element.get(), *chain.patient));
  // The chain had set this ID to ID-7 before the read, so an unset value shows that the reader
  // clears the row first instead of merging the XML into it.
  EXPECT_TRUE(chain.patient->patientID.IsUnset());  // reset, and not in the XML
  // The XML has one name element, yet the family name is looked up in group 0 and the given name
  // in group 1: the reader has to store the name in both groups.
  EXPECT_EQ(chain.patient->patientName.GetGroup(0).Get(PersonNameComponent::FamilyName)
                .GetEncodedValue(1),
            "Doe");
  EXPECT_EQ(chain.patient->patientName.GetGroup(1).Get(PersonNameComponent::GivenName)
                .GetEncodedValue(1),
            "Jane");
  // Two elements carry this key, a string with the value x and then a date. The date has to win,
  // whatever the letter case of the string's key.
  EXPECT_EQ(chain.patient->patientBirthDate.Format(DateTimeKind::Date), "19991231");
  // The two IDs read take the place of A1 and B2. Had they been appended to the old ones, the
  // joined text would be longer than X\Y.
  EXPECT_EQ(chain.patient->otherPatientIDs.ToString("\\"), "X\\Y");

  struct Case {
    const char* value;
    int expected;
  };
  // Text without a leading number gives 0, and the field still counts as set. Leading blanks are
  // skipped and a minus sign is kept, so the last case gives -4. The same row is read into each
  // time, so a value left over from the case before would show.
  for (const Case& c : {Case{"12abc", 12}, Case{"abc", 0}, Case{"  -4", -4}}) {
    Parsed series(std::string("<series><number key='number' value='") + c.value + "'/></series>");
    ASSERT_TRUE(ReadSeriesXml(series.element.get(), *chain.series));
    EXPECT_FALSE(chain.series->seriesNumber.IsUnset()) << c.value;
    EXPECT_EQ(chain.series->seriesNumber.GetValue(), c.expected) << c.value;
  }

  // An image part belongs to image rows only; the SOP class comes from the first class entry.
  Parsed instance(
      "<instance status='2'><string key='class' value='1.2.840.10008.5.1.4.1.1.7'/>"
      "<image><number key='rows' value='5'/></image></instance>");
  EXPECT_EQ(GetInstanceXmlSopClass(instance.element.get()),
            SOPClass::SecondaryCaptureImageStorage);
  // The XML names Secondary Capture while the row is a CT row. The read succeeds all the same,
  // because the image part needs an image row but not one of the same class.
  ASSERT_TRUE(ReadInstanceXml(instance.element.get(), *chain.instance));
  EXPECT_EQ(static_cast<ImageDataRow*>(chain.instance)->imagePixel.rows.GetValue(), 5);
  PackageChain state(SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass);
  // The same element fails on a presentation state row, which has no place for the image part.
  EXPECT_FALSE(ReadInstanceXml(instance.element.get(), *state.instance));
  Parsed classless("<instance><number key='number' value='1'/></instance>");
  // Without a class entry the answer is Unknown, so a caller choosing the row type from this
  // result has to handle that value.
  EXPECT_EQ(GetInstanceXmlSopClass(classless.element.get()), SOPClass::Unknown);
}

TEST(ZipPackage, RoundTripThroughARealZipFile) {
  PackageChain chain(SOPClass::CTImageStorage);
  auto* image = static_cast<ImageDataRow*>(chain.instance);
  image->imagePixel.rows = 512;
  image->imagePixel.columns = 256;
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/package.zip";
  std::unique_ptr<DataAdapter> writer(DataAdapter::Create(16, path));
  ASSERT_NE(writer, nullptr);
  // Only the instance is handed over. The adapter finds the patient, study, series and equipment
  // through the links in the data set, which is why the listing below shows five documents.
  ASSERT_TRUE(writer->WriteRow(chain.instance, path, nullptr, nullptr));

  // Python's zipfile: five stored entries in name order, each a document of the program.
  const std::string listing = zdtest::Shell(
      "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
      "print(';'.join('%s:%d' % (i.filename, i.compress_type) for i in z.infolist())); "
      "print(z.read('study.xml').decode().count('<study>'))\" '" +
      path + "'");
  // The 0 after each name is zipfile's code for a stored, uncompressed entry. The 1 on the second
  // line is the number of study elements in study.xml. If Python fails, the text differs and the
  // test fails with it.
  EXPECT_EQ(listing,
            "equipment.xml:0;instance.xml:0;patient.xml:0;series.xml:0;study.xml:0\n1\n");

  // Reading goes into a fresh data set, so no value checked below can come from the rows that were
  // written.
  PatientDataSet read;
  DataRowCollection rows;
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(16, path));
  ASSERT_TRUE(reader->Fill(read, rows, nullptr, nullptr, nullptr, nullptr, nullptr));
  // The collection receives the instance alone; its parents are put in the data set and have to be
  // looked up from the instance.
  ASSERT_EQ(rows.Count(), 1u);
  auto* instance = static_cast<InstanceDataRow*>(rows.First());
  // The row type has to follow from the SOP class in the XML. This check also guards the cast to
  // an image row further down, hence ASSERT.
  ASSERT_EQ(instance->GetRowKind(), DataRowKind::CtImage);
  EXPECT_EQ(instance->sopInstanceUID.GetValue(), "1.2.3.6");
  EXPECT_EQ(instance->instanceNumber.GetValue(), 9);
  EXPECT_EQ(static_cast<ImageDataRow*>(instance)->imagePixel.rows.GetValue(), 512);
  PatientDataRow* patient = nullptr;
  SeriesDataRow* series = nullptr;
  StudyDataRow* study = nullptr;
  // The lookups are ASSERTs because the pointers are dereferenced right after them.
  ASSERT_TRUE(read.GetPatientOfInstance(instance, patient));
  ASSERT_TRUE(read.GetSeriesOfInstance(instance, series));
  ASSERT_TRUE(read.GetStudyOfInstance(instance, study));
  EXPECT_EQ(patient->patientName.GetComponent(PersonNameComponent::GivenName)
                .GetEncodedValue(1),
            "Zoë");
  EXPECT_EQ(patient->patientBirthDate.Format(DateTimeKind::Date), "19700102");
  EXPECT_EQ(study->studyID.GetEncodedValue(1), "S<1>&\"2\"");
  EXPECT_EQ(study->studyDate.Format(DateTimeKind::DateTime), "20240305101112");
  EXPECT_EQ(series->seriesNumber.GetValue(), 3);
  EXPECT_EQ(series->modality.ToString(), "CT");

}

TEST(ZipPackage, PresentationStateCustomDataKeptWholeAndOtherEntriesIgnored) {
  PackageChain chain(SOPClass::GrayscaleSoftcopyPresentationStateStorageSOPClass);
  // The length is given because a plain literal would end at the first NUL and leave only the A.
  // The five bytes are A, NUL, B, NUL and 0xFF; the last one never occurs in valid UTF-8, so the
  // data cannot survive by being handled as text.
  const std::string bytes("A\0B\0\xFF", 5);
  chain.instance->customData["graphics"].SetFromString(bytes);
  const std::string path = zdtest::MakeTempDir() + "/state.zip";
  ZipModule::ZipDataAdapter writer(path);
  ASSERT_TRUE(writer.WriteRow(chain.instance, path, nullptr, nullptr));

  PatientDataSet read;
  DataRowCollection rows;
  ZipModule::ZipDataAdapter reader(path);
  ASSERT_TRUE(reader.Fill(read, rows, nullptr, nullptr, nullptr, nullptr, nullptr));
  auto* instance = static_cast<InstanceDataRow*>(rows.First());
  ASSERT_EQ(instance->GetRowKind(), DataRowKind::GrayscalePresentationState);
  // One entry is expected although the package also holds the XML documents: those must not turn
  // up as custom data.
  EXPECT_EQ(instance->customData.GetCount(), 1u);
  EXPECT_EQ(instance->customData["graphics"].ToString(), bytes);

  // An image package with an extra entry: the entry is no custom data.
  PackageChain imageChain(SOPClass::CTImageStorage);
  imageChain.instance->customData["graphics"].SetFromString("x");
  const std::string imagePath = zdtest::MakeTempDir() + "/image.zip";
  ASSERT_TRUE(ZipModule::ZipDataAdapter(imagePath).WriteRow(imageChain.instance, imagePath,
                                                            nullptr, nullptr));
  std::string names = zdtest::Shell(
      "python3 -c \"import zipfile,sys; print(len(zipfile.ZipFile("
      "sys.argv[1]).namelist()))\" '" +
      imagePath + "'");
  // Five names are just the XML documents. The graphics data set on the CT row is not written,
  // unlike that of the presentation state above.
  EXPECT_EQ(names, "5\n");
}

std::vector<std::string> PackageFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  // A directory iterator gives no particular order, so the names are sorted to be comparable with
  // a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// A package that does not load and an entry that is missing both give a marker text. The
// comparisons in the tests then fail with a readable message instead of needing a check of their
// own.
std::string PackageEntry(const std::string& path, const std::string& name = "a.txt") {
  ZipMap map;
  std::string content;
  if (!map.Load(path) || !map.Get(name, content)) return "(unreadable)";
  return content;
}

TEST(ZipPackage, SavesKeepABackupAndFailuresRestoreIt) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/p.zip";
  ZipMap first;
  first.Set("a.txt", "first");
  ASSERT_TRUE(first.Save(path));
  ZipMap second;
  second.Set("a.txt", "second");
  ASSERT_TRUE(second.Save(path));
  // This one map is loaded again and again below. Each Load has to replace what the map held, or
  // the content checked would be that of an earlier package.
  ZipMap loaded;
  std::string content;
  ASSERT_TRUE(loaded.Load(path + ".old"));
  EXPECT_TRUE(loaded.Get("a.txt", content));
  EXPECT_EQ(content, "first");

  // An entry the zip file cannot hold (its name is too long): the package and its previous
  // backup stay as they were.
  ZipMap broken;
  // The zip format keeps the length of a name in 16 bits, so 65,535 is the most it can state and
  // 70,000 does not fit.
  broken.Set(std::string(70000, 'n'), "x");
  EXPECT_FALSE(broken.Save(path));
  ASSERT_TRUE(loaded.Load(path));
  EXPECT_TRUE(loaded.Get("a.txt", content));
  EXPECT_EQ(content, "second");
  ASSERT_TRUE(loaded.Load(path + ".old"));
  EXPECT_TRUE(loaded.Get("a.txt", content));
  EXPECT_EQ(content, "first");
  // The full listing also shows that the failed save left no temporary file behind.
  EXPECT_EQ(PackageFolderNames(folder), (std::vector<std::string>{"p.zip", "p.zip.old"}));

  // A folder that does not exist: nothing is made; an empty map leaves no file at the path.
  EXPECT_FALSE(second.Save(folder + "/missing/p.zip"));
  EXPECT_FALSE(zdtest::PathExists(folder + "/missing"));
  ZipMap empty;
  // Saving a map without entries counts as a success and removes the package, while a backup stays
  // beside it. Callers cannot take true to mean that a file exists.
  EXPECT_TRUE(empty.Save(path));
  EXPECT_FALSE(zdtest::PathExists(path));
  EXPECT_TRUE(zdtest::PathExists(path + ".old"));
}

// Entry names that lead out of the package's folder: a package holding one is refused on
// reading, and a package is never written with one (the old package stays as it was).
TEST(ZipPackage, AFullDiskLeavesThePackageAndItsBackup) {
  zdtest::SmallFileSystem disk;
  ZD_REQUIRE_SMALL_FILE_SYSTEM(disk);
  const std::string path = disk.Path() + "/p.zip";
  // Two saves set up the state the failures must preserve: second in the package, first in the
  // backup.
  for (const char* content : {"first", "second"}) {
    ZipMap map;
    map.Set("a.txt", content);
    ASSERT_TRUE(map.Save(path));
  }
  ZipMap big;
  big.Set("a.txt", "third");
  std::string noise(200000, '\0');
  // The bytes vary but are the same in every run, so the package has the same size each time. For
  // i = 1 the value is 7919 >> 3 = 989, stored as its low byte, 221.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919u) >> 3);
  big.Set("noise.bin", noise);
  // The room is set once from 200,400 bytes, the noise plus 400 for the rest of the package, and
  // once to zero. The save has to fail cleanly in both cases.
  for (const std::uint64_t room : {zdtest::OnePageShortOf(noise.size() + 400), std::uint64_t(0)}) {
    SCOPED_TRACE(room);
    ASSERT_TRUE(disk.LeaveFree(room));
    EXPECT_FALSE(big.Save(path));
    EXPECT_EQ(PackageEntry(path), "second");
    EXPECT_EQ(PackageEntry(path + ".old"), "first");
    // Apart from the filler, only the package and its backup may be there; a partly written file
    // would appear as one more name.
    EXPECT_EQ(PackageFolderNames(disk.Path()),
              (std::vector<std::string>{"filler", "p.zip", "p.zip.old"}));
  }
  disk.Release();
  // The same map is saved once more, so failed saves must leave its entries intact. The backup
  // then holds second, which shows that the failures did not shift the backups.
  ASSERT_TRUE(big.Save(path));
  EXPECT_EQ(PackageEntry(path), "third");
  EXPECT_EQ(PackageEntry(path + ".old"), "second");
}

TEST(ZipPackage, ASaveThroughALinkBacksUpTheLinkedPackage) {
  const std::string folder = zdtest::MakeTempDir();
  ZipMap first;
  first.Set("a.txt", "first");
  std::filesystem::create_directory(folder + "/store");
  ASSERT_TRUE(first.Save(folder + "/store/p.zip"));
  // A relative link target is resolved from the folder holding the link, not from the working
  // directory, so this leads to the package made above.
  ASSERT_EQ(::symlink("store/p.zip", (folder + "/link.zip").c_str()), 0);
  ZipMap second;
  second.Set("a.txt", "second");
  ASSERT_TRUE(second.Save(folder + "/link.zip"));
  // The link still leads to the package, which holds the new content; the backup beside the
  // link is a file of its own holding the previous one.
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/link.zip"));
  EXPECT_EQ(PackageEntry(folder + "/store/p.zip"), "second");
  // If the link itself were renamed to make the backup, the backup would lead to the stored
  // package and show the new content instead of the previous one.
  EXPECT_FALSE(std::filesystem::is_symlink(folder + "/link.zip.old"));
  EXPECT_EQ(PackageEntry(folder + "/link.zip.old"), "first");
  ZipMap third;
  third.Set("a.txt", "third");
  // The third save meets a backup that already exists and has to replace it, still without
  // breaking the link.
  ASSERT_TRUE(third.Save(folder + "/link.zip"));
  EXPECT_EQ(PackageEntry(folder + "/link.zip"), "third");
  EXPECT_EQ(PackageEntry(folder + "/link.zip.old"), "second");
}

// Saves of one package at the same time are made one after the other: each backup holds the
// package its save replaced, never one saved after it, and nothing is left half written.
TEST(ZipPackage, SavesAtTheSameTimeFollowOneAnother) {
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/p.zip";
  for (int pair = 0; pair < 10; ++pair) {
    SCOPED_TRACE(pair);
    ZipMap original;
    // The starting content differs from what both threads write. If it were still in the backup
    // after the two saves, one save would have missed the other's result.
    original.Set("a.txt", "original");
    ASSERT_TRUE(original.Save(path));
    // Large enough that the two saves overlap.
    std::string bulk(2 << 20, 'x');
    // Each thread counts itself in and then waits for the count to reach 2, so both call Save at
    // nearly the same moment.
    std::atomic<int> ready{0};
    auto save = [&](const std::string& content) {
      ZipMap map;
      map.Set("a.txt", content);
      map.Set("bulk.bin", bulk);
      ++ready;
      while (ready < 2) std::this_thread::yield();
      return map.Save(path);
    };
    // The async policy is needed: a deferred task would run only inside get(), and the first one
    // would wait forever for the second to count itself in. The futures are declared after the
    // bulk text and the counter, so if an ASSERT leaves early, their destructors wait for the
    // threads before those are destroyed.
    std::future<bool> a = std::async(std::launch::async, save, std::string("A"));
    std::future<bool> b = std::async(std::launch::async, save, std::string("B"));
    ASSERT_TRUE(a.get());
    ASSERT_TRUE(b.get());
    const std::string now = PackageEntry(path);
    const std::string before = PackageEntry(path + ".old");
    // Either thread may come second. If B does, it replaces the package of A, so the package holds
    // B and the backup A.
    EXPECT_TRUE((now == "A" && before == "B") || (now == "B" && before == "A"))
        << "package " << now << ", backup " << before;
    EXPECT_EQ(PackageFolderNames(folder), (std::vector<std::string>{"p.zip", "p.zip.old"}));
  }
}

TEST(ZipPackage, EntryNamesOutsideThePackageAreRefusedBothWays) {
  const std::string folder = zdtest::MakeTempDir();
  // The names climb to the parent folder with either separator, start at the root, or name a
  // drive.
  for (const char* name : {"../evil.xml", "..\\evil.xml", "/tmp/evil.xml", "C:evil.xml"}) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/hostile.zip";
    // The single quotes around the arguments keep the shell from touching the backslash, so the
    // name reaches Python as written here.
    zdtest::Shell("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                  "z.writestr('patient.xml', '<p/>'); z.writestr(sys.argv[2], 'x'); z.close()\" '" +
                  path + "' '" + name + "'");
    ASSERT_TRUE(zdtest::PathExists(path)) << "python3 could not write the package";
    ZipMap hostile;
    // The patient document beside it has a harmless name, so one bad name is enough to refuse the
    // whole package.
    EXPECT_FALSE(hostile.Load(path));

    const std::string kept = folder + "/kept.zip";
    ZipMap good;
    good.Set("patient.xml", "<p/>");
    ASSERT_TRUE(good.Save(kept));
    const std::string before = zdtest::ReadFileBytes(kept);
    ZipMap writing;
    writing.Set("patient.xml", "<p/>");
    writing.Set(name, "x");
    // The refusal has to come from Save: had Set quietly dropped the name, the remaining entry
    // would have been saved and this would be true.
    EXPECT_FALSE(writing.Save(kept));
    EXPECT_EQ(zdtest::ReadFileBytes(kept), before);
  }
  // A Windows folder separator is kept as "/" both ways.
  const std::string path = folder + "/windows.zip";
  ZipMap windows;
  windows.Set("images\\1.dcm", "x");
  ASSERT_TRUE(windows.Save(path));
  ZipMap loaded;
  ASSERT_TRUE(loaded.Load(path));
  EXPECT_TRUE(loaded.Has("images/1.dcm"));
}

TEST(ZipPackage, DamagedIncompleteAndOversizedPackagesAreRefused) {
  PackageChain chain(SOPClass::CTImageStorage);
  const std::string folder = zdtest::MakeTempDir();
  const std::string good = folder + "/good.zip";
  ASSERT_TRUE(ZipModule::ZipDataAdapter(good).WriteRow(chain.instance, good, nullptr, nullptr));
  const std::string bytes = zdtest::ReadFileBytes(good);

  const std::string truncated = folder + "/truncated.zip";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read. A zip file has its directory at the end, and half of the bytes are without
  // it.
  std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  // Without its equipment document (Python rewrites the package without it).
  const std::string incomplete = folder + "/incomplete.zip";
  zdtest::Shell(
      "python3 -c \"import zipfile,sys; a=zipfile.ZipFile(sys.argv[1]); "
      "b=zipfile.ZipFile(sys.argv[2],'w'); [b.writestr(i, a.read(i)) for i in a.namelist() "
      "if i != 'equipment.xml']; b.close()\" '" +
      good + "' '" + incomplete + "'");
  // A document that declares far more bytes than a package ever holds.
  const std::string bomb = folder + "/bomb.zip";
  // The entry is 65 << 20 = 68,157,440 zero bytes, which deflate shrinks to a small fraction of
  // that in the file.
  zdtest::Shell(
      "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w',"
      "zipfile.ZIP_DEFLATED); z.writestr('patient.xml', bytes(65 << 20)); z.close()\" '" +
      bomb + "'");
  ASSERT_TRUE(zdtest::PathExists(incomplete) && zdtest::PathExists(bomb))
      << "python3 could not write the packages";

  for (const std::string& path : {truncated, incomplete, bomb, folder + "/absent.zip"}) {
    PatientDataSet read;
    DataRowCollection rows;
    std::unique_ptr<DataAdapter> reader(DataAdapter::Create(16, path));
    EXPECT_FALSE(reader->Fill(read, rows, nullptr, nullptr, nullptr, nullptr, nullptr)) << path;
    // The incomplete package still holds a readable instance document. A failed Fill must not hand
    // that row over, so the collection has to be empty as well.
    EXPECT_EQ(rows.Count(), 0u) << path;
  }
}

// A package of about 1.2 KB whose patient document nests 40,000 elements (TinyXML's recursion
// overflowed the stack on it) is refused like any damaged package.
TEST(ZipPackage, ADocumentNestedTooDeeplyIsRefused) {
  PackageChain chain(SOPClass::CTImageStorage);
  const std::string folder = zdtest::MakeTempDir();
  const std::string good = folder + "/good.zip";
  ASSERT_TRUE(ZipModule::ZipDataAdapter(good).WriteRow(chain.instance, good, nullptr, nullptr));
  const std::string deep = folder + "/deep.zip";
  // Every other document is copied as it was, so the nested one is the only difference from a good
  // package. Each level takes 7 bytes of tags, which makes 280,000 bytes of highly repetitive
  // text.
  zdtest::Shell(
      "python3 -c \"import zipfile,sys; a=zipfile.ZipFile(sys.argv[1]); "
      "b=zipfile.ZipFile(sys.argv[2],'w',zipfile.ZIP_DEFLATED,compresslevel=9); "
      "[b.writestr(i, a.read(i) if i != 'patient.xml' else b'<a>'*40000+b'</a>'*40000) "
      "for i in a.namelist()]; b.close()\" '" +
      good + "' '" + deep + "'");
  ASSERT_TRUE(zdtest::PathExists(deep)) << "python3 could not write the package";
  PatientDataSet read;
  DataRowCollection rows;
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(16, deep));
  EXPECT_FALSE(reader->Fill(read, rows, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(rows.Count(), 0u);
}

TEST(ZipPackage, EntriesSharingTheirBytesAreRefused) {
  // Three directory records all naming one stored entry: each would expand the same bytes
  // again (a package of kilobytes made into gigabytes).
  const std::string folder = zdtest::MakeTempDir();
  const std::string shared = folder + "/shared.zip";
  const std::string plain = folder + "/plain.zip";
  // The script copies the first directory record of the plain package three times, raising the
  // first letter of the name by one each time: a.xml, b.xml, c.xml. All three keep the offset of
  // the same entry. With a name of 5 bytes a record is 46 + 5 = 51 bytes, so the new directory has
  // 153, and the end record is rewritten with that size and a count of 3.
  zdtest::Shell(
      "python3 -c \"import zipfile,struct,sys\n"
      "z=zipfile.ZipFile(sys.argv[2],'w',zipfile.ZIP_DEFLATED); z.writestr('a.xml', b'<a/>'*100); "
      "z.writestr('b.xml', b'<b/>'); z.close()\n"
      "d=open(sys.argv[2],'rb').read(); e=d.rindex(b'PK\\x05\\x06'); c=d.index(b'PK\\x01\\x02')\n"
      "n=struct.unpack('<H',d[c+28:c+30])[0]; r=d[c:c+46+n]\n"
      "cd=b''.join(r[:46]+bytes([r[46]+i])+r[47:] for i in range(3))\n"
      "eo=d[e:e+8]+struct.pack('<HHII',3,3,len(cd),c)+d[e+20:]\n"
      "open(sys.argv[1],'wb').write(d[:c]+cd+eo)\" '" +
      shared + "' '" + plain + "'");
  ASSERT_TRUE(zdtest::PathExists(shared)) << "python3 could not write the package";
  ZipMap map;
  // The plain package has to load first, which shows that the file the other was made from is
  // good.
  ASSERT_TRUE(map.Load(plain));
  EXPECT_TRUE(map.Has("a.xml") && map.Has("b.xml"));
  EXPECT_FALSE(map.Load(shared));
  // The map held b.xml from the plain package. A failed Load must leave neither that older entry
  // nor any of the refused ones.
  EXPECT_FALSE(map.Has("b.xml") || map.Has("c.xml"));
}

}  // namespace
