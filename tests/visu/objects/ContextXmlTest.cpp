// The "VolumeContext" document: exact names and defaults, versions and legacy elements, and the
// graphic-object records that survive a save and a load.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <iterator>
#include <string>

#include "visu/core/CContextVolume.h"
#include "visu/core/CVisuVolume.h"
#include "visu/core/VisuGuiThread.h"
#include "visu/objects/GraphicObjectExchange.h"
#include "visu/objects/Measure2D.h"

namespace {

// Owns a volume with no image loaded for the length of a test. Creation can yield null, which the
// destructor allows for.
struct ContextVolumeScope {
  ContextVolumeScope() : volume(CreateVisuVolume()) {}
  ~ContextVolumeScope() {
    if (volume) ReleaseVisuVolume(volume);
    // Runs after the release, so that tasks still queued for this volume do not spill over into
    // the next test.
    RunPendingVisuTasks(true);
  }
  CVisuVolume* volume;
};

// Finds the first direct child of the root, not deeper ones. The element belongs to the document
// and is valid only as long as `d` is.
TiXmlElement* Child(TiXmlDocument& d, const char* name) {
  return d.RootElement() ? d.RootElement()->FirstChildElement(name) : nullptr;
}

// A missing element and a missing attribute both give "<missing>", so a wrong document fails a
// comparison instead of dereferencing null.
std::string Attr(const TiXmlElement* e, const char* name) {
  const char* v = e ? e->Attribute(name) : nullptr;
  return v ? v : "<missing>";
}

}  // namespace

TEST(ContextXml, FreshContextIsWrittenWithThePartsNamesAndDefaults) {
  ContextVolumeScope s;
  ASSERT_NE(s.volume, nullptr);
  CContextVolume c(s.volume);
  std::string text;
  ASSERT_TRUE(c.ToXml(text));
  // With start position 0, `rfind` can match only at the very beginning, which makes this a
  // "starts with" check.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" ?><VolumeContext version=\"1.1\">", 0), 0u) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  TiXmlDocument d;
  d.Parse(text.c_str());
  ASSERT_FALSE(d.Error());
  const TiXmlElement* lut = Child(d, "Lut2D");
  EXPECT_EQ(Attr(lut, "version"), "1.1");
  EXPECT_EQ(Attr(lut, "active"), "0");
  EXPECT_EQ(Attr(lut, "windowlevel"), "1024");
  EXPECT_EQ(Attr(lut, "windowwidth"), "4096");
  EXPECT_EQ(Attr(Child(d, "Camera"), "pos2"), "1");
  EXPECT_EQ(Attr(Child(d, "Camera"), "vup1"), "1");
  const TiXmlElement* oriented = Child(d, "OrientedPositions");
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 16; ++i) {
      const std::string name = "mat_" + std::to_string(k) + "_" + std::to_string(i);
      // Entries 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix stored in 16 values, so each of
      // the three matrices starts as the identity.
      EXPECT_EQ(Attr(oriented, name.c_str()), i % 5 == 0 ? "1" : "0") << name;
    }
  // The last of the 18 crop box values, indexed from 0.
  EXPECT_EQ(Attr(Child(d, "CropBox"), "point17"), "0");
  // A context that has read nothing has no models element; after a successful read there is one,
  // even if empty, as the minimal document below shows.
  EXPECT_EQ(Child(d, "R3DModels"), nullptr);
  const TiXmlElement* objects = Child(d, "GraphicObjects");
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(Attr(objects, "version"), "1");
  const char* families[] = {"Measures", "Resamples", "Canals", "Implants", "Segmentations"};
  const char* versions[] = {"1.1", "1.2", "1.1", "1.1", "1"};
  const TiXmlElement* f = objects->FirstChildElement();
  // The families are checked as siblings in this exact order, each with its own version. The step
  // keeps a null pointer null, and the assertion then stops the test.
  for (int i = 0; i < 5; ++i, f = f ? f->NextSiblingElement() : nullptr) {
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ValueStr(), families[i]);
    EXPECT_EQ(Attr(f, "version"), versions[i]);
    ASSERT_NE(f->FirstChildElement(), nullptr);
    EXPECT_EQ(f->FirstChildElement()->ValueStr(), "Global");
    EXPECT_EQ(Attr(f->FirstChildElement(), "visibility"), "1");
    // "Global" stands alone because a new volume has no objects to record.
    EXPECT_EQ(f->FirstChildElement()->NextSiblingElement(), nullptr);
  }
}

