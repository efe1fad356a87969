// Annotation layers as XML: the word tables read without regard to case, colours in both forms,
// number formats, every kind written and read back, followers, and the documents refused.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "visu/annotations/AnnotationXml.h"
#include "TestData.h"

namespace {

// Layers of a "Layers" document text; false when the text is refused.
bool ReadText(const std::string& text, AnnotationLayerList& layers) {
  TiXmlDocument document;
  // The result of Parse is not looked at here. A text without a top-level "Layers" element gives a
  // null node on the next line, and LoadLayersFromNode answers that with false.
  document.Parse(text.c_str());
  return LoadLayersFromNode(document.FirstChildElement("Layers"), layers);
}

std::string WriteText(const AnnotationLayerList& layers) {
  // The layers go under a throwaway parent, so the text returned has "Overlay" as its root, and a
  // reader must step through it before looking for "Layers".
  TiXmlElement parent("Overlay");
  EXPECT_TRUE(WriteLayersToNode(layers, &parent));
  TiXmlPrinter printer;
  // Stream printing leaves out indentation and line breaks, so a search in the text can span
  // neighbouring elements without minding the layout.
  printer.SetStreamPrinting();
  parent.Accept(&printer);
  return printer.CStr();
}

// Wraps objects in a single layer of id 2, the number the reading test expects back from GetLayer.
std::string One(const std::string& objectXml) {
  return "<Layers><Layer id=\"2\"><GraphicObjects>" + objectXml +
         "</GraphicObjects></Layer></Layers>";
}

template <typename T>
T* First(const AnnotationLayerList& layers) {
  // Null stands for no layer, an empty first layer or, through the cast, an object of another
  // kind. The pointer is borrowed from the list and must not be used once the list is read into
  // again.
  if (layers.empty() || layers.front()->GetList().empty()) return nullptr;
  return dynamic_cast<T*>(layers.front()->GetList().front());
}

std::string TempPath(const char* name) {
  // Static, so the directory is made on the first call and shared by later ones; two calls with
  // the same name give the same path.
  static const std::string dir = zdtest::MakeTempDir();
  return dir + "/" + name;
}

}  // namespace

TEST(AnnotationXmlWords, TablesAndNumbers) {
  // Unknown words are answered in two ways: kind, unit and bool give -1, which a caller can tell
  // from a real value, while pen style, brush style and placement fall back to an ordinary value
  // (1, 0 and 1).
  EXPECT_EQ(ParseGraphicObjectType("LINE"), 1);
  EXPECT_EQ(ParseGraphicObjectType("GridOrient"), 11);
  EXPECT_EQ(ParseGraphicObjectType("circle"), -1);
  EXPECT_EQ(ParseUnit("Pixel"), 0);
  EXPECT_EQ(ParseUnit("mm"), -1);
  EXPECT_EQ(ParsePenStyle("DotDash"), 5);
  EXPECT_EQ(ParsePenStyle("zigzag"), 1);
  EXPECT_EQ(ParseBrushStyle("CrossHatch"), 5);
  EXPECT_EQ(ParseBrushStyle("?"), 0);
  EXPECT_EQ(ParsePlacement("Bottom"), 3);
  EXPECT_EQ(ParsePlacement("middle"), 1);
  EXPECT_EQ(ParseBool("TRUE"), 1);
  EXPECT_EQ(ParseBool("yes"), -1);
  // Widths are held between 1 and 20: "0" rises to 1 and "35" drops to 20. Text without a number
  // gives 1 as well, and "2.9" loses its fraction instead of rounding to 3.
  const struct {
    const char* text;
    int width;
  } pens[] = {{"0", 1}, {"35", 20}, {"abc", 1}, {"7", 7}, {"2.9", 2}};
  for (const auto& p : pens) EXPECT_EQ(ParsePenWidth(p.text), p.width) << p.text;

  const GraphicObjectColor fallback(255, 255, 255);
  // A wrong shape, such as two numbers or four hex digits, gives the whole fallback. With the
  // right shape each component is settled by itself: 300 becomes 255 and -4 becomes 0, while in
  // "#zz1020" the unreadable pair gives 0 and the others still read as hex, 10 as 16 and 20 as 32.
  const struct {
    const char* text;
    int r, g, b;
  } colours[] = {{"10,20,30", 10, 20, 30},    {" 10 , 20 ,30 ", 10, 20, 30}, {"#0a0B0c", 10, 11, 12},
                 {"#0a0b", 255, 255, 255},    {"10,20", 255, 255, 255},      {"300,-4,7", 255, 0, 7},
                 {"", 255, 255, 255},         {"#zz1020", 0, 16, 32}};
  for (const auto& c : colours) {
    const GraphicObjectColor read = ParseColor(c.text, fallback);
    EXPECT_EQ(read.Red(), c.r) << c.text;
    EXPECT_EQ(read.Green(), c.g) << c.text;
    EXPECT_EQ(read.Blue(), c.b) << c.text;
  }
  EXPECT_EQ(FormatColor(GraphicObjectColor(1, 22, 255)), "1,22,255");
  EXPECT_EQ(FormatFixed2(30), "30.00");
  EXPECT_EQ(FormatFixed2(0.5), "0.50");
  // The nearest binary value to 1.005 lies slightly below it, so two decimals give -1.00 and not
  // -1.01.
  EXPECT_EQ(FormatFixed2(-1.005), "-1.00");
}

