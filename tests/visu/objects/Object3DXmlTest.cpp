// Object3D documents: exact form, tolerant reading, surface round trip and the scaled read of
// implant models.
#include <gtest/gtest.h>

#include <string>

#include <vtkCellArray.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkXMLPolyDataWriter.h>

#include <tinyxml.h>

#include "visu/objects/Object3DXml.h"
#include "processing/surface/vtkXmlObject3DReader.h"
#include "processing/surface/vtkXmlObject3DWriter.h"

namespace {
// Laid out row by row, so the translation sits in elements 3, 7 and 11; the tests below change
// those to move an object.
const double kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The smart pointer returned takes its own reference to the output, so the surface outlives the
// source, which ends with this function. The centre lies off the origin, so a scale about the
// origin has to move the surface as well as enlarge it.
vtkSmartPointer<vtkPolyData> Sphere() {
  vtkSmartPointer<vtkSphereSource> s = vtkSmartPointer<vtkSphereSource>::New();
  s->SetRadius(2.0);
  s->SetCenter(1.0, 0.0, 0.0);
  s->Update();
  return s->GetOutput();
}

void Bounds(vtkPolyData* p, double b[6]) { p->GetBounds(b); }
}  // namespace

TEST(Object3DXml, DocumentHasTheExactStreamForm) {
  // The payload holds a markup character on purpose: inside CDATA it has to come out as it is, not
  // escaped.
  const std::string text = WriteObject3DXml(kIdentityMatrix, 1, "T<x>");
  std::string expected =
      "<?xml version=\"1.0\" ?><object3D><!-- matrix projection --><matrix>";
  // Whole numbers are written without decimals, so each cell of the identity reads "1" or "0".
  for (double v : kIdentityMatrix) expected += v == 1.0 ? "<cell v=\"1\" />" : "<cell v=\"0\" />";
  expected += "</matrix><data type=\"vtk\" /><!-- 3D Data file --><data3D><![CDATA[T<x>]]>"
              "</data3D></object3D>";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Any parsed document prints back in the same stream form, CDATA kept.
  TiXmlDocument parsed;
  parsed.Parse(expected.c_str());
  ASSERT_FALSE(parsed.Error());
  // Filled beforehand, so a writer that appended to the string instead of replacing its content
  // would fail the comparison.
  std::string printed = "stale";
  ASSERT_TRUE(WriteDocumentToString(parsed, printed));
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(Object3DDataTypeText(0), "");
  EXPECT_EQ(Object3DDataTypeText(2), "obj");
}

TEST(Object3DXml, ReadersAcceptAnyRootAndKeepMissingCells) {
  const std::string text =
      "<?xml version=\"1.0\"?><other><matrix><cell v=\"2\"/><cell v=\"x\"/><cell v=\"3,5\"/>"
      "</matrix><data3D><![CDATA[payload]]></data3D></other>";
  std::string data;
  ASSERT_TRUE(ReadObject3DData(text, data));
  EXPECT_EQ(data, "payload");
  double m[16];
  // A value the document does not contain marks each cell the reader leaves alone: the text has
  // only three cells, so elements 3 to 15 must still be 7 afterwards.
  for (double& v : m) v = 7.0;
  ASSERT_TRUE(ReadObject3DMatrix(text, m));
  EXPECT_DOUBLE_EQ(m[0], 2.0);
  EXPECT_DOUBLE_EQ(m[1], 7.0);  // not a number
  EXPECT_DOUBLE_EQ(m[2], 3.5);  // comma read as decimal point
  EXPECT_DOUBLE_EQ(m[15], 7.0);

  EXPECT_FALSE(ReadObject3DData("<broken", data));
  EXPECT_FALSE(ReadObject3DMatrix("<broken", m));
  EXPECT_FALSE(ReadObject3DData("<object3D><matrix/></object3D>", data));
  vtkPolyData* none = nullptr;
  // Neither the empty text nor a payload that is no surface may set the pointer, so after a failed
  // read there is nothing for the caller to delete.
  EXPECT_FALSE(ReadObject3D("", m, &none));
  EXPECT_FALSE(ReadObject3D("<object3D><data3D>not a surface</data3D></object3D>", m, &none));
  EXPECT_EQ(none, nullptr);
}

