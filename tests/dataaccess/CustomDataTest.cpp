// Custom data items of presentation states: written into a data set through a writing file
// adapter (over DCMTK, as the vendor library's adapter will be), saved, then read back from the
// file by the own reader (adapter kind 2); and read from files whose items DCMTK laid out by
// hand, for the cases a writer of ours never produces.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dctk.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "TestData.h"
#include "dataaccess/customdata/CustomDataAttributeIds.h"
#include "dataaccess/dicom/DicomDataElement.h"
#include "dataaccess/dictionary/DicomDictionary.h"
#include "dataaccess/dictionary/VrVmTables.h"
#include "dataaccess/fileadapter/ZediduFileDataAdapter.h"
#include "datamodel/InstanceRows.h"
#include "datamodel/PatientRows.h"

using namespace ZenaraDental::DataModule;
using namespace ZenaraDental::DataModule::DataAdapterModule;
using namespace ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;

namespace {

constexpr int32_t kSequence = CustomDataAttributeId::Sequence;
const DcmTagKey kSequenceTag(0x0009, 0x11A0);
const DcmTagKey kKeyTag(0x0009, 0x11A1);
const DcmTagKey kLengthTag(0x0009, 0x11A2);
const DcmTagKey kValueTag(0x0009, 0x11A3);

// ---- A writing file adapter over a DCMTK data set, enough for the custom-data items ----

class DcmtkCodec : public DicomDataElementCodec {
 public:
  explicit DcmtkCodec(DcmElement* element) : m_element(element) {}
  using DicomDataElementCodec::Set;
  DicomDataElementCodec& Set(const StringDataType& value) override {
    m_element->putString(value.GetValue().c_str());
    return *this;
  }
  DicomDataElementCodec& Set(const NumberDataType<unsigned int>& value) override {
    m_element->putUint32(value.GetValue());
    return *this;
  }
  DicomDataElementCodec& Set(const PointerDataType& value) override {
    m_element->putUint8Array(value.GetData(), value.GetSize());
    return *this;
  }

 private:
  DcmElement* m_element;
};

// An attribute element (with its codec) or an item (the parent of further elements).
class DcmtkElement : public DicomDataElement {
 public:
  DcmtkElement(const DicomAttribute& attribute, DcmElement* element)
      : DicomDataElement(attribute), m_codec(element) {}
  explicit DcmtkElement(DcmItem* item) : m_item(item), m_codec(nullptr) {}
  DicomDataElementCodec& GetCodec() override { return m_codec; }
  const DicomDataElementCodec& GetCodec() const override { return m_codec; }
  DcmItem* Item() const { return m_item; }

 private:
  DcmItem* m_item = nullptr;
  DcmtkCodec m_codec;
};

// DCMTK takes a private tag without its creator for UN whatever VR it is given.
DcmElement* NewElement(const DcmTag& tag) {
  switch (tag.getEVR()) {
    case EVR_SQ:
      return new DcmSequenceOfItems(tag);
    case EVR_LO:
      return new DcmLongString(tag);
    case EVR_UL:
      return new DcmUnsignedLong(tag);
    case EVR_UN:
      return new DcmOtherByteOtherWord(tag);
    default:
      return nullptr;
  }
}

class DcmtkWritingAdapter : public DicomFileDataAdapter {
 public:
  explicit DcmtkWritingAdapter(const std::string& path) : DicomFileDataAdapter(path) {}
  ~DcmtkWritingAdapter() override { DcmtkWritingAdapter::ReleaseData(); }