TEST(AnnotationXmlRead, WordsWithoutCaseNamesExactDefaultsForMissingReals) {
  AnnotationLayerList layers;
  ASSERT_TRUE(ReadText(One("<GraphicObject type=\"LINE\" unit=\"Pixel\" color=\"#FF0000\" "
                           "penstyle=\"DotDash\" penwidth=\"35\"><Point x=\"1\" y=\"2\"/>"
                           "<Point x=\" 3\" y=\"4px\"/></GraphicObject>"
                           "<graphicobject type=\"point\" unit=\"pixel\" color=\"1,1,1\"/>"),
                       layers));
  ASSERT_EQ(layers.size(), 1u);
  EXPECT_EQ(layers.front()->GetLayer(), 2);
  ASSERT_EQ(layers.front()->GetList().size(), 1u);  // the lower-case element is not read
  auto* line = First<GraphicObjectLine>(layers);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->GetUnit(), kAnnotationPixel);
  EXPECT_EQ(line->GetPenStyle(), 5);
  // The attribute says 35; the limit tested for ParsePenWidth applies on this path too.
  EXPECT_EQ(line->GetPenWidth(), 20);
  EXPECT_EQ(line->GetColor().Red(), 255);
  // The second point was written as " 3" and "4px": a leading blank is skipped and letters after
  // the digits are ignored.
  EXPECT_EQ(line->GetPoint2().GetX(), 3);
  EXPECT_EQ(line->GetPoint2().GetY(), 4);

  // Reals missing: 0, not the kind's defaults.
  ASSERT_TRUE(ReadText(One("<GraphicObject type=\"gridorient\" unit=\"display\" color=\"1,2,3\">"
                           "<Point x=\"5\" y=\"6\"/></GraphicObject>"
                           "<GraphicObject type=\"text\" unit=\"display\" color=\"1,2,3\" "
                           "value=\"A\" fontsize=\"90\"/>"),
                       layers));
  // The list was still holding the line from the first read. Finding the grid in front shows that
  // a new read replaces the layers instead of appending to them.
  auto* grid = First<GraphicObjectGridOrient>(layers);
  ASSERT_NE(grid, nullptr);
  // Starting from 1 makes the zeros below prove that the getter wrote them.
  float x = 1, y = 1;
  grid->GetOrientation(x, y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  grid->GetDirection(x, y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(grid->GetTickSpacing(), 0.0f);
  auto* text = dynamic_cast<GraphicObjectText*>(layers.front()->GetList()[1]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetAngle(), 0.0f);
  // The attribute says 90; the size read is cut to 50.
  EXPECT_EQ(text->GetFontSize(), 50);
  // Sorted by unit as well as kept in order.
  EXPECT_EQ(layers.front()->GetDisplayObjects().size(), 2u);
  EXPECT_EQ(layers.front()->GetPixelObjects().size(), 0u);
}

TEST(AnnotationXmlRead, RefusalsKeepTheLayersReadBefore) {
  // One reason for refusal per row: unknown kind, unknown unit, missing colour, and a coordinate
  // with no digits at all, unlike the "4px" accepted above.
  const struct {
    const char* object;
  } refused[] = {
      {"<GraphicObject type=\"circle\" unit=\"pixel\" color=\"1,1,1\"/>"},
      {"<GraphicObject type=\"line\" unit=\"mm\" color=\"1,1,1\"/>"},
      {"<GraphicObject type=\"line\" unit=\"pixel\"/>"},
      {"<GraphicObject type=\"point\" unit=\"pixel\" color=\"1,1,1\"><Point x=\"a\" y=\"1\"/>"
       "</GraphicObject>"},
  };
  // The bad object sits in the middle of three layers. Reading stops there: layer 0 stays, layer 1
  // is dropped whole and layer 2 is not added, hence the size of 1.
  for (const auto& r : refused) {
    AnnotationLayerList layers;
    const std::string text =
        "<Layers><Layer id=\"0\"/><Layer id=\"1\"><GraphicObjects>" + std::string(r.object) +
        "</GraphicObjects></Layer><Layer id=\"2\"/></Layers>";
    EXPECT_FALSE(ReadText(text, layers)) << r.object;
    ASSERT_EQ(layers.size(), 1u) << r.object;  // the empty layer before it
    EXPECT_TRUE(layers.front()->IsEmpty());
  }
  AnnotationLayerList layers;
  // A layer must carry an id, and a null node counts as a failure, not as a document with no
  // layers.
  EXPECT_FALSE(ReadText("<Layers><Layer/></Layers>", layers));
  EXPECT_FALSE(LoadLayersFromNode(nullptr, layers));
}

TEST(AnnotationXmlWrite, EveryKindRoundTrips) {
  AnnotationLayerList layers;
  layers.push_back(std::make_unique<GraphicObjectContainerSorted>(7));
  GraphicObjectContainerSorted& layer = *layers.front();
  const GraphicObjectColor red(200, 10, 20);
  // The kinds run without gaps from 0 to 11 and are added in that order, so a kind is also its
  // object's index in GetList. The lookups below depend on this; a new kind changes the 12
  // expected after reading.
  for (int kind = kAnnotationPoint; kind <= kAnnotationGridOrient; ++kind) {
    auto o = CreateGraphicObject(kind);
    ASSERT_NE(o, nullptr);
    o->SetColor(red);
    // Odd kinds get the display unit and even ones the pixel unit, so both are written and the
    // same rule can check them after reading.
    o->SetUnit(kind % 2 ? kAnnotationDisplay : kAnnotationPixel);
    o->SetX(10 + kind);
    o->SetY(20);
    o->SetWidth(30);
    o->SetHeight(40);
    // After release nothing in this loop deletes the object; from here on the test reaches it only
    // through pointers borrowed from the layer.
    ASSERT_TRUE(layer.Add(o.release()));
  }
  auto* text = dynamic_cast<GraphicObjectText*>(layer.GetList()[kAnnotationText]);
  text->SetText("Tooth 36");
  text->SetAngle(30);
  text->SetFontWeight(2);
  text->SetUnderlined(true);
  auto* ruler = dynamic_cast<GraphicObjectRuler*>(layer.GetList()[kAnnotationRuler]);
  ruler->SetPlacement(3);
  ruler->SetUnits("mm");
  // Flipping the default makes the later check meaningful: a reader that ignored the attribute
  // would bring back the default and fail.
  ruler->SetShowZero(!ruler->GetShowZero());
  auto* grid = dynamic_cast<GraphicObjectGridOrient*>(layer.GetList()[kAnnotationGridOrient]);
  // The spacing is written with two decimals, so 0.5 comes back whole; a value like 0.125 would
  // not.
  grid->SetTickSpacing(0.5f);
  grid->SetTickCount(12);
  grid->SetDirection(0.25f, -1);
  // The points are (0, 0), (1, 2) and (2, 4); the last y is the 4 checked at the end. SetPoints
  // takes the list by move, so it is not used again here.
  AnnotationPointList points;
  for (int i = 0; i < 3; ++i)
    points.push_back(std::make_unique<GraphicObjectPoint>(i, 2 * i, 0, red, 1, 1, 0));
  dynamic_cast<GraphicObjectPolygon*>(layer.GetList()[kAnnotationPolygon])->SetPoints(std::move(points));

  const std::string written = WriteText(layers);
  EXPECT_NE(written.find("angle=\"30.00\""), std::string::npos);
  EXPECT_NE(written.find("tickspacing=\"0.50\""), std::string::npos);
  EXPECT_NE(written.find("tickcount=\"12\""), std::string::npos);
  EXPECT_NE(written.find("type=\"rectangle\" unit=\"pixel\" color=\"200,10,20\""), std::string::npos);
  // The rectangle's two corners.
  EXPECT_NE(written.find("<Point x=\"16\" y=\"20\" /><Point x=\"46\" y=\"60\" />"),
            std::string::npos);

  TiXmlDocument document;
  document.Parse(written.c_str());
  AnnotationLayerList back;
  ASSERT_TRUE(LoadLayersFromNode(document.FirstChildElement("Overlay")->FirstChildElement("Layers"), back));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back.front()->GetLayer(), 7);
  const auto& list = back.front()->GetList();
  ASSERT_EQ(list.size(), 12u);
  for (int kind = 0; kind < 12; ++kind) {
    EXPECT_EQ(list[kind]->GetType(), kind);
    EXPECT_EQ(list[kind]->GetUnit(), kind % 2 ? kAnnotationDisplay : kAnnotationPixel);
    EXPECT_TRUE(list[kind]->GetColor() == red) << kind;
  }
  const auto* rect = list[kAnnotationRectangle];
  // The rectangle is kind 6, so x was set to 10 + 6 = 16. The text holds only its corners (16, 20)
  // and (46, 60), so the size is worked out again on reading: 46 - 16 = 30 and 60 - 20 = 40.
  EXPECT_EQ(rect->GetX(), 16);
  EXPECT_EQ(rect->GetWidth(), 30);
  EXPECT_EQ(rect->GetHeight(), 40);
  const auto* t = dynamic_cast<const GraphicObjectText*>(list[kAnnotationText]);
  EXPECT_EQ(t->GetText(), "Tooth 36");
  EXPECT_FLOAT_EQ(t->GetAngle(), 30);
  EXPECT_EQ(t->GetFontWeight(), 2);
  EXPECT_FALSE(t->IsUnderlined());  // not held by the format
  const auto* r = dynamic_cast<const GraphicObjectRuler*>(list[kAnnotationRuler]);
  EXPECT_EQ(r->GetPlacement(), 3);
  EXPECT_EQ(r->GetUnits(), "mm");
  EXPECT_EQ(r->GetShowZero(), ruler->GetShowZero());
  EXPECT_EQ(r->GetX(), 0);  // no point is written for a ruler
  const auto* g = dynamic_cast<const GraphicObjectGridOrient*>(list[kAnnotationGridOrient]);
  EXPECT_FLOAT_EQ(g->GetTickSpacing(), 0.5f);
  EXPECT_EQ(g->GetTickCount(), 12);
  float dx, dy;
  g->GetDirection(dx, dy);
  EXPECT_FLOAT_EQ(dx, 0.25f);
  EXPECT_FLOAT_EQ(dy, -1);
  const auto* poly = dynamic_cast<const GraphicObjectPolygon*>(list[kAnnotationPolygon]);
  ASSERT_EQ(poly->GetPoints().size(), 3u);
  EXPECT_EQ(poly->GetPoints()[2]->GetY(), 4);
}