TEST(ContextXml, RefusedDocumentsLeaveTheContextUnchanged) {
  CContextVolume c(nullptr);
  // 77 differs from the default 1024, so the check notices a reset to the defaults as well as a
  // partial read.
  c.windowLevel = 77;
  // Three ways to be refused: no text, an element that never ends, and well-formed XML with the
  // wrong root, even though its version is right.
  for (const char* bad : {"", "<VolumeContext", "<Other version=\"1.1\"/>"}) {
    EXPECT_FALSE(c.FromXml(bad)) << bad;
    EXPECT_DOUBLE_EQ(c.windowLevel, 77);
    EXPECT_EQ(c.GetR3DModelsElement(), nullptr);
  }
}

TEST(ContextXml, MinimalAndLegacyDocuments) {
  CContextVolume c(nullptr);
  // Neither a version nor children: the defaults stay, and an empty models element is created.
  ASSERT_TRUE(c.FromXml("<VolumeContext/>"));
  EXPECT_DOUBLE_EQ(c.windowLevel, 1024);
  EXPECT_TRUE(c.planes2DVisible);
  EXPECT_TRUE(c.cropBoxVisible);
  ASSERT_NE(c.GetR3DModelsElement(), nullptr);
  EXPECT_EQ(c.GetR3DModelsElement()->ValueStr(), "R3DModels");
  EXPECT_EQ(c.GetR3DModelsElement()->FirstChild(), nullptr);

  // Version 1.0: the old brightness and window, the rendering elements under the root.
  c.Init(nullptr);
  // A document without a version is read by the oldest rules. Its Lut2D carries both the old and
  // the new attribute names, to show which of them count.
  ASSERT_TRUE(c.FromXml(
      "<VolumeContext><Lut2D active=\"1\" level=\"0.5\" window=\"0.4\" windowlevel=\"3\"/>"
      "<Rendering3D a=\"1\"/><Lut3D b=\"2\"/><Planes planes2D=\"1\"/><CropBox enabled=\"1\"/>"
      "<OrientedPositions active=\"1\" rPoint0=\"5\"/></VolumeContext>"));
  EXPECT_TRUE(c.legacyLut);
  // The old level is converted while being read, 0.5 becoming 0.55, whereas the old window is
  // taken as it is. The "windowlevel" of 3 is ignored at this version, so the current window keeps
  // its defaults of 1024 and 4096.
  EXPECT_DOUBLE_EQ(c.legacyLevel, 0.55);
  EXPECT_DOUBLE_EQ(c.legacyWindow, 0.4);
  EXPECT_DOUBLE_EQ(c.windowLevel, 1024);
  EXPECT_DOUBLE_EQ(c.windowWidth, 4096);
  EXPECT_EQ(c.lut2DActive, 1);
  ASSERT_NE(c.GetR3DModelsElement(), nullptr);
  // Elements found directly under the root are gathered under the models element, where newer
  // documents have them.
  EXPECT_NE(c.GetR3DModelsElement()->FirstChildElement("Rendering3D"), nullptr);
  EXPECT_NE(c.GetR3DModelsElement()->FirstChildElement("Lut3D"), nullptr);
  // "planes3D" missing after "planes2D" = 1 takes the same value; "visible" missing is false.
  EXPECT_TRUE(c.planes2DVisible);
  EXPECT_TRUE(c.planes3DVisible);
  EXPECT_FALSE(c.cropBoxVisible);
  EXPECT_EQ(c.orientedActive, 0);  // ignored before 1.04

  // Init brings back the initial state, so nothing read from the previous document can satisfy the
  // checks below.
  c.Init(nullptr);
  ASSERT_TRUE(c.FromXml("<VolumeContext version=\"1.04\"><Planes/>"
                        "<OrientedPositions active=\"1\" rPoint0=\"5\" mat_2_3=\"7\"/>"
                        "</VolumeContext>"));
  // An empty Planes element is not the same as an absent one: here both flags become false, while
  // the minimal document left the 2D flag true.
  EXPECT_FALSE(c.planes2DVisible);
  EXPECT_FALSE(c.planes3DVisible);
  EXPECT_EQ(c.orientedActive, 1);
  EXPECT_DOUBLE_EQ(c.orientedCenter[0], 5);
  // The attribute name gives the matrix first and the entry second: "mat_2_3" is entry 3 of matrix
  // 2.
  EXPECT_DOUBLE_EQ(c.orientedMatrices[2][3], 7);

  // The rendering elements of old files are not written back.
  std::string text;
  ContextVolumeScope s;
  // The null volume served for reading only; the context is tied to a real one before it is saved.
  c.Init(s.volume);
  ASSERT_TRUE(c.FromXml("<VolumeContext><R3DModels><M x=\"1\"/><Lut3D/></R3DModels>"
                        "<Rendering3D/></VolumeContext>"));
  ASSERT_TRUE(c.ToXml(text));
  // The unknown element M survives with its attribute, while Lut3D is dropped although it stood
  // inside the models element. The space before the slash is TinyXML's way of printing an empty
  // element.
  EXPECT_NE(text.find("<R3DModels><M x=\"1\" /></R3DModels>"), std::string::npos) << text;
  EXPECT_EQ(text.find("Lut3D"), std::string::npos);
  EXPECT_EQ(text.find("Rendering3D"), std::string::npos);
}