  void ReleaseData() override {
    m_file.reset();
    DicomFileDataAdapter::ReleaseData();
  }
  bool OpenFile(const int32_t& mode, const std::string&) override {
    ReleaseData();
    m_openMode = mode;
    if (mode == DicomFileOpenMode::Read) return false;
    m_file = std::make_unique<DcmFileFormat>();
    DcmDataset* dataSet = m_file->getDataset();
    dataSet->putAndInsertString(DCM_SOPClassUID, UID_GrayscaleSoftcopyPresentationStateStorage);
    dataSet->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.1");
    dataSet->putAndInsertString(DcmTag(0x0009, 0x0011, EVR_LO), "ZEDIDU");
    return true;
  }
  bool CloseFile() override {
    const bool saved = m_file && m_file->saveFile(m_path.c_str(), m_syntax).good();
    ReleaseData();
    return saved;
  }
  DicomDataElement* FindOrCreateElement(const int32_t& id, DicomDataElement* parent,
                                        bool sequenceItself) override {
    const DicomAttribute& attribute = DicomDictionary::GetAttribute(id);
    if (!m_file || attribute.GetAttributeId() == 0) return nullptr;
    DcmItem* container =
        parent != nullptr ? static_cast<DcmtkElement*>(parent)->Item() : m_file->getDataset();
    const DcmTag tag(attribute.GetGroup(), attribute.GetElement(),
                     DcmVR(VrTable[attribute.GetVRIndex()].code));
    DcmElement* element = nullptr;
    if (container->findAndGetElement(tag, element, OFFalse).bad()) {
      element = NewElement(tag);
      if (element == nullptr || container->insert(element).bad()) return nullptr;
    }
    if (tag.getEVR() != EVR_SQ || sequenceItself) return new DcmtkElement(attribute, element);
    auto* item = new DcmItem();
    static_cast<DcmSequenceOfItems*>(element)->append(item);
    return new DcmtkElement(item);
  }

  // Only the writers run on this adapter.
  bool CheckFile(bool) override { return false; }
  DicomDataElement* FindElement(const int32_t&, DicomDataElement*, uint32_t) override {
    return nullptr;
  }
  DicomDataElement* FindRootElement(const int32_t&) override { return nullptr; }
  DicomDataElement* GetItem(DicomDataElement*, uint32_t) override { return nullptr; }
  bool HasElement(const int32_t&, DicomDataElement*) override { return false; }
  DicomDataElement* FindOrCreatePixelDataElement(const int32_t&, DicomDataElement*,
                                                 const uint32_t*) override {
    return nullptr;
  }
  DicomDataElement* FindOrCreateRootElement(const int32_t& id) override {
    return FindOrCreateElement(id, nullptr, false);
  }
  DicomDataElement* FirstElement() override { return nullptr; }
  DicomDataElement* NextElement() override { return nullptr; }

  void SetSyntax(E_TransferSyntax syntax) { m_syntax = syntax; }