TEST(AnnotationXmlFile, StandardDocumentSavedAndReopened) {
  const std::string path = TempPath("annotations.xml");
  AnnotationLayerList layers;
  layers.push_back(std::make_unique<GraphicObjectContainerSorted>(0));
  auto point = CreateGraphicObject(kAnnotationPoint);
  point->SetX(4);
  layers.front()->Add(point.release());
  {
    // The parser is gone before the file is opened again, so the checks see what was left on disk
    // and not what the parser held in memory.
    XMLParser parser;
    ASSERT_TRUE(parser.Open(path, true));
    ASSERT_TRUE(parser.WriteLayers(layers));
    ASSERT_TRUE(parser.Close(true));
  }
  // Binary mode keeps the "\r\n" line ends as they are; a text mode that turned them into "\n"
  // would make both searches below fail.
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the file begins with this declaration.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n", 0), 0u);
  EXPECT_NE(saved.find("<zedidu type=\"standardannotations\">\r\n  <Layers>"), std::string::npos);
  AnnotationLayerList back;
  ASSERT_TRUE(LoadLayersFromFile(path, back));
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back.front()->Count(), 1u);
  EXPECT_EQ(back.front()->GetList()[0]->GetX(), 4);

  // Another document type fails even with a top-level "Layers"; a bare "Layers" document reads.
  const struct {
    const char* text;
    bool ok;
  } documents[] = {
      {"<zedidu type=\"Report\"/><Layers><Layer id=\"1\"/></Layers>", false},
      {"<zedidu type=\"STANDARDANNOTATIONS\"><Layers><Layer id=\"1\"/></Layers></zedidu>", true},
      {"<?xml version=\"1.0\"?><Layers><Layer id=\"1\"/></Layers>", true},
      {"<Layers><Layer id=\"1\">", false},
      {"", false},
  };
  // Each text overwrites the same file, and only the returned flag is compared. The document type
  // matches without regard to case; an unclosed or empty document fails.
  for (const auto& d : documents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << d.text;
    EXPECT_EQ(LoadLayersFromFile(path, back), d.ok) << d.text;
  }
  EXPECT_FALSE(LoadLayersFromFile("", back));
  EXPECT_FALSE(LoadLayersFromFile(path + ".missing", back));
  std::remove(path.c_str());
}
