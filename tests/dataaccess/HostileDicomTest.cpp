// DICOM files made by hand to break the readers over the toolkit: sequences nested deeper than
// its recursion survives, in every encoding it reads; and the toolkit's own log, which must stay
// off standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/TestData.h"
#include "DicomTestBytes.h"
#include "dataaccess/adapters/AdapterFactory.h"
#include "dataaccess/adapters/DataAdapter.h"
#include "dataaccess/adapters/DataAdapterError.h"
#include "dataaccess/dicom/Inflater.h"
#include "dataaccess/fileadapter/DicomDataAdapter.h"
#include "dataaccess/dicom/SequenceNesting.h"
#include "dataaccess/vendor/DcmAccess.h"
#include "dataaccess/vendor/DcmBoundedRead.h"
#include "datamodel/PatientDataSet.h"
#include "dcmtk/dcmdata/dcdatset.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcistrmb.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "image/ZDDebuggerString.h"

namespace {

using namespace dicomtest;
using ZenaraDental::DataModule::PatientDataSet;
using ZenaraDental::DataModule::DataAdapterModule::DataAdapter;
namespace DataAdapterKind = ZenaraDental::DataModule::DataAdapterModule::DataAdapterKind;
namespace DataAdapterErrorCode = ZenaraDental::DataModule::DataAdapterModule::DataAdapterErrorCode;
namespace DcmAcc = ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DcmAcc;

enum class Form { Undefined, Defined, UnknownVR };

struct NestingCase {
  const char* name;
  const char* syntax;  // null: a data set without preamble
  bool implicit;
  bool bigEndian;
  Form form;
};

const NestingCase kCases[] = {
    {"explicit LE, undefined lengths", kExplicitLE, false, false, Form::Undefined},
    {"explicit LE, defined lengths", kExplicitLE, false, false, Form::Defined},
    {"implicit LE, undefined lengths", kImplicitLE, true, false, Form::Undefined},
    {"implicit LE, defined lengths", kImplicitLE, true, false, Form::Defined},
    {"explicit BE, undefined lengths", kExplicitBE, false, true, Form::Undefined},
    {"deflated, undefined lengths", kDeflatedLE, false, false, Form::Undefined},
    {"UN of undefined length holding implicit sequences", kExplicitLE, false, false,
     Form::UnknownVR},
    {"no preamble, implicit LE", nullptr, true, false, Form::Undefined},
};

// A SOP Class UID, then `depth` sequences, each in the one item of the one before.
std::string NestedFile(const NestingCase& c, int depth) {
  DicomBytes head(c.bigEndian);
  if (c.implicit)
    head.Implicit(0x0008, 0x0016, std::string("1.2.3\0", 6));
  else
    head.Explicit(0x0008, 0x0016, "UI", std::string("1.2.3\0", 6));
  std::string body;
  if (c.form == Form::Defined) {
    for (int level = 0; level < depth; ++level) {
      DicomBytes item(c.bigEndian);
      item.Item(static_cast<uint32_t>(body.size())).Raw(body);
      DicomBytes sequence(c.bigEndian);
      if (c.implicit)
        sequence.Implicit(0x0008, 0x1115, item.str());
      else
        sequence.Explicit(0x0008, 0x1115, "SQ", item.str());
      body = sequence.str();
    }
  } else {
    DicomBytes open(c.bigEndian);
    DicomBytes close(c.bigEndian);
    for (int level = 0; level < depth; ++level) {
      if (c.form == Form::UnknownVR && level == 0)
        open.Explicit(0x0009, 0x1010, "UN", std::string(), kUndefined);
      else if (c.implicit || c.form == Form::UnknownVR)
        open.Implicit(0x0008, 0x1115, std::string(), kUndefined);
      else
        open.Explicit(0x0008, 0x1115, "SQ", std::string(), kUndefined);
      open.Item(kUndefined);
      close.ItemEnd().SequenceEnd();
    }
    body = open.str() + close.str();
  }
  const std::string dataSet = head.str() + body;
  if (c.syntax == nullptr) return dataSet;
  const bool deflated = std::string(c.syntax) == kDeflatedLE;
  return Part10(c.syntax, deflated ? RawDeflate(dataSet) : dataSet);
}

std::string WriteTemp(const std::string& name, const std::string& bytes) {
  const std::string path = zdtest::MakeTempDir() + "/" + name;
  zdtest::WriteFileBytes(path, bytes);
  return path;
}

// The adapter of that kind refuses the file; with a `reason`, its fill error names it.
void ExpectRefused(int32_t kind, const std::string& path, const std::string& reason) {
  std::unique_ptr<DataAdapter> reader(DataAdapter::Create(kind, path));
  ASSERT_NE(reader, nullptr);
  PatientDataSet dataSet;
  EXPECT_FALSE(reader->Fill(dataSet));
  if (reason.empty()) return;
  EXPECT_EQ(reader->GetError().GetCode(), DataAdapterErrorCode::FillRefused);
  EXPECT_NE(reader->GetError().GetText().find(reason), std::string::npos)
      << reader->GetError().GetText();
}

TEST(HostileDicom, SequencesNestedTooDeeplyAreRefusedBeforeTheToolkitInEveryEncoding) {
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::WalkDataSet;
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::kMaxSequenceNesting;
  for (const NestingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // As deep as real files never are, yet within the limit: counted exactly, read as before.
    const std::string shallow = WriteTemp("shallow", NestedFile(c, 20));
    EXPECT_EQ(WalkDataSet(shallow, 1000).deepestNesting, 20);
    DcmAcc::DataSet* read = DcmAcc::dcAccOpenDataSetFile(shallow.c_str(), 0);
    EXPECT_NE(read, nullptr);
    DcmAcc::dcAccCloseDataSet(read);
    // One level past the limit: refused, with the reason.
    const std::string deep = WriteTemp("deep", NestedFile(c, kMaxSequenceNesting + 1));
    EXPECT_EQ(WalkDataSet(deep, 1000).deepestNesting, kMaxSequenceNesting + 1);
    std::string error;
    EXPECT_EQ(DcmAcc::dcAccOpenDataSetFile(deep.c_str(), 0, &error), nullptr);
    EXPECT_NE(error.find("nested more than 64 levels"), std::string::npos) << error;
  }
}

// 5,640 sequences of undefined length (the 203 KB file that overflowed the stack inside the
// toolkit) reach it through no path: the file adapter, the DICOMDIR adapter and the making of a
// DICOMDIR over its folder each refuse it.
TEST(HostileDicom, TheStackOverflowingFileIsRefusedOnEveryPathToTheToolkit) {
  const std::string bytes = NestedFile(kCases[0], 5640);
  ASSERT_GT(bytes.size(), 200000u);
  const std::string folder = zdtest::MakeTempDir();
  const std::string path = folder + "/IMG0001";
  zdtest::WriteFileBytes(path, bytes);

  ExpectRefused(DataAdapterKind::EtiamFile, path, "nested more than");

  const std::string dicomDir = folder + "/DICOMDIR";
  zdtest::WriteFileBytes(dicomDir, bytes);
  ExpectRefused(DataAdapterKind::EtiamDir, dicomDir, std::string());
  std::filesystem::remove(dicomDir);
  // The only file of the folder is left out of a new directory: nothing to index.
  EXPECT_EQ(DcmAcc::dcCreateDicomdir(dicomDir.c_str(), nullptr, 0), 0);
}

// Files the toolkit reads otherwise than a walk that guesses: `depth` sequences nested as the
// toolkit sees them (plus `extra` around them).
struct ReadingCase {
  const char* name;
  std::string (*make)(int depth);
  int extra;
};

const ReadingCase kReadingCases[] = {
    {"unknown transfer syntax, first VR position holding no VR",
     [](int depth) { return Part10("1.2.3.4", CapitalsFirstElement() + ImplicitNesting(depth)); },
     0},
    {"no file meta information, first VR position holding no VR",
     [](int depth) { return CapitalsFirstElement() + ImplicitNesting(depth); }, 0},
    {"implicit VR syntax padded with zeros to 130 bytes",
     [](int depth) {
       return Part10(std::string(kImplicitLE) + std::string(113, '\0'),
                     CapitalsFirstElement() + ImplicitNesting(depth));
     },
     0},
    {"implicit VR syntax padded with spaces to 200 bytes",
     [](int depth) {
       return Part10(std::string(kImplicitLE) + std::string(183, ' '),
                     CapitalsFirstElement() + ImplicitNesting(depth));
     },
     0},
    {"a VR code of no letters, which has a 2-byte length",
     [](int depth) {
       const std::string odd = DicomBytes()
                                   .Tag(0x0011, 0x0010)
                                   .Raw(std::string(2, '\0'))
                                   .U16(8)
                                   .Raw(std::string(8, 'x'))
                                   .str();
       return Part10(kExplicitLE, odd + ExplicitNesting(depth));
     },
     0},
    // The toolkit's value ends at the NUL: explicit VR, where a walk skipping NULs as white
    // space read the deflated syntax.
    {"a NUL inside the syntax UID, the text after it naming deflate",
     [](int depth) {
       return Part10(std::string("1.2.840.10008.1.2.1\0.99", 23), ExplicitNesting(depth));
     },
     0},
    // Implicit VR for the toolkit, explicit VR for a walk reading on past the NUL.
    {"a NUL inside the syntax UID, the text after it naming explicit VR",
     [](int depth) {
       return Part10(std::string("1.2.840.10008.1.2\0.1", 20),
                     CapitalsFirstElement() + ImplicitNesting(depth));
     },
     0},
    // The toolkit adds the length to the 12 bytes of its element in 32 bits: the meta
    // information ends after that element, and the data set, whose syntax is guessed from the
    // bytes after it, starts with the rest of group 0002 (here in implicit VR).
    {"a file meta information group length of 0xFFFFFFFF",
     [](int depth) {
       DicomBytes head;
       head.Raw(std::string(128, '\0')).Raw("DICM");
       head.Explicit(0x0002, 0x0000, "UL", head.U32Value(0xFFFFFFFFu))
           .Implicit(0x0002, 0x0010, std::string(kExplicitLE) + '\0');
       return head.str() + ImplicitNesting(depth);
     },
     0},
    {"Pixel Data as UN of undefined length, read as a sequence",
     [](int depth) {
       DicomBytes pixels;
       pixels.Explicit(0x7FE0, 0x0010, "UN", std::string(), kUndefined).Item(kUndefined);
       DicomBytes close;
       close.ItemEnd().SequenceEnd();
       return Part10(kExplicitLE, pixels.str() + ImplicitNesting(depth) + close.str());
     },
     1},
};

// How deeply the toolkit nested the sequences it read, through the access layer.
int ToolkitNesting(DcmAcc::Node* node) {
  int deepest = 0;
  for (DcmAcc::Node* child = DcmAcc::dcAccGetFirst(node); child != nullptr;
       child = DcmAcc::dcAccGetNext(child)) {
    const int below = ToolkitNesting(child);
    deepest = std::max(deepest, DcmAcc::dcAccGetNodeType(child) == 1 ? below + 1 : below);
  }
  return deepest;
}

// The walk reads each file as the toolkit does: 20 levels are counted as the toolkit reads
// them, and 12,000 levels (about 200 KB, which overflowed the stack inside the toolkit while a
// guessing walk measured 0) are refused on every path to the toolkit: the file adapter, the
// directory adapter and the making of a directory over their folder.
TEST(HostileDicom, TheWalkReadsSyntaxAndVRsAsTheToolkitDoes) {
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::WalkDataSet;
  for (const ReadingCase& c : kReadingCases) {
    SCOPED_TRACE(c.name);
    const std::string shallow = WriteTemp("shallow.dcm", c.make(20));
    EXPECT_EQ(WalkDataSet(shallow, 1000).deepestNesting, 20 + c.extra);
    DcmAcc::DataSet* read = DcmAcc::dcAccOpenDataSetFile(shallow.c_str(), 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(ToolkitNesting(DcmAcc::dcAccGetDataSetNode(read)), 20 + c.extra);
    DcmAcc::dcAccCloseDataSet(read);

    const std::string folder = zdtest::MakeTempDir();
    const std::string deep = folder + "/IMG0001";
    zdtest::WriteFileBytes(deep, c.make(12000));
    EXPECT_GT(WalkDataSet(deep, 64).deepestNesting, 64);
    std::string error;
    EXPECT_EQ(DcmAcc::dcAccOpenDataSetFile(deep.c_str(), 0, &error), nullptr);
    EXPECT_NE(error.find("nested more than 64 levels"), std::string::npos) << error;
    ExpectRefused(DataAdapterKind::EtiamFile, deep, std::string());
    ExpectRefused(DataAdapterKind::EtiamDir, deep, std::string());
    EXPECT_EQ(DcmAcc::dcCreateDicomdir((folder + "/DICOMDIR").c_str(), nullptr, 0), 0);
  }
}

// An implicit VR data set whose private creator (0029,0010) comes after (0099,0010): the
// toolkit's list of the item stands at its last element after an insertion out of tag order, so
// it caches no such creator, and (0029,1010) of undefined length is of unknown VR to it: a
// sequence of implicit VR items, here holding one item with `depth` nested sequences. A reading
// that caches the creator takes (0029,1010) as the private dictionary's OB and stops.
std::string CreatorOutOfOrder(int depth) {
  DicomBytes bytes;
  bytes.Implicit(0x0008, 0x0016, std::string("1.2.3\0", 6))
      .Implicit(0x0099, 0x0010, "ACME")
      .Implicit(0x0029, 0x0010, "SIEMENS CSA HEADER")
      .Implicit(0x0029, 0x1010, std::string(), kUndefined)
      .Item(kUndefined);
  DicomBytes close;
  close.ItemEnd().SequenceEnd();
  return Part10(kImplicitLE, bytes.str() + ImplicitNesting(depth) + close.str());
}

// The creator read out of tag order hides no nesting: 20 levels are counted as the toolkit reads
// them, and 6,000 (which overflowed the stack inside the toolkit while the walk measured 0) are
// refused on every path to the toolkit.
TEST(HostileDicom, APrivateCreatorOutOfTagOrderIsReadAsTheToolkitReadsIt) {
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::WalkDataSet;
  const std::string shallow = WriteTemp("shallow.dcm", CreatorOutOfOrder(20));
  EXPECT_EQ(WalkDataSet(shallow, 1000).deepestNesting, 21);
  DcmAcc::DataSet* read = DcmAcc::dcAccOpenDataSetFile(shallow.c_str(), 0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(ToolkitNesting(DcmAcc::dcAccGetDataSetNode(read)), 21);
  DcmAcc::dcAccCloseDataSet(read);

  const std::string folder = zdtest::MakeTempDir();
  const std::string deep = folder + "/IMG0001";
  zdtest::WriteFileBytes(deep, CreatorOutOfOrder(6000));
  EXPECT_GT(WalkDataSet(deep, 64).deepestNesting, 64);
  std::string error;
  EXPECT_EQ(DcmAcc::dcAccOpenDataSetFile(deep.c_str(), 0, &error), nullptr);
  EXPECT_NE(error.find("nested more than 64 levels"), std::string::npos) << error;
  ExpectRefused(DataAdapterKind::EtiamFile, deep, "nested more than 64 levels");
  ExpectRefused(DataAdapterKind::EtiamDir, deep, std::string());
  EXPECT_EQ(DcmAcc::dcCreateDicomdir((folder + "/DICOMDIR").c_str(), nullptr, 0), 0);
}

// The toolkit's own reading is bounded, whatever a check before it made of the file: read on
// the reader's stack, it ends where it has used its share of that stack, and a tree nesting
// deeper than 64 levels is freed (without recursion) and refused. Files of 64 levels read whole.
TEST(HostileDicom, TheToolkitsOwnReadingIsBoundedWithoutTheWalk) {
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::kMaxSequenceNesting;
  DcmAcc::dcAccInitialize();
  const auto bounded = [](const std::string& bytes, int* nesting) {
    const std::string path = WriteTemp("bounded.dcm", bytes);
    DcmFileFormat file;
    std::string refusal;
    const OFCondition status = DcmAcc::LoadFileBounded(file, path, &refusal);
    *nesting = std::max(DcmAcc::SequenceNestingOf(file.getMetaInfo()),
                        DcmAcc::SequenceNestingOf(file.getDataset()));
    EXPECT_EQ(status.good(), refusal.empty()) << refusal;
    return refusal;
  };
  for (const NestingCase& c : kCases) {
    SCOPED_TRACE(c.name);
    int nesting = 0;
    EXPECT_EQ(bounded(NestedFile(c, kMaxSequenceNesting), &nesting), "");
    EXPECT_EQ(nesting, kMaxSequenceNesting);
    for (const int depth : {kMaxSequenceNesting + 1, 3000}) {
      SCOPED_TRACE(depth);
      EXPECT_EQ(bounded(NestedFile(c, depth), &nesting),
                "its sequences are nested more than 64 levels deep");
      EXPECT_EQ(nesting, 0);
    }
  }
  // The creator the walk once cached where the toolkit did not; and 200,000 levels (3.2 MB),
  // past the reading's share of its stack.
  for (const std::string& bytes : {CreatorOutOfOrder(12000),
                                   Part10(kImplicitLE, ImplicitNesting(200000))}) {
    int nesting = 0;
    EXPECT_EQ(bounded(bytes, &nesting), "its sequences are nested more than 64 levels deep");
    EXPECT_EQ(nesting, 0);
  }
}

// What the walk cannot be sure to read as the toolkit does is refused, with its reason.
TEST(HostileDicom, FileMetaInformationTheWalkCannotClassifyIsRefused) {
  DicomBytes sequence;
  sequence.Raw(std::string(128, '\0')).Raw("DICM");
  sequence.Explicit(0x0002, 0x0001, "SQ", std::string(), kUndefined)
      .Item(kUndefined)
      .Explicit(0x0002, 0x0010, "UI", std::string(kExplicitLE) + '\0')
      .ItemEnd()
      .SequenceEnd();
  DicomBytes notUI;
  notUI.Raw(std::string(128, '\0')).Raw("DICM");
  notUI.Explicit(0x0002, 0x0010, "OB", std::string(kImplicitLE) + '\0');
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"a sequence in the meta information", sequence.str() + ExplicitNesting(3),
       "meta information holds sequences"},
      {"a Transfer Syntax UID read as OB", notUI.str() + ImplicitNesting(3), "no UI element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteTemp("meta.dcm", c.bytes);
    std::string error;
    EXPECT_EQ(DcmAcc::dcAccOpenDataSetFile(path.c_str(), 0, &error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Deflated data sets of zeros inflating to 257 MiB and to 1.9 GB (from 260 KB and 1.9 MB, the
// second the bomb that took 2 GB and minutes under a limit of 2 GiB): both readers refuse them
// with the reason, the first reader of a file having kept nothing past the limit, and the
// refusal holds for the next reader of the same file without inflating it again.
TEST(HostileDicom, ADeflatedDataSetInflatingPastTheLimitIsRefusedByBothReaders) {
  const struct {
    uint32_t mebibytes;
    std::vector<int32_t> readers;  // in the order they read the file
  } cases[] = {
      {257, {DataAdapterKind::ZediduFile, DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile}},
      {1900, {DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mebibytes);
    const std::string path =
        WriteTemp("deflated.dcm", Part10(kDeflatedLE, DeflatedZeros(c.mebibytes)));
    for (const int32_t kind : c.readers) {
      SCOPED_TRACE(kind);
      ExpectRefused(kind, path, "inflates to more than 256 MiB");
    }
  }
}

// The nesting check measures a deflated data set in the one inflation that walks it, and leaves
// its size for the own reader, which then inflates it once into exactly that size: an open
// through both readers inflates the file twice (the check, then the reader that keeps it), not
// four times. The own reader reading first inflates a data set of up to 16 MiB once as well,
// a larger one twice (counted, then kept in its exact size), and leaves the size for the check.
TEST(HostileDicom, ADeflatedDataSetIsMeasuredByTheReaderThatInflatesItFirst) {
  namespace codec = ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;
  const uint64_t start = 132 + 12 + 14 + 8 + 22;  // after the meta information
  const struct {
    uint32_t mebibytes;
    std::vector<int32_t> readers;  // in the order they read the file
  } cases[] = {
      {3, {DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile}},
      {3, {DataAdapterKind::ZediduFile, DataAdapterKind::EtiamFile}},
      {20, {DataAdapterKind::ZediduFile, DataAdapterKind::EtiamFile}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mebibytes << " MiB, first reader " << c.readers[0]);
    DicomBytes dataSet;
    dataSet.Explicit(0x0008, 0x0016, "UI", std::string("1.2.3\0", 6))
        .Explicit(0x0042, 0x0011, "OB", std::string(c.mebibytes << 20, '\x5A'));
    const std::string path =
        WriteTemp("deflated.dcm", Part10(kDeflatedLE, RawDeflate(dataSet.str())));
    ASSERT_FALSE(codec::KnownInflatedDataSet(codec::IdentityOf(path, start)));
    for (const int32_t kind : c.readers) {
      SCOPED_TRACE(kind);
      std::unique_ptr<DataAdapter> reader(DataAdapter::Create(kind, path));
      ASSERT_NE(reader, nullptr);
      PatientDataSet read;
      EXPECT_TRUE(reader->Fill(read)) << reader->GetError().GetText();
      const std::optional<codec::InflatedSize> known =
          codec::KnownInflatedDataSet(codec::IdentityOf(path, start));
      ASSERT_TRUE(known);
      EXPECT_EQ(known->bytes, dataSet.size());
      EXPECT_TRUE(known->intact);
    }
  }
}

// Elements in descending tag order: the toolkit inserts each into a list it searches from the
// end, which takes minutes past a few tens of thousands. A data set or item holding more than
// 64 elements below a tag read before them is refused with the reason by both readers (no real
// file holds one, and the gallery reads a file the toolkit's reader refuses with the own
// reader); one of 64 is read.
TEST(HostileDicom, ElementsFarOutOfTagOrderAreRefusedBeforeTheToolkit) {
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::kMaxElementsOutOfOrder;
  // Each case makes a data set of `count` elements out of order. Here `count` + 1 short elements
  // of group 0009 in descending order, after one of group 0008.
  const auto descending = [](uint32_t count) {
    DicomBytes bytes;
    bytes.Explicit(0x0008, 0x0016, "UI", std::string("1.2.3\0", 6));
    for (uint32_t i = count + 1; i-- > 0;)
      bytes.Explicit(0x0009, static_cast<uint16_t>(0x1000 + i), "LO", "ab");
    return bytes.str();
  };
  // `count` elements ascending among themselves, each below the one high tag before them.
  const auto belowOne = [](uint32_t count) {
    DicomBytes bytes;
    bytes.Explicit(0x0029, 0x0010, "LO", "ab");
    for (uint32_t i = 0; i < count; ++i)
      bytes.Explicit(0x0009, static_cast<uint16_t>(0x1000 + i), "LO", "ab");
    return bytes.str();
  };
  // The descending elements inside an item of a sequence.
  const auto inItem = [&](uint32_t count) {
    const std::string content = descending(count);
    DicomBytes bytes;
    bytes.Explicit(0x0008, 0x1115, "SQ", std::string(), kUndefined)
        .Item(static_cast<uint32_t>(content.size()))
        .Raw(content)
        .SequenceEnd();
    return bytes.str();
  };
  const struct {
    const char* name;
    std::function<std::string(uint32_t)> make;
  } cases[] = {
      {"descending", descending}, {"below one high tag", belowOne}, {"in an item", inItem}};
  const uint32_t limit = static_cast<uint32_t>(kMaxElementsOutOfOrder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fits = WriteTemp("fits.dcm", Part10(kExplicitLE, c.make(limit)));
    for (const int32_t kind : {DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile}) {
      std::unique_ptr<DataAdapter> reader(DataAdapter::Create(kind, fits));
      ASSERT_NE(reader, nullptr);
      PatientDataSet dataSet;
      EXPECT_TRUE(reader->Fill(dataSet)) << kind << ": " << reader->GetError().GetText();
    }
    for (const uint32_t count : {limit + 1, 20000u}) {
      const std::string path = WriteTemp("disorder.dcm", Part10(kExplicitLE, c.make(count)));
      std::string error;
      EXPECT_EQ(DcmAcc::dcAccOpenDataSetFile(path.c_str(), 0, &error), nullptr);
      EXPECT_NE(error.find("more than 64 of its elements are out of tag order"), std::string::npos)
          << error;
      for (const int32_t kind : {DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile})
        ExpectRefused(kind, path, "more than 64 of its elements are out of tag order");
    }
  }
}

// Each private element the readers meet looks its creator up among its item's creators from the
// first on: 100,000 creators and as many private elements of a higher group none reserves
// (1.8 MB) took minutes in each. A data set or item of more than 128 creators is refused with the
// reason before the toolkit; one of 128 is read.
TEST(HostileDicom, ItemsOfTooManyPrivateCreatorsAreRefusedBeforeTheToolkit) {
  using ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::kMaxPrivateCreators;
  // `creators` creators of successive odd groups (240 a group), then `privates` elements of a
  // higher group without one.
  const auto creators = [](uint32_t count, uint32_t privates) {
    DicomBytes bytes;
    bytes.Explicit(0x0008, 0x0016, "UI", std::string("1.2.3\0", 6));
    for (uint32_t i = 0; i < count; ++i)
      bytes.Explicit(static_cast<uint16_t>(0x0009 + 2 * (i / 240)),
                     static_cast<uint16_t>(0x10 + i % 240), "LO", "ab");
    for (uint32_t i = 0; i < privates; ++i)
      bytes.Explicit(0x4001, static_cast<uint16_t>(0x1000 + i), "LO", std::string());
    return bytes.str();
  };
  const auto inItem = [&](uint32_t count, uint32_t privates) {
    const std::string content = creators(count, privates);
    DicomBytes bytes;
    bytes.Explicit(0x0008, 0x1115, "SQ", std::string(), kUndefined)
        .Item(static_cast<uint32_t>(content.size()))
        .Raw(content)
        .SequenceEnd();
    return bytes.str();
  };
  const struct {
    const char* name;
    std::function<std::string(uint32_t, uint32_t)> make;
  } cases[] = {{"in the data set", creators}, {"in an item", inItem}};
  const uint32_t limit = static_cast<uint32_t>(kMaxPrivateCreators);
  const std::string reason = "holds more than 128 private creators";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fits = WriteTemp("fits.dcm", Part10(kExplicitLE, c.make(limit, 1000)));
    std::unique_ptr<DataAdapter> reader(DataAdapter::Create(DataAdapterKind::EtiamFile, fits));
    ASSERT_NE(reader, nullptr);
    PatientDataSet dataSet;
    EXPECT_TRUE(reader->Fill(dataSet)) << reader->GetError().GetText();
    for (const uint32_t count : {limit + 1, 40000u}) {
      SCOPED_TRACE(count);
      const std::string path = WriteTemp("creators.dcm", Part10(kExplicitLE, c.make(count, count)));
      std::string error;
      EXPECT_EQ(DcmAcc::dcAccOpenDataSetFile(path.c_str(), 0, &error), nullptr);
      EXPECT_NE(error.find(reason), std::string::npos) << error;
      ExpectRefused(DataAdapterKind::EtiamFile, path, reason);
    }
  }
}

// The toolkit appends a zero byte to a deflated data set's compressed bytes, so it inflates a
// stream cut short a few bytes further than the bytes themselves give: the readers' inflation
// (which the nesting walk reads) inflates at least as far as the toolkit, at every length the
// stream may be cut to. (Where the last block fails, the toolkit drops what that block gave.)
TEST(HostileDicom, ACutDeflatedStreamInflatesAsFarAsInTheToolkit) {
  namespace codec = ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;
  std::string data;
  for (int i = 0; i < 800; ++i) data += std::to_string(i * 7919 % 1009) + (i % 7 ? "," : "\n");
  const std::string whole = RawDeflate(data);
  unsigned char out[4096];
  int further = 0;  // cuts where the zero byte gave more
  for (std::size_t cut = 1; cut <= whole.size(); ++cut) {
    const std::string bytes = whole.substr(0, cut);
    std::size_t offset = 0;
    codec::Inflater inflater([&](unsigned char* buffer, std::size_t capacity) {
      const std::size_t count = std::min(capacity, bytes.size() - offset);
      std::memcpy(buffer, bytes.data() + offset, count);
      offset += count;
      return count;
    });
    std::size_t ours = 0;
    for (std::size_t got; (got = inflater.Read(out, sizeof out)) > 0;) ours += got;
    DcmInputBufferStream stream;
    stream.setBuffer(bytes.data(), static_cast<offile_off_t>(bytes.size()));
    stream.setEos();
    stream.installCompressionFilter(ESC_zlib);
    std::size_t toolkit = 0;
    for (offile_off_t got; (got = stream.read(out, sizeof out)) > 0;)
      toolkit += static_cast<std::size_t>(got);
    ASSERT_GE(ours, toolkit) << "cut at " << cut << " of " << whole.size();
    std::size_t plain = 0;
    {
      z_stream z{};
      inflateInit2(&z, -MAX_WBITS);
      std::string copy = bytes;
      z.next_in = reinterpret_cast<Bytef*>(copy.data());
      z.avail_in = static_cast<uInt>(copy.size());
      int status = Z_OK;
      while (status == Z_OK) {
        z.next_out = out;
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        plain += sizeof out - z.avail_out;
        if (z.avail_out == sizeof out) break;
      }
      inflateEnd(&z);
    }
    if (toolkit > plain) ++further;
  }
  // The zero byte made a difference somewhere, or this test shows nothing.
  EXPECT_GT(further, 0);
}

// The steps of one open (adapter detection, the kinds' probing, the nesting check, each
// reader) each need what a deflated data set inflates to: whichever inflates it first remembers
// the answer by the file's identity, so the others find it without inflating again; the same
// file rewritten is not known any more.
TEST(HostileDicom, WhatADeflatedFileInflatesToIsRememberedPerFile) {
  namespace codec = ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule;
  const std::string deflated = DeflatedZeros(3);
  const std::string path = WriteTemp("measured.dcm", deflated);
  EXPECT_FALSE(codec::KnownInflatedDataSet(codec::IdentityOf(path, 0)).has_value());
  codec::RememberInflatedDataSet(codec::IdentityOf(path, 0), codec::InflatedSize{3u << 20, true});
  const auto known = codec::KnownInflatedDataSet(codec::IdentityOf(path, 0));
  ASSERT_TRUE(known.has_value());
  EXPECT_EQ(known->bytes, 3u << 20);
  EXPECT_TRUE(known->intact);
  // Another start offset in the same file is another data set.
  EXPECT_FALSE(codec::KnownInflatedDataSet(codec::IdentityOf(path, 128)).has_value());
  zdtest::WriteFileBytes(path, deflated + std::string(1, '\0'));
  EXPECT_FALSE(codec::KnownInflatedDataSet(codec::IdentityOf(path, 0)).has_value());
  // Bytes in memory have no identity: nothing is remembered for them.
  codec::RememberInflatedDataSet(std::nullopt, codec::InflatedSize{1, true});
  EXPECT_FALSE(codec::KnownInflatedDataSet(std::nullopt).has_value());
}

// 33 KB of deflated data set holding one sequence of 1,048,576 empty items (16 MiB once
// inflated): both readers would allocate a node for each, the toolkit about 200 bytes a node.
// Past 1,000,000 elements and items, both refuse the file with the reason.
TEST(HostileDicom, ADeflatedDataSetOfAMillionEmptyItemsIsRefusedByBothReaders) {
  DicomBytes open;
  open.Explicit(0x0008, 0x1115, "SQ", std::string(), kUndefined);
  DicomBytes item;
  item.Item(kUndefined).ItemEnd();
  DicomBytes close;
  close.SequenceEnd();
  const std::string path = WriteTemp(
      "items.dcm", Part10(kDeflatedLE, DeflatedRepeat(open.str(), item.str(), 16, close.str())));
  EXPECT_LT(zdtest::ReadFileBytes(path).size(), 40000u);
  for (const int32_t kind : {DataAdapterKind::EtiamFile, DataAdapterKind::ZediduFile}) {
    SCOPED_TRACE(kind);
    ExpectRefused(kind, path, "more than 1000000 elements and items");
  }
}

// A DICOMDIR of `count` records, each naming the next as its lower level.
std::string ChainedDirectory(int count) {
  DicomBytes head;
  head.Explicit(0x0004, 0x1130, "CS", "X ");
  const uint32_t recordBytes = 8 + 12 + 10 + 12 + 16;
  const uint32_t first =
      static_cast<uint32_t>(Part10(kExplicitLE, std::string()).size() + head.size() + 12 + 12 + 10 + 12);
  head.Explicit(0x0004, 0x1200, "UL", head.U32Value(first))
      .Explicit(0x0004, 0x1202, "UL", head.U32Value(first))
      .Explicit(0x0004, 0x1212, "US", head.U16Value(0));
  DicomBytes records;
  for (int i = 0; i < count; ++i) {
    const uint32_t lower = i + 1 < count ? first + (i + 1) * recordBytes : 0;
    records.Item(recordBytes - 8)
        .Explicit(0x0004, 0x1400, "UL", records.U32Value(0))
        .Explicit(0x0004, 0x1410, "US", records.U16Value(0xFFFF))
        .Explicit(0x0004, 0x1420, "UL", records.U32Value(lower))
        .Explicit(0x0004, 0x1430, "CS", "PRIVATE ");
  }
  head.Explicit(0x0004, 0x1220, "SQ", records.str());
  return Part10(kExplicitLE, head.str());
}

// DCMTK links directory records into their tree by recursion along the lower-level offsets:
// 30,000 records (1.7 MB), each the lower level of the one before, overflowed the stack. A
// directory linking deeper than 64 levels is refused, saying so; one of 64 levels still opens.
TEST(HostileDicom, DirectoryRecordsChainedTooDeeplyAreRefused) {
  for (const int count : {64, 65, 30000}) {
    SCOPED_TRACE(count);
    const std::string path = WriteTemp("DICOMDIR", ChainedDirectory(count));
    std::unique_ptr<DataAdapter> dir(DataAdapter::Create(DataAdapterKind::EtiamDir, path));
    ASSERT_NE(dir, nullptr);
    PatientDataSet dataSet;
    EXPECT_EQ(dir->Fill(dataSet), count <= 64);
    EXPECT_EQ(static_cast<ZenaraDental::DataModule::DataAdapterModule::DicomCodecModule::DicomDirDataAdapter&>(*dir).GetWarning(),
              count <= 64 ? std::string()
                          : "The DICOMDIR '" + path + "' cannot be read: its records nest more than 64 levels deep.");
  }
}

// The toolkit warns about an element of odd length while reading; the warning goes to the debug
// channel, so standard error stays empty unless the channel is switched on.
TEST(HostileDicom, ToolkitWarningsGoToTheDebugChannelNotStandardError) {
  DicomBytes body;
  body.Explicit(0x0008, 0x0016, "UI", std::string("1.2.3\0", 6))
      .Explicit(0x0010, 0x0010, "PN", "ODD");
  const std::string path = WriteTemp("odd.dcm", Part10(kExplicitLE, body.str()));
  const bool wasEnabled = ZDDebuggerString::IsChannelEnabled();
  for (const bool enabled : {false, true}) {
    SCOPED_TRACE(enabled ? "channel on" : "channel off");
    ZDDebuggerString::SetChannelEnabled(enabled);
    testing::internal::CaptureStderr();
    DcmAcc::DataSet* read = DcmAcc::dcAccOpenDataSetFile(path.c_str(), 0);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(read, nullptr);
    DcmAcc::dcAccCloseDataSet(read);
    if (enabled)
      EXPECT_NE(printed.find("Length of element (0010,0010) is odd"), std::string::npos)
          << printed;
    else
      EXPECT_EQ(printed, "");
  }
  ZDDebuggerString::SetChannelEnabled(wasEnabled);
}

}  // namespace