 private:
  std::unique_ptr<DcmFileFormat> m_file;
  E_TransferSyntax m_syntax = EXS_LittleEndianExplicit;
};

// ---- Values and files ----

void SetBytes(PointerDataType& entry, const std::string& bytes) {
  auto* data = new unsigned char[bytes.size()];
  std::memcpy(data, bytes.data(), bytes.size());
  entry.SetBufferWithSize(data, static_cast<uint32_t>(bytes.size()));
}

std::string BytesOf(const PointerDataType& entry) { return entry.ToString(); }

// Writes the value as the custom data of a new data set saved at `path`.
bool WriteCustomData(const std::string& path, const CustomDataListDataType& value,
                     E_TransferSyntax syntax = EXS_LittleEndianExplicit) {
  DcmtkWritingAdapter writer(path);
  writer.SetSyntax(syntax);
  const int32_t write = DicomFileOpenMode::Write;
  if (!writer.OpenFile(write, std::string())) return false;
  const bool written = writer.WriteElement(kSequence, value, nullptr);
  return writer.CloseFile() && written;
}

// One item as a foreign writer may lay it out: any attribute may be missing.
struct ItemLayout {
  std::optional<std::string> key;
  std::optional<uint32_t> length;
  std::optional<std::string> bytes;
};

std::string MakeFile(const std::vector<ItemLayout>& items) {
  const std::string path = zdtest::MakeTempDir() + "/custom.dcm";
  DcmFileFormat file;
  DcmDataset* dataSet = file.getDataset();
  dataSet->putAndInsertString(DCM_SOPClassUID, UID_GrayscaleSoftcopyPresentationStateStorage);
  dataSet->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1125.2");
  dataSet->putAndInsertString(DcmTag(0x0009, 0x0011, EVR_LO), "ZEDIDU");
  auto* sequence = new DcmSequenceOfItems(DcmTag(kSequenceTag, EVR_SQ));
  dataSet->insert(sequence);
  for (const ItemLayout& layout : items) {
    auto* item = new DcmItem();
    sequence->append(item);
    if (layout.key) item->putAndInsertString(DcmTag(kKeyTag, EVR_LO), layout.key->c_str());
    if (layout.length) item->putAndInsertUint32(DcmTag(kLengthTag, EVR_UL), *layout.length);
    if (layout.bytes) {
      DcmElement* value = NewElement(DcmTag(kValueTag, EVR_UN));
      value->putUint8Array(reinterpret_cast<const Uint8*>(layout.bytes->data()),
                           static_cast<unsigned long>(layout.bytes->size()));
      item->insert(value);
    }
  }
  EXPECT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
  return path;
}

// The items of the saved file as DCMTK reads them: key, length (-1 absent), value (absent: "-").
struct SavedItem {
  std::string key;
  long length;
  std::string bytes;
  bool operator==(const SavedItem& o) const {
    return key == o.key && length == o.length && bytes == o.bytes;
  }
};

void PrintTo(const SavedItem& item, std::ostream* out) {
  *out << "{" << item.key << ", " << item.length << ", " << item.bytes.size() << " bytes}";
}

std::vector<SavedItem> SavedItems(const std::string& path, bool* hasSequence = nullptr) {
  std::vector<SavedItem> items;
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return items;
  DcmSequenceOfItems* sequence = nullptr;
  const bool found =
      file.getDataset()->findAndGetSequence(kSequenceTag, sequence).good() && sequence;
  if (hasSequence != nullptr) *hasSequence = found;
  if (!found) return items;
  for (unsigned long i = 0; i < sequence->card(); ++i) {
    DcmItem* item = sequence->getItem(i);
    SavedItem saved{"", -1, "-"};
    OFString key;
    if (item->findAndGetOFString(kKeyTag, key).good()) saved.key = key.c_str();
    Uint32 length = 0;
    if (item->findAndGetUint32(kLengthTag, length).good()) saved.length = long(length);
    DcmElement* value = nullptr;
    if (item->findAndGetElement(kValueTag, value).good()) {
      Uint8* data = nullptr;
      value->getUint8Array(data);
      saved.bytes.assign(reinterpret_cast<const char*>(data), value->getLength());
    }
    items.push_back(saved);
  }
  return items;
}

// Reads the custom data of the file with the own reader.
class OwnReader {
 public:
  explicit OwnReader(const std::string& path) : adapter(path) { EXPECT_TRUE(adapter.LoadFile()); }
  bool ReadItems(CustomDataListDataType& value, bool withValues) {
    return adapter.ReadCustomDataItems(kSequence, &withValues, value, nullptr);
  }
  bool Load(CustomDataListDataType& value, const std::string& key) {
    return adapter.LoadCustomDataValues(kSequence, key, value, nullptr);
  }
  ZediduFileDataAdapter adapter;
};

}  // namespace

TEST(CustomData, RoundTripThroughAWrittenAndReadFile) {
  for (E_TransferSyntax syntax : {EXS_LittleEndianExplicit, EXS_LittleEndianImplicit}) {
    SCOPED_TRACE(syntax == EXS_LittleEndianExplicit ? "explicit VR" : "implicit VR");
    CustomDataListDataType written;
    written.SetPresent(true);
    // Added in descending order; the items come in ascending byte order of the keys.
    SetBytes(written["zeta"], std::string("\x01\x02\x00\x04", 4));
    SetBytes(written["Zoom state"], "level=2;x=0.5");
    written["alpha"];  // no buffer, not marked present
    const std::string path = zdtest::MakeTempDir() + "/state.dcm";
    ASSERT_TRUE(WriteCustomData(path, written, syntax));

    // DCMTK reads private attributes of an implicit VR file without their VR.
    if (syntax == EXS_LittleEndianExplicit) {
      // The odd value is padded to an even length in the file; its length item keeps 13.
      const std::vector<SavedItem> expected = {
          {"Zoom state", 13, std::string("level=2;x=0.5\0", 14)},
          {"alpha", 0, "-"},
          {"zeta", 4, std::string("\x01\x02\x00\x04", 4)}};
      EXPECT_EQ(SavedItems(path), expected);
    }

    OwnReader reader(path);
    CustomDataListDataType read;
    ASSERT_TRUE(reader.ReadItems(read, true));
    EXPECT_TRUE(read.IsPresent());
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_EQ(BytesOf(read.Get("zeta")), std::string("\x01\x02\x00\x04", 4));
    EXPECT_EQ(read.Get("zeta").GetSize(), 4u);
    EXPECT_EQ(BytesOf(read.Get("Zoom state")), "level=2;x=0.5");
    EXPECT_TRUE(read.Get("alpha").IsNull());
    EXPECT_EQ(read.Get("alpha").GetSize(), 0u);
  }
}