// Most values set here differ from the defaults, so a field that is not written or not read back
// shows up as its default in the second context.
TEST(ContextXml, WriteThenReadReproducesEveryValue) {
  ContextVolumeScope s;
  CContextVolume a(s.volume);
  a.lut2DActive = 1;
  a.windowLevel = 812.25;
  a.windowWidth = 2048.5;
  a.planesActive = 1;
  a.planes2DVisible = false;
  a.planes3DMode = 2;
  a.axialActive = 1;
  a.orthoActive = 1;
  // Neither the negative index nor the large one is clamped by the context, which has no image to
  // compare them with here.
  a.orthoIndices = {11, -2, 300};
  a.curvedActive = 1;
  a.obliqueIndex = 12;
  a.panoIndex = -3;
  a.cropBoxActive = 1;
  a.cropBoxEnabled = 1;
  a.cropBoxVisible = false;
  // Gives 18 distinct values from -4 to 21.5 in steps of 1.5. They need few digits, so they
  // survive the text form exactly and a swapped pair would be noticed.
  for (int i = 0; i < 18; ++i) a.cropBoxPoints[static_cast<size_t>(i)] = i * 1.5 - 4;
  a.cameraActive = 1;
  a.cameraPosition = {1.25, -300.5, 12345.6};
  a.orientedActive = 1;
  a.orientedCenter = {128, 64.5, 3};
  // Given with six digits on purpose: a longer value such as 0.70710678 would come back rounded
  // and fail the exact comparison below.
  a.orientedMatrices[1][6] = 0.707107;
  a.SetFamilyFlag(11, false);
  std::string text;
  ASSERT_TRUE(a.ToXml(text));

  CContextVolume b(s.volume);
  ASSERT_TRUE(b.FromXml(text));
  EXPECT_EQ(b.lut2DActive, 1);
  EXPECT_DOUBLE_EQ(b.windowLevel, 812.25);
  EXPECT_DOUBLE_EQ(b.windowWidth, 2048.5);
  EXPECT_FALSE(b.planes2DVisible);
  // Checks that the 3D flag is written although it has its default: if it were missing, the reader
  // would derive it from the 2D flag, which is false here.
  EXPECT_TRUE(b.planes3DVisible);
  EXPECT_EQ(b.planes3DMode, 2);
  EXPECT_EQ(b.orthoIndices, a.orthoIndices);
  EXPECT_EQ(b.obliqueIndex, 12);
  EXPECT_EQ(b.panoIndex, -3);
  EXPECT_EQ(b.cropBoxEnabled, 1);
  EXPECT_FALSE(b.cropBoxVisible);
  EXPECT_EQ(b.cropBoxPoints, a.cropBoxPoints);
  EXPECT_DOUBLE_EQ(b.cameraPosition[1], -300.5);
  EXPECT_NEAR(b.cameraPosition[2], 12345.6, 0.1);  // six significant digits
  EXPECT_DOUBLE_EQ(b.orientedCenter[1], 64.5);
  EXPECT_DOUBLE_EQ(b.orientedMatrices[1][6], 0.707107);
  EXPECT_FALSE(b.GetFamilyFlag(11));
  // A neighbouring flag that was never touched, to show that clearing 11 affects only 11.
  EXPECT_TRUE(b.GetFamilyFlag(12));
}