TEST(Object3DXml, SurfaceAndMatrixRoundTrip) {
  vtkSmartPointer<vtkPolyData> sphere = Sphere();
  double matrix[16];
  for (int i = 0; i < 16; ++i) matrix[i] = kIdentityMatrix[i];
  matrix[3] = 12.5;
  std::string text;
  ASSERT_TRUE(WriteObject3DFromPolyData(text, matrix, sphere));
  EXPECT_NE(text.find("<data type=\"vtk\" />"), std::string::npos);
  // The surface is a complete XML document with its own declaration, which is why it travels in
  // CDATA rather than as nested elements.
  EXPECT_NE(text.find("<![CDATA[<?xml"), std::string::npos);
  EXPECT_NE(text.find("header_type=\"UInt32\""), std::string::npos);

  double back[16] = {0};
  vtkPolyData* read = nullptr;
  // On success the caller owns the surface handed out and has to release it with Delete, as done
  // below.
  ASSERT_TRUE(ReadObject3D(text, back, &read));
  ASSERT_NE(read, nullptr);
  EXPECT_DOUBLE_EQ(back[3], 12.5);
  EXPECT_DOUBLE_EQ(back[10], 1.0);
  EXPECT_EQ(read->GetNumberOfPoints(), sphere->GetNumberOfPoints());
  EXPECT_EQ(read->GetNumberOfPolys(), sphere->GetNumberOfPolys());
  double p[3], q[3];
  // Any index below 50 would do: the default sphere has two poles and six rings of eight points.
  // Equal coordinates at one index show that the point order is kept too.
  sphere->GetPoint(17, p);
  read->GetPoint(17, q);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(static_cast<float>(p[i]), static_cast<float>(q[i]));
  read->Delete();

  std::string empty;
  EXPECT_FALSE(WriteObject3DFromPolyData(empty, matrix, nullptr));
}

TEST(Object3DXml, SurfaceWrittenByThePlainToolkitWriterStillLoads) {
  // A surface text as older writers made it: ASCII, no header type attribute at all.
  vtkSmartPointer<vtkXMLPolyDataWriter> w = vtkSmartPointer<vtkXMLPolyDataWriter>::New();
  // The input keeps its own reference to the data, so passing a temporary sphere is fine. With
  // output to a string the writer needs no file name.
  w->SetInputData(Sphere());
  w->SetDataModeToAscii();
  w->SetHeaderTypeToUInt32();
  w->WriteToOutputStringOn();
  ASSERT_EQ(w->Write(), 1);
  const std::string doc = WriteObject3DXml(kIdentityMatrix, 1, w->GetOutputString());
  double m[16] = {0};
  vtkPolyData* read = nullptr;
  ASSERT_TRUE(ReadObject3D(doc, m, &read));
  EXPECT_EQ(read->GetNumberOfPoints(), Sphere()->GetNumberOfPoints());
  read->Delete();
}

TEST(Object3DXml, ScaledReadUsesOnlyTheDiagonal) {
  vtkSmartPointer<vtkPolyData> sphere = Sphere();
  double b0[6];
  Bounds(sphere, b0);
  // The nines and the translation are there to be ignored. The sphere's centre (1, 0, 0) must land
  // on (2, 0, 0); the full matrix would take it to (42, 59, 69).
  double m[16] = {2, 9, 9, 40, 9, 2, 9, 50, 9, 9, 2, 60, 0, 0, 0, 1};
  std::string doc;
  ASSERT_TRUE(WriteObject3DFromPolyData(doc, m, sphere));
  vtkPolyData* scaled = nullptr;
  ASSERT_TRUE(ReadObject3DScaled(doc, &scaled));
  double b[6];
  Bounds(scaled, b);
  // The tolerance leaves room for single precision coordinates and their passage through the
  // document.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(b[i], 2.0 * b0[i], 1e-5) << i;
  scaled->Delete();

  // Without a matrix the scale is zero: everything collapses onto the origin.
  std::string data;
  ASSERT_TRUE(ReadObject3DData(doc, data));
  const std::string noMatrix = "<object3D><data3D><![CDATA[" + data + "]]></data3D></object3D>";
  // The first surface was released above, so the pointer can be reused for the second one.
  ASSERT_TRUE(ReadObject3DScaled(noMatrix, &scaled));
  Bounds(scaled, b);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(b[i], 0.0);
  scaled->Delete();
}

TEST(Object3DXml, ToolkitClassesAnswerTheirNames) {
  vtkSmartPointer<vtkXmlObject3DWriter> w = vtkSmartPointer<vtkXmlObject3DWriter>::New();
  // IsA answers for the class itself and its bases, so these lines check the inheritance chain,
  // while GetClassName gives only the most derived name.
  EXPECT_TRUE(w->IsA("vtkXmlObject3DWriter"));
  EXPECT_TRUE(w->IsA("vtkXMLPolyDataWriter"));
  EXPECT_TRUE(w->IsA("vtkXMLUnstructuredDataWriter"));
  EXPECT_STREQ(w->GetClassName(), "vtkXmlObject3DWriter");
  vtkSmartPointer<vtkXmlObject3DReader> r = vtkSmartPointer<vtkXmlObject3DReader>::New();
  EXPECT_STREQ(r->GetClassName(), "vtkXmlObject3DReader");
  EXPECT_STREQ(vtkXmlObject3DReader::GetRevision(), "vtkXmlObject3DReader $Revision: 1.9 $");
}