TEST(CustomData, WriterLeavesOutOrEmptiesWhatHoldsNoBytes) {
  const std::string folder = zdtest::MakeTempDir();
  bool hasSequence = true;

  CustomDataListDataType onlyEmpty;
  onlyEmpty["key"];
  ASSERT_TRUE(WriteCustomData(folder + "/absent.dcm", onlyEmpty));
  EXPECT_TRUE(SavedItems(folder + "/absent.dcm", &hasSequence).empty());
  EXPECT_FALSE(hasSequence);

  // Present without bytes: one empty item says so.
  onlyEmpty.SetPresent(true);
  onlyEmpty["other"];
  ASSERT_TRUE(WriteCustomData(folder + "/present.dcm", onlyEmpty));
  const std::vector<SavedItem> oneEmpty = {{"", -1, "-"}};
  EXPECT_EQ(SavedItems(folder + "/present.dcm"), oneEmpty);

  // A present value without entries writes nothing.
  CustomDataListDataType none;
  none.SetPresent(true);
  ASSERT_TRUE(WriteCustomData(folder + "/none.dcm", none));
  SavedItems(folder + "/none.dcm", &hasSequence);
  EXPECT_FALSE(hasSequence);
}

TEST(CustomData, WriterRefusals) {
  const std::string folder = zdtest::MakeTempDir();
  CustomDataListDataType value;
  SetBytes(value[""], "x");
  SetBytes(value["b"], "y");
  EXPECT_FALSE(WriteCustomData(folder + "/emptykey.dcm", value));
  EXPECT_TRUE(SavedItems(folder + "/emptykey.dcm").empty());

  // Another attribute id writes nothing and succeeds.
  DcmtkWritingAdapter writer(folder + "/otherid.dcm");
  const int32_t write = DicomFileOpenMode::Write;
  ASSERT_TRUE(writer.OpenFile(write, std::string()));
  const int32_t otherId = CustomDataAttributeId::Key;
  EXPECT_TRUE(writer.WriteElement(otherId, value, nullptr));
  ASSERT_TRUE(writer.CloseFile());
  bool hasSequence = true;
  SavedItems(folder + "/otherid.dcm", &hasSequence);
  EXPECT_FALSE(hasSequence);

  // The own reader makes no elements: a value that must be written fails there.
  ZediduFileDataAdapter readOnly(folder + "/otherid.dcm");
  ASSERT_TRUE(readOnly.LoadFile());
  CustomDataListDataType one;
  SetBytes(one["k"], "v");
  EXPECT_FALSE(readOnly.WriteElement(kSequence, one, nullptr));
}

TEST(CustomData, RecordedSizeIsTheLengthButNeverMoreThanTheBytes) {
  const std::string twelve = "0123456789AB";
  const std::string path = MakeFile({{"short", 10u, twelve},
                                     {"long", 20u, twelve},
                                     {"nolength", std::nullopt, twelve},
                                     {"novalue", 0u, std::nullopt}});
  OwnReader reader(path);
  CustomDataListDataType value;
  ASSERT_TRUE(reader.ReadItems(value, true));
  EXPECT_EQ(value.Get("short").GetSize(), 10u);
  EXPECT_EQ(BytesOf(value.Get("short")), twelve.substr(0, 10));
  EXPECT_EQ(value.Get("long").GetSize(), 12u);
  EXPECT_EQ(value.Get("nolength").GetSize(), 12u);
  EXPECT_TRUE(value.Get("novalue").IsNull());
}

TEST(CustomData, KeysFirstThenValuesOnDemand) {
  const std::string path = MakeFile({{"a", 2u, "AA"}, {"b", 3u, "BBB"}, {"c", 1u, "C"}});
  OwnReader reader(path);
  CustomDataListDataType value;
  ASSERT_TRUE(reader.ReadItems(value, false));
  EXPECT_TRUE(value.IsPresent());
  ASSERT_EQ(value.GetCount(), 3u);
  EXPECT_TRUE(value.IsNull());

  // One key: the one in the second item, the first item holding another held key.
  ASSERT_TRUE(reader.Load(value, "b"));
  EXPECT_EQ(BytesOf(value.Get("b")), "BBB");
  EXPECT_TRUE(value.Get("a").IsNull());
  EXPECT_TRUE(value.Get("c").IsNull());

  // Every key.
  ASSERT_TRUE(reader.Load(value, ""));
  EXPECT_EQ(BytesOf(value.Get("a")), "AA");
  EXPECT_EQ(BytesOf(value.Get("b")), "BBB");
  EXPECT_EQ(BytesOf(value.Get("c")), "C");

  // A key the value does not hold, and a value without keys.
  EXPECT_FALSE(reader.Load(value, "d"));
  CustomDataListDataType empty;
  EXPECT_FALSE(reader.Load(empty, ""));
}