TEST(ContextXml, ObjectElementsWithTheirVersionsAndDefaults) {
  ContextVolumeScope s;
  SetMeasure2DFactory(nullptr);  // without the measure kinds the records are kept as read
  CContextVolume c(s.volume);
  // Each family mixes what the reader must handle: complete records, records lacking a required
  // part, and attributes left out to bring in their defaults. The z position at the top is needed
  // by the curve in Resamples.
  const std::string doc =
      "<VolumeContext version=\"1.1\"><OrthoPositions z=\"42\"/><GraphicObjects version=\"1\">"
      "<Measures version=\"1.1\"><Global visibility=\"0\"/>"
      "<Measure id=\"3\" objecttype=\"e_Measure2D_Segment\" pipelinetype=\"PL_Z\" active=\"0\">"
      "<Point x=\"1\" y=\"2\" z=\"3\"/><Point x=\"4\"/></Measure>"
      "<Measure objecttype=\"e_Measure2D_Angle\" pipelinetype=\"PL_Y\"><Point/></Measure>"
      "<Measure objecttype=\"e_Measure2D_Angle\"><Point/><Point/></Measure>"
      "<MeasureOffset objecttype=\"e_Measure2D_Polyline\" pipelinetype=\"PL_X\" viewindex=\"2\">"
      "<Point/><Point/></MeasureOffset></Measures>"
      "<Resamples version=\"1.1\"><Resample objecttype=\"e_Resample\" pipelinetype=\"PL_Z\" "
      "heightpos=\"9\" obliqueangle=\"0.5\" width=\"30\"><Point/><Point x=\"5\"/></Resample>"
      "</Resamples>"
      "<Canals><Canal objecttype=\"e_RootCanal\" pipelinetype=\"PL_3D\" radius=\"3\">"
      "<Point/><Point/></Canal></Canals>"
      "<Implants version=\"1.1\"><Implant objecttype=\"e_Implant_Cylinder\" "
      "pipelinetype=\"PL_NONE\" ID=\"ref-1\" height=\"10\" mat3=\"4.5\" R=\"0.5\"/>"
      "<Implant objecttype=\"e_Implant\" pipelinetype=\"PL_NONE\" height=\"10\"/></Implants>"
      "<Segmentations><Segmentation objecttype=\"e_Segmentation\" pipelinetype=\"PL_NONE\" "
      "ID=\"seg\" opacity=\"0.3\" visibility=\"0\"/></Segmentations>"
      "</GraphicObjects></VolumeContext>";
  // Malformed records do not make the read fail; they are left out one by one.
  ASSERT_TRUE(c.FromXml(doc));
  EXPECT_FALSE(c.GetFamilyFlag(1));
  // Measures (no measure kind is registered here), implants without their model and
  // segmentations without their document are kept to be written back.
  const UnresolvedGraphicObjects& kept = c.GetUnresolvedObjects();
  // The one-point measure is malformed and skipped; the measure without "pipelinetype" too.
  ASSERT_EQ(kept.measures.size(), 2u);
  // Two of the four measures remain, in document order: the segment in front, the MeasureOffset
  // element at the back.
  const CMeasureObjectContainer& m = kept.measures.front();
  EXPECT_EQ(m.id, 3);
  // Plain numbers instead of the enumerators, so that a change in the numbering of the object or
  // view types is noticed.
  EXPECT_EQ(m.objectType, 2);
  EXPECT_EQ(m.pipelineType, 5);
  EXPECT_FALSE(m.active);
  EXPECT_FALSE(m.visible);  // takes "active"
  ASSERT_EQ(m.points.size(), 2u);
  EXPECT_DOUBLE_EQ(m.points[1].x, 4);
  // The second point gives only x; a coordinate left out reads as 0.
  EXPECT_DOUBLE_EQ(m.points[1].y, 0);
  EXPECT_EQ(kept.measures.back().viewIndex, 2);
  // The panoramic curve and the canal became objects.
  EXPECT_TRUE(kept.resamples.empty());
  EXPECT_TRUE(kept.canals.empty());
  CResampleObjectContainerList resamples;
  ASSERT_TRUE(GetResampleContainers(s.volume, resamples));
  ASSERT_EQ(resamples.size(), 1u);
  // The record's own "heightpos" of 9 is passed over at this version, and 42 comes from the z of
  // OrthoPositions.
  EXPECT_DOUBLE_EQ(resamples.front().heightPos, 42);  // version 1.1: the z slice index
  EXPECT_DOUBLE_EQ(resamples.front().obliqueAngle, 0.5);
  EXPECT_DOUBLE_EQ(resamples.front().width, 30);
  EXPECT_DOUBLE_EQ(resamples.front().height, -1);  // no path image to take a height from
  CTubeObjectContainerList canals;
  ASSERT_TRUE(GetCanalContainers(s.volume, canals));
  ASSERT_EQ(canals.size(), 1u);
  // The "radius" of 3 in the record is ignored because its family has no version.
  EXPECT_DOUBLE_EQ(canals.front().radius, 1.25);  // no version: the old radius
  ASSERT_EQ(kept.implants.size(), 1u);  // the one without "ID" is skipped
  EXPECT_EQ(kept.implants.front().name, "ref-1");
  EXPECT_DOUBLE_EQ(kept.implants.front().matrix[3], 4.5);
  // Matrix entries that are not given come from the identity: 3 was set to 4.5, while 5 lies on
  // the diagonal and stays 1. Likewise a colour channel left out is 1.
  EXPECT_DOUBLE_EQ(kept.implants.front().matrix[5], 1.0);
  EXPECT_DOUBLE_EQ(kept.implants.front().r, 0.5);
  EXPECT_DOUBLE_EQ(kept.implants.front().g, 1.0);
  ASSERT_EQ(kept.segmentations.size(), 1u);
  EXPECT_TRUE(kept.segmentations.front().active);
  // Unlike the measure above, this record has a "visibility" of its own, so it can be active and
  // hidden at once.
  EXPECT_FALSE(kept.segmentations.front().visible);
  EXPECT_DOUBLE_EQ(kept.segmentations.front().opacity, 0.3);

  // Written back on the next save, and read again the same.
  std::string text;
  ASSERT_TRUE(c.ToXml(text));
  // A second context on the same volume reads the text just written, which covers the unresolved
  // records and the restored objects together.
  CContextVolume again(s.volume);
  ASSERT_TRUE(again.FromXml(text));
  const UnresolvedGraphicObjects& k2 = again.GetUnresolvedObjects();
  EXPECT_EQ(k2.measures.size(), 2u);
  EXPECT_EQ(k2.implants.size(), 1u);
  EXPECT_EQ(k2.segmentations.front().name, "seg");
  // Curves and canals that became objects are asked of the volume, not of the context, which keeps
  // only the unresolved records.
  ASSERT_TRUE(GetResampleContainers(s.volume, resamples));
  EXPECT_DOUBLE_EQ(resamples.front().heightPos, 42);
  ASSERT_TRUE(GetCanalContainers(s.volume, canals));
  EXPECT_DOUBLE_EQ(canals.front().radius, 1.25);
  EXPECT_EQ(k2.measures.back().viewIndex, 2);
}

// Saving through the volume works with no image loaded, and the text can be read by a context that
// has no volume at all.
TEST(ContextXml, VolumeSavesItsContextAsText) {
  ContextVolumeScope s;
  ASSERT_NE(s.volume, nullptr);
  std::string text;
  ASSERT_TRUE(s.volume->SaveContext(text));
  CContextVolume c(nullptr);
  EXPECT_TRUE(c.FromXml(text));
  EXPECT_NE(text.find("<GraphicObjects version=\"1\">"), std::string::npos);
}