TEST(CustomData, LoadingStopsAtAnItemWhoseKeyIsNotHeld) {
  const std::string path = MakeFile({{"a", 1u, "A"}, {"stranger", 1u, "S"}, {"b", 1u, "B"}});
  OwnReader reader(path);
  CustomDataListDataType value;
  value["a"];
  value["b"];
  EXPECT_FALSE(reader.Load(value, "b"));
  EXPECT_FALSE(reader.Load(value, ""));
  // Before the stranger, the asked key is found.
  EXPECT_TRUE(reader.Load(value, "a"));
  EXPECT_EQ(BytesOf(value.Get("a")), "A");

  // A sequence without items, and a data set without the sequence.
  CustomDataListDataType held;
  held["a"];
  OwnReader emptySequence(MakeFile({}));
  EXPECT_FALSE(emptySequence.Load(held, ""));
  CustomDataListDataType nothing;
  const std::string noSequence = zdtest::MakeTempDir() + "/plain.dcm";
  ASSERT_TRUE(WriteCustomData(noSequence, nothing));
  OwnReader plain(noSequence);
  EXPECT_FALSE(plain.Load(held, "a"));
  EXPECT_TRUE(plain.ReadItems(nothing, true));
  EXPECT_FALSE(nothing.IsPresent());
}

TEST(CustomData, AnItemWithoutKeyEmptiesTheValue) {
  for (const std::optional<std::string>& missing : {std::optional<std::string>(),
                                                    std::optional<std::string>("")}) {
    const std::string path = MakeFile({{"a", 1u, "A"}, {missing, 1u, "X"}, {"b", 1u, "B"}});
    OwnReader reader(path);
    CustomDataListDataType value;
    SetBytes(value["earlier"], "E");
    EXPECT_TRUE(reader.ReadItems(value, true));
    EXPECT_EQ(value.GetCount(), 0u);
    EXPECT_FALSE(value.IsPresent());
  }

  // Keys left without bytes by an earlier read are not carried into the next one.
  const std::string path = MakeFile({{"a", 1u, "A"}});
  OwnReader reader(path);
  CustomDataListDataType value;
  value["stale"];
  ASSERT_TRUE(reader.ReadItems(value, true));
  EXPECT_EQ(value.GetCount(), 1u);
  EXPECT_EQ(BytesOf(value.Get("a")), "A");

  // Another attribute id reads nothing.
  const bool withValues = true;
  const int32_t otherId = CustomDataAttributeId::Value;
  EXPECT_FALSE(reader.adapter.ReadCustomDataItems(otherId, &withValues, value, nullptr));
  EXPECT_FALSE(reader.adapter.LoadCustomDataValues(otherId, "a", value, nullptr));
}

TEST(CustomData, AdapterSlotLoadsTheRowsValuesAndReleasesTheFile) {
  const std::string path = MakeFile({{"a", 2u, "AA"}, {"b", 2u, "BB"}});
  ZediduFileDataAdapter adapter(path);
  DataAdapter& slot = adapter;

  GrayscalePresentationStateDataRow state;
  state.customData["a"];
  state.customData["b"];
  ASSERT_TRUE(slot.ReadCustomData(&state, "b"));
  EXPECT_EQ(BytesOf(state.customData.Get("b")), "BB");
  EXPECT_TRUE(state.customData.Get("a").IsNull());
  EXPECT_FALSE(adapter.IsLoaded());

  // A key the row does not hold fails, and the file is released all the same.
  EXPECT_FALSE(slot.ReadCustomData(&state, "c"));
  EXPECT_FALSE(adapter.IsLoaded());

  PatientDataRow patient;
  EXPECT_FALSE(slot.ReadCustomData(&patient, ""));
  ZediduFileDataAdapter missing(zdtest::MakeTempDir() + "/missing.dcm");
  EXPECT_FALSE(missing.ReadCustomData(&state, "b"));
}
